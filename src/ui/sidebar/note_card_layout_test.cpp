/*
 * Checks the layout rules against widths that can be added up by hand, using a measurer with a
 * fixed width per character instead of real fonts. Notes are built in memory and mostly summarised
 * by summarizeNote, so the card tests cover the summary and the layout together. The last tests
 * cover the specks and ruled lines of the paper background. No test leaves state behind for
 * another, so they can run in any order.
 */
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/paper_layout.h"

#include "core/text/attachment_char.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Every character is 6 px wide: widths are easy to reason about.
const TextMeasurer kSixPx = [](const QString &text) { return 6.0 * double(text.size()); };

// Every note made here has the same id, which suits tests that look at one note at a time.
Note cardNote(const QString &body, QList<Attachment> attachments = {}) {
  NoteData d;
  d.id = u"n"_s;
  d.body = body;
  d.attachments = std::move(attachments);
  return Note(std::move(d));
}

// Walks the width down past each point where the footer has to give something up, with all other
// inputs unchanged.
TEST(NoteCardFooterTest, ShrinksTagNameThenTextThenMedia) {
  CardFooterInputs in;
  in.text = u"Today, 12:00"_s;  // 72 px
  in.shortText = u"Today"_s;     // 30 px
  in.showTagName = true;
  in.tagCount = 5;
  in.firstTagName = u"Work"_s;  // 24 px
  in.mediaGlyphs = 2;
  in.checklistTotal = 3;
  // Glyphs 32, tags 22 + 4 + 24, gaps 8 + 4, ring 17, text 72.
  EXPECT_DOUBLE_EQ(cardFooterWidth(in, in.text, true, 2, kSixPx), 183);
  struct Case {
    double width;
    bool tagName;
    QString text;
    int media;
  };
  // The widths sit on the edges: 183 fits exactly and 182 does not. Dropping the name saves 4 +
  // 24, leaving 155; the short text saves 72 - 30, leaving 113; the second glyph saves 14 + 4,
  // leaving 95. At 10 nothing fits, and the smallest form comes back.
  const QList<Case> cases{
      {183, true, u"Today, 12:00"_s, 2},
      {182, false, u"Today, 12:00"_s, 2},  // 155 without the name
      {154, false, u"Today"_s, 2},         // 113 with the short text
      {112, false, u"Today"_s, 1},
      {10, false, u"Today"_s, 1},  // never fewer than one glyph
  };
  for (const Case &c : cases) {
    const CardFooterFit fit = fitCardFooter(in, c.width, kSixPx);
    EXPECT_EQ(fit.showTagName, c.tagName) << c.width;
    EXPECT_EQ(fit.text, c.text) << c.width;
    EXPECT_EQ(fit.mediaGlyphs, c.media) << c.width;
  }
}

TEST(NoteCardFooterTest, TagDotsAndViewOnlyEstimates) {
  CardFooterInputs in;
  // Without tags there is no part at all, so the leading 8 is missing too and the width is 0. Five
  // tags measure the same as three.
  for (const auto &[tags, dots] : QList<std::pair<int, double>>{{0, 0}, {1, 6}, {3, 22}, {5, 22}}) {
    in.tagCount = tags;
    EXPECT_DOUBLE_EQ(cardFooterWidth(in, {}, false, 0, kSixPx), tags ? 8 + dots : 0) << tags;
  }
  // The loop leaves five tags behind, which would add their dots and a gap to the next sum.
  in.tagCount = 0;
  in.viewOnly = true;
  // "View only" has 9 characters, so 54 px, and the whole comes to 80.
  EXPECT_DOUBLE_EQ(cardFooterWidth(in, {}, false, 0, kSixPx), 8 + 18 + 54);
}

TEST(NoteCardTest, StylesChooseSharedGlyphOrViewOnlyAndMedia) {
  const CardFooterChoice card = cardFooterChoice(NoteRowStyle::card);
  const CardFooterChoice grid = cardFooterChoice(NoteRowStyle::gridCard);
  EXPECT_TRUE(card.sharedGlyph);
  EXPECT_FALSE(card.viewOnlyLabel);
  EXPECT_FALSE(grid.sharedGlyph);
  EXPECT_TRUE(grid.viewOnlyLabel);
  EXPECT_TRUE(grid.tagName);
  EXPECT_FALSE(grid.shortText);
  EXPECT_EQ(card.maxMediaGlyphs, 2);

  NoteSummary all;
  // The kinds are given out of order on purpose: voice and video must still come first, and the
  // limit of two then cuts the image.
  all.attachmentKinds = {NoteMedia::image, NoteMedia::voice, NoteMedia::video};
  EXPECT_EQ(mediaGlyphKinds(all).mid(0, card.maxMediaGlyphs), (QList<NoteMedia>{NoteMedia::voice, NoteMedia::video}));
}

TEST(NoteCardTest, PreviewFallbacks) {
  struct Case {
    QString body;
    QSet<NoteMedia> kinds;
    QString text;
    bool fallback;
  };
  const QList<Case> cases{
      {u""_s, {}, u"No text yet"_s, true},
      {u"Title only"_s, {}, u"No text yet"_s, true},
      {u"Title\nsecond"_s, {}, u"second"_s, false},
      {u"Memo"_s, {NoteMedia::voice}, u"Voice note"_s, true},
      {u"Trip"_s, {NoteMedia::video, NoteMedia::image}, u"Image"_s, true},
      {u"Clip"_s, {NoteMedia::video}, u"Video"_s, true},
  };
  for (const Case &c : cases) {
    // The preview line comes from the body, but the kinds are set by hand, so the media cases need
    // no real attachments.
    NoteSummary s = summarizeNote(cardNote(c.body));
    s.attachmentKinds = c.kinds;
    const CardPreview p = cardPreviewText(cardNote(c.body), s, std::nullopt);
    EXPECT_EQ(p.text, c.text) << c.body.toStdString();
    EXPECT_EQ(p.fallback, c.fallback) << c.body.toStdString();
  }
  // Holds both a line and its result, to show that the result wins over the line and that a search
  // snippet wins over both.
  NoteSummary computed;
  computed.previewLine = u"a + b"_s;
  computed.previewResult = u"5"_s;
  computed.previewIsComputation = true;
  EXPECT_EQ(cardPreviewText(cardNote(u"x\na + b"_s), computed, std::nullopt).text, u"5"_s);
  EXPECT_EQ(cardPreviewText(cardNote(u"x\na + b"_s), computed, u"snippet"_s).text, u"snippet"_s);
}

// Only the position and the details matter to these tests; the other values are fillers shared by
// all attachments.
Attachment heldAttachment(qsizetype at, Attachment::Details details) {
  return Attachment(at, QString(64, u'a'), QByteArray(32, 'k'), u"application/octet-stream"_s, 10, std::nullopt,
                    std::move(details));
}

TEST(TouchRowTest, HoldsInOrderWithLengthsAndCounts) {
  VoiceAttachment minuteAndHalf;
  minuteAndHalf.durationMs = 90'000;
  VoiceAttachment threeQuarters;
  threeQuarters.durationMs = 45'000;
  VideoAttachment clip;
  clip.durationMs = 3'725'000;
  const QChar anchor = kAttachmentChar;
  // The three lines take 5 + 14 + 11 = 30 characters, so the six anchors stand at 30 to 35,
  // matching the positions given to the attachments. Inserting text before them means shifting
  // those numbers.
  const Note note = cardNote(u"Trip\n- [x] tickets\n- [ ] bags\n"_s + QString(6, anchor),
                             {heldAttachment(30, minuteAndHalf), heldAttachment(31, threeQuarters),
                              heldAttachment(32, clip), heldAttachment(33, ImageAttachment{}),
                              heldAttachment(34, ImageAttachment{}), heldAttachment(35, ImageAttachment{})});
  const NoteSummary summary = summarizeNote(note);
  const QList<RowHold> holds = touchRowHolds(note, summary, u"Ann is here"_s, true);
  // The voice lengths add up to 90 + 45 = 135 seconds, shown as 2:15, and the clip's 3725 seconds
  // are 1 hour, 2 minutes and 5 seconds.
  const QList<RowHold> expected{{RowHoldKind::live, u"Ann is here"_s},
                                {RowHoldKind::checklist, u"1 of 2"_s},
                                {RowHoldKind::voice, u"2:15"_s},
                                {RowHoldKind::video, u"1:02:05"_s},
                                {RowHoldKind::image, u"3"_s},
                                {RowHoldKind::viewOnly, u"View only"_s}};
  EXPECT_EQ(holds, expected);
  EXPECT_TRUE(touchRowHolds(cardNote(u"Plain\nnote"_s), summarizeNote(cardNote(u"Plain\nnote"_s)), std::nullopt, false)
                  .isEmpty());
  // 15 * 1.3 is exactly the limit of 19.5 and counts as large; 15 * 1.25 = 18.75 does not.
  EXPECT_TRUE(touchTextIsLarge(1.3));
  EXPECT_FALSE(touchTextIsLarge(1.25));
}

TEST(CountTextTest, ScaledSizesAndCounts) {
  // 2.0 is held to 1.4, giving 32 * 1.4 = 44.8, and 0.9 is raised to 1. The 1.2 lies within the
  // range and applies as it is.
  EXPECT_DOUBLE_EQ(scaledSize(2.0, 32), 44.8);
  EXPECT_DOUBLE_EQ(scaledSize(0.9, 32), 32);
  EXPECT_DOUBLE_EQ(scaledSize(1.2, 48), 57.6);
  EXPECT_EQ(formatNoteCount(0), u"0 notes"_s);
  EXPECT_EQ(formatNoteCount(1), u"1 note"_s);
  EXPECT_EQ(formatNoteCount(1000), u"1000 notes"_s);
  EXPECT_EQ(countParts(0, 0), QStringList{});
  EXPECT_EQ(countParts(1, 1), (QStringList{u"1 note"_s, u"1 folder"_s}));
  EXPECT_EQ(countParts(0, 3), QStringList{u"3 folders"_s});
}

TEST(PaperLayoutTest, NotepadSpeckCountsAndRepeatability) {
  EXPECT_EQ(notepadSpeckCount(400, 300), 20);
  // This area is ten times the one above, yet the expected count is 150 and not 200: the number
  // does not keep growing in step with the area.
  EXPECT_EQ(notepadSpeckCount(1200, 1000), 150);
  EXPECT_EQ(notepadSpeckCount(0, 300), 0);
  const QList<QLineF> specks = notepadSpecks(400, 300);
  // Stops the test if the count is off, before the specks are compared and walked through.
  ASSERT_EQ(specks.size(), 20);
  EXPECT_EQ(notepadSpecks(400, 300), specks) << "the same texture on every paint";
  for (const QLineF &s : specks) {
    EXPECT_GE(s.p1().x(), 0);
    EXPECT_LT(s.p1().x(), 400);
    // The length is computed back from the end points, so both limits allow for a little rounding.
    EXPECT_GE(s.length(), 1.2 - 1e-9);
    EXPECT_LE(s.length(), 5.0 + 1e-9);
  }
}

TEST(PaperLayoutTest, RuledLinesFollowTheScroll) {
  // The numbers follow from 18 + 24 less the scroll, less half a pixel: 42 - 10 - 0.5 = 31.5. At a
  // scroll of 50 that line has left the top, and the next one, 24 lower, is at 15.5. No scroll
  // value gives the same as a scroll of 0.
  EXPECT_DOUBLE_EQ(ruledLineYs(300, 24, 18, 10).value(0), 31.5);
  EXPECT_DOUBLE_EQ(ruledLineYs(300, 24, 18, 50).value(0), 15.5);
  EXPECT_DOUBLE_EQ(ruledLineYs(300, 24, 18, std::nullopt).value(0), 41.5);
  EXPECT_EQ(ruledLineYs(100, 24, 18, 0).size(), 3);  // 42, 66, 90
  // A spacing of zero must give no lines, as steps of zero would never reach the bottom.
  EXPECT_TRUE(ruledLineYs(100, 0, 18, 0).isEmpty());
}

}  // namespace
}  // namespace tuvo
