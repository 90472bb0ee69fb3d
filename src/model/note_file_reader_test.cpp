/*
 * Checks the reader first on JSON given in place, then through a NoteStore on a JsonFileStore in a
 * temporary folder. The JSON cases compare the bodies kept and the messages given, including for a
 * list long enough to be split among threads and for a pool with a single thread. The store cases
 * check that its own output reads back without a message, that a damaged file is kept aside
 * unchanged, and that a clean one leaves no second file.
 */
#include "model/note_file_reader.h"

#include "core/json/json.h"
#include "core/regex/regex.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "testing/fake_clock.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QStringList bodiesOf(const QList<Note> &notes) {
  QStringList out;
  for (const Note &n : notes) out.append(n->body);
  return out;
}

TEST(NoteFileReader, KeepsEveryTextAndTellsEachChange) {
  struct Case {
    const char *label;
    const char16_t *json;
    QStringList bodies;
    // Counts messages, not fields: the note with three wrongly typed fields gives one message that
    // names them together.
    qsizetype changes;
  };
  // In the tombstone case all three entries count: the first and the last cannot be read, and the
  // middle one is kept but loses `x`.
  const Case cases[] = {
      {"clean", uR"({"notes":[{"id":"a","body":"x","createdAt":1,"updatedAt":2}],"tombstones":[]})", {u"x"_s}, 0},
      {"absent, null and empty values say nothing",
       uR"({"notes":[{"id":"a","body":"x","formats":[],"archivedAt":null,"drawing":null}]})", {u"x"_s}, 0},
      {"numeric id", uR"({"notes":[{"id":7,"body":"seven"}]})", {u"seven"_s}, 1},
      {"missing and empty ids", uR"({"notes":[{"body":"one"},{"id":"","body":"two"}]})", {u"one"_s, u"two"_s}, 2},
      {"taken id", uR"({"notes":[{"id":"a","body":"first"},{"id":"a","body":"second"}]})",
       {u"first"_s, u"second"_s}, 1},
      {"wrong types", uR"({"notes":[{"id":"a","body":"x","createdAt":"today","archivedAt":true,"formats":"b"}]})",
       {u"x"_s}, 1},
      {"unknown field", uR"({"notes":[{"id":"a","body":"x","colour":"red"}]})", {u"x"_s}, 1},
      {"time beyond range keeps the note", uR"({"notes":[{"id":"a","body":"x","updatedAt":9000000000000000000}]})",
       {u"x"_s}, 1},
      {"items that are no notes", uR"({"notes":[3,"x",{"id":"a","body":4},{"id":"b","body":"kept"}]})",
       {u"kept"_s}, 3},
      {"notes not a list", uR"({"notes":{"id":"a"}})", {}, 1},
      {"bad tombstones", uR"({"notes":[],"tombstones":[{"id":"t"},{"id":"u","deletedAt":1,"x":2},5]})", {}, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    const NoteFileRead read = readNoteFile(json::parse(c.json));
    EXPECT_EQ(bodiesOf(read.notes), c.bodies);
    EXPECT_EQ(read.changes.size(), c.changes) << read.changes.join(u"; ").toStdString();
    // Checked for every case, since a fresh id must be neither empty nor equal to another note's.
    QSet<QString> ids;
    for (const Note &n : read.notes) {
      EXPECT_FALSE(n->id.isEmpty());
      EXPECT_FALSE(ids.contains(n->id));
      ids.insert(n->id);
    }
  }
  // The older form is a bare list.
  const NoteFileRead v1 = readNoteFile(json::parse(uR"([{"body":"old"}])"), NoteFileForm::list);
  EXPECT_EQ(bodiesOf(v1.notes), QStringList{u"old"_s});
  // The one message is for the id that the note lacked.
  EXPECT_EQ(v1.changes.size(), 1);
}

// A list long enough to be read in parallel pieces reads as one read in order would: the
// first holder of an id keeps it wherever the pieces split, and the changes come in file order.
TEST(NoteFileReader, ALongListReadsInFileOrder) {
  // Well past the 512 items that are read without the pool: 1500 make six pieces of up to 256, so
  // the odd items below fall into different ones.
  constexpr int kNotes = 1500;
  json::Array notes;
  for (int i = 0; i < kNotes; ++i) {
    json::Object o{{u"id"_s, u"n%1"_s.arg(i)}, {u"body"_s, u"body %1"_s.arg(i)}, {u"createdAt"_s, 1}, {u"updatedAt"_s, 2}};
    // Items 100 and 1000 lie in different pieces, so whichever thread is done first, item 100 must
    // keep "n1000" and item 1000 must get a fresh id.
    if (i == 100) o.insert(u"id"_s, u"n1000"_s);  // takes a later note's id first
    // The other way round: item 5 already holds this id, so the later item 301 gives way.
    if (i == 301) o.insert(u"id"_s, u"n5"_s);
    if (i == 1200) o.insert(u"id"_s, u""_s);
    if (i == 1401) o.insert(u"colour"_s, u"red"_s);
    // Two items that are left out, each for its own reason: a bare number, and an object without a
    // body.
    notes.append(i == 700 ? json::Value(7) : i == 900 ? json::Value(json::Object{{u"id"_s, u"n900"_s}}) : json::Value(o));
  }
  const NoteFileRead read = readNoteFile(json::Object{{u"notes"_s, notes}});
  QStringList expected;
  for (int i = 0; i < kNotes; ++i)
    if (i != 700 && i != 900) expected.append(u"body %1"_s.arg(i));
  EXPECT_EQ(bodiesOf(read.notes), expected);
  // Must hold before the notes are indexed. Both left-out items come after index 100, so positions
  // 5 and 100 are still those of the file.
  ASSERT_EQ(read.notes.size(), kNotes - 2);
  EXPECT_EQ(read.notes[100]->id, u"n1000"_s);
  EXPECT_EQ(read.notes[5]->id, u"n5"_s);
  // A fresh id differs on each run; replacing its 36 characters with a fixed word lets the
  // messages be compared whole.
  const Regex fresh(u"kept as [0-9a-f-]{36}$"_s);
  QStringList changes;
  for (const QString &c : read.changes) changes.append(fresh.replace(c, u"kept as (fresh)"_s));
  // Messages count from one, so item 301 is "note 302". Items 5 and 100 are absent because they
  // were the first holders of their ids.
  EXPECT_EQ(changes, (QStringList{u"note 302 had a taken id; kept as (fresh)"_s, u"note 701 is a number, not a note; left out"_s,
                                  u"note 901 has no text body; left out"_s, u"note 1001 had a taken id; kept as (fresh)"_s,
                                  u"note 1201 had an empty id; kept as (fresh)"_s,
                                  u"note 1402 (n1401): dropped or changed colour"_s}));
  QSet<QString> ids;
  for (const Note &n : read.notes) ids.insert(n->id);
  EXPECT_EQ(ids.size(), read.notes.size());
}

// Held to one core the process has one pool thread, and the file is read on it: reading a
// long list must not wait for the pool to start a piece.
TEST(NoteFileReader, ALongListReadsOnThePoolsOnlyThread) {
  QThreadPool &pool = *QThreadPool::globalInstance();
  const int threads = pool.maxThreadCount();
  // The pool belongs to the whole process, so the old limit is put back at the end for the tests
  // that follow.
  pool.setMaxThreadCount(1);
  json::Array notes;
  for (int i = 0; i < 1200; ++i) notes.append(json::Object{{u"id"_s, u"n%1"_s.arg(i)}, {u"body"_s, u"x"_s}});
  const json::Value file = json::Object{{u"notes"_s, notes}};
  // QtConcurrent::run uses the same global pool, so this job holds its only thread and tryStart
  // inside the reader finds none free. The job then has to read all the pieces itself.
  QFuture<qsizetype> read = QtConcurrent::run([file] { return readNoteFile(file).notes.size(); });
  QElapsedTimer waited;
  waited.start();
  while (!read.isFinished() && waited.elapsed() < 20000) QThread::msleep(5);
  // Normal shutdown would wait for the stuck pool thread, so a hang ends the process here. The
  // flush comes first because _Exit need not write out buffered output.
  if (!read.isFinished()) {
    ADD_FAILURE() << "reading waits for a pool thread it holds itself";
    std::fflush(nullptr);
    std::_Exit(1);
  }
  EXPECT_EQ(read.result(), 1200);
  pool.setMaxThreadCount(threads);
}

// The first store lives in a block of its own, so it is gone before a second JsonFileStore loads
// what it left on disk.
TEST(NoteFileReader, WhatTheStoreWritesReadsBackWithoutAChange) {
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  {
    JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    NoteStore store(file, clock);
    waitFor(store.load());
    const Note a = store.createNote(u"# Title\nbody"_s);
    store.trashNotes({a->id});
    store.createNote(u"second"_s, true);
    // A trashed note is still a note, while one deleted for good leaves just a tombstone; hence
    // two notes and one tombstone below.
    store.deleteForever(store.createNote(u"gone"_s)->id);
    // Makes sure the file is written before the block ends; otherwise the second store could load
    // an older state or nothing.
    ASSERT_TRUE(resultOf(file.flush()));
  }
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
  waitFor(file.load());
  const NoteFileRead read = readNoteFile(file.get(u"notes.v2"));
  EXPECT_EQ(read.notes.size(), 2);
  EXPECT_EQ(read.tombstones.size(), 1);
  EXPECT_TRUE(read.changes.isEmpty()) << read.changes.join(u"; ").toStdString();
}

// The file of a damaged or hand-edited store: bad ids, wrong types and unknown fields.
TEST(NoteFileReader, StoreKeepsTheOriginalAsideAndEveryNotesText) {
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  // Only the first note is clean. The other five bring a numeric id, a missing one, a taken one,
  // wrongly typed times and an unknown field.
  const QByteArray original = R"({"notes.v2":{"notes":[)"
                              R"({"id":"good","body":"plain note","createdAt":1,"updatedAt":5},)"
                              R"({"id":12,"body":"numeric id note","updatedAt":4},)"
                              R"({"body":"no id note","updatedAt":3},)"
                              R"({"id":"good","body":"taken id note","updatedAt":2},)"
                              R"({"id":"typed","body":"wrong types note","createdAt":"monday","hiddenAt":"x"},)"
                              R"({"id":"extra","body":"unknown field note","mood":"happy"}]}})";
  {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
  }
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
  NoteStore store(file, clock);
  waitFor(store.load());
  const QStringList texts{u"plain note"_s,       u"numeric id note"_s,  u"no id note"_s,
                          u"taken id note"_s,    u"wrong types note"_s, u"unknown field note"_s};
  // Looks for each text anywhere in the list, so the order in which the store keeps its notes does
  // not matter.
  for (const QString &text : texts) EXPECT_TRUE(bodiesOf(store.notes()).contains(text)) << text.toStdString();
  // An empty path fails here as well, so the test stops before it tries to open a copy that was
  // never made.
  ASSERT_TRUE(file.keptAsidePath().startsWith(dir.filePath(u"tuvo-notes.json.original-"_s)));

  // Changes the store and writes it out, to show that the copy kept aside still holds the original
  // bytes after a later save.
  store.createNote(u"after load"_s);
  ASSERT_TRUE(resultOf(file.flush()));
  QFile aside(file.keptAsidePath());
  ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
  EXPECT_EQ(aside.readAll(), original);
  // Written back, the notes read cleanly, each under an id of its own.
  const NoteFileRead again = readNoteFile(file.get(u"notes.v2"));
  EXPECT_TRUE(again.changes.isEmpty()) << again.changes.join(u"; ").toStdString();
  // The six notes of the file and the one created after loading.
  EXPECT_EQ(again.notes.size(), texts.size() + 1);
}

TEST(NoteFileReader, CleanFileIsNotKeptAside) {
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  QFile f(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"notes.v2":{"notes":[{"id":"a","body":"x","createdAt":1,"updatedAt":5}],"tombstones":[]}})");
  // QFile buffers what is written, so the file is closed before the store reads it.
  f.close();
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
  NoteStore store(file, clock);
  waitFor(store.load());
  EXPECT_TRUE(file.keptAsidePath().isEmpty());
  // Besides the empty path, the folder itself is counted: nothing but the notes file may be in it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

}  // namespace
}  // namespace tuvo
