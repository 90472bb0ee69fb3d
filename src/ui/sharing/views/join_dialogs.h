#pragma once

// The dialogs through which a person joins a space from outside the app: the landing dialog
// of a space's share link and the sheet of an e-mailed invitation.
#include "sharing/sharing_controller.h"
#include "sharing/sharing_records.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tuvo {

class PopoverRoute;

namespace sharing {
class JoinRequestPoller;
class SharingController;
}  // namespace sharing

struct JoinDialogPorts {
  QPointer<sharing::SharingController> sharing;
  QPointer<sharing::JoinRequestPoller> poller;
  // "Before you share": true once agreed.
  std::function<QCoro::Task<bool>()> askTerms;
};

// The frame both dialogs share: a title, a content column 380 wide and a row of buttons,
// rebuilt from the state at every change.
class JoinDialogFrame : public QWidget {
  Q_OBJECT

public:
  JoinDialogFrame(const QString &key, const QString &title, JoinDialogPorts ports, QWidget *parent = nullptr);
  void setCloseAction(std::function<void()> close) { m_close = std::move(close); }
  [[nodiscard]] bool busy() const { return m_busy; }

protected:
  virtual void fillContent(QVBoxLayout &column) = 0;
  virtual void fillButtons(QLayout &row) = 0;
  void rebuild();
  void addLine(QVBoxLayout &column, const QString &text, bool error = false);
  QPushButton *addDismiss(QLayout &row, const QString &label);
  // Busy while the action runs; its failure becomes the error line.
  QCoro::Task<void> run(std::function<QCoro::Task<void>()> action);
  QCoro::Task<bool> askTerms();
  // The action, asking for the sharing terms and trying once more when the service wants them
  // first; none when they were declined or the dialog went meanwhile.
  template <typename T>
  QCoro::Task<std::optional<T>> withTerms(std::function<QCoro::Task<T>()> action) {
    QPointer<JoinDialogFrame> self(this);
    std::function<QCoro::Task<bool>()> terms = [self]() -> QCoro::Task<bool> {
      if (!self) co_return false;
      co_return co_await self->askTerms();
    };
    std::function<bool()> mounted = [self] { return bool(self); };
    co_return co_await sharing::runWithSharingTerms<T>(action, terms, mounted);
  }
  QCoro::Task<std::optional<sharing::Space>> acceptWithTerms(QPointer<sharing::SharingController> controller,
                                                             QString token);

  JoinDialogPorts m_ports;
  bool m_busy = true;
  std::optional<QString> m_error;

private:
  QWidget *m_content = nullptr;
  QWidget *m_buttons = nullptr;
  std::function<void()> m_close;
};

class LinkLandingDialog final : public JoinDialogFrame {
  Q_OBJECT

public:
  LinkLandingDialog(QString token, JoinDialogPorts ports, QWidget *parent = nullptr);

  [[nodiscard]] const std::optional<sharing::LinkLookup> &lookup() const { return m_lookup; }

private:
  void fillContent(QVBoxLayout &column) override;
  void fillButtons(QLayout &row) override;
  QCoro::Task<void> load();
  QCoro::Task<void> join();
  QCoro::Task<void> accept();

  QString m_token;
  std::optional<sharing::LinkLookup> m_lookup;
  std::optional<QString> m_notice;
};

class InvitationSheet final : public JoinDialogFrame {
  Q_OBJECT

public:
  InvitationSheet(QString token, JoinDialogPorts ports, QWidget *parent = nullptr);

private:
  void fillContent(QVBoxLayout &column) override;
  void fillButtons(QLayout &row) override;
  [[nodiscard]] std::optional<sharing::ReceivedInvite> invite() const;
  QCoro::Task<void> load();
  QCoro::Task<void> accept();

  QString m_token;
  bool m_joined = false;
};

// Each completes when its dialog closes; nothing is shown without a window.
QCoro::Task<void> showLinkLandingDialog(QPointer<QWidget> context, QString token, JoinDialogPorts ports);
QCoro::Task<void> showInvitationSheet(QPointer<QWidget> context, QString token, JoinDialogPorts ports);

}  // namespace tuvo
