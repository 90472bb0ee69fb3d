/*
 * Gives record tests a JsonFileStore in a temporary folder that runs on a fake clock and
 * scheduler. SetUp() opens the store but does not load it; a derived fixture or test calls load()
 * and passes the future to waitFor(), which runs the event loop until it is done. Prepared content
 * goes in through writeFile().
 */
#pragma once

// Test support: a settings file in a temporary folder, virtual time, and a wait for futures.
#include "core/json/json.h"
#include "model/records/synced_collection.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

namespace tuvo {

// The entry under the key; a failure and an empty entry when there is none.
template <typename P>
const SyncedEntry<P> &entryOf(const SyncedCollection<P> &c, const QString &key) {
  // Static, so that the reference returned for a missing key stays valid after the return. The
  // failure is non-fatal and the test goes on with this empty entry.
  static const SyncedEntry<P> kNone{};
  const SyncedEntry<P> *e = c.entry(key);
  EXPECT_TRUE(e != nullptr) << key.toStdString();
  return e ? *e : kNone;
}

}  // namespace tuvo

namespace tuvo::testing {

template <typename T>
T waitFor(QFuture<T> future) {
  // Real time, not the fixture's clock: the 10 s limit runs even while virtual time stands still.
  QElapsedTimer timer;
  timer.start();
  while (!future.isFinished() && timer.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(future.isFinished());
  // One more pass delivers what was still queued when the future finished.
  QCoreApplication::processEvents();
  if constexpr (!std::is_void_v<T>) return future.result();
}

class RecordStoreFixture : public ::testing::Test {
protected:
  // Destroyed in reverse order: the store goes before the scheduler it points to, and the folder
  // goes last.
  QTemporaryDir dir;
  FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;

  void SetUp() override { openFile(); }
  void writeFile(const QString &text) {
    QFile f(dir.filePath(QStringLiteral("tuvo-notes.json")));
    // A failure here leaves writeFile() only; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  // Replaces the store. Whatever refers to the old one, such as a NoteStore built on `*file`, must
  // not be used afterwards.
  void openFile() {
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
  }
  [[nodiscard]] QString stored(QStringView key) const { return json::encode(file->get(key)); }
  [[nodiscard]] qint64 nowMs() const { return clock.now().toMillis(); }
  void setNowMs(qint64 ms) { clock.set(Instant::fromMillis(ms)); }
};

}  // namespace tuvo::testing
