/*
 * Gives sharing tests one ready account, Ann, and on demand a second one, Bo, so that a share can
 * be followed from one side to the other. A Device loads its settings file, builds the note and
 * space stores on it, then the scripted sync, and last the controller, which gets pointers to them
 * all. Both devices run on the fixture's one scheduler but keep their files in folders of their
 * own. Tests steer the sync through its public fields and read its counters.
 */
#pragma once

// Sharing controllers of signed-in accounts on one stand-in, each with its own settings
// file and stores, over a scripted engine port and a fake clock.
#include "sharing/sharing_controller.h"

#include "account/crypto/key_bundle.h"
#include "core/json/json.h"
#include "model/note.h"
#include "model/note_store.h"
#include "sharing/sharing_api.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/records/trust_store.h"
#include "testing/fake_clock.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo::sharing {

using sync::testing::outcomeOf;
using tuvo::testing::awaitTask;

// The sync engine as sharing sees it: runs end at once; bringing a space home moves its
// notes into the personal space and deletes the space on the server.
class ScriptedSync final : public SharingSync {
public:
  ScriptedSync(NoteStore &notes, sync::SyncApiClient &api) : m_notes(notes), m_api(api) {}
  sync::SyncStatus now = sync::SyncStatus::idle;
  sync::PresenceObservable events;
  int starts = 0;
  int runs = 0;
  // When false, bringSpaceHome gives false at once and touches neither the notes nor the server.
  bool bringsHome = true;
  QStringList left;

  [[nodiscard]] sync::SyncStatus status() const override { return now; }
  Observable *observable() override { return &events; }
  QCoro::Task<void> start() override {
    ++starts;
    co_return;
  }
  void requestRun() override { ++runs; }
  QCoro::Task<bool> bringSpaceHome(QString spaceId) override {
    if (!bringsHome) co_return false;
    for (const Note &note : m_notes.notes())
      if (note->spaceId == spaceId) (void)m_notes.moveToSpace(note->id, std::nullopt, std::nullopt);
    // The notes have moved by now, so a refusal passed on from here leaves them in the personal
    // space.
    try {
      co_await m_api.removeSpaceNotes(spaceId, {});
    } catch (const sync::ServerRefusal &refusal) {
      // With a 404 the space is already gone from the server, which is the state wanted, so it
      // counts as success.
      if (refusal.status() != 404) throw;
    }
    co_return true;
  }
  void rememberLeftSpace(QString spaceId) override { left.append(spaceId); }
  // A run that ends with the status.
  void runEnds(sync::SyncStatus status) {
    // Announced as syncing first, so that listeners see a run begin and end even when the final
    // status equals the present one, such as idle to idle.
    now = sync::SyncStatus::syncing;
    events.announce();
    now = status;
    events.announce();
  }

private:
  NoteStore &m_notes;
  sync::SyncApiClient &m_api;
};

// One account's device: settings file, note store, space store and controller.
struct Device {
  Device(const QString &folder, tuvo::testing::FakeScheduler &scheduler, sync::SyncApiClient &client,
         const QString &userId)
      : api(client),
        file(u"tuvo-notes.json"_s, JsonFileStoreOptions{folder, &scheduler, nullptr, nullptr}),
        trust(file),
        account(userId),
        clock(scheduler) {
    // The stores below are built over this file, so its load has to finish first.
    waitFor(file.load());
    trust.load();
    notes = std::make_unique<NoteStore>(file, scheduler.clock());
    waitFor(notes->load());
    spaces = std::make_unique<SpaceStore>(file, trust, userId);
    sync = std::make_unique<ScriptedSync>(*notes, api);
    // Comes last because the controller is handed pointers to the stores and the sync made above.
    open();
  }
  // A new controller on the same stores, as after a restart.
  void open() {
    // The old controller goes before the new one is built; a plain assignment would have both
    // alive on the same stores for a moment.
    controller.reset();
    SharingControllerOptions options;
    options.api = &api;
    options.spaces = spaces.get();
    options.notes = notes.get();
    options.sync = sync.get();
    // The same key at each opening, so a reopened controller can still open what was sealed
    // before.
    options.masterKey = master;
    options.settings = &file;
    options.scheduler = &clock;
    controller = std::make_unique<SharingController>(std::move(options));
    // Connected anew for each controller, while `notices` keeps the texts of the earlier ones.
    QObject::connect(controller.get(), &SharingController::notice,
                     [this](const SharingNotice &notice) { notices.append(notice.text); });
  }
  SharingController &operator*() { return *controller; }
  SharingController *operator->() { return controller.get(); }
  QString note(const QString &body) { return notes->createNote(body).data().id; }
  std::optional<QString> spaceOf(const QString &noteId) { return notes->findNote(noteId)->data().spaceId; }

  sync::SyncApiClient &api;
  crypto::MasterKey master = crypto::MasterKey::generate();
  JsonFileStore file;
  sync::TrustStore trust;
  QString account;
  tuvo::testing::FakeScheduler &clock;
  // Members are destroyed from the last to the first: the controller goes before the sync and the
  // stores it points to, and those before the file.
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SpaceStore> spaces;
  std::unique_ptr<ScriptedSync> sync;
  std::unique_ptr<SharingController> controller;
  QStringList notices;
};

inline People people(std::initializer_list<std::pair<QString, SpaceRole>> list) {
  People out;
  for (const auto &entry : list) out.append(entry);
  return out;
}

class SharingOpsTest : public sync::testing::SyncClientTest {
protected:
  void SetUp() override {
    SyncClientTest::SetUp();
    publishBundle(*api);
    ann = std::make_unique<Device>(dir.filePath(u"ann"_s), scheduler, *api, userId);
  }
  void TearDown() override {
    // The devices refer to the clients and the scheduler, so they go before the base class takes
    // its own parts down.
    bo.reset();
    ann.reset();
    SyncClientTest::TearDown();
  }
  // Takes the client so that each account publishes its own bundle. The null identity leaves it to
  // that account's device to make one.
  static void publishBundle(sync::SyncApiClient &client) {
    const json::Value bundle = json::parse(
        uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
        uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
    awaitTask(client.createKeyBundle(*crypto::KeyBundle::fromJson(bundle)));
  }
  // A second account, signed in on its own device.
  Device &signInBo() {
    boClient = std::make_unique<standin::testing::ScriptedClient>(server.baseUrl(), u"dev-2"_s);
    // Signing in comes first: it yields the token for Bo's client and the account id for his
    // device.
    const QString boId = boClient->signIn(service(), u"bo@example.org"_s);
    boApi = client(boClient->token);
    publishBundle(*boApi);
    bo = std::make_unique<Device>(dir.filePath(u"bo"_s), scheduler, *boApi, boId);
    return *bo;
  }
  // Ann shares a new note with Bo as a member; Bo accepts and holds the note as his pull
  // would give it to him.
  struct SharedNote {
    QString annNote;
    // A separate note made on Bo's device, tied to Ann's by its body and space id.
    QString boNote;
    Space space;
  };
  SharedNote shareWithBo(const QString &body) {
    if (!bo) signInBo();
    SharedNote out;
    out.annNote = ann->note(body);
    // The address must be the one signInBo uses, or the invitation would not reach Bo's account.
    out.space = awaitTask((*ann)->shareNoteWithPerson(out.annNote, u"bo@example.org"_s, SpaceRole::member));
    // Brings the invitation into Bo's store; without it there would be no first invitation to
    // accept.
    awaitTask((*bo)->refreshAll());
    (void)awaitTask((*bo)->acceptInvite(bo->spaces->receivedInvites().first().token));
    out.boNote = bo->note(body);
    // Sets the space id alone; the note's other fields stay as createNote left them.
    bo->notes->updateMany({out.boNote}, [&](const Note &n) -> std::optional<Note> {
      NoteData data = n.data();
      data.spaceId = out.space.id;
      return Note(std::move(data));
    });
    return out;
  }
  // Matches the start of the path, so "spaces" also counts "spaces/..."; a test that wants the
  // exact path subtracts the longer prefix.
  int requestsLike(const QByteArray &method, const QString &pathStart) {
    int n = 0;
    for (const standin::LoggedRequest &r : service().requestLog())
      if (r.method == method && r.path.startsWith(pathStart)) ++n;
    return n;
  }
  // Asks the server and not Ann's store, which adds a request to the log; count requests before
  // calling it.
  QStringList serverSpaceIds() {
    QStringList ids;
    for (const Space &s : awaitTask(getSpaces(*api)))
      if (s.kind == SpaceKind::team) ids.append(s.id);
    return ids;
  }

  QTemporaryDir dir;
  tuvo::testing::FakeClock clock;
  tuvo::testing::FakeScheduler scheduler{clock};
  std::unique_ptr<Device> ann;
  // Declared before `bo`, so Bo's device is destroyed before the client it refers to.
  std::unique_ptr<standin::testing::ScriptedClient> boClient;
  std::unique_ptr<sync::SyncApiClient> boApi;
  std::unique_ptr<Device> bo;
};

}  // namespace tuvo::sharing
