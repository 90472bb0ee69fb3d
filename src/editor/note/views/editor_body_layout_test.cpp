/*
 * Checks the note body's text styles, its column arithmetic, the title's measurements and a few
 * small views. Most cases call plain functions and compare exact numbers, so a changed constant
 * shows up here as a failure. The later ones build real widgets or styled text runs, and the code
 * header is tested through an actual mouse click.
 */
#include "editor/note/views/calculation_intro_card.h"
#include "editor/note/views/code_block_header_bar.h"
#include "editor/note/views/editor_body_layout.h"
#include "editor/note/views/newer_version_block.h"
#include "editor/note/views/note_body_style.h"
#include "editor/note/views/title_measure.h"
#include "testing/test_environment.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/ui_theme.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(NoteBodyStyle, FamilySizeAndLineHeightFollowTheWritingFontAndZoom) {
  struct Case {
    WritingFont font;
    double zoom;
    QString family;
    double size;
  };
  const Case cases[] = {
      {WritingFont::pixel, 1.5, u"Geist Pixel"_s, 17 * 1.5},
      {WritingFont::mixed, 1, u"Geist"_s, 15},
      {WritingFont::clean, 2, u"Geist"_s, 30},
      {WritingFont::monospace, 1, u"Geist Mono"_s, 13},
      {WritingFont::handwritten, 1, u"Shantell Sans"_s, 15},
  };
  for (const Case &c : cases) {
    const TextStyle style = noteBodyTextStyle(Colour::black(), c.font, c.zoom);
    EXPECT_EQ(style.family, c.family);
    EXPECT_DOUBLE_EQ(*style.fontSize, c.size);
    // Every line 24 × zoom pixels high.
    EXPECT_DOUBLE_EQ(*style.fontSize * *style.height, 24 * c.zoom) << c.family.toStdString();
    EXPECT_EQ(style.weight, 400);
    EXPECT_EQ(style.features, (QList<FontFeature>{{u"tnum"_s, 1}}));
  }
}

TEST(EditorBodyLayout, PaddingAndColumnFollowTheWidth) {
  const EditorPadding base = basePadding(false, false);
  EXPECT_EQ(base, (EditorPadding{28, 47, 28, 20}));
  EXPECT_EQ(basePadding(true, false), (EditorPadding{28, 0, 28, 0}));
  EXPECT_EQ(basePadding(false, true).top, 47 + 25);

  struct Case {
    double width;
    double side;
    double column;
    double media;
  };
  // The first row would have a column of 40 - 56 = -16, held at 0, and media of -8, held at 1. At
  // 736 the base padding and the centring both give 28, which is where the column stops growing.
  const Case cases[] = {
      {40, 28, 0, 1},  // narrower than both paddings: nothing fails
      {600, 28, 544, 536},
      {736, 28, 680, 672},
      {1000, 160, 680, 672},  // the column is centred and at most 680 wide
  };
  for (const Case &c : cases) {
    const BodyGeometry g = bodyGeometry(c.width, base, 1);
    EXPECT_DOUBLE_EQ(g.sidePadding, c.side) << c.width;
    EXPECT_DOUBLE_EQ(g.columnWidth, c.column) << c.width;
    EXPECT_DOUBLE_EQ(g.mediaMaxWidth, c.media) << c.width;
  }
  const BodyGeometry zoomed = bodyGeometry(600, base, 1.5);
  EXPECT_DOUBLE_EQ(zoomed.lineHeight, 36);
  EXPECT_DOUBLE_EQ(zoomed.titleGapUnit, 56.5 * 1.5);
  // The window's zoom grows the frame: the paddings, the widest column and the media's gap.
  EXPECT_EQ(basePadding(false, true, 1.25), (EditorPadding{35, (47 + 25) * 1.25, 35, 25}));
  // At a window zoom of 1.25 the widest column is 680 * 1.25 = 850, leaving (1000 - 850) / 2 = 75
  // at each side; the media gap of 8 becomes 10.
  const BodyGeometry wide = bodyGeometry(1000, basePadding(false, false, 1.25), 1.25, 1, 1.25);
  EXPECT_DOUBLE_EQ(wide.sidePadding, 75);
  EXPECT_DOUBLE_EQ(wide.columnWidth, 850);
  EXPECT_DOUBLE_EQ(wide.mediaMaxWidth, 840);
  // Too narrow for the widest column, so the zoomed padding decides: 600 - 2 * 35 = 530.
  EXPECT_DOUBLE_EQ(bodyGeometry(600, basePadding(false, false, 1.25), 1, 1, 1.25).columnWidth, 530);
  EXPECT_TRUE(showsAssistantCorner(800));
  EXPECT_FALSE(showsAssistantCorner(799.99));
}

TEST(EditorBodyLayout, BackgroundScalesTheSurfaceOpacity) {
  const UiThemePtr theme = ThemePalettes::riverbankLight()->copyWith([](UiTheme &t) {
    t.surface = Colour::rgb(0x102030).withAlpha(0.8);
    t.glassOpacity = 0.5;
  });
  // The surface's own 0.8 times 0.5. The second theme keeps the 0.8, so a factor of 3 would give
  // 2.4 without the clamp.
  EXPECT_DOUBLE_EQ(editorBackground(*theme).a, 0.4);
  const UiThemePtr over = theme->copyWith([](UiTheme &t) { t.glassOpacity = 3; });
  EXPECT_DOUBLE_EQ(editorBackground(*over).a, 1.0);
}

TEST(TitleMeasure, MediaLinesAndTitleGap) {
  const QString m = QString(kAttachmentChar);
  // The run counts only when attachments fill the line: one letter after them makes it 0, as does
  // an offset past the end of the text.
  EXPECT_EQ(attachmentRunLength(m + m + u"\nx"_s, 0), 2);
  EXPECT_EQ(attachmentRunLength(m + u"a"_s, 0), 0);
  EXPECT_EQ(attachmentRunLength(u""_s, 0), 0);
  EXPECT_EQ(attachmentRunLength(u"a\n"_s, 5), 0);

  EXPECT_TRUE(noteStartsWithMedia(m + m, true));
  EXPECT_FALSE(noteStartsWithMedia(m + m, false));
  // One empty line may come before the media, but not two, and not a line with a title.
  EXPECT_TRUE(noteStartsWithMedia(u"\n"_s + m, true));
  EXPECT_FALSE(noteStartsWithMedia(u"\n\n"_s + m, true));
  EXPECT_FALSE(noteStartsWithMedia(u"Title\n"_s + m, true));
  EXPECT_FALSE(noteStartsWithMedia(u""_s, true));

  // One row 30 high in a column 600 wide, with a gap unit of 56.5.
  const TitleLayout title = titleLayoutFromRows({30}, 600, 56.5);
  EXPECT_DOUBLE_EQ(title.titleHeight, 30);
  EXPECT_EQ(title.lastLineRect, QRectF(0, 0, 600, 30));
  EXPECT_DOUBLE_EQ(title.extraHeight, 56.5);
  EXPECT_EQ(titleGapFor(u"Title\nbody"_s, title, 24), 56.5);
  // A text that begins with "\n": the room covers the empty title line too.
  EXPECT_EQ(titleGapFor(u"\n"_s + m, title, 24), 56.5 + 30 - 24);
  EXPECT_EQ(titleGapFor(m + u"\nx"_s, title, 24), std::nullopt);
  EXPECT_EQ(titleGapFor(u"Title"_s, std::nullopt, 24), std::nullopt);

  // A wrapped title: the info row goes under its second row.
  const TitleLayout wrapped = titleLayoutFromRows({30, 30}, 400, 56.5);
  EXPECT_EQ(wrapped.lastLineRect, QRectF(0, 30, 400, 30));
  // The last row ends at 60, and a third of its height, 10, is added below it: 117 in all.
  // Scrolling by 20 moves the row up by the same amount.
  EXPECT_DOUBLE_EQ(infoRowTop(47, 0, wrapped), 47 + 60 + 10);
  EXPECT_DOUBLE_EQ(infoRowTop(47, 20, wrapped), 47 - 20 + 60 + 10);
  // The ruled line takes the whole gap unit below the title instead of a third of a row.
  EXPECT_DOUBLE_EQ(firstRuledLine(47, wrapped, 56.5), 47 + 60 + 56.5);
  EXPECT_DOUBLE_EQ(firstRuledLine(47, std::nullopt, 56.5), 47);
}

TEST(SmallEditorViews, IntroductionTextAndStyles) {
  markdown::RunStyle body{noteBodyTextStyle(Colour::black(), WritingFont::clean, 1), std::nullopt, std::nullopt,
                          std::nullopt};
  const Colour muted = Colour::rgb(0x808080);
  const QList<TitleRun> runs = calculationIntroRuns(body, WritingFont::clean, muted);
  QString text;
  for (const TitleRun &r : runs) {
    text += r.text;
    EXPECT_EQ(r.style.text.colour, muted) << r.text.toStdString();
  }
  EXPECT_EQ(text, u"Start typing…\nNotes and quick calculations\n\nTry a few things\nMake text bold or italic.\n"
                  u"• Keep ideas easy to scan\n☐ Add a checklist\n\n20% of 80\n10rs to usd\nIdea details // inline note"_s);
  // These indexes count runs, so a change in how the text is split fails here even when the joined
  // text above is unchanged.
  EXPECT_EQ(runs[4].text, u"bold"_s);
  EXPECT_EQ(runs[4].style.text.weight, 700);
  EXPECT_TRUE(runs[6].style.italic.value_or(false));
  EXPECT_TRUE(runs.last().style.italic.value_or(false));
  EXPECT_GT(*runs[0].style.text.fontSize, *body.text.fontSize);  // the heading
}

TEST(SmallEditorViews, CodeHeaderWithoutLanguageKeepsTheCopyControlAtTheRight) {
  int copies = 0;
  CodeBlockHeaderBar bar(12, QString(), [&] { ++copies; }, *ThemePalettes::riverbankLight());
  bar.resize(400, 24);
  bar.show();
  QWidget *copy = bar.copyControl();
  EXPECT_TRUE(bar.language().isEmpty());
  EXPECT_EQ(copy->objectName(), u"code-copy"_s);
  EXPECT_EQ(copy->accessibleName(), u"Copy code"_s);
  // QRect::right() is the last pixel inside the rectangle, one less than left plus width, hence
  // the 1. The control ends at 388, the bar's width less its inset.
  EXPECT_EQ(copy->geometry().right() + 1, 400 - 12);
  EXPECT_EQ(copy->cursor().shape(), Qt::PointingHandCursor);
  // The click lands in the middle of the control, and the copy runs on its release.
  QTest::mouseClick(copy, Qt::LeftButton);
  EXPECT_EQ(copies, 1);

  NewerVersionBlock block;
  EXPECT_EQ(NewerVersionBlock::message(), u"Needs a newer Tuvo Notes"_s);
  EXPECT_EQ(block.height(), 32);
}

}  // namespace
}  // namespace tuvo
