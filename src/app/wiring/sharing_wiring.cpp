/*
 * Connects the home screen, the notes list, the editors and the join request handling to whatever
 * sharing controller and sync engine the session holds when a question is asked. The adapters keep
 * the session rather than the controller and look the controller up on each call, so nothing is
 * wired again when it comes, goes or is replaced. Two SessionChanges objects carry the news to the
 * invitations, the presence objects, the workspace and the rail. addPorts() builds all of these in
 * Parts and must run before workspaceMade() and the other add methods, which read m_parts.
 * started() separately builds the notices and the watcher, and dispose() drops those two.
 */
#include "app/wiring/sharing_wiring.h"

#include "ui/sharing/views/sharing_dialogs.h"

#include "app/wiring/account_wiring.h"
#include "core/time/scheduler.h"
#include "kit/views/toast_view.h"
#include "platform/desktop/link_router.h"
#include "sharing/join_request_poller.h"
#include "ui/sharing/join_request_watcher.h"
#include "ui/sharing/sharing_notice_relay.h"
#include "ui/sharing/views/join_dialogs.h"
#include "ui/sharing/views/share_group_dialog.h"

#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/service_endpoints.h"
#include "app/views/app_entry.h"
#include "model/note_store.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"
#include "sharing/space_store.h"
#include "sync/client/service_error.h"
#include "sync/records/trust_store.h"
#include "sync/engine/sync_engine.h"
#include "sharing/presence.h"
#include "editor/field/coeditor_carets_overlay.h"
#include "ui/home/views/note_pane_editors.h"
#include "ui/sidebar/invitation_cards.h"
#include "ui/sidebar/note_presence.h"
#include "ui/sidebar/sidebar_sharing.h"

#include <QPointer>
#include <QPromise>

#include <qcoro/qcorotask.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Folds two empty cases, no session and a session without a controller, into one null, so callers
// need a single check.
sharing::SharingController *sessionSharing(session::SessionController *session) {
  return session ? session->sharing() : nullptr;
}

// Returns a copy, so the result stays usable after the space it came from is gone. An id that
// matches no member gives nullopt.
std::optional<sharing::SpaceMember> spaceMemberWithId(const sharing::Space &space, const QString &userId) {
  for (const sharing::SpaceMember &member : space.members)
    if (member.userId == userId) return member;
  return std::nullopt;
}

// Re-tells the changes of what the session holds at the moment (its sharing controller, its
// engine's presence), following it at every change of the session; its coming and going
// counts as a change.
class SessionChanges final : public Observable {
public:
  using Current = std::function<Observable *(session::SessionController &)>;
  // A null session is accepted: nothing gets connected and follow() never runs, which is why
  // follow() can dereference m_session without a check.
  SessionChanges(session::SessionController *session, Current current)
      : m_session(session), m_current(std::move(current)) {
    if (!session) return;
    connect(session, &Observable::changed, this, &SessionChanges::follow);
    // Called once by hand because the session may already hold an object to follow, and its next
    // change could be a long way off.
    follow();
  }

private:
  // Compares what the session holds now with what is being followed. When controller A is replaced
  // by B, the connection to A is cut, B is listened to and one change is told. A session change
  // that leaves A in place ends at the comparison and tells nothing.
  void follow() {
    Observable *now = m_current(*m_session);
    if (now == m_followed) return;
    // On the first run m_listening is an empty connection and this does nothing. Later it keeps a
    // replaced object that is still alive from triggering further notifications.
    disconnect(m_listening);
    m_followed = now;
    if (now) m_listening = connect(now, &Observable::changed, this, &SessionChanges::notifyChanged);
    notifyChanged();
  }

  session::SessionController *m_session;
  Current m_current;
  // A QPointer because the followed object is not owned here. A plain pointer left over from a
  // destroyed object could equal the address of a new one, and follow() would then skip connecting
  // to it.
  QPointer<Observable> m_followed;
  QMetaObject::Connection m_listening;
};

Observable *sharingOfSession(session::SessionController &session) { return session.sharing(); }

// The presence signal belongs to the engine, so without an engine there is nothing to follow and
// SessionChanges drops its connection.
Observable *presenceOfSession(session::SessionController &session) {
  sync::SyncEngine *engine = session.engine();
  return engine ? &engine->presenceChanged() : nullptr;
}

// Answers the sidebar from the controller of the moment. The session is held by reference, so this
// object is made only when there is an account, and it must not outlive that session.
class SessionSidebarSharing final : public SidebarSharing {
public:
  explicit SessionSidebarSharing(session::SessionController &session) : m_session(session) {}
  [[nodiscard]] bool ready() const { return m_session.sharing(); }

  [[nodiscard]] std::optional<sharing::Space> spaceOfNote(const Note &note) const override {
    return ready() ? m_session.sharing()->spaceOfNote(note) : std::nullopt;
  }
  [[nodiscard]] bool canEditNote(const Note &note) const override { return mayEditNote(note, m_session.sharing()); }
  [[nodiscard]] bool canManageNote(const Note &note) const override {
    // Without a controller the note itself decides: one that carries no space id counts as the
    // user's own and can be managed, one in a space cannot.
    return ready() ? m_session.sharing()->canManageNote(note) : !note->spaceId;
  }
  [[nodiscard]] NoteOwnership noteOwnership(const Note &note) const override {
    // With a controller, its answer decides, and anything other than SidebarTab::mine becomes
    // theirs. Without one, a note with no space id is mine and a note with a space id is theirs.
    const bool mine = ready() ? m_session.sharing()->noteOwnership(note) == sharing::SidebarTab::mine : !note->spaceId;
    return mine ? NoteOwnership::mine : NoteOwnership::theirs;
  }
  [[nodiscard]] std::optional<ShareGroup> shareGroupOf(const Note &note) const override {
    return ready() ? m_session.sharing()->shareGroupOf(note) : std::nullopt;
  }
  [[nodiscard]] bool hasTrustWarnings(const QString &spaceId) const override {
    const sync::TrustStore *trust = m_session.trust();
    // The trust store is asked only when both it and the controller exist; otherwise the answer is
    // that there are no warnings.
    return ready() && trust && !trust->warningsFor(spaceId).isEmpty();
  }
  [[nodiscard]] QString spaceLabel(const sharing::Space &space) const override {
    return space.title(ready() ? m_session.sharing()->accountId() : QString());
  }

private:
  session::SessionController &m_session;
};

// Holds a pointer, unlike the sidebar adapter, because it is built even when the app has no
// account. available() is then false.
class SessionHomeSharing final : public HomeSharing {
public:
  explicit SessionHomeSharing(session::SessionController *session) : m_session(session) {}
  [[nodiscard]] bool available() const override { return sessionSharing(m_session); }

private:
  session::SessionController *m_session;
};

// Runs one invitation action and turns its end into exactly one result on the promise. Exceptions
// stop here and become a SharingFailure, so whoever waits on the future reads an outcome instead
// of catching. Both parameters are taken by value so that they live in the coroutine frame until
// the action is done.
QCoro::Task<void> runInvitationTask(std::function<QCoro::Task<void>()> action,
                                    std::shared_ptr<QPromise<SharingOutcome>> promise) {
  SharingOutcome outcome;
  try {
    co_await action();
  } catch (const sync::ServerRefusal &refusal) {
    outcome = SharingFailure{refusal.code(), sharing::sharingProblemText(std::current_exception())};
  } catch (...) {
    outcome = SharingFailure{QString(), sharing::sharingProblemText(std::current_exception())};
  }
  // The result is added before finish(), because a QPromise accepts no results once it is
  // finished.
  promise->addResult(std::move(outcome));
  promise->finish();
}

// The sidebar's invitations over the session's sharing controller of the moment.
class SessionInvitations final : public InvitationsController {
public:
  SessionInvitations(session::SessionController *session, Observable &changes) : m_session(session) {
    connect(&changes, &Observable::changed, this, &SessionInvitations::notifyChanged);
  }

  [[nodiscard]] QList<sharing::ReceivedInvite> receivedInvites() const override {
    const sharing::SharingController *now = sessionSharing(m_session);
    return now ? now->receivedInvites() : QList<sharing::ReceivedInvite>{};
  }
  QFuture<SharingOutcome> acceptInvite(const QString &token) override {
    // acceptInvite() yields a value that the sidebar does not need, so it is awaited and discarded
    // to fit the Task<void> that run() expects. The other two actions can return the controller's
    // task directly.
    return run([token](sharing::SharingController &c) -> QCoro::Task<void> { (void)co_await c.acceptInvite(token); });
  }
  QFuture<SharingOutcome> declineInvite(const QString &token) override {
    return run([token](sharing::SharingController &c) { return c.declineInvite(token); });
  }
  QFuture<SharingOutcome> blockPerson(const QString &email) override {
    return run([email](sharing::SharingController &c) { return c.blockPerson(email); });
  }

private:
  // Shared path of the three actions. It picks the controller at the moment of the call, starts
  // the action on it and returns a future that runInvitationTask() completes.
  QFuture<SharingOutcome> run(std::function<QCoro::Task<void>(sharing::SharingController &)> action) {
    sharing::SharingController *now = sessionSharing(m_session);
    // With no controller the caller gets a finished future holding a failure, so its waiting code
    // runs the same way as after a refused request and nothing stays pending.
    if (!now) return QtFuture::makeReadyFuture(SharingOutcome(SharingFailure{QString(), QStringLiteral("Sign in to share notes.")}));
    // Shared because the coroutine goes on using the promise after run() has returned. Its copy of
    // the pointer then keeps the promise alive.
    auto promise = std::make_shared<QPromise<SharingOutcome>>();
    promise->start();
    QFuture<SharingOutcome> result = promise->future();
    // Copies the action into the closure. The action may itself be a coroutine lambda that reads
    // its captures, here the token or email, from the closure object, so that object has to last
    // as long as the coroutine. Capturing by reference would leave it pointing into the finished
    // run() call.
    std::function<QCoro::Task<void>()> bound = [action, controller = QPointer<sharing::SharingController>(now)]()
        -> QCoro::Task<void> {
      if (controller) co_await action(*controller);
    };
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and keeps running
    // without its Task object, and the outcome travels through the promise.
    runInvitationTask(std::move(bound), promise);
    return result;
  }

  session::SessionController *m_session;
};

}  // namespace

// Each callback fetches the controller again when asked and walks a chain of optionals, where
// every step is taken only if the one before gave a value. That is why now is dereferenced without
// a check once a note or space has been found. With no session the extras are left untouched.
void addSharingExtras(NoteStoreHomeLibrary::Extras &extras, session::SessionController *session) {
  if (!session) return;
  extras.isShared = [session](const QString &noteId) {
    const sharing::SharingController *now = sessionSharing(session);
    const std::optional<Note> note = now ? now->notes().findNote(noteId) : std::nullopt;
    // A note that cannot be looked up, because there is no controller or the store lacks it, is
    // reported as shared.
    return note ? isSharedByOthers(*note, now) : true;
  };
  extras.ownerName = [session](const QString &noteId) -> QString {
    const sharing::SharingController *now = sessionSharing(session);
    const std::optional<Note> note = now ? now->notes().findNote(noteId) : std::nullopt;
    const std::optional<sharing::Space> space = note ? now->spaceOfNote(*note) : std::nullopt;
    const std::optional<sharing::SpaceMember> owner = space ? spaceMemberWithId(*space, space->ownerId) : std::nullopt;
    return owner ? sharing::memberDisplayName(*owner) : QString();
  };
  extras.spaceName = [session](const QString &spaceId) -> QString {
    const sharing::SharingController *now = sessionSharing(session);
    const std::optional<sharing::Space> space = now ? now->spaceById(spaceId) : std::nullopt;
    return space ? space->title(now->accountId()) : QString();
  };
  extras.joinedAt = [session](const QString &spaceId) -> std::optional<Instant> {
    const sharing::SharingController *now = sessionSharing(session);
    const std::optional<sharing::Space> space = now ? now->spaceById(spaceId) : std::nullopt;
    const std::optional<sharing::SpaceMember> self = space ? spaceMemberWithId(*space, now->accountId()) : std::nullopt;
    // A member whose joining time is not a valid date gives nullopt, so no meaningless instant
    // reaches the library.
    if (!self || !self->joinedAt.isValid()) return std::nullopt;
    return Instant::fromDateTime(self->joinedAt);
  };
}

// Builds the source from two lookups that read the session on each call. Both capture it by
// reference, so the session must outlive the returned object, as must the observable passed in.
std::unique_ptr<SyncPresenceSource> presenceSourceOf(session::SessionController &session, Observable &changed) {
  SyncPresenceSource::Entries entries = [&session] {
    sync::SyncEngine *engine = session.engine();
    return engine ? engine->presence() : QHash<QString, sync::PresenceEntry>{};
  };
  SyncPresenceSource::NameOf nameOf = [&session](const QString &userId, const QString &spaceId) -> QString {
    const sharing::SharingController *now = session.sharing();
    const std::optional<sharing::Space> space = now ? now->spaceById(spaceId) : std::nullopt;
    const sharing::SpaceMember *member = space ? space->memberById(userId) : nullptr;
    // The name is taken while the local space is still in scope, since member is only a pointer.
    // An unknown space or person gives an empty name.
    return member ? sharing::memberDisplayName(*member) : QString();
  };
  return std::make_unique<SyncPresenceSource>(std::move(entries), &changed, std::move(nameOf));
}

// The sync engine's presence as the note editors see it: other people's carets in a note and
// who of them is typing, named as the spaces know them.
class EditorPresence final : public CoEditorPresenceSource {
public:
  EditorPresence(session::SessionController &session, const Clock &clock, Observable &changed)
      : m_session(session), m_clock(clock) {
    // Forwards signal to signal, so editors that listen to this object hear about changes even
    // when the engine behind it is replaced.
    QObject::connect(&changed, &Observable::changed, this, &CoEditorPresenceSource::changed);
  }

  CoEditorPeers peersInNote(const QString &noteId) override {
    sync::SyncEngine *engine = m_session.engine();
    const sharing::SharingController *sharing = m_session.sharing();
    // Positions come from the engine and names from the sharing controller's spaces, so both are
    // needed; with either missing the note shows no peers.
    if (!engine || !sharing) return {};
    const sharing::RemoteCursors cursors = sharing::remoteCursors(*engine, sharing->spaces(), noteId);
    CoEditorPeers out;
    out.text = cursors.text;
    for (const sharing::RemoteCursor &cursor : cursors.cursors)
      out.peers.append({cursor.key, cursor.userId, cursor.name, cursor.start, cursor.end, true, cursor.leaving,
                        cursor.changedAt});
    return out;
  }

  QList<FooterCoEditor> typingInNote(const QString &noteId) override {
    sync::SyncEngine *engine = m_session.engine();
    const sharing::SharingController *sharing = m_session.sharing();
    if (!engine || !sharing) return {};
    QList<FooterCoEditor> out;
    const auto inNote = [&noteId](const QString &id) { return id == noteId; };
    // The current time is passed in along with the presence entries, and the filter limits the
    // result to this note. Of two people present with one typing, only the typing one is listed.
    for (const sharing::CoEditor &person :
         sharing::coEditors(engine->presence(), sharing->spaces(), m_clock.now(), inNote))
      if (person.typing) out.append({person.userId, person.shortName});
    return out;
  }

  // Reports the user's own caret and typing state to the engine. Without an engine the report is
  // dropped, not queued.
  void track(const QString &noteId, bool typing, qsizetype base, qsizetype extent, const QString &text) {
    if (sync::SyncEngine *engine = m_session.engine())
      engine->trackOpenNote(noteId, typing, sync::PresenceCaret{base, extent, text});
  }
  void stop(const QString &noteId) {
    if (sync::SyncEngine *engine = m_session.engine()) engine->stopPresence(noteId);
  }

private:
  session::SessionController &m_session;
  const Clock &m_clock;
};

class SharingWiring::Parts {
public:
  // With a null session only the first four members are usable, and sidebar, presence and editors
  // stay null. The methods that hand those out check for this.
  Parts(session::SessionController *session, const Clock &clock)
      : changes(session, sharingOfSession), presenceChanges(session, presenceOfSession), home(session),
        invitations(session, changes) {
    if (!session) return;
    sidebar = std::make_unique<SessionSidebarSharing>(*session);
    editors = std::make_unique<EditorPresence>(*session, clock, presenceChanges);
    presence = presenceSourceOf(*session, presenceChanges);
    // Names follow the spaces' members.
    QObject::connect(&changes, &Observable::changed, presence.get(), &SyncPresenceSource::refresh);
  }
  // Declared ahead of the members that use it: invitations takes a reference to it during
  // construction, and members are built in declaration order and destroyed in reverse.
  SessionChanges changes;
  SessionChanges presenceChanges;
  SessionHomeSharing home;
  SessionInvitations invitations;
  std::unique_ptr<SessionSidebarSharing> sidebar;
  std::unique_ptr<SyncPresenceSource> presence;
  std::unique_ptr<EditorPresence> editors;
};

SharingWiring::SharingWiring(AppContext &context) : m_context(context) {}

SharingWiring::~SharingWiring() = default;

void SharingWiring::addPorts(HomeBuild &home) {
  AppAccount *account = m_context.entry.account();
  // Parts is made even without an account, with a null session, so that the ports below always
  // have an object to point to. They are plain pointers into Parts, which therefore has to outlive
  // whatever was built from home.
  m_parts = std::make_unique<Parts>(account ? &account->controller() : nullptr, m_context.scheduler.clock());
  home.ports.sharing = &m_parts->home;
}

void SharingWiring::addEditorOptions(HomeBuild &home) {
  EditorPresence *presence = m_parts->editors.get();
  if (!presence) return;
  NoteEditorContext &context = home.editors.context;
  context.presence = presence;
  context.trackPresence = [presence](const QString &noteId, bool typing, qsizetype base, qsizetype extent,
                                     const QString &text) { presence->track(noteId, typing, base, extent, text); };
  context.stopPresence = [presence](const QString &noteId) { presence->stop(noteId); };
}

void SharingWiring::workspaceMade(HomeBuild &home) {
  // Roles and spaces change what the workspace shows of notes it already has.
  connect(&m_parts->changes, &Observable::changed, home.workspace, &HomeWorkspace::sessionChanged);
}

void SharingWiring::addListServices(HomeBuild &home) {
  SessionSidebarSharing *sidebar = m_parts->sidebar.get();
  if (!sidebar) return;
  // Asked anew each time, so the list gets the adapter while a controller exists and null while
  // there is none.
  home.list.sharing = [sidebar]() -> const SidebarSharing * { return sidebar->ready() ? sidebar : nullptr; };
  home.list.invitations.controller = &m_parts->invitations;
  home.list.presence = m_parts->presence.get();
  AppAccount *account = m_context.entry.account();
  session::SessionController *session = account ? &account->controller() : nullptr;
  const QUrl termsPage = ServiceEndpoints::at(m_context.serviceHost, QStringLiteral("terms"));
  // The terms address is worked out once during wiring, while the controller is looked up when the
  // dialog is opened.
  home.list.invitations.showSharingTermsDialog = [session, termsPage](QWidget *at, std::function<void(bool)> agreed) {
    showSharingTermsThen(at, sessionSharing(session), termsPage, std::move(agreed));
  };
  home.list.invitations.showReportDialog = [session](QWidget *at, const sharing::ReportTarget &target) {
    showReportDialogFor(at, sessionSharing(session), ShareReport{target, std::nullopt});
  };
}

void SharingWiring::addViewServices(HomeBuild &home) {
  SessionInvitations *invitations = &m_parts->invitations;
  SessionHomeSharing *shared = &m_parts->home;
  // Keeps "no sharing" apart from "no invitations": without a controller the count is nullopt,
  // with a controller and an empty list it is 0, and with three invitations it is 3.
  home.view.invitationCount = [invitations, shared]() -> std::optional<int> {
    if (!shared->available()) return std::nullopt;
    return int(invitations->receivedInvites().size());
  };
  home.view.railNotifiers.append(&m_parts->changes);
}

void SharingWiring::started() {
  AppAccount *account = m_context.entry.account();
  // Without an account neither the notices nor the watcher is made, so joinRequestWatcher()
  // returns null.
  if (!account) return;
  session::SessionController *session = &account->controller();
  AppContext *c = &m_context;
  QPointer<QWidget> window(&c->window);
  const auto toast = [window](const QString &text, bool error) {
    ToastConfig config;
    config.message = text;
    config.error = error;
    // Toasts can be asked for late, from background work, so the window is held by QPointer and
    // the message is dropped once it is gone.
    if (window) showToast(window, config);
  };
  m_notices = std::make_unique<SharingNoticeRelay>(
      session, [session] { return session->sharing(); }, toast);
  JoinWatchPorts ports;
  ports.session = session;
  ports.router = &c->entry.links();
  ports.scheduler = &c->scheduler;
  ports.account = [session] {
    switch (session->state()) {
      case session::AccountState::signedOut: return JoinWatchAccount::signedOut;
      case session::AccountState::ready: return JoinWatchAccount::ready;
      // Every state other than signed out and ready is reported as waiting, including any added to
      // the enum later.
      default: return JoinWatchAccount::waiting;
    }
  };
  ports.controller = [session]() -> Observable * { return session->sharing(); };
  ports.hasPoller = [session] { return session->joinRequests() != nullptr; };
  ports.spaces = [session] {
    QList<JoinWatchSpace> out;
    const sharing::SharingController *now = session->sharing();
    if (!now) return out;
    for (const sharing::Space &space : now->teamSpaces())
      out.append({space.id, space.name.value_or(QString()), space.role == sharing::SpaceRole::owner});
    return out;
  };
  // The space id is taken by value so that it stays in the coroutine frame while the request is
  // under way. Without a poller the answer is an empty list.
  ports.requests = [session](QString spaceId) -> QCoro::Task<QList<sharing::JoinRequest>> {
    QPointer<sharing::JoinRequestPoller> poller = session->joinRequests();
    if (!poller) co_return QList<sharing::JoinRequest>{};
    co_return co_await poller->getRequests(spaceId);
  };
  ports.announce = [window, c, session](const QString &text, const QString &spaceId) {
    if (!window) return;
    ToastConfig config;
    config.message = text;
    config.actionLabel = u"Review"_s;
    config.duration = ToastCenter::kActionDuration;
    QPointer<session::SessionController> held(session);
    // The button may be pressed well after the toast appeared, so window, session and controller
    // are all checked again at that point. If one is gone, the press does nothing.
    config.action = [window, c, held, spaceId] {
      session::SessionController *now = held.data();
      if (window && now && now->sharing()) showShareGroupDialog(window, spaceId, sessionShareDialogPorts(*c, *now));
    };
    showToast(window, config);
  };
  ports.toast = [toast](const QString &text) { toast(text, false); };
  ports.openLink = [window, c, session](JoinLink link) -> QCoro::Task<void> {
    const JoinDialogPorts dialog = sessionJoinDialogPorts(*c, *session);
    if (link.kind == JoinLink::Kind::code) co_await showInvitationSheet(window, link.text, dialog);
    else co_await showLinkLandingDialog(window, link.text, dialog);
  };
  m_watcher = std::make_unique<JoinRequestWatcher>(std::move(ports));
  m_watcher->start();
}

// Drops only what started() made. Parts stays, so changes() and invitations() keep working until
// this object is destroyed.
void SharingWiring::dispose() {
  m_watcher.reset();
  m_notices.reset();
}

// Null until addPorts() has run. Without an account it is a valid object that never reports a
// change.
Observable *SharingWiring::changes() const { return m_parts ? &m_parts->changes : nullptr; }

InvitationsController *SharingWiring::invitations() const { return m_parts ? &m_parts->invitations : nullptr; }

}  // namespace tuvo
