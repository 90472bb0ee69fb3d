#include "store/json_file_store.h"

#include "core/json/json.h"
#include "store/store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testing/account/log_capture.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The settings file at the edges of what a disk can hold in its place: the real POSIX layer.
class StoreEdgesTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(0)};
  testing::FakeScheduler scheduler{clock};

  [[nodiscard]] QString filePath() const { return dir.filePath(u"tuvo-notes.json"_s); }

  std::unique_ptr<JsonFileStore> makeStore() {
    auto store = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, {}, {}});
    waitFor(store->load());
    return store;
  }
  static void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  [[nodiscard]] static QByteArray read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  void reset() {
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
  }
};

const QByteArray kNotes = R"({"notes":[{"id":"n1","body":"first complete value"}]})";

// A file that reads in part: the rest loads, the file as it was is kept byte for byte, the
// reason is logged, and the next write holds what was read.
TEST_F(StoreEdgesTest, PartlyReadableFileLoadsTheRestAndKeepsItsBytesAside) {
  struct Case {
    const char *label;
    QByteArray bytes;
    QString logged;
  };
  const QByteArray deep = QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']');
  const Case cases[] = {
      {"notes twice, the second empty", "{\"notes.v2\":" + kNotes + ",\"theme.v1\":\"dusk\",\"notes.v2\":{}}",
       u"\"notes.v2\""_s},
      {"notes twice, the second null", "{\"notes.v2\":" + kNotes + ",\"notes.v2\":null,\"theme.v1\":\"dusk\"}",
       u"\"notes.v2\""_s},
      {"a million levels beside the notes", "{\"deep\":" + deep + ",\"notes.v2\":" + kNotes + ",\"theme.v1\":\"dusk\"}",
       u"nested deeper than 512"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    LogCapture log;
    write(filePath(), c.bytes);
    auto store = makeStore();
    EXPECT_EQ(json::encodeUtf8(store->get(u"notes.v2")), kNotes);
    EXPECT_EQ(store->getString(u"theme.v1"), std::optional<QString>(u"dusk"_s));
    EXPECT_EQ(log.count(u"repaired tuvo-notes.json while reading it: "_s), 1) << log.joined().left(400).toStdString();
    EXPECT_EQ(log.count(c.logged), 1);
    ASSERT_TRUE(store->keptAsidePath().startsWith(filePath() + u".original-"_s));
    store->putNow(u"x.v1"_s, 1);
    EXPECT_TRUE(resultOf(store->flush()));
    EXPECT_EQ(read(store->keptAsidePath()), c.bytes);
    const json::Object saved = json::parseUtf8(read(filePath())).toObject();
    EXPECT_EQ(json::encodeUtf8(saved.value(u"notes.v2")), kNotes);
    EXPECT_FALSE(saved.contains(u"deep"));
  }
}

// Something other than a regular file in the file's place is moved aside whole, told, and
// saving works from then on.
TEST_F(StoreEdgesTest, FolderOrPipeInTheFilesPlaceIsMovedAsideAndSavesSucceed) {
  struct Case {
    const char *label;
    std::function<void(const QString &)> make;
  };
  const Case cases[] = {
      {"folder",
       [](const QString &path) {
         ASSERT_TRUE(QDir().mkpath(path));
         write(path + u"/inside"_s, "kept");
       }},
      {"pipe", [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    LogCapture log;
    c.make(filePath());
    auto store = makeStore();
    EXPECT_EQ(log.count(u"could not read tuvo-notes.json: "_s), 1);
    const QString aside = store->keptAsidePath();
    ASSERT_TRUE(aside.startsWith(filePath() + u".unreadable-"_s)) << aside.toStdString();
    store->putNow(u"notes.v2"_s, json::parseUtf8(kNotes));
    EXPECT_TRUE(resultOf(store->flush()));
    EXPECT_EQ(store->status(), StoreWrite::written);
    EXPECT_TRUE(QFileInfo(filePath()).isFile());
    EXPECT_EQ(read(filePath()), "{\"notes.v2\":" + kNotes + "}");
    if (QByteArray(c.label) == "folder") {
      EXPECT_EQ(read(aside + u"/inside"_s), "kept");
    }
  }
}

// A link in the file's place, or at its temporary name, never leads a write out of the
// folder: the link is kept aside and told, what it points at keeps its bytes and its name.
TEST_F(StoreEdgesTest, LinkInTheFilesPlaceIsKeptAsideAndNeverWrittenThrough) {
  struct Case {
    const char *label;
    QString linkAt;  // the file's own name, or its temporary name
    QString target;  // inside a folder of its own elsewhere
    QByteArray targetBytes;  // empty: no file there
    bool loads;              // the linked text is the person's notes
  };
  const Case cases[] = {
      {"file to a file that is not JSON", u"tuvo-notes.json"_s, u"other.conf"_s, "secret = 1\n", false},
      {"file to the notes elsewhere", u"tuvo-notes.json"_s, u"notes.json"_s, "{\"notes.v2\":" + kNotes + "}", true},
      {"file to nothing yet", u"tuvo-notes.json"_s, u"missing"_s, {}, false},
      {"temporary name to a file", u"tuvo-notes.json.tmp"_s, u"other.conf"_s, "secret = 1\n", false},
      {"temporary name to nothing yet", u"tuvo-notes.json.tmp"_s, u"missing"_s, {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    reset();
    QTemporaryDir outside;
    const QString target = outside.filePath(c.target);
    if (!c.targetBytes.isEmpty()) write(target, c.targetBytes);
    ASSERT_TRUE(QFile::link(target, dir.filePath(c.linkAt)));
    LogCapture log;
    auto store = makeStore();
    const bool linkIsTheFile = c.linkAt == u"tuvo-notes.json"_s;
    EXPECT_EQ(store->data().contains(u"notes.v2"), c.loads);
    if (linkIsTheFile) {
      ASSERT_TRUE(store->keptAsidePath().startsWith(filePath() + u".link-"_s)) << store->keptAsidePath().toStdString();
      EXPECT_TRUE(QFileInfo(store->keptAsidePath()).isSymLink());
      EXPECT_EQ(QFileInfo(store->keptAsidePath()).symLinkTarget(), target);
      EXPECT_EQ(log.count(u"kept the link tuvo-notes.json as "_s), 1);
    }
    store->putNow(u"theme.v1"_s, u"dusk"_s);
    EXPECT_TRUE(resultOf(store->flush()));
    EXPECT_FALSE(QFileInfo(filePath()).isSymLink());
    EXPECT_TRUE(QFileInfo(filePath()).isFile());
    const json::Object saved = json::parseUtf8(read(filePath())).toObject();
    EXPECT_EQ(saved.value(u"theme.v1").toString(), u"dusk"_s);
    EXPECT_EQ(saved.contains(u"notes.v2"), c.loads);
    // Nothing made, renamed or changed out there.
    const QStringList there = QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(there, c.targetBytes.isEmpty() ? QStringList() : QStringList{c.target});
    if (!c.targetBytes.isEmpty()) {
      EXPECT_EQ(read(target), c.targetBytes);
    }
  }
}

}  // namespace
}  // namespace tuvo
