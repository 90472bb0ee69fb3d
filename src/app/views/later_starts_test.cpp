// Later starts of the application, handed over through the real instance socket to the whole
// application in this process while it still reads its notes.
#include "app/views/later_starts.h"
#include "app/views/testdata/held_back_files.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "platform/single_instance.h"

#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// "--new-note" from a start that comes while the notes are still being read makes its note
// once they are read, instead of being dropped with the start's request for the window.
TEST(LaterStartsTest, AStartWhileTheNotesLoadIsAnsweredOnceTheyAreRead) {
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  auto files = std::make_shared<HeldBackFiles>();
  QTemporaryDir sockets;
  const QString socket = sockets.filePath(u"instance"_s);
  SingleInstance running(socket);
  ASSERT_TRUE(running.listen());
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  options.files = files;
  AppEntry entry(QStringList{}, options);
  LaterStarts later(entry, running, {});
  // The later start waits for the running one to take its line: from a thread of its own.
  const QFuture<bool> handed = QtConcurrent::run([socket] { return SingleInstance(socket).handOver(u"--new-note"_s); });
  waitFor(handed);
  ASSERT_TRUE(handed.result()) << "the running instance did not take the later start";
  ASSERT_EQ(entry.home(), nullptr) << "the notes were not held back";

  files->released = true;
  ASSERT_TRUE(runEventsUntil([&entry] { return entry.home() != nullptr; }, 15000));
  // The welcome note of a first start, and the later start's.
  EXPECT_TRUE(runEventsUntil([&entry] { return entry.notes().live().size() == 2; }, 5000))
      << entry.notes().live().size() << " notes";
  EXPECT_TRUE(entry.window()->isVisible());
  waitFor(entry.saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
