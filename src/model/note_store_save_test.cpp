// Saving a huge note: what the interface thread does per save does not grow with the note.
#include "model/note_store.h"

#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <ctime>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// This thread's own processor time: other threads and other processes on the machine add
// nothing to it.
qint64 threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

QString millionLines() {
  QString text = u"Journal"_s;
  text.reserve(40'000'000);
  for (int i = 0; i < 1'000'000; ++i) text += u"\nGroceries for the week and the weekend"_s;
  return text;
}

// Runs the event loop until the future ends, asleep in between: a loop that looks every few
// milliseconds would add its own time to what is measured.
void waitAsleep(const QFuture<bool> &future) {
  QEventLoop loop;
  QFutureWatcher<bool> watcher;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
  QCoreApplication::processEvents();
}

// A settings file last written small, then a million lines pasted into a note and typed in:
// each save, from the edit to its write on disk, costs this thread about as much as a save
// of a short note. The file's last write was small, so a store that chose where to encode by
// the last write's length encoded the 80 MB of the paste here.
TEST(NoteStoreSave, AHugeNoteCostsTheInterfaceThreadLittlePerSave) {
  QTemporaryDir dir;
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  NoteStore store(file, clock);
  waitFor(store.load());
  const Note note = store.createNote(u"Shopping\nMilk and bread"_s);
  ASSERT_TRUE(resultOf(file.flush()));

  QString body = millionLines();
  qint64 longestMs = 0;
  for (int save = 0; save < 3; ++save) {
    // The text the store holds stays alive meanwhile, as the editor keeps it: its release is
    // not the save's work.
    const QString before = store.findNote(note->id).value()->body;
    const qsizetype at = save == 0 ? 0 : body.size() / 2;
    std::optional<EditRange> range;
    if (save == 0) {
      range = EditRange{0, before.size(), body.size()};
    } else {
      body.insert(at, u'd');
      range = EditRange{at, at, at + 1};
    }
    const qint64 start = threadCpuNs();
    store.updateContentFromEditor(note->id, body, {}, std::nullopt, range);
    const QFuture<bool> written = file.flush();
    waitAsleep(written);
    const qint64 ms = (threadCpuNs() - start) / 1'000'000;
    ASSERT_TRUE(written.isFinished() && written.result()) << "save " << save;
    longestMs = std::max(longestMs, ms);
    std::printf("save %d: %lld ms of this thread's time\n", save, static_cast<long long>(ms));
  }
  RecordProperty("longest_save_ms", int(longestMs));
  // Under 1 ms a save here; encoding the paste on this thread took some 70.
  EXPECT_LT(longestMs, 20) << "a save of the huge note took " << longestMs << " ms of the interface thread";

  // Every byte of the file is what the data encodes to.
  QFile written(file.path());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll() == json::encodeUtf8(file.data()));
}

}  // namespace
}  // namespace tuvo
