#pragma once

#include "sharing/sharing_api.h"
#include "ui/sidebar/invitation_cards.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

class AppIconButton;

// One open invitation: who invites to what with which role, Decline and Accept, and a menu.
class InvitationCard final : public QFrame {
  Q_OBJECT

public:
  struct Inputs {
    sharing::ReceivedInvite invite;
    bool busy = false;
    std::function<void()> onAccept;
    std::function<void()> onDecline;
    std::function<void(QPoint)> onMore;  // the global position of the button's bottom-right corner
  };
  explicit InvitationCard(Inputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] QLabel *headline() const { return m_headline; }
  [[nodiscard]] QLabel *detail() const { return m_detail; }
  [[nodiscard]] QString initial() const { return m_initial; }
  [[nodiscard]] QPushButton *acceptButton() const { return m_accept; }
  [[nodiscard]] QPushButton *declineButton() const { return m_decline; }
  [[nodiscard]] AppIconButton *moreButton() const { return m_more; }
  // Accept went under Decline for want of room.
  [[nodiscard]] bool buttonsWrapped() const { return m_wrapped; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void elideDetail();
  void placeButtons(bool wrapped);

  Inputs m_in;
  QString m_initial;
  QLabel *m_headline = nullptr;
  QLabel *m_detail = nullptr;
  QWidget *m_avatar = nullptr;
  QPushButton *m_accept = nullptr;
  QPushButton *m_decline = nullptr;
  AppIconButton *m_more = nullptr;
  QGridLayout *m_buttons = nullptr;
  bool m_wrapped = false;
};

struct SidebarInvitationsConfig {
  InvitationsController *controller = nullptr;
  // After an accepted invitation; what follows a join is the sidebar's.
  std::function<void()> onJoined;
  // The sharing terms dialog; answers whether the person agreed (and the agreement was sent).
  std::function<void(QWidget *context, std::function<void(bool)> agreed)> showSharingTermsDialog;
  // The sharing service's report dialog for a target.
  std::function<void(QWidget *context, const sharing::ReportTarget &target)> showReportDialog;
};

// The open invitations above the notes list, one card each, and the actions on them: at most
// one runs at a time, with its progress and outcome in toasts.
class SidebarInvitations final : public QWidget {
  Q_OBJECT

public:
  using Action = std::function<QFuture<SharingOutcome>()>;

  explicit SidebarInvitations(SidebarInvitationsConfig config, QWidget *parent = nullptr);

  void setConfig(SidebarInvitationsConfig config);
  // Runs `action` unless one runs already; `join` calls onJoined when it went through.
  void runInvitationAction(const sharing::ReceivedInvite &invite, Action action, const QString &successText,
                           const QString &progressText, bool join);
  void showInvitationMenu(const sharing::ReceivedInvite &invite, QPoint globalPosition);

  [[nodiscard]] const std::optional<QString> &busyToken() const { return m_busyToken; }
  [[nodiscard]] QList<InvitationCard *> cards() const { return m_cards; }
  [[nodiscard]] InvitationCard *cardOf(const QString &token) const;
  [[nodiscard]] std::function<void()> joinedCallback() const { return m_config.onJoined; }
  [[nodiscard]] auto termsDialog() const { return m_config.showSharingTermsDialog; }

  void clearBusy();

private:
  void rebuild();
  void setBusy(std::optional<QString> token);
  void runMenuChoice(const QString &id, const sharing::ReceivedInvite &invite, const QString &who);

  SidebarInvitationsConfig m_config;
  QMetaObject::Connection m_listening;
  QVBoxLayout *m_column = nullptr;
  QList<InvitationCard *> m_cards;
  std::optional<QString> m_busyToken;
};

// The sidebar's body: the invitations, when there are any, in a scroll view of at most half
// the body's height, then the notes list in the rest.
class SidebarBody final : public QWidget {
  Q_OBJECT

public:
  SidebarBody(QWidget *invitations, QWidget *notesList, QWidget *parent = nullptr);
  [[nodiscard]] QScrollArea *invitationsScroll() const { return m_scroll; }
  [[nodiscard]] QWidget *notesList() const { return m_list; }
  // Hidden, the invitations take no room.
  void setInvitationsShown(bool shown);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void place();

  QScrollArea *m_scroll = nullptr;
  QWidget *m_list = nullptr;
};

}  // namespace tuvo
