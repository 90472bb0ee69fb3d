#pragma once

// The share dialog of one note without its widgets: what it shows, derived from the stores at
// every rebuild, and every sharing action it runs, one at a time, with the note's held
// removals sent first and the sharing terms asked for when the server wants them.
#include "core/observable.h"
#include "kit/toast_center.h"
#include "model/note.h"
#include "sharing/join_links.h"
#include "sharing/known_people.h"
#include "sharing/sharing_api.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_records.h"
#include "sync/engine/sync_engine.h"
#include "sync/records/trust_store.h"
#include "ui/sidebar/member_avatars.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {
class NoteStore;
}
namespace tuvo::sharing {
class JoinRequestPoller;
class SharingController;
}  // namespace tuvo::sharing

namespace tuvo {

enum class ShareScope { thisNote, allNotes };

// A yes/no question of the sharing screens; with an option, the answer is its tick.
struct SharingQuestion {
  QString title;
  QString message;
  QString confirmLabel;
  std::optional<QString> option;
};

// What a report is about, with the name its title shows.
struct ShareReport {
  sharing::ReportTarget target;
  std::optional<QString> name;
};

// What the dialog needs around it. Everything but the controller and the notes may be absent.
struct ShareDialogPorts {
  QPointer<sharing::SharingController> sharing;
  NoteStore *notes = nullptr;
  QPointer<sharing::JoinRequestPoller> poller;
  QPointer<sync::TrustStore> trust;
  std::function<sync::SyncStatus()> syncStatus;
  QPointer<Observable> syncChanges;
  // Who is in the space's notes right now, one entry a person; told of changes apart from sync.
  std::function<QList<CoEditor>(const QString &spaceId)> presence;
  QPointer<Observable> presenceChanges;
  // None when cancelled; the option's tick (true without one) when confirmed.
  std::function<QCoro::Task<std::optional<bool>>(SharingQuestion)> ask;
  std::function<QCoro::Task<bool>()> askTerms;
  std::function<QCoro::Task<bool>(ShareReport)> report;
  std::function<void(const QString &)> copyText;
  std::optional<JoinLinks> links;  // where invitation links point
  // The window's toasts: they outlive the dialog.
  std::function<void(const ToastConfig &)> toast;
  std::function<void()> close;
};

struct ShareFooterAction {
  QString key;
  QString label;
};

// One row of the people lists.
struct AccessRowData {
  enum class Trailing { roleText, memberMenu, invitationMenu };
  QString key;
  QString name;
  std::optional<QString> tag;
  QString subtitle;
  bool present = false;
  bool invitation = false;
  std::optional<QString> picture;
  Trailing trailing = Trailing::roleText;
  QString trailingText;  // the role text
  QString menuKey;
  sharing::SpaceRole role = sharing::SpaceRole::member;
  bool menuEnabled = false;
  bool canChangeRole = false;
  bool canRemove = false;
  std::optional<sharing::SpaceMember> member;
  std::optional<sharing::SentInvite> invite;
};

struct SafetyNotice {
  sync::TrustChange change;
  QString text;
};

class ShareDialogModel final : public Observable {
  Q_OBJECT

public:
  ShareDialogModel(Note note, ShareDialogPorts ports, QObject *parent = nullptr);
  ~ShareDialogModel() override;

  // Asks the controller for a fresh view once, as the dialog is first shown.
  void shown();
  // The dialog went: nothing changes in it any more, and the note's held removals go at once.
  void closed();
  [[nodiscard]] bool isShown() const { return m_shown; }

  // Derived at every rebuild.
  [[nodiscard]] Note currentNote() const;
  [[nodiscard]] std::optional<sharing::Space> space() const;
  [[nodiscard]] bool hidden() const;
  [[nodiscard]] bool canManage() const;
  [[nodiscard]] bool offline() const;
  [[nodiscard]] bool canAct() const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
  [[nodiscard]] bool showsMoreButton() const;
  [[nodiscard]] QList<ShareFooterAction> footer() const;
  [[nodiscard]] bool showsIntroCard() const;
  [[nodiscard]] QString accountId() const;

  // The composer.
  [[nodiscard]] const QString &emailText() const { return m_emailText; }
  void setEmailText(const QString &text);
  void setFieldFocus(bool focused);
  [[nodiscard]] const QStringList &chosen() const { return m_chosen; }
  [[nodiscard]] sharing::SpaceRole inviteRole() const { return m_role; }
  void setInviteRole(sharing::SpaceRole role);
  [[nodiscard]] ShareScope scope() const { return m_scope; }
  void setScope(ShareScope scope);
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
  [[nodiscard]] const std::optional<QString> &notice() const { return m_notice; }
  [[nodiscard]] QStringList recipients() const;
  [[nodiscard]] QList<sharing::KnownPerson> suggestions() const;
  [[nodiscard]] bool showsSuggestions() const;
  void addSuggestion(const QString &email);
  void removeChip(const QString &email);
  [[nodiscard]] QString nameForAddress(const QString &email) const;
  [[nodiscard]] QString newPeopleText() const;
  [[nodiscard]] QString peopleHereText() const;
  [[nodiscard]] bool showsScopeChoice() const;
  [[nodiscard]] QString scopeSentence() const;
  [[nodiscard]] QString scopeAllLabel() const;
  [[nodiscard]] bool composing() const { return !m_chosen.isEmpty() || !m_emailText.isEmpty(); }

  // The people.
  [[nodiscard]] QList<SafetyNotice> safetyNotices() const;
  [[nodiscard]] QList<AccessRowData> accessRows() const;
  [[nodiscard]] bool waitingForKey() const;
  [[nodiscard]] QList<AccessRowData> memberViewRows() const;
  [[nodiscard]] QString memberViewFootnote() const;
  void trustSafetyCode(const sync::TrustChange &change);

  // The invite link.
  [[nodiscard]] bool hasPoller() const { return !m_ports.poller.isNull(); }
  [[nodiscard]] std::optional<sharing::ShareLink> link() const;
  [[nodiscard]] QString linkDetail() const;
  [[nodiscard]] std::optional<QString> linkScopeLine() const;
  void loadLinkOnce();

  // Actions. Each completes when it and its state changes are done and never fails.
  // True when the operation went through.
  QCoro::Task<bool> runAction(std::function<QCoro::Task<void>()> operation);
  // runAction, then the sentence as the notice when it went through.
  QCoro::Task<void> runWithNotice(std::function<QCoro::Task<void>()> operation, QString sentence);
  [[nodiscard]] const ShareDialogPorts &ports() const { return m_ports; }
  QCoro::Task<void> submit();
  QCoro::Task<void> setLink(bool on);
  void copyLink(const sharing::ShareLink &link);
  QCoro::Task<void> changeRole(QString email, sharing::SpaceRole role);
  QCoro::Task<void> removePerson(sharing::SpaceMember member);
  QCoro::Task<void> blockPerson(sharing::SpaceMember member);
  QCoro::Task<void> reportPerson(sharing::SpaceMember member);
  QCoro::Task<void> reportNote();
  void copyInvitationLink(const QString &token);
  QCoro::Task<void> resendInvitation(sharing::SentInvite invite);
  QCoro::Task<void> cancelInvitation(sharing::SentInvite invite);
  QCoro::Task<void> stopSharing();
  QCoro::Task<void> leave();
  QCoro::Task<void> makePrivateCopy();

private:
  void change();
  // Read many times a rebuild; made again at every change.
  [[nodiscard]] const QList<sharing::KnownPerson> &known() const;
  [[nodiscard]] const QList<Note> &spaceNotes() const;
  [[nodiscard]] QCoro::Task<std::optional<bool>> ask(SharingQuestion question);
  void toast(const ToastConfig &config);
  QCoro::Task<void> shareWith(QStringList recipients, sharing::SpaceRole role, bool allNotes, bool several);
  QCoro::Task<void> turnLinkOn();
  QCoro::Task<void> holdRemoval(QString noteId, sharing::SpaceMember member, QString name, sharing::SpaceRole role);
  QCoro::Task<void> unshareAndTell(QString noteId, sharing::People people, QStringList names, QString who,
                                   QString title);

  Note m_note;
  ShareDialogPorts m_ports;
  bool m_shown = true;
  bool m_refreshed = false;
  QString m_emailText;
  bool m_fieldFocused = false;
  QStringList m_chosen;
  sharing::SpaceRole m_role = sharing::SpaceRole::member;
  ShareScope m_scope = ShareScope::thisNote;
  bool m_busy = false;
  std::optional<QString> m_error;
  std::optional<QString> m_notice;
  std::optional<QString> m_linkRequestedFor;
  QList<QMetaObject::Connection> m_listening;
  mutable std::optional<QList<sharing::KnownPerson>> m_known;
  mutable std::optional<QList<Note>> m_spaceNotes;
};

// Where a person's removal from the note stands: a held removal about to go hides the row, one
// waiting for a retry shows "Removing…".
enum class RowRemoval { none, leaving, retrying };
// The people list of a space, the account first, then those here now, the rest, and the
// invitations; `removal` none: no removals are held (the group's own dialog).
[[nodiscard]] QList<AccessRowData> spaceAccessRows(const sharing::Space &space, const QString &accountId,
                                                   const QList<CoEditor> &present, bool canAct,
                                                   const std::function<RowRemoval(const QString &email)> &removal = {});

// "With a and b"; four or more: "With a, b and N others".
[[nodiscard]] QString groupSpaceName(const QStringList &recipients);
// Shows the operation's text as a toast, or its failure's sentence as an error toast.
QCoro::Task<void> runWithToast(std::function<void(const ToastConfig &)> toast,
                               std::function<QCoro::Task<QString>()> operation);
// "3 Mar"; "28 Nov 2025" in another year than `now`'s.
[[nodiscard]] QString keyChangeDateText(const QDateTime &time, const QDateTime &now);

}  // namespace tuvo
