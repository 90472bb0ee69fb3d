#pragma once

#include "account/screens/views/account_card.h"
#include "account/session/controller/session_controller.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tuvo {
class PopoverRoute;
}

namespace tuvo::accountui {

class PassphrasePanel;

// The modal flow of one key change: passphrase, recovery key or reset, each confirmed with an
// e-mailed code. The new passphrase and the prepared plan are made once, so a retry sends the
// very same keys.
class KeyChangeFlow final : public QWidget {
  Q_OBJECT

public:
  enum class Step { first, explain, intro, code, passphrase };

  KeyChangeFlow(session::SessionController &session, sync::KeyProofAction action, AccountScreenEnv env,
                PopoverRoute *route, QWidget *parent = nullptr);
  ~KeyChangeFlow() override;

  [[nodiscard]] Step step() const { return m_step; }
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
  [[nodiscard]] const QString &newPassphrase();
  [[nodiscard]] const std::optional<session::KeyChangePlan> &plan() const { return m_plan; }
  [[nodiscard]] QString title() const;
  [[nodiscard]] const std::optional<crypto::ResetPreview> &preview() const { return m_preview; }
  // Closes with no result unless busy.
  void cancel();

  // The applied plan (a new recovery key or a reset) once finished; none otherwise.
  [[nodiscard]] const std::optional<session::KeyChangePlan> &result() const { return m_result; }

signals:
  void finished();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  using Action = std::function<QCoro::Task<void>(QPointer<KeyChangeFlow>)>;
  static QCoro::Task<void> runBusy(QPointer<KeyChangeFlow> self, Action action);
  static QCoro::Task<void> fetchPreview(QPointer<KeyChangeFlow> self);
  static QCoro::Task<void> requestCode(QPointer<KeyChangeFlow> self);
  static QCoro::Task<void> checkCode(QPointer<KeyChangeFlow> self);
  static QCoro::Task<void> finishChange(QPointer<KeyChangeFlow> self);
  void start(Action action);
  void rebuild();
  void setBusy(bool busy);
  void close(std::optional<session::KeyChangePlan> plan);
  [[nodiscard]] QStringList bodyParagraphs() const;
  QPushButton *addButton(const QString &text, const QString &key, bool filled, std::function<void()> onClick);

  session::SessionController *m_session;
  sync::KeyProofAction m_action;
  AccountScreenEnv m_env;
  QPointer<PopoverRoute> m_route;
  Step m_step;
  QString m_codeField;
  std::optional<QString> m_newPassphrase;
  bool m_isFirstRecoveryKey = false;
  std::optional<QString> m_proof;
  std::optional<session::KeyChangePlan> m_plan;
  std::optional<session::KeyChangePlan> m_result;
  std::optional<crypto::ResetPreview> m_preview;
  int m_missing = 0;
  std::optional<QString> m_problem;
  bool m_busy = false;
  bool m_passphraseSaving = false;
  bool m_closed = false;
  QLabel *m_title = nullptr;
  QWidget *m_body = nullptr;
  QVBoxLayout *m_bodyLayout = nullptr;
  AccountNotice *m_problemLine = nullptr;
  QWidget *m_actions = nullptr;
  QLineEdit *m_code = nullptr;
  PassphrasePanel *m_panel = nullptr;
  QPushButton *m_confirmPassphrase = nullptr;
  QList<QPushButton *> m_buttons;
};

// Opens the flow over the window of `context`, then shows a new recovery key and the toast.
QCoro::Task<void> runKeyChange(QPointer<QWidget> context, session::SessionController *session,
                               sync::KeyProofAction action, AccountScreenEnv env);

}  // namespace tuvo::accountui
