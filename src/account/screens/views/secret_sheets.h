#pragma once

// The views that hand a person a new secret: the recovery key sheet and the passphrase panel.
// Both copy to the clipboard and save a text file; neither keeps the secret anywhere.
#include <QByteArray>
#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tuvo {
class PopoverRoute;
class SaveFileChooser;
}  // namespace tuvo

namespace tuvo::accountui {

// The selectable secret in the mono face, in an outlined card.
[[nodiscard]] QWidget *secretValueCard(const QString &text, const QString &key, double letterSpacing,
                                       QWidget *parent);

class RecoveryKeySheet final : public QWidget {
  Q_OBJECT

public:
  RecoveryKeySheet(const QByteArray &recoveryKey, const QString &title, bool replacesOldKey, SaveFileChooser *saver,
                   QWidget *parent = nullptr);
  ~RecoveryKeySheet() override;
  [[nodiscard]] bool copied() const { return m_copied; }
  [[nodiscard]] bool saving() const { return m_saving; }
  [[nodiscard]] bool saved() const { return m_saved; }
  void copy();
  void download();

signals:
  void confirmed();

protected:
  // Only its button closes the sheet.
  void keyPressEvent(QKeyEvent *event) override;

private:
  void refresh();

  QString m_text;
  SaveFileChooser *m_saver;
  bool m_copied = false;
  bool m_saving = false;
  bool m_saved = false;
  QPushButton *m_copy = nullptr;
  QPushButton *m_download = nullptr;
  QPushButton *m_confirm = nullptr;
};

// Shows the sheet over the window of `context`; a click beside it or Escape does not close it.
// The future ends when the person confirms.
QFuture<void> showRecoveryKeySheet(QWidget *context, const QByteArray &recoveryKey,
                                   const QString &title = QStringLiteral("Save your recovery key"),
                                   bool replacesOldKey = false, SaveFileChooser *saver = nullptr);

class PassphrasePanel final : public QWidget {
  Q_OBJECT

public:
  struct Callbacks {
    std::function<void(bool)> onSaving;
    std::function<void(std::optional<QString>)> onProblem;
  };
  PassphrasePanel(const QString &passphrase, SaveFileChooser *saver, Callbacks callbacks, QWidget *parent = nullptr);
  void setPanelEnabled(bool enabled);
  [[nodiscard]] bool saving() const { return m_saving; }
  [[nodiscard]] bool saved() const { return m_saved; }
  void copy();
  void download();

private:
  void refresh();

  QString m_passphrase;
  SaveFileChooser *m_saver;
  Callbacks m_callbacks;
  bool m_enabled = true;
  bool m_copied = false;
  bool m_saving = false;
  bool m_saved = false;
  QPushButton *m_copy = nullptr;
  QPushButton *m_download = nullptr;
};

}  // namespace tuvo::accountui
