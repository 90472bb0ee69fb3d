// The story cards as drawn: what each shows or leaves out for the story it is given, and a
// picture of every kind in both palettes for a person to look at.
#include "ai/recaps/views/recap_answer_cards.h"
#include "ai/recaps/views/recap_count_cards.h"
#include "ai/recaps/views/recap_deck.h"

#include "ai/recaps/views/testdata/recap_story_fixtures.h"

#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::recapStoryOf;
using testing::recapVoiceAttachmentWithoutDuration;

// The card laid out as the viewer lays it: 393 by 740 on its surface, inset for the marks,
// the header and the end actions.
class CardBox final {
public:
  // Builds the card through RecapDeck::build, as a deck would, and shows the box so that sizes can
  // be read straight after construction. The margins leave the card 393 - 56 = 337 px across and
  // 740 - 130 = 610 px down.
  CardBox(const RecapStory &story, RecapCard kind, const RecapPalette &palette) {
    box.setFixedSize(393, 740);
    box.setAutoFillBackground(true);
    QPalette fill = box.palette();
    // The surface is the box's own background, so a grab has it behind the card; the ink count
    // below compares pixels with this same colour.
    fill.setColor(QPalette::Window, recapCardSurface(palette, kind));
    box.setPalette(fill);
    auto *column = new QVBoxLayout(&box);
    column->setContentsMargins(28, 86, 28, 44);
    card = RecapDeck::build(story, kind, palette, {});
    // Adding the card to the box's layout makes the box its parent, so the box deletes it.
    column->addWidget(card);
    box.show();
    // Forces the layout to run now; otherwise it would wait for an event, and a test reading a
    // child's size would see one not yet laid out.
    column->activate();
  }
  // Held by value, so `card` and whatever a test finds inside it are valid only while the CardBox
  // lives. That is why the tests keep such pointers in the same scope.
  QWidget box;
  QWidget *card = nullptr;
};

class RecapCardViews : public ::testing::Test {
protected:
  // Registered once for the whole suite, before any card is built, because text widths and so the
  // drawn layout depend on the fonts.
  static void SetUpTestSuite() { FontLibrary::registerFolder(FontLibrary::defaultFolder()); }
  // Gives each test the same toolkit palette to start from; the card's own light or dark palette
  // is passed in separately.
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
};

QString kindName(RecapCard kind) {
  // Indexed by the value of RecapCard, so the order must follow the enum and a new kind needs its
  // name here, or the lookup gives a wrong name or reads past the end.
  static const char *names[] = {"cover", "numbers", "week",  "calendar", "highlights", "topics",
                                "tasks", "voice",   "months", "moments", "line",       "closing"};
  return QString::fromLatin1(names[int(kind)]);
}

TEST_F(RecapCardViews, EveryKindInBothPalettes) {
  // The build supplies the folder as a macro; mkpath also creates missing parents and accepts a
  // folder that exists.
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  // Each kind is paired with a period whose fixture story contains that card: months, moments and
  // line, for example, are taken from the year.
  const QList<QPair<RecapCard, RecapKind>> kinds = {
      {RecapCard::cover, RecapKind::day},        {RecapCard::numbers, RecapKind::day},
      {RecapCard::week, RecapKind::week},        {RecapCard::calendar, RecapKind::month},
      {RecapCard::highlights, RecapKind::day},   {RecapCard::topics, RecapKind::month},
      {RecapCard::tasks, RecapKind::day},        {RecapCard::voice, RecapKind::day},
      {RecapCard::months, RecapKind::year},      {RecapCard::moments, RecapKind::year},
      {RecapCard::line, RecapKind::year},        {RecapCard::closing, RecapKind::day}};
  for (const auto &[card, period] : kinds) {
    const RecapStory story = recapStoryOf(period);
    // Stops the test if the fixture no longer offers the card, since drawing one outside its story
    // would prove nothing.
    ASSERT_TRUE(story.cards().contains(card)) << kindName(card).toStdString();
    for (const bool dark : {true, false}) {
      const RecapPalette palette = dark ? RecapPalette::dark() : RecapPalette::light();
      CardBox shown(story, card, palette);
      const QImage shot = shown.box.grab().toImage();
      // Something is drawn in the text colour's neighbourhood, not just the surface.
      int inked = 0;
      // The mask drops the alpha byte, so only red, green and blue count. At one device pixel per
      // unit the loop samples 120 rows of 67 points, 8040 in all, and more than 60 must differ
      // from the surface.
      const QRgb surface = recapCardSurface(palette, card).rgb();
      for (int y = 90; y < shot.height() - 50; y += 5)
        for (int x = 30; x < shot.width() - 30; x += 5) inked += (shot.pixel(x, y) & 0xFFFFFF) != (surface & 0xFFFFFF);
      EXPECT_GT(inked, 60) << kindName(card).toStdString();
      const QString name = u"recap_card_%1_%2.png"_s.arg(kindName(card), dark ? u"dark"_s : u"light"_s);
      EXPECT_TRUE(shot.save(dir + u"/"_s + name)) << name.toStdString();
    }
  }
}

TEST_F(RecapCardViews, VoiceCardPlaceWaveformAndAGoneRecording) {
  RecapStory day = recapStoryOf(RecapKind::day);
  {
    CardBox shown(day, RecapCard::voice, RecapPalette::dark());
    auto *place = shown.card->findChild<RecapText *>(u"recap-voice-place"_s);
    ASSERT_NE(place, nullptr);
    // 1:15 is 75 seconds, a quarter of a five-minute recording, which agrees with the 0.25
    // expected of the waveform below.
    EXPECT_TRUE(place->text().endsWith(u" · at 1:15"_s)) << place->text().toStdString();
    auto *wave = shown.card->findChild<RecapWaveform *>(u"recap-waveform"_s);
    ASSERT_NE(wave, nullptr);
    // An exact comparison works here because 0.25 has an exact binary form.
    EXPECT_EQ(wave->input().fraction, 0.25);
    EXPECT_EQ(wave->input().bars, 44);
    EXPECT_EQ(wave->size(), QSize(220, 30));
    auto *play = shown.card->findChild<RecapTapTarget *>(u"recap-play-quote"_s);
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->accessibleName(), u"Play this part, Garden walk · at 1:15"_s);
  }
  // Same quote, but the length is unknown, so the fraction must be empty rather than 0, which
  // would mean a quote at the very start.
  day.quoteVoice = recapVoiceAttachmentWithoutDuration();
  {
    CardBox shown(day, RecapCard::voice, RecapPalette::dark());
    auto *wave = shown.card->findChild<RecapWaveform *>(u"recap-waveform"_s);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->input().fraction, std::nullopt) << "no progress split without a duration";
  }
  // With no recording at all the card is still built: the waveform goes, the play button does not.
  day.quoteVoice.reset();
  CardBox gone(day, RecapCard::voice, RecapPalette::light());
  EXPECT_EQ(gone.card->findChild<RecapWaveform *>(), nullptr);
  EXPECT_NE(gone.card->findChild<RecapTapTarget *>(u"recap-play-quote"_s), nullptr) << "the play button stays";
}

TEST_F(RecapCardViews, ChartsCalendarAndZeros) {
  RecapStory week = recapStoryOf(RecapKind::week);
  {
    CardBox shown(week, RecapCard::week, RecapPalette::dark());
    auto *headline = shown.card->findChild<RecapText *>(u"recap-headline"_s);
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(headline->text(), u"Monday was the busiest day"_s) << "the earlier of two busiest days";
  }
  // Seven zeros, not an empty list: the chart keeps its columns, but no day can be called the
  // busiest.
  week.recap.facts.chart = QList<qint64>(7, 0);
  {
    CardBox shown(week, RecapCard::week, RecapPalette::dark());
    EXPECT_EQ(shown.card->findChild<RecapText *>(u"recap-headline"_s), nullptr);
    auto *chart = shown.card->findChild<RecapBarChart *>();
    ASSERT_NE(chart, nullptr);
    // A zero still gets a 4 px stub, so the day stays visible in the row.
    EXPECT_EQ(chart->barHeights(), QList<double>(7, 4.0));
  }
  RecapStory year = recapStoryOf(RecapKind::year);
  // The quietest line depends on there being a busiest month, so an empty year loses both
  // sentences.
  year.recap.facts.chart = QList<qint64>(12, 0);
  {
    CardBox shown(year, RecapCard::months, RecapPalette::dark());
    EXPECT_EQ(shown.card->findChild<RecapText *>(u"recap-headline"_s), nullptr);
    EXPECT_EQ(shown.card->findChild<RecapText *>(u"recap-quietest"_s), nullptr);
  }
  // Loads the fixture afresh, because its chart was zeroed above.
  year = recapStoryOf(RecapKind::year);
  {
    CardBox shown(year, RecapCard::months, RecapPalette::dark());
    auto *quietest = shown.card->findChild<RecapText *>(u"recap-quietest"_s);
    ASSERT_NE(quietest, nullptr);
    EXPECT_EQ(quietest->text(), u"Your quietest month was January, with no notes."_s);
    EXPECT_EQ(shown.card->findChild<RecapText *>(u"recap-headline"_s)->text(), u"October was your busiest month"_s);
  }

  // A month whose busiest day has 8 notes: 6 is level 3, 7 the top colour with white digits.
  const RecapPalette palette = RecapPalette::dark();
  // Index 0 is the 1st, so days[5] is the count of the 6th. Against the maximum of 8, 6 is 0.75
  // and 7 is 0.875, which puts the two on either side of the step to the top colour.
  QList<qint64> days(31, 0);
  days[0] = 1;
  days[5] = 6;
  days[6] = 7;
  days[7] = 8;
  // 1 October 2025 is a Wednesday. With weeks starting on Monday (1), two blanks stand before it;
  // with Sunday (7), as further down, three.
  RecapCalendarBlock monday(QDate(2025, 10, 1), 1, days, palette);
  EXPECT_EQ(monday.blanks(), 2);
  EXPECT_EQ(monday.initials(), u"MTWTFSS"_s);
  EXPECT_EQ(monday.cellRect(1).x(), 2 * (38 + 6)) << "the 1st under Wednesday";
  EXPECT_EQ(monday.cellFill(6), palette.heatLevels[3]);
  EXPECT_EQ(monday.dayNumberColour(6), palette.textPrimary);
  EXPECT_EQ(monday.cellFill(7), palette.heatTop);
  EXPECT_EQ(monday.dayNumberColour(7), QColor(Qt::white));
  EXPECT_EQ(monday.cellFill(1), palette.heatLevels[1]);
  EXPECT_EQ(monday.dayNumberColour(1), palette.textMuted);
  // The 2nd has no notes and takes level 0, the fill of an empty day.
  EXPECT_EQ(monday.cellFill(2), palette.heatLevels[0]);
  RecapCalendarBlock sunday(QDate(2025, 10, 1), 7, days, palette);
  EXPECT_EQ(sunday.blanks(), 3);
  EXPECT_EQ(sunday.initials(), u"SMTWTFS"_s);

  RecapStory month = recapStoryOf(RecapKind::month);
  CardBox calendar(month, RecapCard::calendar, palette);
  auto *run = calendar.card->findChild<QWidget *>(u"recap-run-tile"_s);
  ASSERT_NE(run, nullptr);
  QStringList texts;
  for (const RecapText *t : run->findChildren<RecapText *>()) texts << t->text();
  EXPECT_EQ(texts, (QStringList{u"5 days in a row"_s,
                                u"Your longest run, 12–16 Jan. Wed 14 was the busiest day."_s}));
  // A single day is not a run, so the tile must go.
  month.recap.facts.run = 1;
  CardBox noRun(month, RecapCard::calendar, palette);
  EXPECT_EQ(noRun.card->findChild<QWidget *>(u"recap-run-tile"_s), nullptr);
}

// Larger interface text (its size at the window's zoom) makes the chart's label band, the
// calendar's lines and the closing card's band grow with it; the bars keep 24 px at least.
TEST_F(RecapCardViews, LabelsCalendarAndTheClosingBandFollowTheTextScale) {
  const InterfaceScale before = interfaceScale();
  // The scale is shared by the whole process, so the destructor puts the old one back however the
  // test ends; otherwise later tests would measure at the last case's scale.
  struct Restore {
    InterfaceScale scale;
    ~Restore() { setInterfaceScale(scale); }
  } restore{before};
  const RecapPalette palette = RecapPalette::dark();
  RecapBarChart::Input in;
  in.values = {1, 2, 3};
  in.axisLabels = {u"Mon"_s, u"Tue"_s, u"Wed"_s};
  in.spokenLabels = in.axisLabels;
  QList<qint64> days(31, 0);
  days[3] = 2;
  const RecapStory day = recapStoryOf(RecapKind::day);
  // Builds a new closing card per call so that it picks up the current scale. A missing band gives
  // -1, which fails the comparison instead of reading through null.
  const auto bandOf = [&] {
    CardBox closing(day, RecapCard::closing, palette);
    const QWidget *band = closing.card->findChild<QWidget *>(u"recap-closing-band"_s);
    return band ? band->height() : -1;
  };

  struct Case {
    InterfaceScale scale;
    int height;
    double barArea;
    int chartHeight;
    int calendarLine;
    int band;
  };
  // The chart loses two text lines and two 6 px gaps: 2 * (14 + 6) = 40 at factor 1, 2 * (21 + 6)
  // = 54 at 1.5. At 3 the lines take 96 of 100 px, so the bars are held at 24 and the chart grows
  // to 120. The bands fit 16 + 50 times the factor.
  const Case cases[] = {
      {{1, 1}, 214, 214 - 40, 214, 14, 66},
      {{1, 1.5}, 214, 214 - 54, 214, 21, 91},
      {{1.25, 1.2}, 214, 214 - 54, 214, 21, 91},  // the zoom counts too
      {{1, 3}, 100, 24, 120, 42, 166},            // taller rather than bars under 24 px
  };
  // Built before the loop changes the scale, as the yardstick for the heights below; the sums take
  // its text line to be 14 px, so the test must start at factor 1.
  const RecapCalendarBlock plain(QDate(2025, 10, 1), 1, days, palette);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scale.textFactor());
    // Must come before the widgets are built: they read the scale in their constructors.
    setInterfaceScale(c.scale);
    in.height = c.height;
    const RecapBarChart chart(in, palette);
    EXPECT_DOUBLE_EQ(chart.barArea(), c.barArea);
    EXPECT_EQ(chart.height(), c.chartHeight);
    const RecapCalendarBlock calendar(QDate(2025, 10, 1), 1, days, palette);
    EXPECT_EQ(calendar.cellRect(1).y(), c.calendarLine + 6) << "the cells start under the initials";
    // Two text lines, the initials and the legend, grow, hence the factor 2: at a line of 21 the
    // block is 14 px taller.
    EXPECT_EQ(calendar.sizeHint().height(), plain.sizeHint().height() + 2 * (c.calendarLine - 14));
    EXPECT_EQ(calendar.cellRect(1).size(), QSize(38, 38)) << "the cells keep their size";
    EXPECT_EQ(bandOf(), c.band);
  }
}

TEST_F(RecapCardViews, TopicsTasksHighlightsAndClosing) {
  const RecapPalette palette = RecapPalette::light();
  RecapStory month = recapStoryOf(RecapKind::month);
  CardBox topics(month, RecapCard::topics, palette);
  const QList<QWidget *> rows = topics.card->findChildren<QWidget *>(u"recap-topic"_s);
  // Two topics have counts from the facts and the third comes from the answer alone, so it has
  // neither count, dot nor bar.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0]->accessibleName(), u"Garden"_s);
  EXPECT_NE(rows[0]->findChild<QWidget *>(u"recap-topic-dot"_s), nullptr);
  EXPECT_NE(rows[0]->findChild<QWidget *>(u"recap-topic-count"_s), nullptr);
  EXPECT_EQ(rows[1]->findChild<QWidget *>(u"recap-topic-dot"_s), nullptr) << "Work has no tag colour";
  EXPECT_EQ(rows[2]->accessibleName(), u"Sleep"_s) << "the answer's own topic comes last";
  EXPECT_EQ(rows[2]->findChild<QWidget *>(u"recap-topic-count"_s), nullptr);
  EXPECT_EQ(rows[2]->findChild<QWidget *>(u"recap-topic-dot"_s), nullptr);
  EXPECT_EQ(rows[2]->findChild<QWidget *>(u"recap-topic-bar"_s), nullptr);
  EXPECT_EQ(topics.card->findChild<RecapText *>(u"recap-headline"_s)->text(), u"Garden and Work"_s);

  RecapStory day = recapStoryOf(RecapKind::day);
  // The total is done plus open, 3 + 1, not a figure of its own.
  day.recap.facts.counts.done = 3;
  day.recap.facts.open = 1;
  CardBox tasks(day, RecapCard::tasks, palette);
  auto *segments = tasks.card->findChild<QWidget *>(u"recap-task-segments"_s);
  ASSERT_NE(segments, nullptr);
  EXPECT_EQ(segments->accessibleName(), u"3 of 4"_s);

  RecapStory week = recapStoryOf(RecapKind::week);
  // Without highlights in the answer the card shows the three topic rows in their place, and no
  // hint.
  week.answer.highlights.clear();
  CardBox highlights(week, RecapCard::highlights, palette);
  EXPECT_EQ(highlights.card->findChildren<QWidget *>(u"recap-topic"_s).size(), 3);
  EXPECT_EQ(highlights.card->findChild<QWidget *>(u"recap-highlights-hint"_s), nullptr);

  // A story marked as taken out closes with a neutral caption and no line about what is next.
  day.takenOut = true;
  CardBox closing(day, RecapCard::closing, palette);
  EXPECT_EQ(closing.card->findChild<RecapText *>(u"recap-caption"_s)->text(), u"This recap"_s);
  EXPECT_EQ(closing.card->findChild<RecapText *>(u"recap-next-line"_s), nullptr);
  day.takenOut = false;
  // Five open tasks, one more than the card lists.
  day.openTitles = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
  CardBox open(day, RecapCard::closing, palette);
  EXPECT_EQ(open.card->findChild<RecapText *>(u"recap-caption"_s)->text(), u"What’s next"_s);
  auto *list = open.card->findChild<QWidget *>(u"recap-tasks-open"_s);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->findChildren<RecapText *>().size(), 1 + 4) << "the heading and four tasks";

  RecapCoverThumbnail thumbnail(recapStoryOf(RecapKind::year), palette);
  EXPECT_EQ(thumbnail.size(), QSize(58, 88));
  EXPECT_TRUE(thumbnail.testAttribute(Qt::WA_TransparentForMouseEvents));
  const QImage picture = thumbnail.picture();
  ASSERT_FALSE(picture.isNull());
  // Distinct colours on a 3 px grid; a bare surface would give just one.
  QSet<QRgb> colours;
  for (int y = 0; y < picture.height(); y += 3)
    for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
  EXPECT_GT(colours.size(), 3) << "the cover is drawn, not only its surface";
}

}  // namespace
}  // namespace tuvo
