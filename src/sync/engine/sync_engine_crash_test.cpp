// A device killed between writing a note's record and writing the note list: after the
// restart the note keeps its own edits and takes the record's, and nothing comes twice.
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "testing/sync/sync_engine_fixture.h"

#include <QFile>

namespace tuvo::sync::enginetest {
namespace {

class SyncEngineCrashTest : public SyncEngineTest {
protected:
  void SetUp() override {
    SyncEngineTest::SetUp();
    folder = dir.filePath(u"device"_s + QString::number(folders));
  }

  // Another device's operations on the note "n", applied by the next run.
  void pullRemote(qint64 seq, const json::Array &ops) {
    PullPage page;
    page.spaceId = u"P"_s;
    page.cursor = seq;
    page.ops = {remoteOp(seq, ops)};
    client.pages = {page};
    runOnce();
    waitFor(engine->flushPending());
    settleEvents();
  }
  PulledOp remoteOp(qint64 seq, const json::Array &ops) {
    PulledOp o;
    o.seq = seq;
    o.spaceId = u"P"_s;
    o.noteId = u"n"_s;
    o.deviceId = u"dev-a"_s;
    o.deviceSeq = seq;
    o.epoch = 1;
    o.engine = u"fugue1"_s;
    o.payload = sealed({{u"ops"_s, ops}});
    o.at = Instant::fromMillis(kEpochMs + seq).toDateTime();
    return o;
  }
  // Everything this device sent, applied on the other device.
  void deliverPushes() {
    for (const NotePush &push : client.pushes) {
      for (const PushOp &op : push.ops) {
        const std::optional<QByteArray> plain = crypto::openSealedBox(op.payload, master.bytes());
        ASSERT_TRUE(plain);
        other.applyOps(json::parseUtf8(*plain).toObject().value(u"ops"_s).toArray());
      }
    }
    client.pushes.clear();
  }
  QByteArray savedSettings() {
    waitFor(file->flush());
    QFile saved(folder + u"/tuvo-notes.json"_s);
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    return saved.readAll();
  }
  // Killed: the records stay as written, the settings file is as it was at `settings`.
  void restartWith(const QByteArray &settings) {
    TearDown();
    QFile saved(folder + u"/tuvo-notes.json"_s);
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saved.write(settings);
    saved.close();
    openDevice(folder);
  }
  std::string body() { return (*notes->findNote(u"n"_s))->body.toStdString(); }
  // A device of its own and a fresh other device for each case of a table.
  void newCase() {
    fresh();
    folder = dir.filePath(u"device"_s + QString::number(folders));
    client.pushes.clear();
    other = NoteDoc(u"dev-a"_s);
    fields = {};
    fields.createdMs = kEpochMs;
  }

  QString folder;
  NoteDoc other{u"dev-a"_s};
  NoteDocFields fields;
  qint64 now = kEpochMs;
  json::Array remoteEdit(const QString &text) {
    fields.text = text;
    return other.update(fields, std::nullopt, ++now);
  }
};

// The other device wrote "hello" and the note list was saved with it; then " world" came
// and only the record reached the disk before the kill.
TEST_F(SyncEngineCrashTest, ANoteBehindItsRecordKeepsItsOwnEditAndTakesTheRecordsNews) {
  struct Case {
    const char *name;
    bool editBeforeKill;  // saved, then staged before " world" came
    bool editAfterRestart;
  };
  for (const Case &c : {Case{"edited before the kill", true, false}, Case{"edited after the restart", false, true},
                        Case{"not edited", false, false}}) {
    SCOPED_TRACE(c.name);
    newCase();
    runOnce();
    pullRemote(1, remoteEdit(u"hello"_s));
    ASSERT_EQ(body(), "hello");
    QByteArray settings = savedSettings();
    if (c.editBeforeKill) {
      edit(u"n"_s, u"say hello"_s);
      settings = savedSettings();
      engine->stageLocalChanges();
    }
    pullRemote(2, remoteEdit(u"hello world"_s));
    const std::string wanted = c.editBeforeKill || c.editAfterRestart ? "say hello world" : "hello world";
    ASSERT_EQ(body(), c.editBeforeKill ? wanted : "hello world");

    restartWith(settings);
    ASSERT_EQ(body(), c.editBeforeKill ? "say hello" : "hello");
    if (c.editAfterRestart) edit(u"n"_s, u"say hello"_s);
    runOnce();
    waitFor(engine->flushPending());
    settleEvents();
    EXPECT_EQ(body(), wanted);
    EXPECT_EQ(record(u"n"_s).document().fields().text.toStdString(), wanted);
    // What went out is the local edit alone: the other device ends with the same text.
    deliverPushes();
    EXPECT_EQ(other.fields().text.toStdString(), wanted);
    // Once both files hold the latest text, the record keeps no older one.
    waitFor(file->flush());
    settleEvents();
    EXPECT_EQ(record(u"n"_s).noteBases.size(), 1);
  }
}

// The note list reached the disk with "hello", the note's record never did (nor the op
// cursor): the server's history rebuilds the record under the note's own edits.
TEST_F(SyncEngineCrashTest, ANoteWhoseRecordNeverReachedTheDiskKeepsItsOwnEditOnTheServersHistory) {
  for (const bool editAfterRestart : {true, false}) {
    SCOPED_TRACE(editAfterRestart ? "edited after the restart" : "not edited");
    newCase();
    client.logs[u"P"_s] = {remoteOp(1, remoteEdit(u"hello"_s))};
    runOnce();
    ASSERT_EQ(body(), "hello");
    const QByteArray settings = savedSettings();
    client.logs[u"P"_s].append(remoteOp(2, remoteEdit(u"hello world"_s)));

    restartWith(settings);
    ASSERT_EQ(docs->cached(u"n"_s), nullptr);
    ASSERT_EQ(body(), "hello");
    if (editAfterRestart) edit(u"n"_s, u"say hello"_s);
    runOnce();
    waitFor(engine->flushPending());
    settleEvents();
    const std::string wanted = editAfterRestart ? "say hello world" : "hello world";
    EXPECT_EQ(body(), wanted);
    EXPECT_EQ(notes->notes().size(), 1);  // no copy of the note with its older text
    deliverPushes();
    EXPECT_EQ(other.fields().text.toStdString(), wanted);
  }
}

// The note list reached the disk with " world" pulled, the record (and so the op cursor) did
// not: the note's own edits are staged, " world" comes again from the server, once.
TEST_F(SyncEngineCrashTest, ANoteAheadOfItsRecordWithPulledTextSendsOnlyItsOwnEdit) {
  for (const bool editAfterRestart : {true, false}) {
    SCOPED_TRACE(editAfterRestart ? "edited after the restart" : "not edited");
    newCase();
    client.logs[u"P"_s] = {remoteOp(1, remoteEdit(u"hello"_s))};
    runOnce();
    waitFor(engine->flushPending());
    settleEvents();
    client.logs[u"P"_s].append(remoteOp(2, remoteEdit(u"hello world"_s)));
    runOnce();
    ASSERT_EQ(body(), "hello world");
    const QByteArray settings = savedSettings();

    restartWith(settings);
    ASSERT_EQ(record(u"n"_s).document().fields().text.toStdString(), "hello");
    ASSERT_EQ(body(), "hello world");
    if (editAfterRestart) edit(u"n"_s, u"say hello world"_s);
    runOnce();
    waitFor(engine->flushPending());
    settleEvents();
    const std::string wanted = editAfterRestart ? "say hello world" : "hello world";
    EXPECT_EQ(body(), wanted);
    deliverPushes();
    EXPECT_EQ(other.fields().text.toStdString(), wanted);
  }
}

// As above, edited after the restart, with formats: the note made "say" bold, the record
// brought " world" in italics. The note keeps both and sends only its own.
TEST_F(SyncEngineCrashTest, ANoteBehindItsRecordKeepsItsOwnFormatsAndTakesTheRecords) {
  newCase();
  runOnce();
  pullRemote(1, remoteEdit(u"hello"_s));
  ASSERT_EQ(body(), "hello");
  const QByteArray settings = savedSettings();
  fields.formats = {DocFormatSpan{6, 11, noteFormatName(NoteFormat::italic)}};
  pullRemote(2, remoteEdit(u"hello world"_s));

  restartWith(settings);
  ASSERT_EQ(body(), "hello");
  clock.advance(1ms);
  notes->updateContent(u"n"_s, u"say hello"_s, {FormatSpan{0, 3, NoteFormat::bold}}, std::nullopt, std::nullopt,
                       false);
  runOnce();
  waitFor(engine->flushPending());
  settleEvents();
  EXPECT_EQ(body(), "say hello world");
  const QList<FormatSpan> wanted{{0, 3, NoteFormat::bold}, {10, 15, NoteFormat::italic}};
  EXPECT_EQ((*notes->findNote(u"n"_s))->formats, wanted);
  deliverPushes();
  QList<DocFormatSpan> sent = other.fields().formats;
  std::sort(sent.begin(), sent.end(), [](const DocFormatSpan &a, const DocFormatSpan &b) { return a.start < b.start; });
  EXPECT_EQ(sent, (QList<DocFormatSpan>{{0, 3, noteFormatName(NoteFormat::bold)},
                                        {10, 15, noteFormatName(NoteFormat::italic)}}));
}

// The other device changed a format alone; the record reached the disk with it, the note
// list did not. After the restart the note takes the format and sends nothing that undoes it.
TEST_F(SyncEngineCrashTest, ANoteBehindItsRecordByAFormatAloneTakesIt) {
  newCase();
  runOnce();
  pullRemote(1, remoteEdit(u"hello"_s));
  const QByteArray settings = savedSettings();
  fields.formats = {DocFormatSpan{0, 5, noteFormatName(NoteFormat::italic)}};
  pullRemote(2, remoteEdit(u"hello"_s));
  const QList<FormatSpan> italic{{0, 5, NoteFormat::italic}};
  ASSERT_EQ((*notes->findNote(u"n"_s))->formats, italic);

  restartWith(settings);
  ASSERT_TRUE((*notes->findNote(u"n"_s))->formats.isEmpty());
  runOnce();
  waitFor(engine->flushPending());
  settleEvents();
  EXPECT_EQ(body(), "hello");
  EXPECT_EQ((*notes->findNote(u"n"_s))->formats, italic);
  deliverPushes();
  EXPECT_EQ(other.fields().formats, (QList<DocFormatSpan>{{0, 5, noteFormatName(NoteFormat::italic)}}));
}

}  // namespace
}  // namespace tuvo::sync::enginetest
