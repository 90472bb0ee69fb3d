// The file card of a note: what its click does for documents and programs, its busy and
// not-downloaded states, its size line, menu, remove button and accessibility.
#include "editor/note/views/file_block.h"

#include "attachments/attachment_store.h"
#include "attachments/views/attachment_chrome.h"
#include "testing/wait_for.h"
#include "voice/voice_player.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The byte count is merely stated and need not match what is stored: "bytes of notes.pdf" has 18
// bytes, while its case states 20.
Attachment fileAttachment(const QString &name, const QString &hash, qint64 bytes) {
  return Attachment(0, hash, QByteArray(32, 'k'), u"application/octet-stream"_s, bytes, std::nullopt,
                    FileAttachment{name});
}

// Runs the real block against a real store in a temporary directory. The opener, the save dialog
// and the fetch are fakes that count their calls.
class FileBlockTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<AttachmentStore> store;
  int opened = 0;
  int saveAsked = 0;
  int fetches = 0;
  // Replaced by each fetch, so it belongs to the latest attempt. It is empty until a fetch has
  // run, so a test waits for the count before answering.
  std::optional<QPromise<std::optional<QByteArray>>> pendingFetch;

  void SetUp() override {
    // Painting reads the current theme, so the palette is in place before a block is shown.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(dir.isValid());
    store = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
  }

  // The handoff with a fake opener and save dialog; `signedIn` gives it a fetch that waits
  // until the test answers it.
  FileHandoff handoff(bool signedIn) {
    FileHandoff h;
    h.store = store.get();
    h.openUrl = [this](const QUrl &) {
      ++opened;
      return true;
    };
    // Answers without a path: the tests check that the dialog was asked for, not that a copy was
    // written.
    h.saveFileAs = [this](QString) -> QCoro::Task<std::optional<QString>> {
      ++saveAsked;
      co_return std::nullopt;
    };
    h.openedFiles = [this] { return dir.filePath(u"opened"_s); };
    if (signedIn)
      h.fetch = [this](QString) -> QCoro::Task<std::optional<QByteArray>> {
        ++fetches;
        pendingFetch.emplace();
        pendingFetch->start();
        QFuture<std::optional<QByteArray>> answer = pendingFetch->future();
        // The coroutine stays suspended here, and the block busy, until the test finishes the
        // promise.
        co_return co_await answer;
      };
    return h;
  }

  std::unique_ptr<FileBlock> block(const Attachment &file, bool signedIn = false, bool editable = true,
                                   bool up = false, bool down = false) {
    FileBlockConfig c;
    c.attachment = file;
    // The block calls this at each attempt, so every click gets a freshly built handoff.
    c.handoff = [this, signedIn] { return handoff(signedIn); };
    if (editable) c.remove = [] {};
    if (up) c.moveUp = [] {};
    if (down) c.moveDown = [] {};
    auto b = std::make_unique<FileBlock>(std::move(c));
    b->resize(360, FileBlock::kBodyHeight + FileBlock::kBottomGap);
    b->show();
    return b;
  }

  // Waits for the store to finish; the result serves as the attachment's hash, by which the
  // block's file is found.
  QString stored(const QByteArray &bytes) { return QCoro::waitFor(store->saveBytes(bytes, u".bin"_s)); }

  static QString toastText(QWidget *over) {
    ToastCenter *center = toastCenterFor(over);
    return center && center->current() ? center->current()->message : QString();
  }
  // Inside the body, which is 48 high, and clear of the remove button, which starts at 360 - 6 -
  // 28 = 326.
  static void click(FileBlock &b) { QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(40, 20)); }
};

TEST_F(FileBlockTest, ADocumentOpensAndAProgramOnlySavesACopy) {
  struct Case {
    QString name;
    bool openable;
    QString tooltip;
    int opens;
    int saves;
  };
  const QList<Case> cases = {
      {u"notes.pdf"_s, true, u"Open notes.pdf"_s, 1, 0},
      {u"setup.exe"_s, false, u"Save a copy of setup.exe"_s, 0, 1},
      {u"install.sh"_s, false, u"Save a copy of install.sh"_s, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // The counters belong to the fixture, so each case starts them again from zero.
    opened = saveAsked = 0;
    auto b = block(fileAttachment(c.name, stored("bytes of " + c.name.toUtf8()), 20));
    EXPECT_EQ(b->openable(), c.openable);
    EXPECT_EQ(b->toolTip(), c.tooltip);
    EXPECT_EQ(b->actionHint(), c.tooltip);
    QStringList ids;
    for (const FileMenuEntry &e : b->menuEntries()) ids << e.id;
    EXPECT_EQ(ids.contains(u"open"_s), c.openable);
    EXPECT_TRUE(ids.contains(u"save"_s));
    click(*b);
    // The click sets busy before it returns, so this wait cannot end before the attempt has begun.
    waitUntil([&] { return !b->busy(); });
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(saveAsked, c.saves);
    EXPECT_FALSE(b->notDownloaded());
  }
}

TEST_F(FileBlockTest, ASecondClickWhileBusyDoesNothingAndAMissingFileSaysWhy) {
  // A hash that was not saved to the store, so opening has to go through the fetch.
  const QString missing = QString(64, u'a');
  auto b = block(fileAttachment(u"report.pdf"_s, missing, 2048), true);
  click(*b);
  // The fetch starts some way into the attempt, and pendingFetch may be used only after it.
  waitUntil([&] { return fetches == 1; });
  ASSERT_TRUE(b->busy());
  click(*b);
  settleEvents();
  EXPECT_EQ(fetches, 1) << "the click while busy started nothing";
  // A fetch that ends without bytes leads to the not-downloaded state, with its own size line and
  // toast.
  pendingFetch->addResult(std::nullopt);
  pendingFetch->finish();
  waitUntil([&] { return !b->busy(); });
  EXPECT_TRUE(b->notDownloaded());
  EXPECT_EQ(b->sizeLine(), u"2 KB · Couldn't download"_s);
  EXPECT_EQ(toastText(b.get()), u"Couldn't download report.pdf. Try again when online"_s);

  // Nobody signed in: nothing to fetch from.
  auto alone = block(fileAttachment(u"report.pdf"_s, missing, 2048), false);
  click(*alone);
  // The handoff has no fetch here, and the toast differs from the one above because openOrSave
  // passes on whether there was one.
  waitUntil([&] { return !alone->busy() && alone->notDownloaded(); });
  EXPECT_EQ(toastText(alone.get()), u"This file is on another device. Sign in to get it here"_s);
  // The next attempt starts clean.
  click(*b);
  waitUntil([&] { return fetches == 2; });
  // openOrSave clears the mark before it asks for the handoff, so the old failure is gone while
  // the second fetch still waits.
  EXPECT_FALSE(b->notDownloaded());
  EXPECT_EQ(b->sizeLine(), u"2 KB"_s);
  // Answered so that the attempt ends while the block and the store still exist.
  pendingFetch->addResult(std::nullopt);
  pendingFetch->finish();
  waitUntil([&] { return !b->busy(); });
}

TEST_F(FileBlockTest, SizeLineMenuRemoveAndAccessibility) {
  auto empty = block(fileAttachment(u"blank.txt"_s, QString(64, u'b'), 0), false, false);
  // A size of zero is shown as 1 B.
  EXPECT_EQ(empty->sizeLine(), u"1 B"_s);
  EXPECT_EQ(empty->statusRow()->text(), u"1 B"_s);
  // Read-only: no remove button and no "Remove" entry.
  EXPECT_EQ(empty->removeButton(), nullptr);
  for (const FileMenuEntry &e : empty->menuEntries()) EXPECT_NE(e.label, u"Remove"_s);

  // Remove and move up are given and move down is not, so the menu below has no entry for moving
  // down.
  auto editable = block(fileAttachment(u"plan.pdf"_s, QString(64, u'c'), 12), false, true, true, false);
  ASSERT_NE(editable->removeButton(), nullptr);
  EXPECT_EQ(editable->removeButton()->objectName(), u"remove-note-file"_s);
  EXPECT_EQ(editable->removeButton()->toolTip(), u"Remove file"_s);
  QStringList labels;
  for (const FileMenuEntry &e : editable->menuEntries()) labels << e.label;
  EXPECT_EQ(labels, (QStringList{u"Open"_s, u"Save a copy…"_s, u"Move up"_s, u"Remove"_s}));

  // The query finds the node through the factory that the first FileBlock's constructor installed.
  QAccessibleInterface *node = QAccessible::queryAccessibleInterface(editable.get());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::Button);
  // The accessible name carries the plain size, without the transfer state that sizeLine can add.
  EXPECT_EQ(node->text(QAccessible::Name), u"plan.pdf, 12 B"_s);
  EXPECT_EQ(node->text(QAccessible::Description), u"Open plan.pdf"_s);
  ASSERT_NE(node->actionInterface(), nullptr);
  const QStringList actions = node->actionInterface()->actionNames();
  EXPECT_TRUE(actions.contains(u"Move up"_s));
  EXPECT_FALSE(actions.contains(u"Move down"_s));

  QAccessibleInterface *still = QAccessible::queryAccessibleInterface(empty.get());
  ASSERT_NE(still, nullptr);
  // This block was given no move callbacks, so neither move may be named.
  const QStringList none = still->actionInterface()->actionNames();
  EXPECT_FALSE(none.contains(u"Move up"_s) || none.contains(u"Move down"_s));
}

TEST_F(FileBlockTest, AnUploadInProgressShowsInTheSizeLine) {
  // Declared before the block and so destroyed after it, as the config holds a bare pointer to it.
  ObservableValue<std::optional<double>> progress;
  FileBlockConfig c;
  c.attachment = fileAttachment(u"a.pdf"_s, QString(64, u'd'), 2048);
  c.uploadProgress = &progress;
  FileBlock b(std::move(c));
  // The attachment has no id and the source no value yet, which reads as waiting.
  EXPECT_EQ(b.sizeLine(), u"2 KB · Waiting to sync"_s);
  // The new value reaches the status row through the listener and refresh within set itself, with
  // no turn of the event loop. 42.5 percent is shown as 42.
  progress.set(0.425);
  EXPECT_EQ(b.statusRow()->text(), u"2 KB · Uploading 42%"_s);
  // At 1.0 the upload text goes away although the attachment still has no id.
  progress.set(1.0);
  EXPECT_EQ(b.statusRow()->text(), u"2 KB"_s);
}

}  // namespace
}  // namespace tuvo
