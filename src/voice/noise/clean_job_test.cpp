/*
 * Checks the cleaning job and the library lookup against stub libraries and the real one. Each job
 * works on files in a temporary folder, is awaited through its future and is then judged by
 * exception type, message, progress and the number of live cell blocks. The test that cleans with
 * a real model is skipped when the fixture model is absent.
 */
#include "voice/noise/clean_job.h"

#include "voice/noise/mufflet_library.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/noise/noise_paths.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The job's failure, rethrown and caught by type.
template <typename Check>
void expectCleanFailure(const QFuture<void> &completion, Check check) {
  // The outcome arrives through the application's event loop, which waitForFinished would block if
  // called first on that thread. After this wait it only has to rethrow the stored exception.
  waitFor(completion);
  try {
    // waitForFinished is not const, hence the copy; it shares its state with the original.
    QFuture<void> f = completion;
    f.waitForFinished();
    ADD_FAILURE() << "the job succeeded";
  } catch (...) {
    check(std::current_exception());
  }
}

// Writes two bytes per sample, so 4000 samples make 8000 bytes. The first byte of each pair cycles
// from 0 to 96 and the second stays zero: the content is a faint repeating ramp, not pure zeros.
void writeSilence(const QString &path, qint64 samples) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  QByteArray pcm(samples * 2, '\0');
  for (qint64 i = 0; i < samples; ++i) pcm[2 * i] = char(i % 97);
  f.write(pcm);
}

class CleanJobTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString in() const { return dir.filePath(u"in.pcm"_s); }
  QString out() const { return dir.filePath(u"out.pcm"_s); }
};

TEST_F(CleanJobTest, AvailabilityAndFailuresOfEachLibrary) {
  struct Case {
    const char *name;
    QString path;
    bool available;
  };
  // Availability depends on tm_abi alone. A library whose tm_clean is missing or answers an error
  // therefore still counts as available, and the trouble shows only when a job runs.
  const QList<Case> cases = {
      {"no library", dir.filePath(u"libmufflet_missing.so"_s), false},
      {"tm_abi answers 2", testing::muffletStub(u"abi2"_s), false},
      {"no tm_clean", testing::muffletStub(u"noclean"_s), true},
      {"tm_clean answers 7", testing::muffletStub(u"status7"_s), true},
      {"the real library", testing::realMuffletLibrary(), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MuffletLibrary library({c.path});
    EXPECT_EQ(isNoiseRemoverAvailable(library), c.available);
    EXPECT_EQ(isNoiseRemoverAvailable(library), c.available);  // a failed lookup is tried again
  }
  // A relative path is never opened: the working folder is not searched.
  MuffletLibrary relative({u"./libmufflet.so"_s});
  EXPECT_FALSE(isNoiseRemoverAvailable(relative));

  writeSilence(in(), 4000);
  // The counter covers the whole process, so the checks compare against this starting value and
  // not against zero.
  const int blocks = CleanJob::liveBlocks();
  {
    MuffletLibrary library({testing::muffletStub(u"noclean"_s)});
    // Runs twice on one library object: the failed lookup must leave nothing behind that changes
    // the second answer.
    for (int i = 0; i < 2; ++i) {
      const std::shared_ptr<CleanJob> job = CleanJob::start(library, u"m.onnx"_s, in(), out());
      // The block is released by a call queued to the application's thread, so it is still counted
      // here however quickly the worker fails.
      EXPECT_EQ(CleanJob::liveBlocks(), blocks + 1);
      expectCleanFailure(job->completion(), [](std::exception_ptr e) {
        EXPECT_THROW(std::rethrow_exception(e), MuffletLookupError);
      });
      EXPECT_TRUE(job->finished());
      EXPECT_EQ(CleanJob::liveBlocks(), blocks);
      job->cancel();  // nothing left to write into
    }
  }
  EXPECT_EQ(CleanJob::liveBlocks(), blocks);
  {
    MuffletLibrary library({testing::muffletStub(u"status7"_s)});
    const std::shared_ptr<CleanJob> job = CleanJob::start(library, u"m.onnx"_s, in(), out());
    expectCleanFailure(job->completion(), [](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const MuffletException &m) {
        // Status 7 lies outside the named range of 1 to 4 and ends in the default case.
        EXPECT_EQ(m.failure(), MuffletFailure::failed);
        EXPECT_EQ(m.message(), u"stub: unexpected status"_s);
        EXPECT_EQ(m.text(), u"MuffletException(failed): stub: unexpected status"_s);
      }
    });
    // Read after the block was freed: this is the frozen value, 2500 ten-thousandths, left in the
    // progress cell by the stub.
    EXPECT_DOUBLE_EQ(job->progress(), 0.25);
  }
  EXPECT_EQ(CleanJob::liveBlocks(), blocks);
}

TEST_F(CleanJobTest, StatusTable) {
  // 5 and -1 stand for the statuses on either side of the known range; both must end as failed.
  const QList<std::pair<int, MuffletFailure>> cases = {{1, MuffletFailure::cancelled},  {2, MuffletFailure::badModel},
                                                      {3, MuffletFailure::badInput},   {4, MuffletFailure::writeFailed},
                                                      {5, MuffletFailure::failed},     {-1, MuffletFailure::failed}};
  EXPECT_NO_THROW(checkCleanResult(0, {}));
  for (const auto &[status, failure] : cases) {
    try {
      checkCleanResult(status, u"m"_s);
      ADD_FAILURE() << status;
    } catch (const MuffletException &e) {
      EXPECT_EQ(e.failure(), failure) << status;
    }
  }
  EXPECT_EQ(muffletFailureText(MuffletFailure::writeFailed), u"MuffletFailure.writeFailed"_s);
}

TEST_F(CleanJobTest, RealLibraryRunsCancelsAndConvertsShortInputs) {
  const QString model = testing::muffletFixture(u"delay4.onnx"_s);
  if (!QFileInfo::exists(model)) GTEST_SKIP() << "fixture models are made by ctest";
  MuffletLibrary library({testing::realMuffletLibrary()});

  // 320000 samples, or 640000 bytes, give the call enough work for the cancel set right after the
  // start to be noticed before the end.
  writeSilence(in(), 16000 * 20);
  const std::shared_ptr<CleanJob> cancelled = CleanJob::start(library, model, in(), out());
  cancelled->cancel();
  expectCleanFailure(cancelled->completion(), [](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const MuffletException &m) {
      EXPECT_EQ(m.failure(), MuffletFailure::cancelled);
      EXPECT_EQ(m.message(), u"cancelled"_s);
    }
  });
  EXPECT_LT(cancelled->progress(), 1.0);
  EXPECT_FALSE(QFileInfo::exists(out()));

  writeSilence(in(), 8000);
  const std::shared_ptr<CleanJob> done = CleanJob::start(library, model, in(), out());
  waitFor(done->completion());
  EXPECT_NO_THROW(QFuture<void>(done->completion()).waitForFinished());
  EXPECT_DOUBLE_EQ(done->progress(), 1.0);
  // 8000 samples of two bytes: the output is as long as the input, with nothing lost or added by
  // the model's delay.
  EXPECT_EQ(QFileInfo(out()).size(), 16000);
  // A finished job has no cells left, so this call must return early and leave the frozen 1.0
  // alone.
  done->cancel();
  EXPECT_DOUBLE_EQ(done->progress(), 1.0);

  // Too short for framing: converted as is, the cancel cell never read, progress untouched.
  writeSilence(in(), 1000);
  const std::shared_ptr<CleanJob> shortJob = CleanJob::start(library, model, in(), out());
  shortJob->cancel();
  waitFor(shortJob->completion());
  EXPECT_NO_THROW(QFuture<void>(shortJob->completion()).waitForFinished());
  EXPECT_DOUBLE_EQ(shortJob->progress(), 0.0);
  EXPECT_EQ(QFileInfo(out()).size(), 2000);
}

}  // namespace
}  // namespace tuvo
