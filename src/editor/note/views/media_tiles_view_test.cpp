// Attachments as tiles in the real editor: images at their placeholders, the title room,
// dragging a media line by pointer events, transfer badges and hostile pictures.
#include "attachments/views/images/image_viewer.h"
#include "editor/note/views/image_block.h"
#include "editor/note/views/image_viewer_page.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"

#include "attachments/attachment_store.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "testing/attachment_text.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/voice_player.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Paints a picture of one flat colour and writes it through a memory buffer, so a test gets a real
// image file of a known size without a fixture on disk. The single colour lets a test recognise
// the picture by sampling one pixel.
QByteArray encoded(QSize size, QColor colour, const char *format = "PNG") {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// `offset` is the index of the placeholder character in the note's text, and the two must agree:
// in "Title\n▣" the letters take 0 to 4, the line break 5 and the placeholder 6. With `pending`
// the bytes travel in the attachment itself and `preparing` is cleared; without it they have to
// come from the store under `hash`.
Attachment imageAt(qsizetype offset, const QString &hash, QSize size, std::optional<QByteArray> pending = {}) {
  ImageAttachment img;
  img.width = size.width();
  img.height = size.height();
  if (pending) {
    img.pendingBytes = pending;
    img.preparing = false;
  }
  return {offset, hash, {}, u"image/png"_s, 10, u"id-"_s + hash, img};
}

// Holds what an editor under test points into: the store, and the fields its change callback
// writes. An editor must therefore go before the fixture does, which holds for editors local to a
// test body. The directory is declared before the store so that the store is destroyed first.
class MediaTilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // A fatal failure in SetUp keeps the test body from running, so no test works with a store
    // that has no directory.
    ASSERT_TRUE(m_dir.isValid());
    m_store = std::make_unique<AttachmentStore>(m_dir.path());
  }

  // Opens a note in a real window and returns once its tiles stand. The fixed size of 640 by 600
  // gives the layout a definite column width. The tiles depend on the laid out text, so events are
  // settled first, the rebuild is then forced instead of awaited, and a second settling delivers
  // what the rebuild posted.
  std::unique_ptr<NoteEditor> show(const QString &text, QList<Attachment> attachments, bool readOnly = false,
                                   Scheduler *scheduler = nullptr) {
    NoteEditorPane pane;
    pane.noteId = u"note-1"_s;
    pane.text = text;
    pane.attachments = std::move(attachments);
    pane.readOnly = readOnly;
    // Keeps just the latest text and attachments the editor reported; the callback captures the
    // fixture, not the editor.
    pane.onChanged = [this](const QString &t, const QList<FormatSpan> &, const QList<Attachment> &a,
                            std::optional<EditRange>) {
      m_reported = t;
      m_reportedAttachments = a;
    };
    NoteEditorContext context;
    context.attachmentStore = m_store.get();
    context.scheduler = scheduler;
    auto editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(640, 600);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settleEvents();
    editor->rebuildNow();
    settleEvents();
    return editor;
  }

  // Blocks until the store has finished writing and gives back the hash, which the tests put both
  // into the attachment and into the expected tile key.
  QString save(const QByteArray &bytes) { return QCoro::waitFor(m_store->saveBytes(bytes, u".png"_s)); }

  // Null both when no tile has this key and when the tile holds no image block. The key ends in
  // the attachment's offset, so a key taken before an edit further up no longer finds the tile.
  static ImageBlock *imageOf(NoteEditor &editor, const QString &key) {
    QWidget *tile = editor.mediaTiles().tile(key);
    return tile ? tile->findChild<ImageBlock *>() : nullptr;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<AttachmentStore> m_store;
  QString m_reported;
  QList<Attachment> m_reportedAttachments;
};

TEST_F(MediaTilesTest, AnImageShowsAsATileAtItsPlaceholder) {
  const QString hash = save(encoded({400, 300}, QColor(200, 30, 40)));
  auto editor = show(u"Title\n▣\nafter"_att, {imageAt(6, hash, {400, 300})});
  const QString key = u"note-image-"_s + hash + u"-6"_s;
  ImageBlock *block = imageOf(*editor, key);
  ASSERT_TRUE(block);
  // The picture loads asynchronously. Without this wait the measurements and the screenshot below
  // could catch the block while it is still loading.
  waitUntil([&] { return block->loadState() == ImageBlock::Load::shown; });
  editor->rebuildNow();
  settleEvents();

  EditorTextField &field = editor->textField();
  QWidget *tile = editor->mediaTiles().tile(key);
  ASSERT_TRUE(tile->isVisible());
  const MediaTilePlan plan = editor->mediaTiles().plans().first();
  EXPECT_DOUBLE_EQ(plan.width, block->width());
  // The line holding the placeholder is as tall as the tile, and the tile sits on it.
  const double top = *field.lineTop(1) - field.scrollOffset();
  EXPECT_NEAR(tile->y(), top, 1.0);
  EXPECT_GE(*field.lineTop(2) - *field.lineTop(1), plan.height - 0.5);
  EXPECT_NEAR(block->height(), plan.size.height, 1.0);

  const QImage shot = editor->grab().toImage();
  // Saving an image does not create directories, so the target has to exist first.
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  EXPECT_TRUE(shot.save(QStringLiteral(TUVO_ARTEFACT_DIR "/media_tile_image.png")));
  const QPoint centre = block->mapTo(editor.get(), block->rect().center());
  const QColor seen = shot.pixelColor(centre);
  // The picture was filled with red 200 and green 30. The bounds of 150 and 80 leave slack for
  // scaling, yet a white or grey pixel in its place would fail the green check.
  EXPECT_GT(seen.red(), 150);
  EXPECT_LT(seen.green(), 80);
  EXPECT_FALSE(block->uploadBadgeShown()) << "synced";
  EXPECT_TRUE(block->removeButton());
  EXPECT_EQ(block->removeButton()->objectName(), u"remove-image-"_s + hash + u"-6"_s);
}

// Typing before the media moves every attachment: the tiles follow as they are, and what
// they do reaches the attachment at its new place.
TEST_F(MediaTilesTest, TypingAboveMediaMovesTheTilesWithTheirActions) {
  const QString first = save(encoded({400, 300}, QColor(200, 30, 40)));
  const QString second = save(encoded({300, 300}, QColor(30, 200, 40)));
  auto editor = show(u"Title\n▣\nmiddle\n▣\nend"_att, {imageAt(6, first, {400, 300}), imageAt(15, second, {300, 300})});
  // The guarded pointer turns null if the widget is destroyed, which is how the test tells a tile
  // that was moved from one that was built anew under the new key.
  const QPointer<QWidget> tile = editor->mediaTiles().tile(u"note-image-"_s + second + u"-15"_s);
  ASSERT_TRUE(tile);
  EditorTextField &field = editor->textField();
  field.setFocus();
  field.setSelection(markdown::EditorSelection::caret(2), SelectionCause::tap);
  // Two characters typed at offset 2 shift both placeholders by two: 6 becomes 8 and 15 becomes
  // 17.
  QTest::keyClicks(&field, u"ab"_s);
  settleEvents();
  editor->rebuildNow();
  settleEvents();

  const QString moved = u"note-image-"_s + second + u"-17"_s;
  ASSERT_TRUE(tile) << "the tile was made again";
  EXPECT_EQ(editor->mediaTiles().tile(moved), tile.data());
  ImageBlock *block = imageOf(*editor, moved);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->objectName(), moved);
  ASSERT_TRUE(block->removeButton());
  EXPECT_EQ(block->removeButton()->objectName(), u"remove-image-"_s + second + u"-17"_s);

  // The button was created while its image stood at 15. A click that still used that offset would
  // miss the image now at 17, so the test checks that the second image is the one removed and that
  // the first remains at 8.
  block->removeButton()->click();
  settleEvents();
  const QList<Attachment> left = editor->core().attachments();
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left.first().hash(), first);
  EXPECT_EQ(left.first().offset(), 8);
}

TEST_F(MediaTilesTest, PicturesThatCannotBeHadShowTheNotice) {
  // A PNG that declares 30000 × 30000 pixels, a JPEG cut in half, and bytes not stored here.
  QByteArray huge = encoded({2, 2}, Qt::blue);
  // Writes a number as four bytes with the highest first, the order PNG uses: 30000 is 0x7530 and
  // becomes 00 00 75 30.
  const auto be32 = [](quint32 v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (24 - 8 * i)) & 0xff);
    return b;
  };
  // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte type,
  // so the width is at byte 16 and the height at byte 20. Overwriting these eight bytes changes
  // the declared size while the pixel data stays that of a 2 by 2 picture.
  huge.replace(16, 8, be32(30000) + be32(30000));
  const QByteArray jpeg = encoded({300, 200}, Qt::green, "JPEG");
  // Keeps the first third of the file, so the data breaks off long before its end.
  const QByteArray cut = jpeg.left(jpeg.size() / 3);
  auto editor = show(u"Title\n▣\n▣\n▣"_att, {imageAt(6, u"huge"_s, {30000, 30000}, huge),
                                             imageAt(8, u"cut"_s, {300, 200}, cut), imageAt(10, u"absent"_s, {4, 3})});
  for (const QString &key : {u"note-image-huge-6"_s, u"note-image-cut-8"_s, u"note-image-absent-10"_s}) {
    SCOPED_TRACE(key.toStdString());
    ImageBlock *block = imageOf(*editor, key);
    ASSERT_TRUE(block);
    waitUntil([&] { return block->loadState() != ImageBlock::Load::loading; });
    EXPECT_EQ(block->loadState(), ImageBlock::Load::missing);
    auto *notice = qobject_cast<MissingFileNotice *>(block->notice());
    ASSERT_TRUE(notice);
    // A block lower than 120 pixels shows its notice without words, so the expected text follows
    // from the height the layout gave each tile.
    EXPECT_EQ(notice->text(), block->height() < 120 ? QString() : u"Not on this device yet"_s);
  }
}

// The first layouts of a window may give a tile little room: the notice follows the tile's
// later size instead of keeping the glyph-only form it was made with.
TEST_F(MediaTilesTest, TheNoticeOfAPictureThatGrowsShowsItsText) {
  ImageBlockConfig config;
  ImageAttachment picture;
  picture.width = 640;
  picture.height = 480;
  config.attachment = Attachment(0, u"absent"_s, QByteArray(32, 'k'), u"image/png"_s, 10, u"srv"_s, picture);
  // 75 pixels is under the height of 120 from which the notice carries text; the later 300 is
  // above it.
  config.size = {100, 75, false};
  ImageBlock block(config);
  auto *notice = qobject_cast<MissingFileNotice *>(block.notice());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text(), QString());
  config.size = {400, 300, false};
  block.setConfig(config);
  // Asked for again after the resize, so the check holds whether the block keeps its notice or
  // replaces it.
  notice = qobject_cast<MissingFileNotice *>(block.notice());
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text(), u"Not on this device yet"_s);
}

TEST_F(MediaTilesTest, TitleRoomAboveLeadingMediaOnlyInEditableNotes) {
  const QString hash = save(encoded({600, 200}, Qt::darkGreen));
  auto editor = show(u"▣\nText"_att, {imageAt(0, hash, {600, 200})});
  QWidget *tile = editor->mediaTiles().tile(u"note-image-"_s + hash + u"-0"_s);
  ASSERT_TRUE(tile);
  auto *title = tile->findChild<QAbstractButton *>(u"title-above-card"_s);
  ASSERT_TRUE(title);
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  EXPECT_TRUE(editor->grab().toImage().save(QStringLiteral(TUVO_ARTEFACT_DIR "/media_tile_title_room.png")));
  EXPECT_EQ(title->accessibleName(), u"Add a title"_s);
  EXPECT_GT(title->height(), 10);
  QTest::mouseClick(title, Qt::LeftButton);
  settleEvents();
  // The click puts an empty line in front of everything. The caret stays at 0 on that line, and
  // the image's offset has to grow from 0 to 1 along with its placeholder.
  EXPECT_EQ(editor->core().value().text, u"\n▣\nText"_att);
  EXPECT_EQ(editor->core().value().selection, markdown::EditorSelection::caret(0));
  ASSERT_EQ(editor->core().attachments().size(), 1);
  EXPECT_EQ(editor->core().attachments().first().offset(), 1);

  auto readOnly = show(u"▣\nText"_att, {imageAt(0, hash, {600, 200})}, true);
  QWidget *still = readOnly->mediaTiles().tile(u"note-image-"_s + hash + u"-0"_s);
  ASSERT_TRUE(still);
  EXPECT_FALSE(still->findChild<QAbstractButton *>(u"title-above-card"_s));
  EXPECT_FALSE(imageOf(*readOnly, u"note-image-"_s + hash + u"-0"_s)->removeButton());
}

class MediaDragTest : public MediaTilesTest {
protected:
  void open() {
    m_hash = save(encoded({300, 150}, Qt::darkBlue));
    m_editor = show(u"Title\n▣\none\ntwo\nthree\nfour"_att, {imageAt(6, m_hash, {300, 150})});
    m_tile = m_editor->mediaTiles().tile(u"note-image-"_s + m_hash + u"-6"_s);
    ASSERT_TRUE(m_tile);
    ASSERT_TRUE(m_tile->isVisible());
  }
  // The centre of a line of the field, in the tile's coordinates.
  QPoint lineCentre(int line) {
    EditorTextField &field = m_editor->textField();
    const double top = *field.lineTop(line) - field.scrollOffset();
    const double bottom = *field.lineTop(line + 1) - field.scrollOffset();
    return m_tile->mapFrom(field.viewport(), QPoint(40, int((top + bottom) / 2)));
  }
  // The drop line is a child of the lifted card's overlay, so it can be found just while a drag
  // runs. Null means no overlay or no line in it; a line that exists may still be hidden.
  QWidget *dropLine() {
    QWidget *ghost = m_editor->mediaTiles().liftedCard();
    return ghost ? ghost->findChild<QWidget *>(u"card-drop-line"_s) : nullptr;
  }

  QString m_hash;
  std::unique_ptr<NoteEditor> m_editor;
  // Not owned. An edit that shifts the image changes its key, so look the tile up again
  // afterwards.
  QWidget *m_tile = nullptr;
};

TEST_F(MediaDragTest, AReleaseWithinTheSlopIsATap) {
  open();
  const QPoint press(30, m_tile->height() / 2);
  QTest::mousePress(m_tile, Qt::LeftButton, {}, press);
  // The drag exists from the press on, before it is known whether it will be a tap; `dragMoved()`
  // tells the two apart.
  EXPECT_TRUE(m_editor->mediaTiles().dragging());
  // Ten pixels each way is about 14 in a straight line and still counts as a tap. The other drag
  // tests go 25 pixels to get past the slop.
  QTest::mouseMove(m_tile, press + QPoint(10, 10));
  EXPECT_FALSE(m_editor->mediaTiles().dragMoved());
  QTest::mouseRelease(m_tile, Qt::LeftButton, {}, press + QPoint(10, 10));
  settleEvents();
  EXPECT_FALSE(m_editor->mediaTiles().dragging());
  // The range from 6 to 7 covers exactly the placeholder character.
  EXPECT_EQ(m_editor->core().value().selection, (markdown::EditorSelection{6, 7})) << "the tap selected the image";
  EXPECT_EQ(m_editor->core().value().text, u"Title\n▣\none\ntwo\nthree\nfour"_att);
  // It also opened the viewer over the window, inside the viewer page.
  auto *page = m_editor->window()->findChild<ImageViewerPage *>();
  ASSERT_TRUE(page);
  QPointer<ImageViewer> viewer = qobject_cast<ImageViewer *>(page->viewer());
  ASSERT_TRUE(viewer);
  viewer->resize(800, 600);
  waitUntil([&] { return viewer->loadState() != ImageViewer::Load::loading; });
  ASSERT_EQ(viewer->loadState(), ImageViewer::Load::shown);
  const QRectF picture = viewer->pictureRect();
  // Makes sure there is a dark strip above the picture, because the next point is taken halfway up
  // that strip.
  ASSERT_GT(picture.top(), 20);
  const QPoint dark(int(picture.center().x()), int(picture.top() / 2));
  // Not on the picture, not after a 13-pixel drag on the dark area.
  QTest::mouseClick(viewer, Qt::LeftButton, {}, picture.center().toPoint());
  QTest::mousePress(viewer, Qt::LeftButton, {}, dark);
  QTest::mouseRelease(viewer, Qt::LeftButton, {}, dark + QPoint(13, 0));
  settleEvents();
  EXPECT_FALSE(page->isClosing());
  // A click on the dark area closes it, page and all.
  QTest::mouseClick(viewer, Qt::LeftButton, {}, dark);
  settleEvents();
  // The viewer may already be destroyed when the events have settled, or its page may still be
  // closing; both are right, and the wait below covers the rest.
  EXPECT_TRUE(!viewer || page->isClosing());
  waitUntil([&] { return !m_editor->window()->findChild<ImageViewerPage *>(); });
}

TEST_F(MediaDragTest, NearTheBottomEdgeTheNoteScrollsEveryTick) {
  testing::FakeClock clock;
  // Time stands still unless the test advances it, so the number of scroll ticks is exact and does
  // not depend on the machine's speed.
  testing::FakeScheduler scheduler(clock);
  m_hash = save(encoded({300, 150}, Qt::darkBlue));
  QString text = u"Title\n▣\n"_att;
  // Eighty lines make the note far taller than the window, leaving room to scroll in each step.
  for (int i = 0; i < 80; ++i) text += u"line %1\n"_s.arg(i);
  m_editor = show(text, {imageAt(6, m_hash, {300, 150})}, false, &scheduler);
  EditorTextField &field = m_editor->textField();
  field.setSelection(markdown::EditorSelection::caret(0), SelectionCause::keyboard);
  field.jumpTo(0);
  settleEvents();
  m_tile = m_editor->mediaTiles().tile(u"note-image-"_s + m_hash + u"-6"_s);
  ASSERT_TRUE(m_tile);
  ASSERT_TRUE(m_tile->isVisible());
  const QPoint press(30, m_tile->height() / 2);
  QTest::mousePress(m_tile, Qt::LeftButton, {}, press);
  const int h = field.viewport()->height();
  QTest::mouseMove(m_tile, m_tile->mapFrom(field.viewport(), QPoint(40, h - 20)));
  ASSERT_TRUE(m_editor->mediaTiles().dragMoved());
  // The step grows towards the edge: 10.29 pixels a tick at 20 pixels above it, 16 at the edge
  // itself.
  EXPECT_NEAR(m_editor->mediaTiles().autoScrollStep(), 10.29, 0.01);
  double before = field.scrollOffset();
  scheduler.advance(std::chrono::milliseconds(16));
  EXPECT_NEAR(field.scrollOffset() - before, 10.29, 0.01);
  // The same viewport needs mapping again, because the tile has moved with the text since the last
  // event.
  QTest::mouseMove(m_tile, m_tile->mapFrom(field.viewport(), QPoint(40, h)));
  before = field.scrollOffset();
  scheduler.advance(std::chrono::milliseconds(16));
  EXPECT_NEAR(field.scrollOffset() - before, 16, 0.01);
  QTest::mouseRelease(m_tile, Qt::LeftButton, {}, m_tile->mapFrom(field.viewport(), QPoint(40, h)));
  settleEvents();
  EXPECT_FALSE(m_editor->mediaTiles().dragging());
  before = field.scrollOffset();
  // Long enough for four ticks of 16 ms, so a timer that outlived the drag would show as a changed
  // offset.
  scheduler.advance(std::chrono::milliseconds(64));
  EXPECT_EQ(field.scrollOffset(), before) << "the scrolling ends with the drag";
}

TEST_F(MediaDragTest, NoTargetInsideATable) {
  m_hash = save(encoded({300, 150}, Qt::darkBlue));
  m_editor = show(u"Title\n▣\none\n| a | b |\n| --- | --- |\n| c | d |\n| e | f |\n\nend"_att, {imageAt(6, m_hash, {300, 150})});
  m_tile = m_editor->mediaTiles().tile(u"note-image-"_s + m_hash + u"-6"_s);
  ASSERT_TRUE(m_tile);
  const QPoint press(30, m_tile->height() / 2);
  QTest::mousePress(m_tile, Qt::LeftButton, {}, press);
  QTest::mouseMove(m_tile, press + QPoint(0, 25));
  QTest::mouseMove(m_tile, lineCentre(5) - QPoint(0, 2));
  EXPECT_FALSE(m_editor->mediaTiles().dropTarget()) << "a body row of the table";
  QTest::mouseMove(m_tile, lineCentre(7) - QPoint(0, 2));
  EXPECT_EQ(m_editor->mediaTiles().dropTarget(), 7) << "below the table";
  QTest::mouseRelease(m_tile, Qt::LeftButton, {}, lineCentre(7) - QPoint(0, 2));
}

TEST_F(MediaDragTest, DraggingMovesTheLineInOneUndoStep) {
  open();
  const QPoint press(30, m_tile->height() / 2);
  QTest::mousePress(m_tile, Qt::LeftButton, {}, press);
  // On its own line and the next: no drop line.
  QTest::mouseMove(m_tile, press + QPoint(0, 25));
  ASSERT_TRUE(m_editor->mediaTiles().dragMoved());
  QTest::mouseMove(m_tile, lineCentre(2) - QPoint(0, 3));
  EXPECT_FALSE(m_editor->mediaTiles().dropTarget());
  ASSERT_TRUE(dropLine());
  EXPECT_FALSE(dropLine()->isVisible());
  // Onto "three": lands before it.
  QTest::mouseMove(m_tile, lineCentre(4) - QPoint(0, 3));
  EXPECT_EQ(m_editor->mediaTiles().dropTarget(), 4);
  EXPECT_TRUE(dropLine()->isVisible());
  QTest::mouseRelease(m_tile, Qt::LeftButton, {}, lineCentre(4) - QPoint(0, 3));
  settleEvents();
  EXPECT_EQ(m_editor->core().value().text, u"Title\none\ntwo\n▣\nthree\nfour"_att);
  EXPECT_EQ(m_reported, u"Title\none\ntwo\n▣\nthree\nfour"_att);
  EXPECT_FALSE(m_editor->mediaTiles().liftedCard());
  // One undo has to bring back the whole text; if taking the line out and putting it in were
  // separate steps, the image would be missing here.
  ASSERT_TRUE(m_editor->core().undo());
  EXPECT_EQ(m_editor->core().value().text, u"Title\n▣\none\ntwo\nthree\nfour"_att);
}

TEST_F(MediaDragTest, AboveTheTitleLandsBelowItAndATextChangeCancels) {
  open();
  // Start below: move the image to the end first.
  m_editor->core().moveAttachmentLine(1, 6);
  m_editor->rebuildNow();
  settleEvents();
  // The image's offset, and with it the tile's key, changed with the move. The test reads the new
  // offset from the core instead of computing it.
  m_tile = m_editor->mediaTiles().tile(u"note-image-"_s + m_hash + u"-"_s +
                                       QString::number(m_editor->core().attachments().first().offset()));
  ASSERT_TRUE(m_tile);
  const QPoint press(30, m_tile->height() / 2);
  QTest::mousePress(m_tile, Qt::LeftButton, {}, press);
  QPointer<QWidget> tile(m_tile);
  // The upper half of the title would give gap 0; the target becomes 1, so the title stays the
  // first line.
  QTest::mouseMove(m_tile, lineCentre(0) - QPoint(0, 6));
  EXPECT_EQ(m_editor->mediaTiles().dropTarget(), 1) << "never above the title";
  // Typing elsewhere ends the drag without a move.
  m_editor->textField().setSelection(markdown::EditorSelection::caret(2), SelectionCause::keyboard);
  m_editor->textField().insertText(u"x"_s);
  settleEvents();
  EXPECT_FALSE(m_editor->mediaTiles().dragging());
  // The tile of the old offset is gone with the change; its release moves nothing.
  if (QWidget *still = tile.data()) QTest::mouseRelease(still, Qt::LeftButton, {}, press);
  EXPECT_TRUE(m_editor->core().value().text.startsWith(u"Tixtle\none"_s));
}

}  // namespace
}  // namespace tuvo
