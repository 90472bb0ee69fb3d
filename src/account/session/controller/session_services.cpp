// The sync services of a ready session: built in a fixed order, wired to the controller,
// and torn down before every restart, sign-out, session end and key change not followed.
#include "account/session/controller/session_controller.h"
#include "account/session/controller/space_store_port.h"
#include "attachments/attachment_store.h"
#include "model/note_store.h"
#include "sharing/engine_ports.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/client/service_error.h"
#include "sync/client/cloud_service_client.h"
#include "sync/client/sync_socket.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/records/record_sync.h"
#include "sync/records/trust_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QTimer>

namespace tuvo::session {

namespace {

struct AttachmentCheckState {
  bool running = false;
  bool done = false;
};

QCoro::Task<void> runAttachmentCheck(std::function<sync::AttachmentTransfer *()> transfer,
                                     std::shared_ptr<AttachmentCheckState> state, QList<Note> notes,
                                     std::function<void()> repeat) {
  sync::AttachmentTransfer *now = transfer();
  const bool finished = now && co_await now->checkAttachments(std::move(notes));
  state->running = false;
  // The session may have ended meanwhile: then nothing is repeated.
  if (!finished || !transfer()) co_return;
  state->done = true;
  repeat();
}

}  // namespace

struct SessionController::Services {
  std::unique_ptr<sync::SyncApiClient> api;
  std::unique_ptr<sync::ApiNoteSyncClient> noteClient;
  std::unique_ptr<SpaceStorePort> spacePort;
  std::unique_ptr<TaskStorePort> taskPort;
  QMetaObject::Connection engineListener;
};

QCoro::Task<void> SessionController::startSyncServices(crypto::MasterKey masterKey) {
  const std::shared_ptr<bool> alive = m_alive;
  if (!m_token || !m_user) co_return;
  auto services = std::make_unique<Services>();
  services->api = m_o.syncClientFor(*m_token);
  if (!m_trust) {
    m_trust = std::make_unique<sync::TrustStore>(*m_o.settings);
    m_trust->load();
  }
  auto spaces = std::make_unique<sharing::SpaceStore>(*m_o.settings, *m_trust, m_user->id);
  services->spacePort = std::make_unique<SpaceStorePort>(*spaces, *services->api, masterKey);
  services->noteClient = std::make_unique<sync::ApiNoteSyncClient>(*services->api);

  DocStore *docs = nullptr;
  if (m_o.tasks) {
    co_await m_o.tasks->ready();
    if (!*alive) co_return;
    docs = m_o.tasks->docs();
  }

  std::unique_ptr<sync::RecordSync> records;
  if (m_o.tasks && docs) {
    services->taskPort = std::make_unique<TaskStorePort>(*m_o.tasks, masterKey, *m_o.notes);
    sync::RecordSyncOptions options;
    options.api = services->api.get();
    options.masterKey = masterKey;
    options.tasks = services->taskPort.get();
    options.tags = m_o.tags;
    options.folders = m_o.folders;
    options.noteDays = m_o.noteDays;
    options.dayTabs = m_o.dayTabs;
    options.chats = m_o.chats;
    options.docs = docs;
    NoteStore *notes = m_o.notes;
    options.noteExists = [notes](const QString &id) { return notes->findNote(id).has_value(); };
    options.deletedNoteIds = [notes] {
      QStringList ids;
      for (const NoteTombstone &stone : notes->tombstones())
        if (!notes->findNote(stone.id)) ids.append(stone.id);
      return ids;
    };
    options.scheduler = m_o.scheduler;
    records = std::make_unique<sync::RecordSync>(std::move(options));
  }

  std::unique_ptr<sync::AttachmentTransfer> attachments;
  if (m_o.attachments) {
    sync::AttachmentTransfer::Options options;
    options.api = services->api.get();
    options.store = m_o.attachments;
    options.notes = m_o.notes;
    options.clock = &m_scheduler.clock();
    options.onStorageFull = [this, alive](const Note &note, const std::optional<Attachment> &refused) {
      if (*alive) onStorageFull(note, refused);
    };
    attachments = std::make_unique<sync::AttachmentTransfer>(std::move(options));
  }

  sync::SyncEngineOptions engineOptions;
  engineOptions.client = services->noteClient.get();
  engineOptions.docs = docs;
  engineOptions.notes = m_o.notes;
  engineOptions.state = m_o.syncState;
  engineOptions.spaces = services->spacePort.get();
  engineOptions.masterKey = masterKey;
  engineOptions.scheduler = m_o.scheduler;
  engineOptions.userId = m_user->id;
  if (AttachmentStore *blobs = m_o.attachments) {
    engineOptions.forgetFiles = [blobs](QSet<QString> hashes) {
      [](AttachmentStore *store, QSet<QString> gone) -> QCoro::Task<void> {
        (void)co_await store->forget(std::move(gone));
      }(blobs, std::move(hashes));
    };
  }
  sync::SyncApiClient *socketApi = services->api.get();
  engineOptions.openSocket = [socketApi] { return socketApi->openSocket(); };
  if (records) {
    sync::RecordSync *recordSync = records.get();
    engineOptions.recordSyncSoon = [recordSync] { recordSync->pullSoon(); };
    // Another device changed records: the socket says so, and they are pulled at once.
    engineOptions.recordsWaiting = [recordSync] { recordSync->requestPull(); };
  }
  if (attachments) {
    sync::AttachmentTransfer *transfer = attachments.get();
    engineOptions.uploadPending = [transfer](Note note) { return transfer->uploadPending(std::move(note)); };
    // A rejoin waits until the personal notes' attachments the server lost are found; one
    // check at a time, done once it finished.
    auto check = std::make_shared<AttachmentCheckState>();
    NoteStore *notes = m_o.notes;
    std::function<sync::AttachmentTransfer *()> current = [this, alive]() -> sync::AttachmentTransfer * {
      return *alive ? m_attachments.get() : nullptr;
    };
    engineOptions.attachmentCheck = [current, check, notes](std::function<void()> repeat) {
      if (check->done) return true;
      if (check->running) return false;
      check->running = true;
      QList<Note> own;
      for (const Note &note : notes->notes())
        if (!note->spaceId) own.append(note);
      runAttachmentCheck(current, check, std::move(own), std::move(repeat));
      return false;
    };
  }
  {
    // Every run hands the space keys on and carries out rotations, as one member device.
    sync::SpaceKeyDutiesOptions duties = sharing::keyDutiesOver(*spaces, *services->api, m_trust.get());
    SpaceStorePort *port = services->spacePort.get();
    duties.refresh = [port] { return port->refresh(); };
    sharing::rescueOver(duties, *m_o.notes, docs, m_o.syncState);
    // An owner left alone with notes takes them home; the engine is made below.
    duties.stopSharingSpace = [this](QString spaceId) -> QCoro::Task<bool> {
      sync::SyncEngine *engine = m_engine.get();
      if (!engine) co_return false;
      co_return co_await engine->stopSharingSpace(std::move(spaceId));
    };
    engineOptions.keyDuties = [duties]() -> QCoro::Task<void> {
      sync::SpaceKeyDuties run(duties);
      co_await run.rescueNotes();
    };
  }
  if (m_o.tuneEngine) m_o.tuneEngine(engineOptions);

  // The previous set goes once the new space store has read the cached spaces, but before
  // the new engine exists: disposing an engine clears the document store's write hook
  // whoever set it, so the old engine must let go of it first.
  stopSyncServices();
  auto engine = std::make_unique<sync::SyncEngine>(engineOptions);
  ++m_servicesBuilt;
  if (m_speechClientFor) m_speechClient = m_speechClientFor(*m_token);
  m_lastSyncStatus.reset();
  m_spaces = std::move(spaces);
  m_records = std::move(records);
  m_attachments = std::move(attachments);
  services->engineListener = connect(engine.get(), &sync::SyncEngine::changed, this, [this] { onEngineChanged(); });
  m_engine = std::move(engine);
  m_services = std::move(services);
  startSharing(masterKey);
  if (m_o.tasks) {
    sync::SyncEngine *current = m_engine.get();
    sync::RecordSync *recordSync = m_records.get();
    m_o.tasks->attachSyncHook([current, recordSync]() -> QCoro::Task<void> {
      current->stageLocalChanges();
      current->schedulePush();
      if (recordSync) co_await recordSync->refreshTasks();
    });
  }

  changeState(AccountState::ready);
  m_engine->wake();
  refreshKeyBundle();

  // Each run fetches the spaces first and records the personal one before anything is
  // staged; offline, the cached list serves.
  sync::SyncEngine *engineNow = m_engine.get();
  co_await m_engine->start();
  if (!*alive || m_engine.get() != engineNow) co_return;
  if (m_records) m_records->requestPull();
  reportDevice();
}

// Right after the engine, over the same space store; ended before anything they use.
void SessionController::startSharing(const crypto::MasterKey &masterKey) {
  m_sharingSync = std::make_unique<sharing::EngineSharingSync>(*m_engine, *m_o.notes, *m_services->api);
  if (m_attachments) m_sharingTransfer = std::make_unique<sharing::TransferPort>(*m_attachments);
  sharing::SharingControllerOptions options;
  options.api = m_services->api.get();
  options.transfer = m_sharingTransfer.get();
  options.spaces = m_spaces.get();
  options.notes = m_o.notes;
  options.sync = m_sharingSync.get();
  options.masterKey = masterKey;
  options.settings = m_o.settings;
  options.scheduler = &m_scheduler;
  m_sharing = std::make_unique<sharing::SharingController>(std::move(options));
  sharing::SharingController *controller = m_sharing.get();
  sync::SyncEngine *engine = m_engine.get();
  m_joinRequests = std::make_unique<sharing::JoinRequestPoller>(
      *m_services->api, [controller] { return controller->refreshAll(); }, [engine] { engine->requestRun(); });
}

void SessionController::stopSharing() {
  if (m_joinRequests) m_joinRequests->dispose();
  if (m_sharing) m_sharing->dispose();
  m_joinRequests.reset();
  m_sharing.reset();
  m_sharingTransfer.reset();
  m_sharingSync.reset();
}

void SessionController::stopSyncServices() { tearDownServices(true); }

// At the end of a run the cached spaces stay for the next start; every other way out of
// ready forgets them with the account's services.
void SessionController::tearDownServices(bool forgetSpaces) {
  stopSharing();
  m_keyRetryTimer.cancel();
  m_keyRetryAttempts = 0;
  if (m_services) disconnect(m_services->engineListener);
  if (m_engine) m_engine->dispose();
  if (m_records) m_records->dispose();
  if (m_o.tasks && (m_engine || m_records)) m_o.tasks->detachSyncHook();
  m_engine.reset();
  m_records.reset();
  // Transfers still on their way end with the transfer.
  m_attachments.reset();
  retireSpeechClient(std::move(m_speechClient));
  m_storageFullNotice.reset();
  if (m_spaces) {
    m_spaces.reset();
    if (forgetSpaces) m_o.settings->put(sharing::SpaceStore::kKey.toString(), json::Value());
  }
  retireServices(std::move(m_services));
  if (m_o.tasks && m_o.tasks->isLoaded()) m_o.tasks->scheduleScan();
}

// Requests of the stopped services may still be on their way, and their clients are used
// again when the answers arrive: the clients stay until every request has timed out, also
// past the controller's own end.
void SessionController::retireServices(std::unique_ptr<Services> services) {
  if (!services) return;
  QObject *app = QCoreApplication::instance();
  if (!app) return;
  auto holder = new QObject(app);
  std::shared_ptr<Services> kept(services.release());
  QTimer::singleShot(kRetireAfter, holder, [holder, kept]() mutable {
    kept.reset();
    holder->deleteLater();
  });
}

// A transcription may still be waiting for its answer on the client.
void SessionController::retireSpeechClient(std::shared_ptr<sync::CloudServiceClient> client) {
  if (!client) return;
  QObject *app = QCoreApplication::instance();
  if (!app) return;
  auto holder = new QObject(app);
  QTimer::singleShot(std::chrono::seconds(330), holder, [holder, client]() mutable {
    client.reset();
    holder->deleteLater();
  });
}

void SessionController::onStorageFull(const Note &note, const std::optional<Attachment> &refused) {
  // Storage that is full in someone else's space is not this account's to tell about.
  if (note->spaceId && m_spaces) {
    const std::optional<sharing::Space> space = m_spaces->find(*note->spaceId);
    if (!space || space->role != sharing::SpaceRole::owner) return;
  }
  const QString shownKey = QStringLiteral("storage.fullShown.v1");
  const std::optional<json::Value> shown = readAccountSetting(shownKey);
  const bool wasShown = shown && shown->toBool(false);
  if (!refused) {
    m_storageFullNotice.reset();
    if (wasShown) writeAccountSetting(shownKey, std::nullopt);
    return;
  }
  if (m_storageFullNotice || wasShown) return;
  m_storageFullNotice = StorageFullNotice{note->id, *refused};
  notifyChanged();
}

void SessionController::onEngineChanged() {
  if (!m_engine) return;
  const sync::SyncStatus status = m_engine->status();
  if (m_lastSyncStatus != status) {
    m_lastSyncStatus = status;
    if (status == sync::SyncStatus::signedOut) verifySession();
    if (status == sync::SyncStatus::keysChanged) refreshKeyState();
  }
  notifyChanged();
}

}  // namespace tuvo::session
