// Files, images and videos dropped on the body of a real editor: what lands at the caret,
// in the attachment store and in the note store.
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/media_tiles_layer.h"

#include "attachments/attachment_store.h"
#include "attachments/views/attachment_chrome.h"
#include "core/text/attachment_char.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "tasks/task_hints.h"
#include "testing/attachments/media_fixtures.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A real PNG made in memory, so the dropped picture can be decoded. A buffer has no file name to
// take a format from, so save() is told "PNG".
QByteArray pngBytes() {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::darkMagenta);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A movie the video checks accept: a header with a duration and a video track with a size.
QByteArray movieBytes() {
  using namespace tuvo::testing;
  return box("ftyp", "isom") +
         box("moov", mvhd(600, 6000) + trak(tkhd(0, 0x10000, 0x10000, 320, 240), "vide"));
}

// Each test works in its own temporary folder, which holds the note file, the dropped files and
// the blobs. show() joins the editor to the note store, so a drop runs from the widget through the
// core and, by onChanged, into that store. Members are destroyed from last to first, so the stores
// go before their folder.
class MediaAddingViewTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;
  std::unique_ptr<AttachmentStore> blobs;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(dir.isValid());
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    store = std::make_unique<NoteStore>(*file);
    waitFor(store->load());
    blobs = std::make_unique<AttachmentStore>(dir.filePath(u"support"_s));
  }
  void TearDown() override {
    // The folder is removed with the fixture, after TearDown, so the last write is waited for
    // while the folder is still there.
    QFuture<bool> flushed = file->flush();
    waitFor(flushed);
  }

  // The file is closed as the function returns, so the caller finds the bytes on disk; a name used
  // twice overwrites the first file. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value.
  QString write(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
  }

  // The id must be that of a note already in the store. The editor's callbacks hold the fixture by
  // pointer, so the editor has to be gone before the fixture is; as a local of the test body it
  // is.
  std::unique_ptr<NoteEditor> show(const QString &id, TaskHints *hints = nullptr) {
    const std::optional<Note> note = store->findNote(id);
    NoteEditorPane pane;
    pane.noteId = id;
    pane.text = (*note)->body;
    pane.attachments = (*note)->attachments;
    pane.dailySeparators = false;
    pane.onChanged = [this, id](const QString &text, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments, std::optional<EditRange> range) {
      store->updateContentFromEditor(id, text, spans, attachments, range);
    };
    // Reads the store when asked, not a copy from the time of opening, and gives nothing once the
    // note is gone.
    pane.currentContent = [this, id]() -> std::optional<NoteContent> {
      const std::optional<Note> n = store->findNote(id);
      if (!n) return std::nullopt;
      return NoteContent{(*n)->attachments, (*n)->body, (*n)->formats};
    };
    NoteEditorContext context;
    context.attachmentStore = blobs.get();
    context.taskHints = hints;
    auto editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(640, 560);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    // The window's events run first, so that the rebuild works with the size the window really
    // got.
    settleEvents();
    editor->rebuildNow();
    return editor;
  }

  // A drag from the desktop entering the note's body and dropped there.
  static void drop(NoteEditor &editor, const QList<QUrl> &urls) {
    auto *target = editor.findChild<FileDropTarget *>();
    ASSERT_NE(target, nullptr);
    // The data lives only as long as this function, so the target has to take the URLs while it
    // handles the event. The enter must be accepted before the drop is sent, as in a real drag; a
    // failed ASSERT leaves only this helper, not the test.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &dropped);
  }

  static void caretAtEnd(NoteEditor &editor) {
    editor.core().setSelection(EditorSelection::caret(editor.core().value().text.size()));
  }

  // The count alone is not enough: an image can be in the list while its bytes are still pending,
  // and images, videos and files each have their own busy flag.
  static bool settled(NoteEditor &editor, qsizetype count) {
    const QList<Attachment> &list = editor.core().attachments();
    if (list.size() != count) return false;
    for (const Attachment &a : list)
      if (const ImageAttachment *image = a.image(); image && image->pendingBytes) return false;
    return !editor.mediaAdding().adding().busy(AddingKind::images) &&
           !editor.mediaAdding().adding().busy(AddingKind::videos) &&
           !editor.mediaAdding().adding().busy(AddingKind::files);
  }

  // The blob's file in the store: its name is its content's SHA-256.
  QStringList blobFilesOf(const QString &hash) {
    QStringList found;
    QDirIterator it(blobs->folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // The name is matched by its start, so an extension may follow the hash.
      if (QFileInfo(path).fileName().startsWith(hash)) found << path;
    }
    return found;
  }
};

TEST_F(MediaAddingViewTest, ADropOfAPictureAMovieAndTwoEqualPdfsLandsAtTheCaretAndInBothStores) {
  const QString id = store->createNote(u"Plan"_s)->id;
  auto editor = show(id);
  caretAtEnd(*editor);
  const QByteArray pdf = "%PDF-1.4 the same bytes twice";
  drop(*editor, {QUrl::fromLocalFile(write(u"plan.pdf"_s, pdf)), QUrl::fromLocalFile(write(u"shot.png"_s, pngBytes())),
                 QUrl::fromLocalFile(write(u"clip.mp4"_s, movieBytes())),
                 QUrl::fromLocalFile(write(u"copy.pdf"_s, pdf))});
  waitUntil([&] { return settled(*editor, 4); });
  settleEvents();

  const QString m{QChar(kAttachmentChar)};
  // Images first, then videos, then files, each group at the caret where the last left it.
  EXPECT_EQ(editor->core().value().text, u"Plan\n"_s + m + u"\n"_s + m + u"\n"_s + m + u"\n"_s + m + u"\n"_s);
  // "Plan" and its break take offsets 0 to 4, so the four attachment characters stand at 5, 7, 9
  // and 11, with a break after each.
  const QList<Attachment> list = editor->core().attachments();
  ASSERT_EQ(list.size(), 4);
  EXPECT_TRUE(list[0].image());
  EXPECT_TRUE(list[1].video());
  ASSERT_TRUE(list[2].file());
  ASSERT_TRUE(list[3].file());
  EXPECT_EQ(list[2].file()->name, u"plan.pdf"_s);
  EXPECT_EQ(list[3].file()->name, u"copy.pdf"_s);
  EXPECT_EQ(list[2].hash(), list[3].hash()) << "equal bytes, one blob";
  for (const Attachment &a : list) {
    // The two PDFs look up the same hash, and exactly one file must answer both times.
    const QStringList files = blobFilesOf(a.hash());
    ASSERT_EQ(files.size(), 1) << a.hash().toStdString();
    QFile blob(files.first());
    ASSERT_TRUE(blob.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256Hex(blob.readAll()), a.hash());
  }
  EXPECT_EQ(list[2].hash(), sha256Hex(pdf));

  // The note store holds what the editor shows.
  waitUntil([&] { return (*store->findNote(id))->body == editor->core().value().text; });
  const Note stored = *store->findNote(id);
  EXPECT_EQ(stored->body, editor->core().value().text);
  ASSERT_EQ(stored->attachments.size(), 4);
  // The text holds the same character for any attachment, so the hashes and offsets are compared
  // as well.
  for (qsizetype i = 0; i < 4; ++i) {
    EXPECT_EQ(stored->attachments[i].hash(), list[i].hash());
    EXPECT_EQ(stored->attachments[i].offset(), list[i].offset());
  }
  // Every tile has its block.
  editor->rebuildNow();
  EXPECT_EQ(editor->mediaTiles().tiles().size(), 4);
}

TEST_F(MediaAddingViewTest, APictureDroppedOnATaskLineIsIndentedUnderItsTextAndTheHintIsSeen) {
  TaskHints hints(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  waitFor(hints.load());
  ASSERT_FALSE(hints.detailsHintSeen());
  const QString id = store->createNote(u"Trip\n- [ ] Pack the tent"_s)->id;
  auto editor = show(id, &hints);
  caretAtEnd(*editor);
  drop(*editor, {QUrl::fromLocalFile(write(u"tent.png"_s, pngBytes()))});
  waitUntil([&] { return settled(*editor, 1); });
  const QString m{QChar(kAttachmentChar)};
  EXPECT_EQ(editor->core().value().text, u"Trip\n- [ ] Pack the tent\n      "_s + m + u"\n"_s);
  ASSERT_EQ(editor->core().attachments().size(), 1);
  EXPECT_EQ(editor->core().attachments().first().offset(), 31);
  EXPECT_TRUE(hints.detailsHintSeen());
}

TEST_F(MediaAddingViewTest, TheWorkspacesFilesTakeTheSameRoad) {
  const QString id = store->createNote(u"Camera"_s)->id;
  auto editor = show(id);
  caretAtEnd(*editor);
  // The text file is given first and the picture second, so the order below can only come from the
  // sorting.
  editor->mediaAdding().insertFiles({write(u"a.txt"_s, "alpha"), write(u"b.png"_s, pngBytes())});
  waitUntil([&] { return settled(*editor, 2); });
  const QList<Attachment> list = editor->core().attachments();
  ASSERT_EQ(list.size(), 2);
  EXPECT_TRUE(list[0].image()) << "sorted like a drop: images first";
  EXPECT_TRUE(list[1].file());
}

}  // namespace
}  // namespace tuvo
