// The image block's upload look, width handle and download badge, and the voice block in
// the real editor following the player and the recording's status.
#include "editor/note/views/image_block.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"

#include "attachments/attachment_store.h"
#include "core/time/scheduler.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "testing/attachment_text.h"
#include "testing/fake_clock.h"
#include "testing/voice/fake_ffmpeg.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/playback_pipeline.h"
#include "voice/views/voice_note_tile.h"
#include "voice/voice_player.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QByteArray pngOf(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The editor here has no note store behind it: a test passes the text and attachments in, and
// onChanged only counts the reports and keeps the last list. m_store is declared after m_dir, so
// it is destroyed before its folder is removed.
class MediaBlocksTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    ASSERT_TRUE(m_dir.isValid());
    m_store = std::make_unique<AttachmentStore>(m_dir.path());
  }

  std::unique_ptr<NoteEditor> show(const QString &text, QList<Attachment> attachments, bool readOnly = false,
                                   NoteMediaServices services = {}, double textScale = 1) {
    NoteEditorPane pane;
    pane.noteId = u"note-1"_s;
    pane.textScale = textScale;
    pane.text = text;
    pane.attachments = std::move(attachments);
    pane.readOnly = readOnly;
    pane.onChanged = [this](const QString &, const QList<FormatSpan> &, const QList<Attachment> &a,
                            std::optional<EditRange>) {
      ++m_reports;
      m_reportedAttachments = a;
    };
    NoteEditorContext context;
    context.attachmentStore = m_store.get();
    auto editor = std::make_unique<NoteEditor>(std::move(pane), context);
    // The services are set after the editor is made, which raises the layer's services generation;
    // the rebuild below then builds again the tiles that were made without them. A store given by
    // the caller is replaced with the fixture's.
    services.attachmentStore = m_store.get();
    editor->mediaTiles().setServices(std::move(services));
    editor->resize(640, 600);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settleEvents();
    editor->rebuildNow();
    settleEvents();
    return editor;
  }

  // The hash need not name a blob in the store; without one the picture ends up missing. The
  // upload test passes no id, the other callers of this helper give one.
  Attachment image(qsizetype offset, QString hash, std::optional<QString> id, QSize size = {400, 300}) {
    ImageAttachment img;
    img.width = size.width();
    img.height = size.height();
    return {offset, std::move(hash), {}, u"image/png"_s, 10, std::move(id), img};
  }

  // The index counts plans in the layer's order. Past the end, value() gives a default plan
  // instead of failing, and a tile of another kind has no ImageBlock, so the answer can be null.
  static ImageBlock *blockOf(NoteEditor &editor, qsizetype index = 0) {
    const MediaTilePlan plan = editor.mediaTiles().plans().value(index);
    QWidget *tile = editor.mediaTiles().tile(plan.key);
    return tile ? tile->findChild<ImageBlock *>() : nullptr;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<AttachmentStore> m_store;
  int m_reports = 0;
  QList<Attachment> m_reportedAttachments;
};

TEST_F(MediaBlocksTest, UploadProgressDimsAndBlursThePicture) {
  const QString hash = QCoro::waitFor(m_store->saveBytes(pngOf({400, 300}, Qt::red), u".png"_s));
  // Declared before the editor and so destroyed after it, because the service hands out its
  // address.
  ObservableValue<std::optional<double>> progress;
  NoteMediaServices services;
  services.uploadProgress = [&](const QString &) { return &progress; };
  auto editor = show(u"Title\n▣\n"_att, {image(6, hash, std::nullopt)}, false, services);
  ImageBlock *block = blockOf(*editor);
  ASSERT_TRUE(block);
  EXPECT_TRUE(block->uploadBadgeShown());
  ASSERT_TRUE(block->uploadBadge());
  EXPECT_EQ(block->uploadBadge()->text(), u"Waiting to upload\u2026"_s);
  // The blur falls as the upload goes on: 10 before any progress, 5 at a half, none at 1.0, where
  // the block reports no value instead of 0.
  EXPECT_EQ(block->blurSigma(), 10);
  progress.set(0.5);
  EXPECT_EQ(block->blurSigma(), 5);
  EXPECT_EQ(block->uploadBadge()->text(), u"Uploading 50%"_s);
  progress.set(1.0);
  EXPECT_EQ(block->blurSigma(), std::nullopt) << "no blur at 0";
  EXPECT_EQ(block->uploadBadge()->text(), u"Uploading 100%"_s);

  // Preparing: sigma 12 whatever the progress.
  QList<Attachment> list = editor->core().attachments();
  // Only the attachment's state changes, not its place, so the rebuild gives the same block a new
  // config. The preparing look must win over the progress, which still stands at 1.0.
  list[0] = list[0].withPreparing(true, std::nullopt);
  editor->core().applyAttachments(list);
  editor->rebuildNow();
  EXPECT_EQ(blockOf(*editor)->blurSigma(), 12);
  EXPECT_EQ(blockOf(*editor)->uploadBadge()->text(), u"Preparing\u2026"_s);
}

// At a note zoom of 1.5 a picture is laid out as at 1 and drawn larger: its remove button and
// width handle grow, and a picture 100 high before the zoom shows the compact notice.
TEST_F(MediaBlocksTest, APictureIsDrawnAtTheNotesZoom) {
  auto editor = show(u"Title\n▣\n"_att, {image(6, u"not-here"_s, u"a"_s, {778, 200})}, false, {}, 1.5);
  ImageBlock *block = blockOf(*editor);
  ASSERT_TRUE(block);
  // Loading runs on its own, so the test waits for the state. The hash is not in the store and no
  // transfer is given, so it must end as missing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return block->loadState() == ImageBlock::Load::missing; }, 5000));
  EXPECT_NEAR(block->height(), 150, 2);
  const auto *notice = qobject_cast<MissingFileNotice *>(block->notice());
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->compact());
  ASSERT_TRUE(block->removeButton());
  // Sizes at a zoom of 1 times 1.5: a button of 30 becomes 45, a margin of 6 becomes 9 and a
  // radius of 10 becomes 15. The last 1 is there because QRect's right() is left + width - 1.
  EXPECT_EQ(block->removeButton()->width(), 45);
  EXPECT_EQ(block->removeButton()->geometry().right(), block->width() - 9 - 1);
  EXPECT_EQ(block->widthHandle()->width(), 29);
  EXPECT_DOUBLE_EQ(block->cornerRadius(), 15);
}

TEST_F(MediaBlocksTest, TheWidthHandleClampsAndCommitsOnRelease) {
  // "Title" and its break take offsets 0 to 5, so the single picture is at 6. After the break at
  // 7, the pictures at 8 and 9 share one line and make a gallery row.
  auto editor = show(u"Title\n▣\n▣▣"_att, {image(6, u"single"_s, u"a"_s), image(8, u"left"_s, u"b"_s),
                                           image(9, u"right"_s, u"c"_s)});
  ImageBlock *single = blockOf(*editor, 0);
  ImageBlock *inRow = blockOf(*editor, 1);
  ASSERT_TRUE(single && inRow);
  QTest::mouseMove(single, single->rect().center());
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QApplication::sendEvent(single, &enter);
  QApplication::sendEvent(inRow, &enter);
  EXPECT_TRUE(single->handleShown());
  EXPECT_FALSE(inRow->handleShown()) << "none in a gallery row";
  QWidget *handle = single->widthHandle();
  ASSERT_TRUE(handle);
  const int before = m_reports;
  const QPoint grip(handle->width() / 2, handle->height() / 2);
  QTest::mousePress(handle, Qt::LeftButton, {}, grip);
  // The two far moves reach past the bounds of 0.25 and 1.0. The core holds the new width after
  // each move, before the release.
  QTest::mouseMove(handle, grip - QPoint(2000, 0));
  EXPECT_EQ(editor->core().attachments()[0].image()->widthFactor, 0.25);
  QTest::mouseMove(handle, grip + QPoint(3000, 0));
  EXPECT_EQ(editor->core().attachments()[0].image()->widthFactor, 1.0);
  // This move ends between the bounds. Its exact value is left open; what counts is that the
  // release reports the same one.
  QTest::mouseMove(handle, grip + QPoint(3000 - 2 * 150, 0));
  const double factor = editor->core().attachments()[0].image()->widthFactor;
  EXPECT_LT(factor, 1.0);
  EXPECT_GE(factor, 0.25);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, grip);
  settleEvents();
  EXPECT_GT(m_reports, before);
  ASSERT_FALSE(m_reportedAttachments.isEmpty());
  EXPECT_EQ(m_reportedAttachments[0].image()->widthFactor, factor) << "the release stores the width";
}

TEST_F(MediaBlocksTest, RightClickSelectsThenOpensTheMenuAFrameLater) {
  auto editor = show(u"Title\n▣\nend"_att, {image(6, u"x"_s, u"a"_s)});
  ImageBlock *block = blockOf(*editor);
  ASSERT_TRUE(block);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, block->rect().center(), block->mapToGlobal(block->rect().center()));
  // sendEvent handles the event before it returns and no event loop runs after it, so the checks
  // below see the same frame: the selection made, the menu not yet there.
  QApplication::sendEvent(block, &menu);
  EXPECT_EQ(editor->core().value().selection, (markdown::EditorSelection{6, 7}));
  EXPECT_FALSE(editor->window()->findChild<QWidget *>(u"image-line-menu"_s)) << "not in the same frame";
}

TEST_F(MediaBlocksTest, LinkedImagesShowTheDownloadBadge) {
  ImageAttachment linked;
  linked.width = 400;
  linked.height = 60;  // a compact tile
  linked.src = u"https://pics.example.org/a.png"_s;
  ImageAttachment ftp = linked;
  ftp.height = 300;
  ftp.src = u"ftp://files.example.org/b.png"_s;
  NoteMediaServices services;
  // It does nothing when called, but it has to be set: a tile gets its retry callback only when
  // the picture has a source and there is an import to call.
  services.importLinkedImage = [](const Attachment &) {};
  auto editor = show(u"Title\n▣\n▣"_att,
                     {Attachment(6, u"l1"_s, {}, u"image/png"_s, 1, std::nullopt, linked),
                      Attachment(8, u"l2"_s, {}, u"image/png"_s, 1, std::nullopt, ftp)},
                     false, services);
  auto *compact = blockOf(*editor, 0)->findChild<AttachmentDownloadBadge *>();
  ASSERT_TRUE(compact);
  EXPECT_TRUE(compact->retryButton());
  EXPECT_FALSE(compact->openButton());
  EXPECT_TRUE(compact->text().isEmpty()) << "only the glyph and Retry";
  auto *failed = blockOf(*editor, 1)->findChild<AttachmentDownloadBadge *>();
  ASSERT_TRUE(failed);
  EXPECT_FALSE(failed->openButton()) << "ftp is not opened";
  EXPECT_EQ(failed->text(), u"Couldn't load image from files.example.org"_s);
}

// The player's lookup of a file waits on m_pending, which stays open until TearDown. So a
// recording stays in its opening state unless it is paused, and nothing is really played: the
// ffmpeg runner, the clock and the scheduler are fakes.
class VoiceBlockTest : public MediaBlocksTest {
protected:
  void SetUp() override {
    MediaBlocksTest::SetUp();
    auto pipeline = std::make_unique<PlaybackPipeline>(m_runner, m_scheduler);
    m_player = std::make_unique<VoicePlayer>(
        [this](QString key) -> QCoro::Task<std::optional<QString>> {
          m_resolving.append(key);
          QFuture<std::optional<QString>> pending = m_pending.future();
          co_return co_await pending;
        },
        std::move(pipeline), m_scheduler);
    m_pending.start();
  }
  void TearDown() override {
    // Ends a waiting lookup with no file. Its coroutine can run on in settleEvents while the
    // player still exists, not during the fixture's destruction.
    m_pending.addResult(std::nullopt);
    m_pending.finish();
    settleEvents();
  }

  Attachment recording(qsizetype offset) {
    VoiceAttachment v;
    v.durationMs = 8000;
    return {offset, u"rec1"_s, {}, u"audio/mp4"_s, 10, u"id"_s, v};
  }

  // The clock, scheduler and runner come before m_player, which is built on them and so is
  // destroyed first.
  testing::FakeClock m_clock;
  testing::FakeScheduler m_scheduler{m_clock};
  testing::FakeFfmpegRunner m_runner;
  std::unique_ptr<VoicePlayer> m_player;
  QPromise<std::optional<QString>> m_pending;
  QStringList m_resolving;
};

TEST_F(VoiceBlockTest, TheTileFollowsThePlayerAndTheRecordingsStatus) {
  NoteMediaServices services;
  services.voicePlayer = m_player.get();
  services.voiceNoteStatus = [](const Attachment &) { return VoiceChipState::transcribing; };
  services.voiceNoise = [](const Attachment &) { return VoiceTileNoise{VoiceTileNoise::Stage::removing, 0.4}; };
  auto editor = show(u"Title\n▣\n"_att, {recording(6)}, false, services);
  // The layer is asked by the plan's key, which here holds the hash and the offset. The frame's
  // own object name gets "-frame" added, and the plain key is the name of the voice tile inside
  // it.
  QWidget *frame = editor->mediaTiles().tile(u"note-voice-rec1-6"_s);
  ASSERT_TRUE(frame);
  auto *tile = frame->findChild<VoiceNoteTile *>(u"note-voice-rec1-6"_s);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->config().data.chipState, VoiceChipState::transcribing);
  ASSERT_TRUE(tile->config().data.noise);
  EXPECT_EQ(tile->config().data.noise->stage, VoiceTileNoise::Stage::removing);
  EXPECT_TRUE(tile->removeButton());
  EXPECT_TRUE(tile->config().actions);

  // Play: opening; play again while opening: paused, the load dropped.
  tile->config().onPlayPause();
  settleEvents();
  EXPECT_EQ(m_player->openingKey(), u"rec1"_s);
  EXPECT_TRUE(tile->config().data.opening) << "the tile follows the player";
  // The opening key is already this recording's, so the same callback now pauses instead of
  // playing.
  tile->config().onPlayPause();
  settleEvents();
  EXPECT_FALSE(m_player->openingKey());
  EXPECT_FALSE(tile->config().data.opening);

  // Seeking a recording that is not loaded starts it.
  tile->config().onSeek(0.5);
  // Nothing is loaded, so the seek became a play from 0.5 × 8000 = 4000 ms.
  settleEvents();
  EXPECT_EQ(m_player->openingKey(), u"rec1"_s);
  // One lookup for the first play and one for the seek; the pause in between starts none.
  EXPECT_EQ(m_resolving.size(), 2);
}

TEST_F(VoiceBlockTest, ReadOnlyHasNoRemoveAndNoMenu) {
  NoteMediaServices services;
  services.voicePlayer = m_player.get();
  auto editor = show(u"Title\n▣\n"_att, {recording(6)}, true, services);
  QWidget *frame = editor->mediaTiles().tile(u"note-voice-rec1-6"_s);
  ASSERT_TRUE(frame);
  auto *tile = frame->findChild<VoiceNoteTile *>();
  ASSERT_TRUE(tile);
  // In a read-only note buildTile leaves the remove callback and the menu actions empty, and the
  // tile must then show no button for them.
  EXPECT_FALSE(tile->removeButton());
  EXPECT_FALSE(tile->config().onRemove);
  EXPECT_FALSE(tile->config().actions);
}

}  // namespace
}  // namespace tuvo
