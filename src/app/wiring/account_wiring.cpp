/*
 * Connects the account, its session and sync to the rest of the application. Before the root is
 * built, the wiring makes the account and places its session in the options; later steps give the
 * workspace a session port, connect the two and start publishing the account's state to it. Engine
 * and sharing come and go with the session, so most callbacks ask the controller for them when
 * they run. When the options already bring a session, no account is made here, and the later steps
 * that need one check for it. The workspace can be connected only after its port was added.
 */
#include "app/wiring/account_wiring.h"

#include "account/screens/views/key_change_flow.h"
#include "ai/chats/chat_store.h"
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/app_attachment_transfer.h"
#include "app/app_home_session.h"
#include "app/app_voice_services.h"
#include "app/service_endpoints.h"
#include "app/session_root.h"
#include "tasks/task_tracker.h"
#include "app/views/app_entry.h"
#include "sharing/sharing_controller.h"
#include "sync/client/network_watch.h"
#include "sync/engine/sync_engine.h"
#include "sharing/join_request_poller.h"
#include "sharing/presence.h"
#include "sharing/space_store.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sharing/views/sharing_dialogs.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The people in a space's notes now, each once (typing when any device types); the engine
// drops expired entries itself and tells of it.
QList<CoEditor> presenceInSpace(const QPointer<session::SessionController> &session, const QString &spaceId) {
  // Asks the session afresh on each call; without a session, an engine or a space store the answer
  // is an empty list.
  const session::SessionController *now = session.data();
  const sync::SyncEngine *engine = now ? now->engine() : nullptr;
  const sharing::SpaceStore *spaces = now ? now->spaces() : nullptr;
  if (!engine || !spaces) return {};
  // Keeps the devices that are in this space and not leaving; coEditors then brings them together
  // by person.
  QHash<QString, sync::PresenceEntry> inSpace;
  for (auto it = engine->presence().cbegin(); it != engine->presence().cend(); ++it)
    if (it->spaceId == spaceId && !it->leaving) inSpace.insert(it.key(), it.value());
  QList<CoEditor> out;
  // Passing the earliest instant as the current time leaves the expiry of entries to the engine.
  for (const sharing::CoEditor &editor : sharing::coEditors(inSpace, *spaces, Instant::min()))
    out.append({editor.userId, editor.typing});
  return out;
}

}  // namespace

// Gathers what the share dialog needs from the session and the window. The services and the change
// signals are those of this moment, while status and presence are looked up at each call. The
// callbacks hold guarded pointers, because the dialog may still call them after the window or the
// session has gone.
ShareDialogPorts sessionShareDialogPorts(AppContext &c, session::SessionController &controller) {
  sharing::SharingController *sharing = controller.sharing();
  QWidget *window = &c.window;
  ShareDialogPorts ports;
  ports.sharing = sharing;
  ports.notes = &c.notes;
  ports.poller = controller.joinRequests();
  ports.trust = controller.trust();
  QPointer<session::SessionController> session(&controller);
  ports.syncStatus = [session] {
    const session::SessionController *now = session.data();
    const sync::SyncEngine *engine = now ? now->engine() : nullptr;
    // No session or no engine reads as offline.
    return engine ? engine->status() : sync::SyncStatus::offline;
  };
  ports.syncChanges = controller.engine();
  ports.presence = [session](const QString &spaceId) { return presenceInSpace(session, spaceId); };
  // Without an engine the port for presence changes stays unset.
  if (sync::SyncEngine *engine = controller.engine()) ports.presenceChanges = &engine->presenceChanged();
  ports.links.emplace(c.serviceHost);
  QPointer<QWidget> at(window);
  QPointer<sharing::SharingController> held(sharing);
  ports.ask = [at](SharingQuestion q) { return askSharingConfirm(at, std::move(q)); };
  // Worked out now and copied into the callback, which then does not need the context.
  const QUrl termsPage = ServiceEndpoints::at(c.serviceHost, u"terms"_s);
  ports.askTerms = [at, held, termsPage] { return askSharingTerms(at, held, termsPage); };
  ports.report = [at, held](ShareReport r) { return showReportDialog(at, held, std::move(r)); };
  ports.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
  ports.toast = [at](const ToastConfig &config) {
    // A toast asked for after the window has closed is dropped.
    if (at) showToast(at, config);
  };
  return ports;
}

// The smaller set for joining a space: sharing, the request poller and the terms question, with
// the same guarded pointers as the share dialog's ports.
JoinDialogPorts sessionJoinDialogPorts(AppContext &c, session::SessionController &controller) {
  JoinDialogPorts dialog;
  dialog.sharing = controller.sharing();
  dialog.poller = controller.joinRequests();
  QPointer<QWidget> window(&c.window);
  QPointer<sharing::SharingController> held = dialog.sharing;
  const QUrl termsPage = ServiceEndpoints::at(c.serviceHost, u"terms"_s);
  dialog.askTerms = [window, held, termsPage] { return askSharingTerms(window, held, termsPage); };
  return dialog;
}

namespace {

// The share dialog of a note over the window, with the session's sharing services.
void openShareDialog(AppContext &c, session::SessionController &controller, const QString &noteId) {
  const std::optional<Note> note = c.notes.findNote(noteId);
  // Does nothing when the session has no sharing or when the note with this id no longer exists.
  if (!controller.sharing() || !note) return;
  showShareDialogFor(&c.window, *note, sessionShareDialogPorts(c, controller));
}

}  // namespace

AccountWiring::AccountWiring(AppContext &context) : m_context(context) {}

// Defined here, where the headers of the owned types are included, so that the owning pointers can
// delete them.
AccountWiring::~AccountWiring() = default;

// Has to run before the root is made, which takes its session from the options filled in here. The
// account works on the context's own stores by pointer, so the context must outlive it.
void AccountWiring::beforeRoot() {
  AppContext &c = m_context;
  // A session supplied from outside is kept. The account then stays null, which is what the later
  // steps test for.
  if (c.options.services.session) return;
  AppAccountOptions account;
  account.serviceAddress = c.serviceHost;
  account.keyring = c.options.keyring;  // its own keyring handle otherwise
  account.settings = &c.settingsFile;
  account.notes = &c.notes;
  account.syncState = &c.syncState;
  account.tasks = &c.tasks;
  account.tags = &c.tags;
  account.folders = &c.folders;
  account.noteDays = &c.noteDays;
  account.dayTabs = &c.dayTabs;
  account.chats = &c.chats;
  // Without voice services there is no blob store to share, and the account gets null.
  account.attachments = c.voiceServices ? &c.voiceServices->blobs() : nullptr;
  m_account = std::make_unique<AppAccount>(account);
  // The root restores once the notes are loaded and the keyring probe answered; a device
  // nobody signed in on leaves the keyring alone.
  AppAccount *built = m_account.get();
  // The closures below hold plain pointers, so the account and the tracker must live as long as
  // the session root that calls them.
  TaskTracker *tasks = &c.tasks;
  m_sessionRoot = std::make_unique<SessionRoot>(
      m_account->controller(), c.syncState, [built] { return built->hasSessionToRestore(); },
      [tasks] { return tasks->ready(); });
  c.options.services.session = m_sessionRoot.get();
  session::SessionController *controller = &m_account->controller();
  // A function and not a pointer, because the controller's sharing object can differ from one call
  // to the next.
  c.sharing = [controller]() -> const NoteEditability * { return controller->sharing(); };
  // A sign-out deletes the stored token too: the transfer over it ends at once.
  connect(controller, &Observable::changed, this, [&entry = c.entry, controller, was = controller->state()]() mutable {
    const session::AccountState now = controller->state();
    // The exchange stores the new state and compares it with the last one seen. Going from signed
    // in to signed out passes on to the forgetting; a further notice while still signed out finds
    // both equal and returns, as does a change to any other state.
    if (std::exchange(was, now) == now || now != session::AccountState::signedOut) return;
    if (AppTransferParts *parts = entry.transferParts()) parts->session->forget();
  });
  // Sync reconnects as soon as the network is back, not after the socket's growing wait.
  sync::NetworkWatch *network = c.options.network;
  // A watch given in the options is only borrowed; one of its own is made and owned here when
  // there is none.
  if (!network) {
    m_ownNetwork = std::make_unique<sync::SystemNetworkWatch>();
    network = m_ownNetwork.get();
  }
  connect(network, &sync::NetworkWatch::returned, this, [controller] {
    // Looked up when the network returns, since there may be no engine at that moment.
    if (sync::SyncEngine *engine = controller->engine()) engine->networkReturned();
  });
  // A new signed-in session takes up the cloud work that waited for one.
  if (AppVoiceServices *voice = c.voiceServices) connect(controller, &Observable::changed, this, [voice] { voice->sessionChanged(); });
}

// Made even without an account, so the workspace always has a session port to read. Its callback
// opens settings at the account section.
void AccountWiring::addPorts(HomeBuild &home) {
  AppEntry &entry = m_context.entry;
  m_homeSession = std::make_unique<AppHomeSession>([&entry] { entry.openSettings(QStringLiteral("account")); });
  home.ports.session = m_homeSession.get();
}

// Relies on addPorts having made the home session.
void AccountWiring::workspaceMade(HomeBuild &home) {
  connect(m_homeSession.get(), &Observable::changed, home.workspace, &HomeWorkspace::sessionChanged);
}

// Gives the view its account user and sync status as functions that ask the controller each time,
// and adds the controller to the rail's notifiers.
void AccountWiring::addViewServices(HomeBuild &home) {
  if (!m_account) return;
  session::SessionController *controller = &m_account->controller();
  home.view.accountUser = [controller] { return controller->user(); };
  home.view.accountSyncStatus = [controller]() -> std::optional<sync::SyncStatus> {
    // Checked before the engine, so changed keys win over whatever status the engine reports. With
    // neither changed keys nor an engine there is no status at all.
    if (controller->state() == session::AccountState::keysChanged) return sync::SyncStatus::keysChanged;
    if (sync::SyncEngine *engine = controller->engine()) return engine->status();
    return std::nullopt;
  };
  home.view.railNotifiers.append(controller);
}

// Without an account of its own nothing is published, and the home session keeps the state it was
// made with.
void AccountWiring::started() {
  if (m_account) followAccount();
}

// Ties the workspace's session port to the controller: each change is turned into a home session
// state, and the port's actions lead back to the controller, the settings or a dialog.
void AccountWiring::followAccount() {
  session::SessionController *controller = &m_account->controller();
  AppHomeSession *holder = m_homeSession.get();
  auto publish = [controller, holder] { holder->setState(homeSessionStateOf(*controller)); };
  // The holder is the receiver, so the connection ends when the holder is destroyed.
  connect(controller, &Observable::changed, holder, publish);
  AppHomeSession::Actions actions;
  actions.setRecoveryNudged = [controller] { controller->setRecoveryNudged(); };
  actions.openRecoveryKeyFlow = [&window = m_context.window, controller] {
    accountui::runKeyChange(&window, controller, sync::KeyProofAction::recoveryKey, accountui::AccountScreenEnv{});
  };
  actions.openSharing = [&entry = m_context.entry] { entry.openSettings(QStringLiteral("sharing")); };
  // Only the note's id is passed; the note itself is looked up when the dialog is asked for.
  actions.openShareDialog = [&context = m_context, controller](const QString &noteId) {
    openShareDialog(context, *controller, noteId);
  };
  // The actions are in place before the first state goes out, so whoever reacts to that state can
  // already use them.
  holder->setActions(std::move(actions));
  // Published once by hand, because changes made before the connection above were not heard.
  publish();
  // The nudge waits a minute after the window opened, then asks again at every change of the
  // session, not only of what the workspace shows of it.
  if (HomeWorkspace *workspace = m_context.entry.home())
    connect(controller, &Observable::changed, workspace, &HomeWorkspace::recoveryNudge);
}

}  // namespace tuvo
