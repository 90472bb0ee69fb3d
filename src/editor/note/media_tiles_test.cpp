/*
 * Checks how a note's media is sized and planned as tiles, where a dragged media line may land,
 * and how image and transfer states are shown. The tests pass plain values to free functions and
 * compare what comes back, so they share no state and can run in any order. In the texts, ▣ marks
 * the place of an attachment and counts as one character. The offsets given to the attachments
 * have to point at those marks, so a changed text needs changed offsets too.
 */
#include "editor/note/media_drag.h"
#include "editor/note/media_tiles.h"

#include "testing/attachment_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tuvo {
namespace {

// Has no attachment id, so it stands for an image that is not uploaded. The hash becomes part of
// the tile key, which is why tests that compare keys pass their own.
Attachment image(qsizetype offset, qint64 w = 4, qint64 h = 3, double factor = 1, QString hash = QStringLiteral("h")) {
  ImageAttachment img;
  img.width = w;
  img.height = h;
  img.widthFactor = factor;
  return {offset, hash, {}, QStringLiteral("image/png"), 10, std::nullopt, img};
}

Attachment video(qsizetype offset, qint64 w, qint64 h, QString hash = QStringLiteral("v")) {
  VideoAttachment v;
  v.width = w;
  v.height = h;
  return {offset, hash, {}, QStringLiteral("video/mp4"), 10, std::nullopt, v};
}

// Unlike the image and video builders, this one sets an attachment id.
Attachment voice(qsizetype offset) {
  return {offset, QStringLiteral("rec"), {}, QStringLiteral("audio/mp4"), 10, QStringLiteral("id"), VoiceAttachment{}};
}

TEST(MediaTileSize, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    int count;
    double aspect, width, maxHeight, factor;
    MediaTileSize expected;
  };
  // A grid ignores the aspect: two or four tiles make two columns, (600 − 8) / 2 = 296 wide and
  // 296 × 3 / 4 = 222 high, while three or five make three columns with two gaps of 8. A single
  // 4:3 tile in 600 × 300 would be 450 high at full width, so the height limit wins and gives 400
  // × 300. A factor of 0 or NaN counts as 1, and a negative width still yields a 1 × 1 tile.
  const Case cases[] = {
      {2, 4.0 / 3, 600, 0, 1, {296, 222, true}},
      {4, 1, 600, 0, 1, {296, 222, true}},
      {3, 1, 600, 0, 1, {(600 - 16) / 3.0, (600 - 16) / 3.0 * 3 / 4, true}},
      {5, 1, 600, 0, 1, {(600 - 16) / 3.0, (600 - 16) / 3.0 * 3 / 4, true}},
      {1, 4.0 / 3, 600, 300, 1, {400, 300, false}},
      {1, 16.0 / 9, 640, 0, 1, {640, 360, false}},
      {1, 1, 400, 0, 0.1, {100, 100, false}},  // below a quarter
      {1, 1, 400, 0, 0, {400, 400, false}},
      {1, 1, 400, 0, nan, {400, 400, false}},
      {1, 0, 400, 0, 1, {400, 400, false}},  // no aspect: square
      {1, 1, -5, 0, 1, {1, 1, false}},
  };
  for (const Case &c : cases) {
    const MediaTileSize got = mediaTileSize(c.count, c.aspect, c.width, c.maxHeight, c.factor);
    EXPECT_NEAR(got.width, c.expected.width, 1e-9) << c.count << " " << c.width;
    EXPECT_NEAR(got.height, c.expected.height, 1e-9) << c.count << " " << c.width;
    EXPECT_EQ(got.inGrid, c.expected.inGrid);
  }
}

// The marks sit at 6 and 7, at 9, and at 11 to 13, which gives a grid of two, a single image and a
// grid of three. Entry heights include the margin of 8: 222 + 8 = 230 in the grid and 300 + 8 =
// 308 for the single image.
TEST(MediaTiles, PlansSizesKeysAndGrids) {
  MediaTileInputs in;
  in.columnWidth = 600;
  in.availableHeight = 500;
  in.text = u"Title\n▣▣\n▣\n▣▣▣"_att;
  in.attachments = {image(6, 4, 3, 1, QStringLiteral("a")), image(7, 4, 3, 1, QStringLiteral("b")),
                    image(9, 4000, 3000), image(11), image(12), image(13)};
  const QList<MediaTilePlan> plans = planMediaTiles(in);
  ASSERT_EQ(plans.size(), 6);
  EXPECT_EQ(plans[0].key, QStringLiteral("note-image-a-6"));
  EXPECT_DOUBLE_EQ(plans[0].width, 296);
  EXPECT_DOUBLE_EQ(plans[0].height, 230);
  EXPECT_FALSE(plans[0].resizable);
  EXPECT_FALSE(plans[0].moves) << "not alone on its line";
  EXPECT_DOUBLE_EQ(plans[2].width, 400);
  EXPECT_DOUBLE_EQ(plans[2].height, 308);
  EXPECT_TRUE(plans[2].resizable);
  ASSERT_TRUE(plans[2].moves);
  EXPECT_TRUE(plans[2].moves->up);
  EXPECT_TRUE(plans[2].moves->down);
  EXPECT_TRUE(plans[3].size.inGrid);
  EXPECT_NEAR(plans[3].size.width, (600 - 16) / 3.0, 1e-9);

  // Scaled: computed unscaled, then multiplied.
  in.scale = 2;
  // The column and the available height double along with the scale, so the unscaled layout stays
  // the same and the entry becomes 308 × 2 = 616 high.
  in.columnWidth = 1200;
  in.availableHeight = 1000;
  EXPECT_DOUBLE_EQ(planMediaTiles(in)[2].height, 616);
}

TEST(MediaTiles, KindsAndTheirEntries) {
  MediaTileInputs in;
  in.columnWidth = 640;
  // An infinite height falls back to the default maximum of 420. A 16:9 video 640 wide is 360 high
  // and fits below it.
  in.availableHeight = std::numeric_limits<double>::infinity();
  in.text = u"t\n▣\n▣\n▣\n▣"_att;
  FileAttachment file{QStringLiteral("a.pdf")};
  // Videos without a size are laid out as 16:9. A hash starting with "shrinking-" changes the
  // kind, and the key then leaves out the offset.
  in.attachments = {voice(2), video(4, 0, 0), video(6, 0, 0, QStringLiteral("shrinking-x")),
                    Attachment(8, QStringLiteral("f"), {}, QStringLiteral("application/pdf"), 1, std::nullopt, file)};
  const QList<MediaTilePlan> p = planMediaTiles(in);
  EXPECT_EQ(p[0].key, QStringLiteral("note-voice-rec-2"));
  EXPECT_EQ(p[0].kind, MediaTileKind::voice);
  EXPECT_DOUBLE_EQ(p[0].height, 68);
  EXPECT_DOUBLE_EQ(p[0].width, 640);
  EXPECT_EQ(p[1].key, QStringLiteral("note-video-v-4"));
  EXPECT_NEAR(p[1].size.width / p[1].size.height, 16.0 / 9, 1e-9);
  EXPECT_DOUBLE_EQ(p[1].size.width, 640);  // the default maximum height leaves room
  EXPECT_EQ(p[2].key, QStringLiteral("note-video-shrink-shrinking-x"));
  EXPECT_EQ(p[2].kind, MediaTileKind::shrinkingVideo);
  EXPECT_EQ(p[3].key, QStringLiteral("note-file-f-8"));
  EXPECT_DOUBLE_EQ(p[3].height, 56);
  EXPECT_TRUE(planMediaTiles({}).isEmpty());
}

// The title room is added on top of tile and margin, 300 + 8 + 40 = 348. Once the note is
// read-only the same inputs give 308, and resizing and moving go away as well.
TEST(MediaTiles, TitleRoomOnlyInEditableNotesOnTheLeadingMediaLine) {
  MediaTileInputs in;
  in.columnWidth = 600;
  in.availableHeight = 500;
  in.text = u"▣\nText"_att;
  in.attachments = {image(0, 600, 300)};
  in.titleRoom = 40;
  in.leadingMedia = 1;
  MediaTilePlan p = planMediaTiles(in)[0];
  EXPECT_TRUE(p.titleTap);
  EXPECT_DOUBLE_EQ(p.titleRoom, 40);
  EXPECT_DOUBLE_EQ(p.height, 300 + 8 + 40);
  in.editable = false;
  p = planMediaTiles(in)[0];
  EXPECT_FALSE(p.titleTap);
  EXPECT_DOUBLE_EQ(p.height, 308);
  EXPECT_FALSE(p.resizable);
  EXPECT_FALSE(p.moves);
}

// The image takes up the range from 2 to 3. A selection from 1 to 3 covers it, one from 3 to 5
// starts just behind it, and a bare caret at 2 does not select it.
TEST(MediaTiles, SelectionCoversTheImage) {
  MediaTileInputs in;
  in.columnWidth = 600;
  in.text = u"a\n▣\nb"_att;
  in.attachments = {image(2)};
  in.selection = {1, 3};
  EXPECT_TRUE(planMediaTiles(in)[0].selected);
  in.selection = {3, 5};
  EXPECT_FALSE(planMediaTiles(in)[0].selected);
  in.selection = {2, 2};
  EXPECT_FALSE(planMediaTiles(in)[0].selected);
}

TEST(MediaLineMoves, UpAndDownByPlace) {
  struct Case {
    QString text;
    qsizetype offset;
    std::optional<MediaLineMoves> expected;
  };
  // A media line may go above the first line if that is media too, but not above a title. The
  // break at the end of "a\nb\n▣\n" opens no further line, so there is no move down. The last two
  // cases give nothing because the mark shares its line with "x" or the offset is not at a mark.
  const Case cases[] = {
      {u"Title\n▣\nend"_att, 6, MediaLineMoves{1, false, true}},  // under a title line
      {u"▣\n▣\nend"_att, 2, MediaLineMoves{1, true, true}},       // under a media line
      {u"a\nb\n▣"_att, 4, MediaLineMoves{2, true, false}},
      {u"a\nb\n▣\n"_att, 4, MediaLineMoves{2, true, false}},
      {u"a\nx▣\nb"_att, 3, std::nullopt},
      {u"a\nb"_att, 0, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(mediaLineMoves(c.text, c.offset, true), c.expected) << c.text.toStdString();
  EXPECT_FALSE(mediaLineMoves(u"a\n▣\nb"_att, 2, false));
}

TEST(MediaDrag, DropTargets) {
  const QString text = u"Title\n▣\none\ntwo\n| a |\n| - |\n| b |\nlast"_att;
  const auto target = [&](qsizetype source, qsizetype line, std::function<bool(qsizetype)> inside = {}) {
    MediaDropQuery q;
    q.sourceLine = source;
    q.pointerLine = line;
    q.insideBlock = std::move(inside);
    return mediaDropTarget(text, q);
  };
  EXPECT_EQ(target(1, 1), std::nullopt) << "own line";
  EXPECT_EQ(target(1, 2), std::nullopt) << "the next";
  EXPECT_EQ(target(1, 3), 3);
  EXPECT_EQ(target(3, 0), 1) << "never above the title";
  EXPECT_EQ(target(1, 99), 8) << "past the end: the end";
  const qsizetype row = mediaLineStart(text, 5);
  EXPECT_EQ(target(1, 5, [&](qsizetype start) { return start == row; }), std::nullopt);
  EXPECT_EQ(mediaDropTarget(u"▣\na\nb"_att, {2, 0, {}, {}, 0, {}}), 0) << "media first line: above allowed";

  // The pointer's line reaches from 100 to 124 with its middle at 112. A pointer at 113 is past
  // that, so the target is 4 instead of 3.
  MediaDropQuery below{1, 3, 100.0, 124.0, 113.0, {}};
  EXPECT_EQ(mediaDropTarget(text, below), 4) << "below the middle takes the next line";
}

// The step grows towards the edge: at 480 of 500 the pointer is 20 away, which gives 16 × (56 −
// 20) / 56, about 10.29. At the edge and beyond it stays at 16, and near the top it is negative.
TEST(MediaDrag, AutoScrollSteps) {
  EXPECT_NEAR(mediaAutoScrollStep(480, 500), 16 * 36.0 / 56, 1e-9);
  EXPECT_NEAR(mediaAutoScrollStep(480, 500), 10.29, 0.01);
  EXPECT_DOUBLE_EQ(mediaAutoScrollStep(500, 500), 16);
  EXPECT_DOUBLE_EQ(mediaAutoScrollStep(600, 500), 16);
  EXPECT_DOUBLE_EQ(mediaAutoScrollStep(0, 500), -16);
  EXPECT_DOUBLE_EQ(mediaAutoScrollStep(250, 500), 0);
}

TEST(ImageBlockRules, PictureBlurAndHandle) {
  Attachment a = image(0);
  ImageAttachment thumbed = *a.image();
  thumbed.thumbHash = QStringLiteral("t");
  const Attachment withThumb(0, QStringLiteral("h"), {}, QStringLiteral("image/png"), 1, std::nullopt, thumbed);
  EXPECT_FALSE(imageShowsThumbnail(withThumb, false));
  EXPECT_TRUE(imageShowsThumbnail(withThumb, true));
  // The image has its id but the thumbnail has none, so the tile falls back to the full image. The
  // same state still counts as needing an upload.
  EXPECT_FALSE(imageShowsThumbnail(withThumb.withAttachmentId(QStringLiteral("id")), true)) << "thumb not synced";
  EXPECT_TRUE(imageShowsThumbnail(withThumb.withAttachmentId(QStringLiteral("id")).withThumbId(QStringLiteral("t")), true));
  EXPECT_TRUE(imageNeedsUpload(withThumb.withAttachmentId(QStringLiteral("id"))));
  EXPECT_FALSE(imageNeedsUpload(a.withAttachmentId(QStringLiteral("id"))));

  EXPECT_EQ(imageBlurSigma(true, false, std::nullopt), 12);
  EXPECT_EQ(imageBlurSigma(false, true, 0.5), 5);
  // Unknown progress counts as nothing done and gives the full 10. At 1.0 nothing is left, so
  // there is no blur at all.
  EXPECT_EQ(imageBlurSigma(false, true, std::nullopt), 10);
  EXPECT_EQ(imageBlurSigma(false, true, 1.0), std::nullopt);
  EXPECT_EQ(imageBlurSigma(false, false, 0.2), std::nullopt);

  // The new width is divided by the available one and kept within 0.25 and 1: (200 − 150) / 400 =
  // 0.125 is raised to 0.25, and (200 + 400) / 400 = 1.5 is cut to 1. With no available width
  // there is no factor.
  EXPECT_EQ(imageHandleFactor(200, -150, 400), 0.25);
  EXPECT_EQ(imageHandleFactor(200, 400, 400), 1.0);
  EXPECT_EQ(imageHandleFactor(200, 100, 400), 0.75);
  EXPECT_EQ(imageHandleFactor(200, 100, 0), std::nullopt);
}

TEST(TransferBadges, Texts) {
  // Percentages are rounded, so 0.5 % shows as 1 and 0.4 % as 0. Preparing takes precedence over a
  // known progress.
  EXPECT_EQ(uploadBadgeText(false, 0.005), QStringLiteral("Uploading 1%"));
  EXPECT_EQ(uploadBadgeText(false, 0.004), QStringLiteral("Uploading 0%"));
  EXPECT_EQ(uploadBadgeText(false, 1.0), QStringLiteral("Uploading 100%"));
  EXPECT_EQ(uploadBadgeText(false, std::nullopt), QStringLiteral("Waiting to upload\u2026"));
  EXPECT_EQ(uploadBadgeText(true, 0.5), QStringLiteral("Preparing\u2026"));

  EXPECT_TRUE(downloadCanOpen(QStringLiteral("https://example.org/a.png"), false));
  EXPECT_FALSE(downloadCanOpen(QStringLiteral("https://example.org/a.png"), true)) << "compact";
  // An ftp address cannot be opened, yet its host still appears in the failure text. An address
  // that does not parse leaves the host out.
  EXPECT_FALSE(downloadCanOpen(QStringLiteral("ftp://files.example.org/a.png"), false));
  EXPECT_EQ(downloadFailureText(QStringLiteral("ftp://files.example.org/a.png")),
            QStringLiteral("Couldn't load image from files.example.org"));
  EXPECT_EQ(downloadFailureText(QStringLiteral("::not a url")), QStringLiteral("Couldn't load image"));
  EXPECT_EQ(downloadingText(QStringLiteral("http://pics.example.org/x")),
            QStringLiteral("Downloading from pics.example.org\u2026"));
}

}  // namespace
}  // namespace tuvo
