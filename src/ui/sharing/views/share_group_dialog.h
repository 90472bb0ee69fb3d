#pragma once

// The dialog of one whole space: its people, inviting by e-mail, the space's link and the
// people waiting to join, and stopping or leaving the share. Rebuilt at every change of the
// sharing controller; actions run one at a time through its runner.
#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/share_pieces.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace tuvo {

class PopoverRoute;

class ShareGroupDialog final : public QWidget {
  Q_OBJECT

public:
  ShareGroupDialog(QString spaceId, ShareDialogPorts ports, QWidget *parent = nullptr);
  ~ShareGroupDialog() override;

  void rebuild();
  [[nodiscard]] bool canAct() const;
  [[nodiscard]] const std::optional<QString> &notice() const { return m_notice; }
  [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
  // Runs the action; with the sentence as its notice once done.
  QCoro::Task<bool> run(std::function<QCoro::Task<void>()> action, std::optional<QString> done);

private:
  void actOnInvitation(InvitationChoice choice, const sharing::SentInvite &invite);
  [[nodiscard]] std::optional<sharing::Space> space() const;
  [[nodiscard]] QList<Note> visibleNotes() const;
  void close();
  QCoro::Task<void> invite();
  QCoro::Task<void> stopSharing();
  QCoro::Task<void> leave();

  QString m_spaceId;
  ShareDialogPorts m_ports;
  sharing::SpaceRole m_role = sharing::SpaceRole::member;
  bool m_busy = false;
  std::optional<QString> m_error;
  std::optional<QString> m_notice;
  QString m_email;
  QWidget *m_body = nullptr;
  QLineEdit *m_emailField = nullptr;
  bool m_closed = false;
  // The join requests are fetched once per opening, not at every rebuild.
  bool m_requestsFetched = false;
};

// Opens the group dialog of the space over the window of `context`.
QPointer<PopoverRoute> showShareGroupDialog(QWidget *context, const QString &spaceId, ShareDialogPorts ports);

}  // namespace tuvo
