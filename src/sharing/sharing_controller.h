#pragma once

// The sharing service of the signed-in account: who may do what with a note, and every
// sharing action (sharing with people, roles, removing people, leaving, invitations, terms),
// with removals held 4 seconds so they can be undone, and the notices raised when other
// people change what the account sees.
#include "account/crypto/master_key.h"
#include "core/observable.h"
#include "core/time/scheduler.h"
#include "model/note_editability.h"
#include "sharing/share_group.h"
#include "sharing/sharing_api.h"
#include "sharing/sharing_records.h"
#include "sync/engine/sync_engine.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace tuvo {
class JsonFileStore;
class Note;
class NoteStore;
}  // namespace tuvo
namespace tuvo::sync {
class SyncApiClient;
}

namespace tuvo::sharing {

class AttachmentTransfer;
class SpaceStore;

// What sharing needs of the note sync engine.
class SharingSync {
public:
  virtual ~SharingSync() = default;
  [[nodiscard]] virtual sync::SyncStatus status() const = 0;
  // Tells of status changes.
  [[nodiscard]] virtual Observable *observable() = 0;
  // Ends when the run it joined has ended.
  virtual QCoro::Task<void> start() = 0;
  virtual void requestRun() = 0;
  // Every note of an owned space back into the personal space and the space deleted on the
  // server; true when done.
  virtual QCoro::Task<bool> bringSpaceHome(QString spaceId) = 0;
  virtual void rememberLeftSpace(QString spaceId) = 0;
};

enum class SidebarTab { mine, shared };

struct SharingNotice {
  QString text;
  bool isError = false;
};

struct HeldRemoval {
  QString note;
  QString email;
  [[nodiscard]] QString key() const { return note + u' ' + email; }
  friend bool operator==(const HeldRemoval &, const HeldRemoval &) = default;
};

// Normalised address → role, in insertion order.
using People = QList<std::pair<QString, SpaceRole>>;

struct SharingControllerOptions {
  sync::SyncApiClient *api = nullptr;
  AttachmentTransfer *transfer = nullptr;
  SpaceStore *spaces = nullptr;
  NoteStore *notes = nullptr;
  SharingSync *sync = nullptr;
  std::optional<crypto::MasterKey> masterKey;
  JsonFileStore *settings = nullptr;
  Scheduler *scheduler = nullptr;
};

class SharingController final : public Observable, public NoteEditability {
  Q_OBJECT

public:
  static constexpr QStringView kHeldRemovalsKey = u"sharing.heldRemovals.v1";
  static constexpr std::chrono::seconds kHoldTime{4};

  explicit SharingController(SharingControllerOptions options, QObject *parent = nullptr);
  ~SharingController() override;
  void dispose();
  [[nodiscard]] bool isDisposed() const { return m_disposed; }

  QCoro::Task<void> refreshAll();

  // Queries.
  [[nodiscard]] QString accountId() const;
  [[nodiscard]] std::optional<Space> spaceOfNote(const Note &note) const;
  [[nodiscard]] QList<Space> teamSpaces() const;
  // No id: the personal space.
  [[nodiscard]] std::optional<Space> spaceById(const std::optional<QString> &spaceId) const;
  [[nodiscard]] const NoteStore &notes() const { return m_notes; }
  [[nodiscard]] QList<Note> notesInSpace(const QString &spaceId) const;
  [[nodiscard]] People peopleOf(const Space &space) const;
  [[nodiscard]] std::optional<SpaceMember> memberOfNote(const QString &noteId, const QString &email) const;
  [[nodiscard]] std::optional<Space> findSpaceWithPeople(const People &people) const;
  [[nodiscard]] const QList<BlockedPerson> &blockedPeople() const { return m_blocked; }
  // None for a note outside a team space, or when nobody else is listed.
  [[nodiscard]] std::optional<ShareGroup> shareGroupOf(const Note &note) const;
  // The invitations not yet answered.
  [[nodiscard]] const QList<ReceivedInvite> &receivedInvites() const;
  [[nodiscard]] const SpaceStore &spaces() const { return m_spaces; }

  // Predicates.
  [[nodiscard]] bool canEditNote(const Note &note) const override;
  [[nodiscard]] bool canManageNote(const Note &note) const;
  [[nodiscard]] SidebarTab noteOwnership(const Note &note) const;

  // Sharing with people.
  void checkCanShare(const QString &noteId) const;
  QCoro::Task<Space> shareNote(QString noteId, People people);
  QCoro::Task<Space> setPeople(QString noteId, People people);
  QCoro::Task<Space> shareNoteWithPerson(QString noteId, QString email, SpaceRole role);
  QCoro::Task<void> addPersonToNote(QString noteId, QString email, SpaceRole role, bool wholeSpace = false);
  QCoro::Task<Space> createSpace(QString name);
  QCoro::Task<void> moveNoteToSpace(QString noteId, QString spaceId);
  QCoro::Task<void> unshareNote(QString noteId);
  QCoro::Task<InviteReply> inviteToSpace(QString spaceId, QString email, SpaceRole role);
  // A space made a moment ago and not wanted after all, gone on the server whatever the sync
  // engine is doing.
  QCoro::Task<void> discardSpace(QString spaceId);
  // The shared note copied into the account's own notes, its blobs brought here first.
  QCoro::Task<void> makePrivateCopy(QString noteId);

  // Removing people, roles and leaving.
  QCoro::Task<void> removePersonFromNote(QString noteId, QString email);
  QCoro::Task<void> removePersonFromSpace(Space space, QString email);
  QCoro::Task<void> stopSharingSpace(QString spaceId);
  QCoro::Task<void> removePersonEverywhere(QString email);
  QCoro::Task<void> changeMemberRole(QString spaceId, QString userId, SpaceRole role);
  QCoro::Task<void> setRoleForNote(QString noteId, QString email, SpaceRole role);
  QCoro::Task<void> leaveSpace(QString spaceId, bool keepCopies = true);

  // Invitations, blocks and terms.
  QCoro::Task<Space> acceptInvite(QString token);
  QCoro::Task<void> declineInvite(QString token);
  QCoro::Task<void> cancelInvite(QString spaceId, QString token);
  QCoro::Task<void> blockPerson(QString email);
  // Only the block, for an address nothing is shared with or from.
  QCoro::Task<void> blockAddress(QString email);
  QCoro::Task<void> refreshBlocks();
  // The address may invite the account again; the blocked list is read again.
  QCoro::Task<void> unblockAddress(QString email);
  QCoro::Task<void> acceptTerms();
  // An invitation's report reads the invitations again afterwards.
  QCoro::Task<void> report(QString details, bool includeCopy, ReportReason reason, ReportTarget target);

  // Held removals. The handler is given the failure and answers whether it took it.
  using RemovalErrorHandler = std::function<bool(std::exception_ptr)>;
  void holdRemoval(const QString &noteId, const QString &email, RemovalErrorHandler onError = {});
  bool undoHeldRemoval(const QString &noteId, const QString &email);
  [[nodiscard]] bool isRemovalHeld(const QString &noteId, const QString &email) const;
  [[nodiscard]] bool isRemovalWaiting(const QString &noteId, const QString &email) const;
  [[nodiscard]] bool isRemovalInFlight(const QString &noteId, const QString &email) const;
  [[nodiscard]] QList<HeldRemoval> heldRemovals() const { return readHeld(); }
  QCoro::Task<void> sendHeldRemovalsNow(QString noteId);
  using RemovalFilter = std::function<bool(const QString &key, const QString &noteId)>;
  QCoro::Task<void> sendHeldRemovalsQuietly(RemovalFilter filter);
  QCoro::Task<void> sendHeldRemovalsOfNote(std::optional<QString> noteId);
  // Every held removal now, waiting or not (the window goes); failures are logged.
  void flushHeldRemovals();

signals:
  void notice(const tuvo::sharing::SharingNotice &notice);

private:
  struct RoleEntry {
    QStringList notes;
    QString ownerName;
    SpaceRole role = SpaceRole::member;
  };
  using RoleSnapshot = QList<std::pair<QString, RoleEntry>>;

  [[nodiscard]] RoleSnapshot takeRoleSnapshot() const;
  void onSpacesChanged();
  void onSyncChanged();
  void raise(QString text, bool isError = false);
  void raiseNoLongerShared(const QString &owner, const QList<Note> &notes);
  [[nodiscard]] const Note &requireNote(const QString &noteId) const;

  [[nodiscard]] QList<HeldRemoval> readHeld() const;
  void writeHeld(const QList<HeldRemoval> &held);
  void removeHeld(const QString &key);
  QCoro::Task<void> sendHeld(RemovalFilter filter, bool quiet);

  sync::SyncApiClient &m_api;
  AttachmentTransfer *m_transfer;
  SpaceStore &m_spaces;
  NoteStore &m_notes;
  SharingSync &m_sync;
  crypto::MasterKey m_masterKey;
  JsonFileStore &m_settings;
  Scheduler &m_scheduler;
  Instant m_startedAt;
  sync::SyncStatus m_lastSyncStatus;
  bool m_disposed = false;
  RoleSnapshot m_roleSnapshot;
  QSet<QString> m_leaving;
  QList<BlockedPerson> m_blocked;
  QHash<QString, QString> m_knownNames;

  std::map<QString, TimerHandle> m_timers;
  QHash<QString, RemovalErrorHandler> m_errorHandlers;
  QSet<QString> m_inFlight;
  std::optional<QFuture<void>> m_running;  // the send in progress
  quint64 m_runningId = 0;
  QList<QMetaObject::Connection> m_connections;
};

// Whether the note comes from someone else; without a controller (nobody signed in) every
// note of a space counts as someone else's.
[[nodiscard]] bool isSharedByOthers(const Note &note, const SharingController *sharing);

// Runs the action; when the server asks for the sharing terms first, asks once and, when
// the person agrees, runs it once more. Nothing when the person declines.
// A failure of the second run passes on whatever it is.
[[nodiscard]] bool needsSharingTerms(const std::exception_ptr &error);

template <typename T>
QCoro::Task<std::optional<T>> runWithSharingTerms(std::function<QCoro::Task<T>()> action,
                                                  std::function<QCoro::Task<bool>()> askSharingTerms,
                                                  std::function<bool()> mounted = {}) {
  std::exception_ptr failure;
  try {
    co_return co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!needsSharingTerms(failure) || (mounted && !mounted())) std::rethrow_exception(failure);
  if (!co_await askSharingTerms()) co_return std::nullopt;
  co_return co_await action();
}

}  // namespace tuvo::sharing
