/*
 * Runs the download manager against a local mirror that can misbehave on request, with real files
 * in a temporary folder and a fake connectivity monitor. The fixture serves the same two files
 * under two addresses, so a fault on one address exercises the fallback and a fault on both
 * exercises the final failure. Tests set up the mirror, options and disk first, then call
 * manager(), which copies options and model, and then wait on futures or poll the status. Outcomes
 * are read from the status, the files on disk and the mirror's request log. The last test checks
 * the built-in catalogue and needs none of this.
 */
#include "voice/models/model_download_manager.h"

#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "voice/models/local_model.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "testing/noise/fake_connectivity_monitor.h"
#include "testing/stand_in/model_mirror_stand_in.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using standin::ModelMirrorStandIn;
using Fault = ModelMirrorStandIn::Fault;

// The same seed gives the same bytes, so repeated calls to populate() serve identical files with
// identical digests.
QByteArray randomModelBytes(qsizetype size, quint32 seed) {
  QByteArray out(size, Qt::Uninitialized);
  QRandomGenerator rng(seed);
  for (qsizetype i = 0; i < size; ++i) out[i] = char(rng.generate() & 0xff);
  return out;
}

// A file that cannot be opened reads as empty, so a comparison with real content fails instead of
// stopping the test.
QByteArray readModelFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent folders, which lets a test lay out a model folder before any manager
// exists. The assertion leaves only this helper; the calling test goes on.
void writeModelFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Members are public because the lambdas in the case table reach them through a reference to the
// fixture.
class ModelDownloadTest : public ::testing::Test {
public:
  void SetUp() override {
    ASSERT_TRUE(mirror.listen());
    populate();
  }
  // Also called before each table case, to undo the faults and the model changes of the previous
  // one.
  void populate() {
    mirror.reset();
    a = randomModelBytes(300 * 1024, 1);
    b = randomModelBytes(40 * 1024, 2);
    // Both addresses carry the same bytes, so either can complete a download that the other began.
    for (const char *m : {"m1", "m2"}) {
      mirror.serve(QString::fromLatin1(m) + u"/a.bin"_s, a);
      mirror.serve(QString::fromLatin1(m) + u"/b.bin"_s, b);
    }
    model.id = u"fixture-model"_s;
    model.label = u"Fixture"_s;
    model.files = {fileOf(u"a.bin"_s, a), fileOf(u"b.bin"_s, b)};
  }

  // Lists m1 first and m2 second, the order in which the manager tries them. The digest is
  // computed from the real bytes, in hex, so an undisturbed download verifies.
  ModelFile fileOf(const QString &name, const QByteArray &bytes) {
    return {name,
            {mirror.urlOf(u"m1/"_s + name), mirror.urlOf(u"m2/"_s + name)},
            bytes.size(),
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
  }

  // Options and model are copied at this call, so changes made to them afterwards do not reach the
  // manager. A second call destroys the previous manager and leaves references to it dangling.
  ModelDownloadManager &manager(QString support = {}) {
    if (support.isEmpty()) support = dir.path();
    downloads = std::make_unique<ModelDownloadManager>(QList<LocalModel>{model}, support, &monitor,
                                                       QtScheduler::instance(), options);
    return *downloads;
  }
  QString pathOf(const QString &name) const { return dir.path() + u"/speech-models/fixture-model/"_s + name; }

  QTemporaryDir dir;
  ModelMirrorStandIn mirror;
  testing::FakeConnectivityMonitor monitor;
  ModelDownloadOptions options;
  LocalModel model;
  QByteArray a;
  QByteArray b;
  // Declared last and so destroyed first, while the monitor and the mirror it uses still exist.
  std::unique_ptr<ModelDownloadManager> downloads;
};

// One row of the table below: `setup` runs before the manager is made, `check` after the download
// has ended. `check` may be null when state and message say enough.
struct DownloadCase {
  const char *name;
  std::function<void(ModelDownloadTest &)> setup;
  LocalModelStatus state;
  const char *message;
  std::function<void(ModelDownloadTest &)> check;
};

TEST_F(ModelDownloadTest, DownloadOutcomesAgainstTheMirror) {
  const QList<DownloadCase> cases = {
      {"a part file resumes with a range and 206 appends",
       [](ModelDownloadTest &t) { writeModelFile(t.pathOf(u"a.bin.part"_s), t.a.left(1000)); },
       LocalModelStatus::ready, "",
       [](ModelDownloadTest &t) {
         // The part holds the first 1000 bytes, 0 to 999, so the request has to start at byte
         // 1000.
         EXPECT_TRUE(t.mirror.requestLog().contains(u"GET /m1/a.bin range=bytes=1000-"_s)) << t.mirror.requestLog().join(u'\n').toStdString();
       }},
      {"a 200 answer to a range starts the file again",
       [](ModelDownloadTest &t) {
         // The filler would spoil the digest if the 200 body were appended or the part kept, and
         // the mismatch would send a request to m2. No request there shows that the part was
         // overwritten.
         writeModelFile(t.pathOf(u"a.bin.part"_s), QByteArray(1000, 'z'));
         t.mirror.setFault(u"m1/a.bin"_s, Fault::ignoreRange);
       },
       LocalModelStatus::ready, "",
       [](ModelDownloadTest &t) { EXPECT_EQ(t.mirror.requestCount(u"m2/a.bin"_s), 0); }},
      {"a part file as long as the file is fetched from 0",
       [](ModelDownloadTest &t) { writeModelFile(t.pathOf(u"b.bin.part"_s), QByteArray(t.b.size(), 'z')); },
       LocalModelStatus::ready, "",
       [](ModelDownloadTest &t) { EXPECT_TRUE(t.mirror.requestLog().contains(u"GET /m1/b.bin range="_s)); }},
      {"extra bytes", [](ModelDownloadTest &t) {
         // The fault sits on both addresses, since with one alone the fallback would complete the
         // download.
         t.mirror.setFault(u"m1/a.bin"_s, Fault::extraBytes, 10);
         t.mirror.setFault(u"m2/a.bin"_s, Fault::extraBytes, 10);
       },
       LocalModelStatus::failed, "The download server sent the wrong file. Try again later.", nullptr},
      {"corrupt on both addresses", [](ModelDownloadTest &t) {
         t.mirror.setFault(u"m1/a.bin"_s, Fault::corrupt);
         t.mirror.setFault(u"m2/a.bin"_s, Fault::corrupt);
       },
       LocalModelStatus::failed, "The download did not match its checksum. Try again.",
       [](ModelDownloadTest &t) {
         // A file that fails its digest is deleted, so a later run cannot take it for complete by
         // its size.
         EXPECT_FALSE(QFileInfo::exists(t.pathOf(u"a.bin"_s)));
         EXPECT_TRUE(QFileInfo::exists(t.pathOf(u"b.bin"_s)));  // verified files stay
         EXPECT_FALSE(QFileInfo::exists(t.pathOf(u"installed.json"_s)));
       }},
      {"corrupt on address 1 is installed from address 2",
       [](ModelDownloadTest &t) { t.mirror.setFault(u"m1/a.bin"_s, Fault::corrupt); }, LocalModelStatus::ready, "",
       [](ModelDownloadTest &t) {
         // The first pass fetches both files from m1. Only a.bin fails its digest, so the second
         // pass asks m2 for that file and leaves b.bin alone, which gives the counts 1, 1, 1 and
         // 0.
         EXPECT_EQ(t.mirror.requestCount(u"m1/a.bin"_s), 1);
         EXPECT_EQ(t.mirror.requestCount(u"m2/a.bin"_s), 1);
         EXPECT_EQ(t.mirror.requestCount(u"m1/b.bin"_s), 1);
         EXPECT_EQ(t.mirror.requestCount(u"m2/b.bin"_s), 0);
       }},
      {"dropped body", [](ModelDownloadTest &t) {
         t.mirror.setFault(u"m1/a.bin"_s, Fault::dropBody);
         t.mirror.setFault(u"m2/a.bin"_s, Fault::dropBody);
       },
       LocalModelStatus::failed, "The connection dropped. Try again.",
       [](ModelDownloadTest &t) { EXPECT_GT(QFileInfo(t.pathOf(u"a.bin.part"_s)).size(), 0); }},
      {"stall past the gap limit", [](ModelDownloadTest &t) {
         // Shortens the wait from the default 60 seconds. Each of the two addresses runs into the
         // limit once, so the case takes at least 600 ms.
         t.options.gapTimeout = std::chrono::milliseconds(300);
         t.mirror.setFault(u"m1/a.bin"_s, Fault::stall);
         t.mirror.setFault(u"m2/a.bin"_s, Fault::stall);
       },
       LocalModelStatus::failed, "The download stopped responding. Try again.", nullptr},
      {"a refusal", [](ModelDownloadTest &t) {
         // Two different codes show whose failure is reported: the 503 of the last address, not
         // the 404 of the first.
         t.mirror.setFault(u"m1/b.bin"_s, Fault::status, 404);
         t.mirror.setFault(u"m2/b.bin"_s, Fault::status, 503);
       },
       LocalModelStatus::failed, "The download server answered 503. Try again later.", nullptr},
      {"no server", [](ModelDownloadTest &t) { t.model.files[1].urls = {u"http://127.0.0.1:1/b.bin"_s}; },
       LocalModelStatus::failed, "Could not reach the download server. Check your connection.", nullptr},
      {"an unknown digest never installs, and nothing is fetched in vain",
       [](ModelDownloadTest &t) { t.model.files[1].digest.clear(); }, LocalModelStatus::failed,
       "This model is not available in this build.",
       [](ModelDownloadTest &t) { EXPECT_TRUE(t.mirror.requestLog().isEmpty()); }},
  };
  for (const DownloadCase &c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: mirror and model are restored first, then the disk is emptied, then
    // `setup` adds its faults and part files, and only then does manager() copy options and model.
    populate();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    options = {};
    c.setup(*this);
    ModelDownloadManager &m = manager();
    waitFor(m.download(model));
    const ModelStatus s = m.status(model);
    // Compared as text, so a failing case prints readable states together with the message.
    EXPECT_EQ(localModelStatusText(s.state), localModelStatusText(c.state)) << s.message.toStdString();
    EXPECT_EQ(s.message.toStdString(), c.message);
    // The total is the model's full size in failed states as well.
    EXPECT_EQ(s.total, model.size());
    if (c.state == LocalModelStatus::ready) {
      EXPECT_EQ(readModelFile(pathOf(u"a.bin"_s)), a);
      EXPECT_EQ(readModelFile(pathOf(u"b.bin"_s)), b);
      EXPECT_TRUE(m.isInstalled(model));
      EXPECT_TRUE(readModelFile(pathOf(u"installed.json"_s)).startsWith("{\"version\":1,\"files\":{\"a.bin\":\""));
    }
    if (c.check) c.check(*this);
    // Ends this manager before the next case empties the folder and resets the mirror it works
    // with.
    downloads.reset();
  }
}

TEST_F(ModelDownloadTest, UnwritableFolderFails) {
  // A plain file in the place of the support folder. Creating "speech-models/fixture-model" below
  // it fails, which gives the disk message before anything is requested.
  const QString blocker = dir.filePath(u"not-a-folder"_s);
  writeModelFile(blocker, "x");
  ModelDownloadManager &m = manager(blocker);
  waitFor(m.download(model));
  EXPECT_EQ(m.status(model).state, LocalModelStatus::failed);
  EXPECT_EQ(m.status(model).message, u"Could not write the model to disk. Check you have room for it."_s);
}

TEST_F(ModelDownloadTest, CancelKeepsThePartAndTheNextRunResumes) {
  // Slows the mirror down so that the cancel lands while a.bin is still arriving.
  mirror.setPacing(30, 40);
  ModelDownloadManager &m = manager();
  const QFuture<void> first = m.download(model);
  // True straight away, because download() registers the run before it returns.
  EXPECT_TRUE(m.isRunning(model));
  (void)m.download(model);  // joined: no second request
  waitUntil([&] { return QFileInfo(pathOf(u"a.bin.part"_s)).size() > 0; });
  m.cancel(model);
  // The future also finishes after a cancel; the outcome is read from the status.
  waitFor(first);
  EXPECT_EQ(m.status(model).state, LocalModelStatus::absent);
  const qint64 kept = QFileInfo(pathOf(u"a.bin.part"_s)).size();
  ASSERT_GT(kept, 0);
  // More than nothing and less than the whole file: the cancel really fell in the middle, and the
  // resume below has something to prove.
  ASSERT_LT(kept, a.size());
  // b.bin has not been started at this point, so the part of a.bin is all there is to count.
  EXPECT_EQ(m.status(model).received, kept);

  mirror.setPacing(0, 0);
  waitFor(m.download(model));
  EXPECT_EQ(m.status(model).state, LocalModelStatus::ready);
  // The second run has to continue exactly where the kept part ends.
  EXPECT_TRUE(mirror.requestLog().contains(u"GET /m1/a.bin range=bytes=%1-"_s.arg(kept)));
  EXPECT_EQ(readModelFile(pathOf(u"a.bin"_s)), a);
}

TEST_F(ModelDownloadTest, WaitsForWifiUntilEthernetAppears) {
  monitor.set({ConnectionKind::mobile});
  ModelDownloadManager &m = manager();
  m.downloadWhenAllowed(model);
  waitUntil([&] { return m.status(model).state == LocalModelStatus::waitingForWifi; });
  // Gives a wrongly started request time to show up before the log is checked.
  settleEvents();
  EXPECT_TRUE(mirror.requestLog().isEmpty());
  // A VPN does not say what network carries it, and the manager goes on waiting.
  monitor.set({ConnectionKind::vpn});
  settleEvents();
  EXPECT_EQ(m.status(model).state, LocalModelStatus::waitingForWifi);
  // One unmetered connection among the active ones is enough, even with mobile still present.
  monitor.set({ConnectionKind::mobile, ConnectionKind::ethernet});
  waitUntil([&] { return m.status(model).state == LocalModelStatus::ready; });

  // A failing check counts as metered; a cancel ends the wait at once.
  m.remove(model);
  waitUntil([&] { return m.status(model).state == LocalModelStatus::absent && !m.isRunning(model); });
  monitor.setFailing(true);
  m.downloadWhenAllowed(model);
  waitUntil([&] { return m.status(model).state == LocalModelStatus::waitingForWifi; });
  m.cancel(model);
  // Checked without waiting: cancelling a wait takes effect within the call.
  EXPECT_EQ(m.status(model).state, LocalModelStatus::absent);
  // Wi-Fi appearing after the cancel must not start the download, which shows that the connection
  // to the monitor was cut.
  monitor.set({ConnectionKind::wifi});
  settleEvents();
  EXPECT_EQ(m.status(model).state, LocalModelStatus::absent);
}

TEST_F(ModelDownloadTest, RemoveWaitsForTheRunningDownload) {
  mirror.setPacing(20, 30);
  ModelDownloadManager &m = manager();
  const QFuture<void> running = m.download(model);
  waitUntil([&] { return QFileInfo(pathOf(u"a.bin.part"_s)).size() > 0; });
  const QFuture<void> removed = m.remove(model);
  // The removal cannot be done yet, as the running download needs the event loop to notice the
  // cancel.
  EXPECT_FALSE(removed.isFinished());
  waitFor(removed);
  EXPECT_TRUE(running.isFinished());
  // The whole folder has to be gone, part file included. Deleting before the run ended could let
  // it write there again.
  EXPECT_FALSE(QFileInfo::exists(dir.path() + u"/speech-models/fixture-model"_s));
  // Compares the full status: 0 bytes received, since they are counted again after the deletion,
  // and no message.
  EXPECT_EQ(m.status(model), (ModelStatus{LocalModelStatus::absent, 0, model.size(), {}}));
}

TEST_F(ModelDownloadTest, ProgressNotifiesAtMostEvery200Ms) {
  // Larger than the usual fixture file and paced below, so that the transfer spans several
  // notification intervals.
  a = randomModelBytes(4 * 1024 * 1024, 3);
  mirror.serve(u"m1/a.bin"_s, a);
  // Size and digest changed with the bytes, so the entry is built again; with the old one the
  // download would fail.
  model.files[0] = fileOf(u"a.bin"_s, a);
  mirror.setPacing(64, 15);
  ModelDownloadManager &m = manager();
  QList<std::pair<qint64, ModelStatus>> seen;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&m, &ModelDownloadManager::changed, &m, [&] { seen.append({clock.elapsed(), m.status(model)}); });
  waitFor(m.download(model));
  ASSERT_EQ(m.status(model).state, LocalModelStatus::ready);
  int progress = 0;
  for (qsizetype i = 1; i < seen.size(); ++i) {
    // Only neighbouring pairs that are both downloading are bound by the interval. A change of
    // state notifies at once, so pairs with verifying or ready may lie closer together.
    if (seen[i].second.state != LocalModelStatus::downloading || seen[i - 1].second.state != LocalModelStatus::downloading)
      continue;
    ++progress;
    // 195 instead of 200 leaves a few milliseconds for the difference between the test's timer and
    // the manager's clock.
    EXPECT_GE(seen[i].first - seen[i - 1].first, 195) << "notification " << i;
  }
  // Makes sure the loop compared something; without it a run with no progress notices would pass.
  EXPECT_GE(progress, 2);
}

TEST_F(ModelDownloadTest, RefreshReadsTheDiskQuietly) {
  ModelDownloadManager &m = manager();
  waitFor(m.download(model));
  ASSERT_TRUE(m.isInstalled(model));
  m.refreshQuietly();
  EXPECT_EQ(m.status(model).state, LocalModelStatus::ready);

  // A record that disagrees with the files is not trusted: the files are checked again.
  writeModelFile(pathOf(u"installed.json"_s),
                 "{\"version\":1,\"files\":{\"a.bin\":\"00\",\"b.bin\":\"" + model.files[1].digest.toLatin1() + "\"}}");
  m.refreshQuietly();
  // Holds right after the call, because the adoption sets this status before its first wait.
  EXPECT_EQ(m.status(model).state, LocalModelStatus::verifying);
  waitUntil([&] { return !m.isRunning(model); });
  // The check hashed the intact files and wrote a correct record over the wrong one, with no
  // download.
  EXPECT_TRUE(m.isInstalled(model));

  // Without the record and with a.bin present only as a part, the model is neither installed nor
  // complete enough to adopt, so the refresh just counts bytes.
  QFile::remove(pathOf(u"installed.json"_s));
  QFile::rename(pathOf(u"a.bin"_s), pathOf(u"a.bin.part"_s));
  QFile::resize(pathOf(u"a.bin.part"_s), 777);
  m.refreshQuietly();
  // 777 bytes of the part plus the 40960 of the complete b.bin, 41737 in all.
  EXPECT_EQ(m.status(model).received, 777 + b.size());
  EXPECT_EQ(m.status(model).state, LocalModelStatus::absent);
}

TEST_F(ModelDownloadTest, FilesAlreadyInPlaceAreRecognisedByTheirDigests) {
  writeModelFile(pathOf(u"a.bin"_s), a);
  writeModelFile(pathOf(u"b.bin"_s), b);
  ModelDownloadManager &m = manager();
  m.refreshQuietly();
  waitUntil([&] { return m.status(model).state == LocalModelStatus::ready; });
  EXPECT_TRUE(m.isInstalled(model));
  // Recognising the files has to work from the disk alone.
  EXPECT_TRUE(mirror.requestLog().isEmpty());

  // The same sizes with other bytes stay absent, and the files stay where the person put them.
  QDir(dir.path() + u"/speech-models"_s).removeRecursively();
  QByteArray wrong = a;
  // Flips one bit and keeps the length, so the size checks pass and only the digest can tell the
  // difference.
  wrong[0] = char(wrong[0] ^ 1);
  writeModelFile(pathOf(u"a.bin"_s), wrong);
  writeModelFile(pathOf(u"b.bin"_s), b);
  // A new manager starts without remembered statuses. It replaces the first one, so `m` must not
  // be used from here on.
  ModelDownloadManager &again = manager();
  again.refreshQuietly();
  waitUntil([&] { return !again.isRunning(model); });
  EXPECT_EQ(again.status(model).state, LocalModelStatus::absent);
  // The bytes are untouched: adoption leaves a mismatched file alone, whereas a download deletes
  // it.
  EXPECT_EQ(readModelFile(pathOf(u"a.bin"_s)), wrong);
}

// Pins the built-in catalogue to fixed values, so a deliberate change to it has to be made here
// too.
TEST(ModelCatalogueTest, ShippedCatalogueHasTheThreeModels) {
  const QList<LocalModel> &models = ModelCatalogue::shipped();
  ASSERT_EQ(models.size(), 3);
  EXPECT_EQ(models[0].label, u"Speech model"_s);
  // The sizes of the single files add up to 670478772 bytes.
  EXPECT_EQ(models[0].size(), 652184281LL + 11845275 + 6355277 + 93939);
  EXPECT_EQ(models[0].languages.size(), 25);
  // More than a signed 32-bit number can hold, 2147483647, so sizes have to stay 64-bit all the
  // way.
  EXPECT_EQ(models[1].size(), 2588147712LL);
  EXPECT_EQ(models[1].tokenLimit, 4096);
  EXPECT_EQ(models[2].id, u"dpdfnet2"_s);
  EXPECT_EQ(models[2].files.at(0).name, u"dpdfnet2.onnx"_s);
  EXPECT_EQ(models[2].size(), 10178747);
  for (const LocalModel &m : models)
    for (const ModelFile &f : m.files) EXPECT_EQ(f.urls.size(), 2) << f.name.toStdString();
  // Speech and noise removal can be installed; the summary model has no published digest.
  EXPECT_TRUE(models[0].isAvailable());
  // For such a model download() fails at once with the "not available in this build" message and
  // requests nothing.
  EXPECT_FALSE(models[1].isAvailable());
  EXPECT_TRUE(models[2].isAvailable());
  for (const LocalModel &m : models) EXPECT_FALSE(m.licence.isEmpty()) << m.id.toStdString();
  // A name that could leave the models' folder is refused.
  EXPECT_TRUE(ModelCatalogue::parse(R"({"models":[{"id":"../x","files":[{"name":"a","size":1,"urls":["u"]}]}]})")
                  .isEmpty());
  // File names are joined into the path just as ids are: "../a" in model "x" would resolve to
  // speech-models/a, outside the model's own folder.
  EXPECT_TRUE(ModelCatalogue::parse(R"({"models":[{"id":"x","files":[{"name":"../a","size":1,"urls":["u"]}]}]})")
                  .isEmpty());
}

}  // namespace
}  // namespace tuvo
