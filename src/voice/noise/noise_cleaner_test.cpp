/*
 * Runs NoiseCleaner through NoiseRemovalRun on generated PCM and checks the copy, the windows
 * handed to the model and what is left on disk, then checks which files CleanCopyFolder sweeps.
 * The cleaner tests build a NoiseCleanerRig on the fixture's temporary folder, start a run on it
 * and wait in finishRun, which turns the future into a copy or a failure. The rig's hooks and
 * settings have to be in place before the run starts. Blocks within one test share that folder and
 * the hash, so leftovers are removed between them.
 */
#include "voice/noise/noise_cleaner.h"

#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/mufflet_library.h"
#include "voice/noise/noise_removal_run.h"
#include "voice/noise/noise_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>

#include <sys/stat.h>
#include <utime.h>

#include "testing/noise/noise_cleaner_rig.h"
#include "testing/noise/noise_paths.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QString kHash = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"_s;

// Little-endian 16-bit samples that rise by 37 and wrap within -10000 to 9999. Sample 0 is -10000,
// sample 1 is -9963 and sample 541 wraps to -9983. The sequence repeats only after 20000 samples,
// so pieces joined at a wrong offset would not match.
QByteArray rampPcm(qint64 samples) {
  QByteArray out(samples * 2, Qt::Uninitialized);
  for (qint64 i = 0; i < samples; ++i) {
    const auto v = qint16((i * 37) % 20000 - 10000);
    out[2 * i] = char(v & 0xff);
    out[2 * i + 1] = char((v >> 8) & 0xff);
  }
  return out;
}

QByteArray fileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERTs return from this function only, so a failed write marks the test as failed but does
// not stop its body.
void putFile(const QString &path, const QByteArray &bytes, qint64 ageSeconds = 0) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  // The age is set after close(), since writing the bytes would set the modification time to now.
  if (ageSeconds > 0) {
    const time_t when = time(nullptr) - ageSeconds;
    utimbuf times{when, when};
    ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
  }
}

// The run's outcome: the copy, or the failure of its NoiseRemovalException.
struct CleanOutcome {
  std::optional<QString> copy;
  std::optional<NoiseRemovalFailure> failure;
};

// result() rethrows what the cleaner threw. Only NoiseRemovalException becomes an outcome, so a
// different exception leaves this function and fails the test. On return exactly one of the two
// fields is set.
CleanOutcome finishRun(const std::shared_ptr<NoiseRemovalRun> &run) {
  waitFor(run->completion());
  CleanOutcome outcome;
  try {
    outcome.copy = run->completion().result();
  } catch (const NoiseRemovalException &e) {
    outcome.failure = e.failure();
    std::cerr << e.what() << "\n";
  }
  return outcome;
}

class NoiseCleanerTest : public ::testing::Test {
protected:
  void SetUp() override {
    model = testing::muffletFixture(u"delay4.onnx"_s);
    if (!QFileInfo::exists(model)) GTEST_SKIP() << "fixture models are made by ctest";
  }
  // Writes to the same path on each call, so a later recording replaces the earlier one.
  QString recordingOf(qint64 samples) {
    const QString path = dir.filePath(u"recording.pcm"_s);
    putFile(path, rampPcm(samples));
    return path;
  }

  QTemporaryDir dir;
  QString model;
  MuffletLibrary library{{testing::realMuffletLibrary()}};
};

// A window is a piece with its lead and tail, cut at the ends of the recording. For 960001 samples
// piece 0 takes 960000 plus the 1 sample that follows, and piece 1 is that 1 sample with 80000
// before it, 80001 in all.
TEST_F(NoiseCleanerTest, PieceWindows) {
  struct Case {
    qint64 samples;
    QList<qint64> windows;
  };
  const QList<Case> cases = {{960000, {960000}}, {960001, {960001, 80001}}, {2000, {2000}}};
  for (const bool trickle : {false, true})
  for (const Case &c : cases) {
    SCOPED_TRACE(c.samples);
    SCOPED_TRACE(trickle ? "pieces cut while the recording still decodes" : "decoded first");
    testing::NoiseCleanerRig rig(library, dir.path(), NoiseCleaner::kPieceSamples);
    rig.trickle = trickle;
    const QString recording = recordingOf(c.samples);
    const auto run = NoiseRemovalRun::start(rig.cleaner, kHash, model, recording);
    const CleanOutcome outcome = finishRun(run);
    ASSERT_TRUE(outcome.copy.has_value());
    EXPECT_EQ(rig.windows, c.windows);
    const QByteArray clean = fileBytes(*outcome.copy);
    const QByteArray original = fileBytes(recording);
    ASSERT_EQ(clean.size(), original.size());
    // delay4 hands the audio back unchanged but for its last frames, which end as silence.
    EXPECT_EQ(clean.left(clean.size() - 4000), original.left(original.size() - 4000));
    EXPECT_DOUBLE_EQ(run->progress(), 1.0);
    EXPECT_TRUE(rig.workFiles().isEmpty()) << rig.workFiles().join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(rig.folder.piecesFolderOf(kHash)));
    // The rounds share one hash and so one copy path; without this a copy from one round could be
    // taken for the result of the next.
    QFile::remove(*outcome.copy);
  }
}

// The recording has 64100 samples, which makes five pieces, the last of 100 samples. With 0 and 1
// on disk, three are left to clean.
TEST_F(NoiseCleanerTest, FinishedPiecesAreNotCleanedAgain) {
  testing::NoiseCleanerRig rig(library, dir.path(), 16000);
  const QString recording = recordingOf(16000 * 4 + 100);
  const QByteArray original = fileBytes(recording);
  // Pieces 0 and 1 left by a halted run (their bytes marked so that reuse shows).
  putFile(rig.folder.piecesFolderOf(kHash) + u"/0.pcm"_s, QByteArray(32000, 'a'));
  putFile(rig.folder.piecesFolderOf(kHash) + u"/1.pcm"_s, QByteArray(32000, 'b'));
  const auto run = NoiseRemovalRun::start(rig.cleaner, kHash, model, recording);
  QList<double> progress;
  QObject::connect(run.get(), &NoiseRemovalRun::progressChanged, run.get(),
                   [&](double p) { progress.append(p); });
  const CleanOutcome outcome = finishRun(run);
  ASSERT_TRUE(outcome.copy.has_value());
  EXPECT_EQ(rig.windows.size(), 3);
  // Piece 2 starts at sample 32000, which is less than a full lead of 80000, so its window runs
  // from sample 0 to 48000 plus the tail of 4000.
  EXPECT_EQ(rig.windows.first(), 48000 + 4000);  // piece 2 with all it can have before it
  // Past the finished pieces at once: the first wait already starts there.
  ASSERT_FALSE(progress.isEmpty());
  // 32000 of 64100 samples are done before the run starts, which times 0.95 is about 0.474. The
  // 1e-9 allows for rounding.
  for (const double p : progress) EXPECT_GE(p, 32000.0 / (16000 * 4 + 100) * 0.95 - 1e-9);
  const QByteArray clean = fileBytes(*outcome.copy);
  ASSERT_EQ(clean.size(), original.size());
  EXPECT_EQ(clean.left(32000), QByteArray(32000, 'a'));
  // Byte 64000 is sample 32000, so this is piece 2, the first one cleaned in this run.
  EXPECT_EQ(clean.mid(64000, 32000), original.mid(64000, 32000));
}

TEST_F(NoiseCleanerTest, StopsAndFailuresLeaveNoWorkFiles) {
  const QString recording = recordingOf(16000 * 3);
  {
    SCOPED_TRACE("an invalid hash fails before anything is made");
    testing::NoiseCleanerRig rig(library, dir.path(), 16000);
    // These fail on letter case, on length and on characters: the last is 64 long but begins with
    // a path step. They end in std::invalid_argument, which finishRun does not catch, so the
    // future is checked directly.
    for (const QString &hash : {kHash.toUpper(), u"abc"_s, u"../"_s + kHash.mid(3)}) {
      const auto run = NoiseRemovalRun::start(rig.cleaner, hash, model, recording);
      waitFor(run->completion());
      EXPECT_THROW(run->completion().waitForFinished(), std::invalid_argument);
    }
    EXPECT_EQ(rig.decodes, 0);
    EXPECT_FALSE(QFileInfo::exists(rig.folder.path()));
  }
  {
    SCOPED_TRACE("cancel while encoding leaves no copy");
    testing::NoiseCleanerRig rig(library, dir.path(), 16000);
    std::shared_ptr<NoiseRemovalRun> run;
    // The hook captures run by reference because run is filled only when start() returns, after
    // the hook is set.
    rig.onEncode = [&] { run->cancel(); };
    run = NoiseRemovalRun::start(rig.cleaner, kHash, model, recording);
    EXPECT_EQ(finishRun(run).failure, NoiseRemovalFailure::cancelled);
    EXPECT_FALSE(QFileInfo::exists(rig.folder.cleanCopyOf(kHash)));
    // A cancel, unlike the halt below, also discards the finished pieces.
    EXPECT_FALSE(QFileInfo::exists(rig.folder.piecesFolderOf(kHash)));
    EXPECT_TRUE(rig.workFiles().isEmpty()) << rig.workFiles().join(u' ').toStdString();
  }
  {
    SCOPED_TRACE("a halt inside a piece keeps the finished ones");
    testing::NoiseCleanerRig rig(library, dir.path(), 16000);
    std::shared_ptr<NoiseRemovalRun> run;
    rig.onJob = [&](int n) {
      // Job 2 is piece 1. The zero timer puts the halt off until control is back in the event
      // loop, so it does not fire inside the hook itself.
      if (n == 2) QTimer::singleShot(0, run.get(), [&] { run->halt(); });
    };
    run = NoiseRemovalRun::start(rig.cleaner, kHash, model, recording);
    EXPECT_EQ(finishRun(run).failure, NoiseRemovalFailure::halted);
    EXPECT_EQ(QDir(rig.folder.piecesFolderOf(kHash)).entryList(QDir::Files), QStringList{u"0.pcm"_s});
    EXPECT_TRUE(rig.workFiles().isEmpty()) << rig.workFiles().join(u' ').toStdString();
    // The next block uses the same hash and expects no pieces folder at its end, so piece 0 must
    // not stay behind.
    QDir(rig.folder.piecesFolderOf(kHash)).removeRecursively();
  }
  {
    SCOPED_TRACE("failures are mapped");
    testing::NoiseCleanerRig rig(library, dir.path(), 16000);
    rig.decodeError = u"This recording has no audio in it."_s;
    EXPECT_EQ(finishRun(NoiseRemovalRun::start(rig.cleaner, kHash, model, recording)).failure,
              NoiseRemovalFailure::recording);
    rig.decodeError.reset();
    const QString badModel = dir.filePath(u"bad.onnx"_s);
    putFile(badModel, "not a model");
    EXPECT_EQ(finishRun(NoiseRemovalRun::start(rig.cleaner, kHash, badModel, recording)).failure,
              NoiseRemovalFailure::model);
    EXPECT_TRUE(rig.workFiles().isEmpty()) << rig.workFiles().join(u' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(rig.folder.piecesFolderOf(kHash)));
  }
}

TEST(CleanCopyFolderTest, SweepKeepsReferencedAndYoungFiles) {
  QTemporaryDir dir;
  CleanCopyFolder folder(dir.path());
  EXPECT_EQ(resultOf(folder.sweep({})), 0);  // no folder yet
  const QString kept = QString(64, u'a');
  const QString unused = QString(64, u'b');
  const QString young = QString(64, u'c');
  const qint64 old = 3600;
  putFile(folder.cleanCopyOf(kept), QByteArray(100, 'k'), old);
  putFile(folder.cleanCopyOf(unused), QByteArray(200, 'u'), old);
  putFile(folder.cleanCopyOf(young), QByteArray(300, 'y'));
  putFile(folder.piecesFolderOf(unused) + u"/0.pcm"_s, QByteArray(40, 'p'), old);
  putFile(folder.piecesFolderOf(unused) + u"/1.pcm"_s, QByteArray(60, 'p'), old);
  putFile(folder.piecesFolderOf(kept) + u"/0.pcm"_s, QByteArray(70, 'p'), old);
  putFile(folder.piecesFolderOf(young) + u"/0.pcm"_s, QByteArray(80, 'p'));
  putFile(folder.path() + u"/"_s + kept + u".m4a.part.m4a"_s, QByteArray(5, 'x'), old);  // a left-over encode
  // Adding a file to a folder renews the folder's own modification time, so the folders are aged
  // only after their pieces are written.
  const time_t when = time(nullptr) - old;
  utimbuf times{when, when};
  ASSERT_EQ(utime(QFile::encodeName(folder.piecesFolderOf(unused)).constData(), &times), 0);
  ASSERT_EQ(utime(QFile::encodeName(folder.piecesFolderOf(kept)).constData(), &times), 0);

  // The bytes freed are the unused copy, its two pieces and the partial encode, 305 in all. The
  // partial encode goes although its hash is referenced; the young files stay although theirs is
  // not.
  EXPECT_EQ(resultOf(folder.sweep({kept})), 200 + 40 + 60 + 5);
  EXPECT_TRUE(QFileInfo::exists(folder.cleanCopyOf(kept)));
  EXPECT_TRUE(QFileInfo::exists(folder.cleanCopyOf(young)));
  EXPECT_TRUE(QFileInfo::exists(folder.piecesFolderOf(kept)));
  EXPECT_TRUE(QFileInfo::exists(folder.piecesFolderOf(young)));
  EXPECT_FALSE(QFileInfo::exists(folder.cleanCopyOf(unused)));
  EXPECT_FALSE(QFileInfo::exists(folder.piecesFolderOf(unused)));
  EXPECT_THROW((void)folder.cleanCopyOf(kept.toUpper()), std::invalid_argument);
}

}  // namespace
}  // namespace tuvo
