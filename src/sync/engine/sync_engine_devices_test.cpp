// Two tuvo-device processes with data folders of their own and one stand-in service: what one
// types reaches the other, over the socket, over HTTP with the poll, and after being offline.
#include "account/crypto/primitives.h"
#include "core/json/json.h"
#include "testing/device/device_process.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/service.h"
#include "testing/stand_in/stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo::sync {
namespace {

using tuvo::testing::DeviceProcess;

class SyncEngineDevicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Listening comes first because the sign-in below already sends requests to baseUrl().
    ASSERT_TRUE(server.listen());
    standin::testing::ScriptedClient account(server.baseUrl(), u"setup"_s);
    userId = account.signIn(server.service(), u"ann@example.org"_s);
    token = account.token;
    // The wrapped key in this bundle is a fixed text and has no tie to masterKey below: the
    // devices get their master key on the command line.
    const json::Value bundle = json::parse(
        uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
        uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
    ASSERT_EQ(account.call("POST", u"keys"_s, bundle).status, 200);
    space = server.service().personalSpaceId(userId);
    ASSERT_FALSE(space.isEmpty());
    // Made once for the whole test, since two devices with different master keys could not open
    // what the other one sealed.
    masterKey = QString::fromLatin1(crypto::randomBytes(32).toBase64());
  }

  std::unique_ptr<DeviceProcess> device(const QString &name, QStringList extra = {},
                                        std::optional<QUrl> service = std::nullopt) {
    // Passing another service address changes that one argument; token, key, space and folder stay
    // those of the account.
    QStringList arguments{u"--data"_s,  dir.filePath(name), u"--service"_s,    service.value_or(server.baseUrl()).toString(),
                          u"--token"_s, token,              u"--master-key"_s, masterKey,
                          u"--space"_s, space};
    arguments += extra;
    auto started = std::make_unique<DeviceProcess>(arguments);
    // A device that does not get ready is reported but still returned: the fatal ASSERT macros
    // can't be used in a function that returns a value.
    EXPECT_TRUE(started->ready()) << name.toStdString();
    return started;
  }

  // Waits until both devices show the same notes; the time it took, or -1.
  static qint64 converge(DeviceProcess &a, DeviceProcess &b, int limitMs, json::Object *seen = nullptr) {
    QElapsedTimer timer;
    timer.start();
    // The limit is checked before a round, so a round that starts just below it can still succeed
    // with a time slightly above it.
    while (timer.elapsed() < limitMs) {
      const json::Object left = a.dump();
      const json::Object right = b.dump();
      // Two empty dumps do not count as agreement. The dumps are taken one after the other, so an
      // edit landing between them makes them differ, and a later round decides.
      if (!left.isEmpty() && json::Value(left) == json::Value(right)) {
        if (seen) *seen = left;
        return timer.elapsed();
      }
      // The 30 ms between rounds are spent in the event loop in slices of up to 5 ms, so work of
      // this process that hangs on the loop goes on.
      QElapsedTimer pause;
      pause.start();
      while (pause.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Zero is a possible time for success, so callers test for a result of at least 0.
    return -1;
  }

  // A note from `a` reaches `b`; then both type into it at once and `a` makes a word bold.
  void typeTogether(DeviceProcess &a, DeviceProcess &b, int quietLimitMs) {
    const QString id = a.command(u"new Shared list"_s);
    ASSERT_FALSE(id.isEmpty());
    json::Object both;
    ASSERT_GE(converge(a, b, 15000, &both), 0);
    ASSERT_TRUE(both.value(u"notes").toObject().contains(id));
    // send() does not wait for the answer, so both devices have eight edits to work through while
    // the other's arrive. One appends at the end and the other inserts at 0. The doubled backslash
    // puts a backslash and an n into the command, not a line break.
    for (int i = 0; i < 8; ++i) {
      a.send(u"type "_s + id + u" end \\nalpha"_s + QString::number(i));
      b.send(u"type "_s + id + u" 0 beta"_s + QString::number(i) + u' ');
    }
    // The eight answers of each device are still to be read; they are taken here so that none is
    // mistaken for the answer to the bold command.
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(a.next(), u"ok"_s);
      EXPECT_EQ(b.next(), u"ok"_s);
    }
    // Which characters stand at 0 to 4 depends on how many of b's insertions have reached a by
    // now, so the check below counts the formats and does not look at the word.
    EXPECT_EQ(a.command(u"bold "_s + id + u" 0 4"_s), u"ok"_s);
    // The time limit starts here, after the typing has been answered, and measures how long the
    // devices need to settle.
    const qint64 took = converge(a, b, quietLimitMs, &both);
    EXPECT_GE(took, 0) << "not converged within " << quietLimitMs << " ms";
    const json::Object note = both.value(u"notes").toObject().value(id).toObject();
    const QString body = note.value(u"body").toString();
    for (int i = 0; i < 8; ++i) {
      EXPECT_TRUE(body.contains(u"alpha"_s + QString::number(i))) << body.toStdString();
      EXPECT_TRUE(body.contains(u"beta"_s + QString::number(i))) << body.toStdString();
    }
    EXPECT_EQ(note.value(u"formats").toArray().size(), 1);
    // Set last: a fatal failure above leaves noteId empty, and the calling test stops too.
    noteId = id;
  }

  // Nothing typed is in the service's request log or in what it hands out.
  void expectSealed(const QStringList &words) {
    // The reader borrows the devices' token, so it sees the same space without a sign-in of its
    // own.
    standin::testing::ScriptedClient reader(server.baseUrl(), u"reader"_s);
    reader.token = token;
    const standin::testing::Reply stored = reader.call("GET", u"sync/ops?space="_s + space + u"&after=0&limit=500"_s);
    ASSERT_EQ(stored.status, 200);
    // An empty reply would let the searches below pass without having looked at anything.
    EXPECT_FALSE(stored.body.isEmpty());
    for (const QString &word : words) {
      EXPECT_FALSE(stored.body.contains(word.toUtf8())) << word.toStdString();
      for (const standin::LoggedRequest &request : server.service().requestLog())
        EXPECT_FALSE(request.body.contains(word.toUtf8())) << word.toStdString() << " in " << request.path.toStdString();
    }
  }

  void crashRun(bool killAtOnce);

  // The devices are locals of the test bodies, so their objects are destroyed before this server
  // and the folder holding their data.
  standin::StandInServer server;
  QTemporaryDir dir;
  QString userId;
  QString token;
  QString space;
  QString masterKey;
  QString noteId;
};

TEST_F(SyncEngineDevicesTest, TwoDevicesTypingAtOnceConvergeOverTheSocket) {
  auto a = device(u"a"_s);
  auto b = device(u"b"_s);
  // A fatal failure inside a helper ends just the helper; this wrapper ends the test as well.
  ASSERT_NO_FATAL_FAILURE(typeTogether(*a, *b, 2000));
  // Searching for the stem is enough: "alpha" is found in alpha0 through alpha7.
  expectSealed({u"alpha"_s, u"beta"_s, u"Shared list"_s});

  // Deleting a sent note sends one deletion; the other device keeps a tombstone.
  const auto deletions = [&] {
    // The search is for the exact bytes of the JSON member, without a space after the colon.
    int count = 0;
    for (const standin::LoggedRequest &request : server.service().requestLog())
      if (request.path == u"sync/ops" && request.method == "POST" && request.body.contains("\"deleted\":true")) ++count;
    return count;
  };
  EXPECT_EQ(a->command(u"delete "_s + noteId), u"ok"_s);
  json::Object both;
  EXPECT_GE(converge(*a, *b, 5000, &both), 0);
  EXPECT_FALSE(both.value(u"notes").toObject().contains(noteId));
  EXPECT_TRUE(both.value(u"tombstones").toArray().contains(json::Value(noteId)));
  // Waiting until the device is idle gives a repeated deletion the time to show up in the log
  // before the count.
  EXPECT_EQ(a->command(u"idle 5000"_s), u"idle"_s);
  // Over the socket the deletion goes as a push frame, not as a request.
  EXPECT_LE(deletions(), 1);
  a->quit();
  b->quit();
}

TEST_F(SyncEngineDevicesTest, WithTheSocketRefusedDevicesConvergeOverHttpAndThePoll) {
  standin::Failure refused;
  // Refused before the devices start, so their first try for the socket already meets the 503.
  refused.path = u"sync/ws"_s;
  refused.status = 503;
  refused.count = -1;
  server.service().injectFailure(refused);
  // With a poll every 400 ms, the 2000 ms allowed below leave room for five polls.
  auto a = device(u"a"_s, {u"--poll-ms"_s, u"400"_s});
  auto b = device(u"b"_s, {u"--poll-ms"_s, u"400"_s});
  ASSERT_NO_FATAL_FAILURE(typeTogether(*a, *b, 2000));
  expectSealed({u"alpha"_s, u"beta"_s, u"Shared list"_s});
  int deletions = 0;
  EXPECT_EQ(a->command(u"delete "_s + noteId), u"ok"_s);
  json::Object both;
  EXPECT_GE(converge(*a, *b, 5000, &both), 0);
  EXPECT_TRUE(both.value(u"tombstones").toArray().contains(json::Value(noteId)));
  for (const standin::LoggedRequest &request : server.service().requestLog())
    if (request.path == u"sync/ops" && request.method == "POST" && request.body.contains("\"deleted\":true"))
      ++deletions;
  // Without the socket the deletion has to be a request, so the count is exactly one: zero would
  // mean it was not sent this way, two that it was repeated.
  EXPECT_EQ(deletions, 1);
  a->quit();
  b->quit();
}

TEST_F(SyncEngineDevicesTest, EditsMadeOfflineArriveOnceTheDeviceIsBack) {
  auto a = device(u"a"_s);
  auto b = device(u"b"_s);
  const QString id = a->command(u"new Packing list"_s);
  ASSERT_GE(converge(*a, *b, 15000), 0);
  // The first process has to be gone before the next one opens the same data folder.
  b->quit();
  b.reset();

  // No service at this address.
  auto offline = device(u"b"_s, {}, QUrl(u"http://127.0.0.1:9/"_s));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(offline->command(u"type "_s + id + u" end \\noffline"_s + QString::number(i)), u"ok"_s);
  // Typed at the start while the offline edits go to the end, so the merged text has a known
  // beginning whichever edits arrive first.
  EXPECT_EQ(a->command(u"type "_s + id + u" 0 online "_s), u"ok"_s);
  offline->quit();
  offline.reset();

  // Same folder, real address again: the five offline edits can now come from nowhere but the
  // files of the device that quit.
  auto back = device(u"b"_s);
  json::Object both;
  EXPECT_GE(converge(*a, *back, 5000, &both), 0);
  const QString body = both.value(u"notes").toObject().value(id).toObject().value(u"body").toString();
  EXPECT_TRUE(body.startsWith(u"online "_s)) << body.toStdString();
  // A count of 0 would be a lost edit, a count of 2 an edit applied twice.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(body.count(u"offline"_s + QString::number(i)), 1) << body.toStdString();
  a->quit();
  back->quit();
}

// The stored op cursors never run ahead of the records on disk: every note the cursor covers
// has its record file.
void expectCursorsBehindRecords(const QString &folder, const QString &space, const QStringList &ids) {
  QFile settings(folder + u"/tuvo-notes.json"_s);
  if (!settings.exists()) return;  // killed before its first write: no cursor is stored
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  const json::Object root = json::parseUtf8(settings.readAll()).toObject();
  const qint64 cursor = root.value(u"sync.v1").toObject().value(u"opCursors").toObject().value(space).toInt();
  // A cursor of 0 covers no operation, so a missing record file is no contradiction.
  if (cursor == 0) return;
  for (const QString &id : ids)
    EXPECT_TRUE(QFile::exists(folder + u"/tuvo-docs/"_s + id + u".json"_s)) << id.toStdString();
}

void SyncEngineDevicesTest::crashRun(bool killAtOnce) {
  auto a = device(u"a"_s);
  auto b = device(u"b"_s);
  const QString id = a->command(u"new Crash list"_s);
  ASSERT_GE(converge(*a, *b, 15000), 0);

  // A is killed as soon as its edit is saved; B right after the edit reached it.
  EXPECT_EQ(a->command(u"type "_s + id + u" end \\nkept-a"_s), u"ok"_s);
  a->kill();
  // The right side of the next assignment runs before the old pointer is released; without this
  // reset the new process would start while the old object still exists.
  a.reset();
  a = device(u"a"_s);
  EXPECT_EQ(a->command(u"type "_s + id + u" end \\nsecond-a"_s), u"ok"_s);
  QElapsedTimer timer;
  timer.start();
  // Running out of time is not a failure here. The kill then comes before B shows the edit, and
  // the word counts at the end still decide.
  while (timer.elapsed() < 5000 && !b->command(u"dump"_s).contains(u"second-a"_s))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Two more commands give B a few milliseconds before the kill.
  const QString seenByB = killAtOnce ? QString() : b->command(u"dump"_s);
  // Both dumps serve the failure message at the end. With killAtOnce they stay empty, because
  // taking them would put commands between the sighting and the kill.
  const QString onA = killAtOnce ? QString() : a->command(u"dump"_s);
  b->kill();
  b.reset();
  // Checked between the kill and the restart, while the files are still as the kill left them.
  expectCursorsBehindRecords(dir.filePath(u"b"_s), space, {id});
  b = device(u"b"_s);
  // Killed before its note list was first written, B shows the note once it has pulled it
  // again; nobody types into a note not shown.
  timer.restart();
  while (timer.elapsed() < 5000 && !b->command(u"dump"_s).contains(id))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const QString restarted = b->command(u"dump"_s);
  EXPECT_EQ(b->command(u"type "_s + id + u" 0 first-b "_s), u"ok"_s);

  json::Object both;
  // The commands in this message run only if the assertion fails, so they do not disturb a passing
  // run.
  ASSERT_GE(converge(*a, *b, 5000, &both), 0) << a->command(u"dump"_s).toStdString() << "\n"
                                              << b->command(u"dump"_s).toStdString() << "\n"
                                              << a->command(u"status"_s).toStdString() << "\n"
                                              << b->command(u"status"_s).toStdString();
  const QString body = both.value(u"notes").toObject().value(id).toObject().value(u"body").toString();
  // The four words come from the creation, A's edits on both sides of its kill, and B's edit after
  // its own; each must be there exactly once.
  for (const QString &word : {u"kept-a"_s, u"second-a"_s, u"first-b"_s, u"Crash list"_s})
    EXPECT_EQ(body.count(word), 1) << word.toStdString() << " in " << json::encode(both).toStdString()
                                   << "\nB after its restart: " << restarted.toStdString()
                                   << "\nB before the kill: " << seenByB.toStdString() << "\nA then: " << onA.toStdString();
  a->quit();
  b->quit();
}

TEST_F(SyncEngineDevicesTest, KilledRightAfterAnEditOrAfterReceivingOpsNothingIsLostOrAppliedTwice) { crashRun(false); }

// B is killed within the millisecond its dump first shows the other device's edit.
TEST_F(SyncEngineDevicesTest, KilledTheMomentOpsArriveNothingIsLost) { crashRun(true); }

TEST_F(SyncEngineDevicesTest, ANoteWithAPendingAttachmentGoesUpOnlyAfterItsBlob) {
  standin::Failure refused;
  // With the socket refused, the note's push is a request and so has a place in the log beside the
  // attachment's requests.
  refused.path = u"sync/ws"_s;
  refused.status = 503;
  refused.count = -1;
  server.service().injectFailure(refused);
  auto a = device(u"a"_s, {u"--poll-ms"_s, u"300"_s});
  auto b = device(u"b"_s, {u"--poll-ms"_s, u"300"_s});
  const QString id = a->command(u"new With a file"_s);
  ASSERT_GE(converge(*a, *b, 15000), 0);
  // Creating the note has already caused a push; the order is read from this point on.
  const qsizetype before = server.service().requestLog().size();
  EXPECT_EQ(a->command(u"attach "_s + id + u" secret attachment words"_s), u"ok"_s);
  json::Object both;
  ASSERT_GE(converge(*a, *b, 10000, &both), 0);
  EXPECT_EQ(both.value(u"notes").toObject().value(id).toObject().value(u"attachments").toArray().size(), 1);

  // Slot, upload, complete, and only then the note's push.
  QStringList order;
  // Later pushes are folded into the first, but a second slot, upload or completion would be
  // appended and break the comparison. GET requests such as polls match no branch.
  const QList<standin::LoggedRequest> &log = server.service().requestLog();
  for (qsizetype i = before; i < log.size(); ++i) {
    const standin::LoggedRequest &r = log[i];
    if (r.method == "POST" && r.path == u"attachments") order.append(u"slot"_s);
    else if (r.method == "PUT" && r.path.startsWith(u"storage/")) order.append(u"upload"_s);
    else if (r.method == "POST" && r.path.endsWith(u"/complete")) order.append(u"complete"_s);
    else if (r.method == "POST" && r.path == u"sync/ops" && !order.contains(u"push"_s)) order.append(u"push"_s);
  }
  EXPECT_EQ(order, (QStringList{u"slot"_s, u"upload"_s, u"complete"_s, u"push"_s}));
  expectSealed({u"secret attachment words"_s});
  a->quit();
  b->quit();
}

TEST_F(SyncEngineDevicesTest, AnOutdatedAppStopsAllRequests) {
  standin::Failure refused;
  refused.path = u"sync/ws"_s;
  refused.status = 503;
  refused.count = -1;
  server.service().injectFailure(refused);
  auto a = device(u"a"_s, {u"--poll-ms"_s, u"200"_s});
  const QString id = a->command(u"new Versioned"_s);
  // The new note has to be settled before the server changes, so that the next edit is what meets
  // the refusal.
  EXPECT_EQ(a->command(u"idle 5000"_s), u"idle"_s);
  server.service().setOldServer(standin::OldServer::UpgradeRequired);
  EXPECT_EQ(a->command(u"type "_s + id + u" end more"_s), u"ok"_s);
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000 && !a->command(u"status"_s).startsWith(u"SyncStatus.outdated"_s))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(a->command(u"status"_s).startsWith(u"SyncStatus.outdated"_s));
  // A request the device started before the refusal reached it may still be on its way to the
  // stand-in: the log is read once each of those has its answer.
  QString started = a->command(u"requests"_s);
  timer.restart();
  // The answer ends in the number of requests still open, so a trailing " 0" means that none is.
  while (timer.elapsed() < 5000 && !started.endsWith(u" 0"_s)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    started = a->command(u"requests"_s);
  }
  ASSERT_TRUE(started.endsWith(u" 0"_s)) << started.toStdString();
  const qsizetype requests = server.service().requestLog().size();
  EXPECT_EQ(a->command(u"type "_s + id + u" end still more"_s), u"ok"_s);
  // 1500 ms is more than seven poll intervals of 200 ms, so a poll still running would show, as
  // would a push of the edit just typed.
  timer.restart();
  while (timer.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The device's own count catches a request that was started but has not arrived; the log below
  // catches those that did.
  EXPECT_EQ(a->command(u"requests"_s), started);
  EXPECT_EQ(server.service().requestLog().size(), requests);
  a->quit();
}

}  // namespace
}  // namespace tuvo::sync
