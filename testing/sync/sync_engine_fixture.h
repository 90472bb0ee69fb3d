/*
 * Runs a real SyncEngine against fakes the test holds in its hands: the note, state and doc stores
 * are the real classes over a temporary folder, while client, spaces and socket are scripted
 * objects. SetUp opens a device folder and builds the engine without starting it; runOnce starts
 * it. The engine reaches the fakes through pointers, so values a test changes in their fields
 * count from the next call on. The fakes and the clock outlive fresh(), so queued pages, recorded
 * calls and the time carry over to the next device.
 */
#pragma once

// The sync engine over fake ports: a client with queued pages, a socket that records frames,
// spaces set by the test, and stores in a temporary folder on a fake clock.
#include "sync/engine/sync_engine.h"

#include "account/crypto/sealed_box.h"
#include "core/json/json.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/client/service_error.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "testing/fake_clock.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QCoroFuture>
#include <QPromise>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo::sync::enginetest {

constexpr qint64 kEpochMs = 1'700'000'000'000;

class FakeSpaces final : public EngineSpaces {
public:
  QList<EngineSpace> spaces{EngineSpace{u"P"_s}};
  QMap<QString, QByteArray> keys;
  // The first entry is the personal space, so a test that replaces the list must keep at least one
  // entry in it.
  std::optional<EngineSpace> personalSpace() const override { return spaces.first(); }
  std::optional<EngineSpace> find(const QString &id) const override {
    for (const EngineSpace &s : spaces)
      if (s.id == id) return s;
    return std::nullopt;
  }
  // An id missing from the map gives nullopt, which differs from an entry that holds an empty
  // array.
  std::optional<QByteArray> spaceKey(const QString &id) const override {
    return keys.contains(id) ? std::optional(keys.value(id)) : std::nullopt;
  }
  QList<EngineSpace> all() const override { return spaces; }
  // An entry of 0 reports a count of zero, while a missing entry reports no count at all.
  QMap<QString, qint64> live;
  bool fromServer = true;
  bool listed() const override { return fromServer; }
  QMap<QString, QStringList> hidden;
  std::optional<qint64> liveNotes(const QString &id) const override {
    return live.contains(id) ? std::optional(live.value(id)) : std::nullopt;
  }
  std::optional<QStringList> hiddenNotes(const QString &id) const override {
    return hidden.contains(id) ? std::optional(hidden.value(id)) : std::nullopt;
  }
  // Runs when the engine asks for the spaces again, as a server list that changed would.
  std::function<void()> onRefresh;
  // QCoro tasks start at once, so the hook has already changed the spaces when this call returns
  // its task.
  QCoro::Task<void> refresh() override {
    if (onRefresh) onRefresh();
    co_return;
  }
  QMap<QString, Instant> joined;
  std::optional<Instant> joinedAt(const QString &id) const override {
    return joined.contains(id) ? std::optional(joined.value(id)) : std::nullopt;
  }
};

// Pages queued per space, pushes recorded; a gate holds the next pull until opened.
class FakeNoteClient final : public NoteSyncClient {
public:
  QList<NotePush> pushes;
  QList<PullPage> pages;
  int pulls = 0;
  // Holds a single pull: pullOps takes the future out, so later pulls pass unless the test sets a
  // new gate.
  std::optional<QFuture<void>> gate;
  // The fail hooks of this client make a call fail by throwing. They run before the call is
  // recorded, so a failed one leaves no entry in pushes, afters, hidden or removedSpaces, though
  // pulls and keyReads still count it.
  std::function<void()> failPull;
  std::function<void(const NotePush &)> failPush;
  std::optional<qint64> snapshotSeq;
  QList<std::pair<QString, QString>> hidden;  // (space, note) as sent
  std::function<void()> failHide;
  QCoro::Task<void> hideNote(QString spaceId, QString noteId) override {
    if (failHide) failHide();
    hidden.append({spaceId, noteId});
    co_return;
  }
  QList<SpaceKeyEntry> noteKeys;
  int keyReads = 0;
  // Without queued pages, a space's log is served in pages of pageLimit after the cursor asked.
  QMap<QString, QList<PulledOp>> logs;
  int pageLimit = 500;
  QList<qint64> afters;

  std::function<void()> failKeys;
  QCoro::Task<QList<SpaceKeyEntry>> spaceNoteKeys(QString) override {
    ++keyReads;
    if (failKeys) failKeys();
    co_return noteKeys;
  }

  QStringList removedSpaces;
  std::function<void()> failRemove;
  QCoro::Task<void> removeSpaceNotes(QString spaceId) override {
    if (failRemove) failRemove();
    removedSpaces.append(spaceId);
    co_return;
  }

  QCoro::Task<PushReply> pushOps(NotePush push) override {
    if (failPush) failPush(push);
    pushes.append(push);
    PushReply reply;
    reply.snapshotSeq = push.snapshot ? snapshotSeq : std::nullopt;
    co_return reply;
  }
  // Answers from the queued pages first, then from the space's log, and otherwise with an empty
  // page whose cursor stays where it was. A queued page is returned as it is, whatever space or
  // cursor was asked for.
  QCoro::Task<PullPage> pullOps(QString spaceId, qint64 after) override {
    ++pulls;
    if (gate) {
      // The gate is emptied before the wait, so a second pull made meanwhile is not held by the
      // same future.
      const QFuture<void> wait = *std::exchange(gate, std::nullopt);
      co_await wait;
    }
    if (failPull) failPull();
    afters.append(after);
    if (!pages.isEmpty()) co_return pages.takeFirst();
    if (logs.contains(spaceId)) {
      PullPage page;
      page.spaceId = spaceId;
      page.cursor = after;
      // The log must be in rising seq order, because the cursor becomes the seq of the last op
      // added. With pageLimit 2 and seqs 1 to 5, a pull after 1 gives ops 2 and 3, cursor 3 and
      // hasMore; a pull after 3 gives 4 and 5 without hasMore.
      const QList<PulledOp> log = logs.value(spaceId);
      for (const PulledOp &op : log) {
        if (op.seq <= after) continue;
        // Checked before adding, so hasMore is set only when an op really remains beyond the full
        // page.
        if (page.ops.size() == pageLimit) {
          page.hasMore = true;
          break;
        }
        page.ops.append(op);
        page.cursor = op.seq;
      }
      co_return page;
    }
    PullPage empty;
    empty.spaceId = spaceId;
    empty.cursor = after;
    co_return empty;
  }
};

class FakeSocket final : public EngineSocket {
public:
  QList<json::Object> frames;
  bool accepts = true;
  int closes = 0;
  int reconnects = 0;
  void close() override { ++closes; }
  void reconnectNow() override { ++reconnects; }
  // A refused frame is not recorded, so frames holds just what the socket accepted.
  bool send(const json::Object &frame) override {
    if (accepts) frames.append(frame);
    return accepts;
  }
};

class SyncEngineTest : public ::testing::Test {
protected:
  FakeSocket socket;
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(kEpochMs)};
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SyncState> state;
  std::unique_ptr<DocStore> docs;
  FakeSpaces spaces;
  FakeNoteClient client;
  crypto::MasterKey master = crypto::MasterKey::generate();
  // Read at each draw through the captured fixture, so a test can change it while the engine runs.
  double randomValue = 0.5;
  // This hook, openSocket and forgetFiles are copied into the options when openDevice runs.
  // Setting one after SetUp has no effect until the engine is built again.
  std::function<bool(std::function<void()>)> attachmentCheck;
  std::function<std::unique_ptr<SyncSocket>()> openSocket;  // none: the test attaches `socket`
  std::function<void(QSet<QString>)> forgetFiles;
  std::unique_ptr<SyncEngine> engine;

  int folders = 0;

  // Goes from user to used: the engine holds raw pointers to the stores, and the note and sync
  // state stores are built on the file. Resetting twice does no harm, so fresh() can call this
  // before gtest does.
  void TearDown() override {
    engine.reset();
    docs.reset();
    state.reset();
    notes.reset();
    file.reset();
  }
  // A device with empty stores.
  void fresh() {
    TearDown();
    SetUp();
  }
  void SetUp() override {
    // The counter keeps rising through fresh(), so each new device gets a folder of its own.
    const QString folder = dir.filePath(u"device"_s + QString::number(++folders));
    QDir().mkpath(folder);
    openDevice(folder);
  }
  // The stores and the engine on what the folder holds.
  void openDevice(const QString &folder) {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                           JsonFileStoreOptions{folder, &scheduler, nullptr, {}});
    notes = std::make_unique<NoteStore>(*file, clock);
    waitFor(notes->load());
    state = std::make_unique<SyncState>(*file);
    state->load();
    docs = std::make_unique<DocStore>(u"replica-here"_s, DocStoreOptions{folder + u"/tuvo-docs"_s, &scheduler, nullptr, 8});
    waitFor(docs->ready());
    SyncEngineOptions options;
    options.client = &client;
    options.docs = docs.get();
    options.notes = notes.get();
    options.state = state.get();
    options.spaces = &spaces;
    options.masterKey = master;
    options.scheduler = &scheduler;
    options.random = [this] { return randomValue; };
    options.userId = u"me"_s;
    options.attachmentCheck = attachmentCheck;
    options.openSocket = openSocket;
    options.forgetFiles = forgetFiles;
    engine = std::make_unique<SyncEngine>(std::move(options));
  }

  // The push timer fires; the push goes once the records it sends from are on disk.
  void pushDelayPasses() {
    scheduler.advance(SyncEngine::kPushDelay);
    waitFor(docs->flush());
    settleEvents();
  }
  void runOnce() {
    waitFor(engine->start());
    settleEvents();
  }
  // Merges the note in instead of creating it, so the test chooses the id. Both times are the
  // clock's current one.
  Note add(const QString &id, const QString &body) {
    NoteData d;
    d.id = id;
    d.body = body;
    d.createdAt = clock.now();
    d.updatedAt = clock.now();
    notes->mergeNotes({Note(std::move(d))});
    return *notes->findNote(id);
  }
  void edit(const QString &id, const QString &body) {
    // Moves time on first, so the edit does not fall on the same instant as the note's last
    // change.
    clock.advance(1ms);
    notes->updateContent(id, body, {}, std::nullopt, std::nullopt, false);
  }
  // The record must already be cached; this does not load it from disk.
  DocRecord &record(const QString &id) {
    DocRecord *r = docs->cached(id);
    EXPECT_NE(r, nullptr);
    return *r;
  }
  // Seals with the master key the engine was given, for payloads the engine is meant to open.
  crypto::SealedBox sealed(const json::Object &plain) {
    return crypto::sealBytes(json::encodeUtf8(json::Value(plain)), master.bytes());
  }
};

}  // namespace tuvo::sync::enginetest
