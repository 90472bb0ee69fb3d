/*
 * Checks how the file menu tracks attempts, using a real store in a temporary folder. One test
 * holds a save open to prove that further choices are dropped, and the other opens a file whose
 * bytes the store lacks.
 */
#include "attachments/views/file_attachment_menu.h"

#include "attachments/attachment_store.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcoro/qcorofuture.h>

#include "testing/voice/await_task.h"

using namespace Qt::StringLiterals;
using tuvo::testing::awaitTask;

namespace tuvo {
namespace {

// Turns a future into the task that saveFileAs returns, so the test decides when the save dialog
// answers.
QCoro::Task<std::optional<QString>> heldSaveLocation(QFuture<std::optional<QString>> answer) {
  co_return co_await answer;
}

TEST(FileAttachmentMenu, AChoiceWhileTheFilesSaveRunsDoesNothing) {
  QTemporaryDir dir;
  AttachmentStore store(dir.path());
  const QByteArray bytes = "minutes of the meeting";
  const QString hash = awaitTask(store.saveBytes(bytes, u".txt"_s));
  const Attachment file(0, hash, randomBytes32(), u"text/plain"_s, bytes.size(), std::nullopt,
                        FileAttachment{u"minutes.txt"_s});
  QPromise<std::optional<QString>> chosen;
  chosen.start();
  int dialogs = 0;
  // The source runs once per attempt that begins, and the dialog counter rises only when the save
  // asks for a location.
  FileAttachmentMenu menu([&] {
    FileHandoff handoff;
    handoff.store = &store;
    handoff.saveFileAs = [&](QString) {
      ++dialogs;
      return heldSaveLocation(chosen.future());
    };
    return handoff;
  });
  QWidget context;
  menu.choose(&context, file, u"save"_s, {});
  QCoreApplication::processEvents();
  ASSERT_TRUE(menu.isBusy(file));
  // Both choices share the running save's key, so openOrSave() returns before asking for a
  // handoff.
  menu.choose(&context, file, u"save"_s, {});
  menu.choose(&context, file, u"open"_s, {});
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs, 1) << "one attempt at a time per file";

  chosen.addResult(std::nullopt);  // the dialog closed
  chosen.finish();
  // The save resumes through the event loop, so events are processed until it ends; 50 rounds of
  // up to 10 ms keep a failure from hanging the test.
  for (int i = 0; i < 50 && menu.isBusy(file); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_FALSE(menu.isBusy(file));
  // Closing the dialog without a location ends the attempt but does not count as missing bytes.
  EXPECT_FALSE(menu.lastNotDownloaded(file));
}

TEST(FileAttachmentMenu, AFileWithoutBytesHereIsMarkedNotDownloaded) {
  QTemporaryDir dir;
  AttachmentStore store(dir.path());
  // Nothing was saved under this hash in the new store, and the handoff has no fetch, so the bytes
  // cannot be obtained.
  const Attachment file(0, QString(64, u'a'), randomBytes32(), u"text/plain"_s, 3, u"srv"_s,
                        FileAttachment{u"elsewhere.txt"_s});
  FileAttachmentMenu menu([&] {
    FileHandoff handoff;
    handoff.store = &store;
    return handoff;
  });
  QWidget context;
  // Awaited directly, so the state is final when it is checked.
  awaitTask(menu.openOrSave(&context, file, false));
  EXPECT_TRUE(menu.lastNotDownloaded(file));
  EXPECT_FALSE(menu.isBusy(file));
}

}  // namespace
}  // namespace tuvo
