/*
 * Checks the sidebar's note rows and small views by drawing them into images or grabbing widgets,
 * then comparing pixels, sizes, names and click counts. Note rows mostly go through rowNote to
 * build a note and paintRow to paint it over the theme's surface colour, so two pictures can be
 * compared whole. No reference pictures are stored: a test paints variants and expects them to be
 * equal or to differ. The toolkit palette and the interface scale are shared by the whole process,
 * so the palette is installed before the tests run and the zoom test puts the scale back. With
 * TUVO_NOTEROWS_SHOTS set to a folder, two tests also save what they drew.
 */
#include "kit/colours.h"
#include "model/records/tag_store.h"
#include "ui/sidebar/paper_layout.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/note_row_painter.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/paper_background.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "ui/sidebar/views/tag_chip.h"

#include "testing/model/record_store_fixture.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Notes made here share the id "n", so two of them differ only in body and attachments, and a
// picture that differs cannot be put down to the id.
Note rowNote(const QString &body, QList<Attachment> attachments = {}) {
  NoteData d;
  d.id = u"n"_s;
  d.body = body;
  d.attachments = std::move(attachments);
  return Note(std::move(d));
}

// Shared pieces such as the colour dot read the installed toolkit theme.
class ToolkitThemeEnvironment : public ::testing::Environment {
public:
  // GoogleTest calls this once, before the first test runs, not while globals are being
  // initialised.
  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }
};
// The variable exists so that registration happens during static initialisation, before the tests
// start. GoogleTest owns the environment from then on, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment *const kToolkitTheme =
    ::testing::AddGlobalTestEnvironment(new ToolkitThemeEnvironment);

// Looks at every second pixel of every second line, so the result is a lower bound: a hairline on
// an odd row or column can be missed. A 250 by 56 image gives 125 * 28 = 3500 samples.
int distinctColours(const QImage &image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return int(colours.size());
}

// The fill is needed before painting, because a new QImage holds undefined pixels and the tests
// compare whole images. The row's rectangle is the full image, so the size passed in is also the
// row's size.
QImage paintRow(const NoteRowPaint &row, const UiTheme &theme, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(theme.surface.toQColor());
  QPainter painter(&image);
  paintNoteRow(painter, QRectF(QPointF(0, 0), QSizeF(size)), row, theme);
  return image;
}

// A smoke test over 7 styles, 5 kinds of note and 2 themes, 70 pictures in all. It asks only that
// something is drawn, and leaves the looks to the saved sheets.
TEST(NoteRowPainterTest, EveryStyleDrawsEveryKindOfNoteInBothThemes) {
  NoteSummary voice;
  voice.attachmentKinds = {NoteMedia::voice};
  struct Kind {
    const char *name;
    QString body;
    NoteSummary summary;
    bool viewOnly;
  };
  const QList<Kind> kinds{
      {"blank", u""_s, {}, false},
      {"voice-only", u"Memo"_s, voice, false},
      {"view-only", u"Shared plan\nsecond line"_s, {}, true},
      {"long", QString(300, u'w'), {}, false},
      {"markup", u"<b>x</b> & y\n<i>literal</i> & more"_s, {}, false},
  };
  const QList<NoteRowStyle> styles{NoteRowStyle::card,  NoteRowStyle::drawingCard, NoteRowStyle::filed,
                                   NoteRowStyle::gridCard, NoteRowStyle::phoneCard, NoteRowStyle::row,
                                   NoteRowStyle::touch};
  // Empty when the variable is unset, and then no sheet is written.
  const QString shots = qEnvironmentVariable("TUVO_NOTEROWS_SHOTS");
  for (const UiThemePtr &theme : {ThemePalettes::riverbankLight(), ThemePalettes::riverbankDark()}) {
    // One column per style and one row per kind: 7 * 260 = 1820 px wide and 5 * 190 = 950 px high.
    QImage sheet(int(styles.size()) * 260, int(kinds.size()) * 190, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(theme->background.toQColor());
    QPainter sheetPainter(&sheet);
    for (qsizetype s = 0; s < styles.size(); ++s) {
      for (qsizetype k = 0; k < kinds.size(); ++k) {
        const Kind &kind = kinds[k];
        NoteRowPaint row(rowNote(kind.body), styles[s]);
        row.summary = summarizeNote(row.note);
        // The notes carry no attachments of their own, so the kinds are put in after
        // summarizeNote, which would otherwise overwrite them. Kinds other than "voice-only" get
        // an empty list.
        row.summary.attachmentKinds = kind.summary.attachmentKinds;
        row.rowText = u"Today, 9:05"_s;
        row.shortRowText = u"Today"_s;
        row.viewOnly = kind.viewOnly;
        row.shared = kind.viewOnly;
        // One tag with a colour and one without, so both cases are painted in each style that
        // shows tags.
        row.tags = {{TagColour::teal, u"Work"_s}, {std::nullopt, u"Home"_s}};
        // Heights are capped at 180 and the width is 250, which leaves a gap of 10 px between
        // pictures in the sheet's cells of 260 by 190.
        const QSize size(250, int(noteRowHeight(styles[s]) > 180 ? 180 : noteRowHeight(styles[s])));
        const QImage image = paintRow(row, *theme, size);
        // More than two means that the surface and a single flat colour are not enough; the blank
        // note has to meet this too.
        EXPECT_GT(distinctColours(image), 2) << int(s) << " " << kind.name;
        sheetPainter.drawImage(QPointF(double(s) * 260, double(k) * 190), image);
      }
    }
    if (!shots.isEmpty()) sheet.save(QDir(shots).filePath(theme->isDark() ? u"rows-dark.png"_s : u"rows-light.png"_s));
  }
}

// Paints the same title with and without a drawing and expects the pictures to differ. The
// summaries stay at their defaults on both sides, so they add no difference.
TEST(NoteRowPainterTest, DrawingCardsShowTheirThumbnail) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  NoteData d;
  d.id = u"sketch"_s;
  d.body = u"Sketch"_s;
  d.drawing = Drawing::create(
      {DrawingElement(u"e1"_s, DrawKind::rect, {0, 0, 400, 300}, 0, std::nullopt, 6),
       DrawingElement(u"e2"_s, DrawKind::line, {0, 0, 400, 300}, 1, std::nullopt, 6)});
  NoteRowPaint with(Note(std::move(d)), NoteRowStyle::drawingCard);
  NoteRowPaint without(rowNote(u"Sketch"_s), NoteRowStyle::drawingCard);
  for (NoteRowStyle style : {NoteRowStyle::drawingCard, NoteRowStyle::touch}) {
    // Style is a plain field read at paint time, so one pair of rows serves both styles; the one
    // given at construction is replaced here.
    with.style = style;
    without.style = style;
    EXPECT_NE(paintRow(with, *theme, {250, 180}), paintRow(without, *theme, {250, 180})) << int(style);
  }
}

// Finds the limit by comparing pictures: five tags must look like the first three, and unlike the
// first two. The second comparison matters, since a style that drew no dots at all would pass the
// first.
TEST(NoteRowPainterTest, FiveTagsShowThreeDots) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  const QList<NoteTagView> five{{TagColour::teal, u"Work"_s},
                                {TagColour::rust, u"Home"_s},
                                {TagColour::plum, u"Later"_s},
                                {TagColour::olive, u"Trip"_s},
                                {TagColour::rose, u"Ideas"_s}};
  for (NoteRowStyle style : {NoteRowStyle::card, NoteRowStyle::gridCard, NoteRowStyle::row}) {
    const QSize size(250, int(noteRowHeight(style)));
    NoteRowPaint row(rowNote(u"Plan\nsecond line"_s), style);
    row.summary = summarizeNote(row.note);
    row.rowText = u"9:05"_s;
    row.tags = five;
    const QImage all = paintRow(row, *theme, size);
    row.tags = five.mid(0, 3);
    EXPECT_EQ(all, paintRow(row, *theme, size)) << int(style) << ": the fourth and fifth tags draw nothing";
    row.tags = five.mid(0, 2);
    EXPECT_NE(all, paintRow(row, *theme, size)) << int(style) << ": the third tag draws its dot";
  }

  // The dots themselves, 6 px apart from centre to centre plus the spacing.
  QImage image(80, 12, QImage::Format_ARGB32_Premultiplied);
  // White marks an undrawn place for the check below, so none of the dots may be white.
  image.fill(Qt::white);
  QPainter painter(&image);
  paintTagDots(painter, QPointF(2, 6), five, 4, *theme);
  // Ends painting before the pixels are read back.
  painter.end();
  for (int i = 0; i < 5; ++i) {
    // Left edge 2, radius 3 and a step of 6 + 4 = 10 put the centres at x = 5, 15, 25, 35 and 45.
    // The first three must be coloured and the last two still white; the image is 80 px wide, so a
    // fourth or fifth dot would be seen rather than fall off the edge.
    const QColor centre = image.pixelColor(2 + 3 + i * 10, 6);
    EXPECT_EQ(centre != QColor(Qt::white), i < 3) << "dot " << i;
  }
}

// Paints a crowded touch row 160 px wide into an image 400 px wide, so whatever spills over the
// right edge lands on white and is found.
TEST(NoteRowPainterTest, TouchHoldsAreCutAtTheRowsEdge) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  NoteRowPaint row(rowNote(u"Trip\n- [x] tickets\n- [ ] bags"_s), NoteRowStyle::touch);
  row.summary = summarizeNote(row.note);
  // Three attachment kinds, a presence text and the view-only mark are set together to fill the
  // narrow row.
  row.summary.attachmentKinds = {NoteMedia::voice, NoteMedia::video, NoteMedia::image};
  row.presenceText = u"Ann and 2 others are here"_s;
  row.viewOnly = true;
  row.rowText = u"9:05"_s;
  for (double scale : {1.0, 1.4}) {
    row.textScale = scale;
    const double height = noteRowHeight(NoteRowStyle::touch, scale);
    QImage image(400, int(height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintNoteRow(painter, QRectF(0, 0, 160, height), row, *theme);
    painter.end();
    bool outside = false;
    for (int y = 0; y < image.height(); ++y) {
      // Checks each pixel from x = 160 on, without the skipping of distinctColours, as a spill may
      // be a single pixel wide.
      for (int x = 160; x < image.width(); ++x) outside = outside || image.pixel(x, y) != qRgb(255, 255, 255);
    }
    EXPECT_FALSE(outside) << "scale " << scale << ": nothing is drawn beyond the row";
  }
}

// Brackets the text scale at which a phone card's title may wrap: still one line at 1.25, two at
// 1.3.
TEST(NoteRowPainterTest, PhoneCardTitlesTakeTwoLinesWithLargeText) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  // A fixed size for both scales, because images of unequal size never compare equal, whatever
  // they show.
  const QSize size(250, 140);
  const auto paintAt = [&](const QString &title, double scale) {
    NoteRowPaint row(rowNote(title + u"\nsecond line"_s), NoteRowStyle::phoneCard);
    row.summary = summarizeNote(row.note);
    row.rowText = u"9:05"_s;
    row.textScale = scale;
    return paintRow(row, *theme, size);
  };
  const QString longTitle = u"A title long enough to wrap onto a second line of the card"_s;
  EXPECT_NE(paintAt(longTitle, 1.25), paintAt(longTitle, 1.3)) << "large text: a second line";
  // The control for the check above: with a short title the two scales give the same picture, so
  // the long title's difference comes from its second line and not from larger letters.
  EXPECT_EQ(paintAt(u"Short"_s, 1.25), paintAt(u"Short"_s, 1.3)) << "a short title stays on one line";
}

// Runs the whole sidebar, from the config's inShownDay callback to the pixels in the list, with no
// mouse involved.
TEST(SidebarRowsTest, NotesOfTheShownDayAreDrawnAsHovered) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  SidebarConfig config;
  for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) {
    NoteData d;
    d.id = id;
    d.body = u"Note "_s + id + u"\nsecond line"_s;
    config.notes << Note(std::move(d));
  }
  config.inShownDay = [](const QString &id) { return id == u"b"_s; };
  Sidebar sidebar(config);
  sidebar.resize(344, 600);
  sidebar.show();
  // Lets the show and layout events run, so that the row rectangles read below are the final ones.
  QCoreApplication::processEvents();
  const SidebarRowContext &context = sidebar.rows()->context();
  ASSERT_TRUE(context.inShownDay);
  NotesListView *list = sidebar.list();
  // Grabs the viewport and not the list, since visualRect answers in viewport coordinates. Using
  // these as pixel positions holds at a device pixel ratio of 1.
  const QImage shot = list->viewport()->grab().toImage();
  const auto fillOf = [&](const QString &id) {
    // Goes from id to row through rowOf, so the test does not depend on the order in which the
    // sidebar lists the notes.
    const QRect r = list->visualRect(list->model()->index(sidebar.rows()->rowOf(id), 0));
    return shot.pixelColor(r.left() + 12, r.center().y());
  };
  EXPECT_NE(fillOf(u"b"_s), fillOf(u"a"_s)) << "the shown day's note takes the hover fill";
  // The control: two notes outside the shown day have the same fill, so the difference above is
  // due to the day.
  EXPECT_EQ(fillOf(u"a"_s), fillOf(u"c"_s));
}

// Finds the ring through its tooltip: asks the delegate at each x along the row's middle and
// collects the places that answer.
TEST(SidebarRowsTest, TheChecklistRingNamesItsProgress) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  SidebarConfig config;
  NoteData d;
  d.id = u"list"_s;
  // Two ticked items of five, which gives the "2 of 5 done" expected below.
  d.body = u"Packing\n- [x] tickets\n- [x] passport\n- [ ] bags\n- [ ] charger\n- [ ] book"_s;
  config.notes << Note(std::move(d));
  Sidebar sidebar(config);
  sidebar.resize(344, 400);
  sidebar.show();
  QCoreApplication::processEvents();
  NotesListView *list = sidebar.list();
  const QModelIndex index = list->model()->index(sidebar.rows()->rowOf(u"list"_s), 0);
  QStyleOptionViewItem option;
  option.rect = list->visualRect(index);
  // An unchecked cast: it relies on the sidebar's list using a SidebarNoteRowDelegate, and is
  // undefined behaviour with another delegate.
  const auto *delegate = static_cast<const SidebarNoteRowDelegate *>(list->itemDelegate());
  QList<int> hits;
  // QRect::right() is the last column inside the rectangle, hence <= and not <.
  for (int x = option.rect.left(); x <= option.rect.right(); ++x) {
    if (const std::optional<QString> tip = delegate->toolTipAt(option, index, QPoint(x, option.rect.center().y()))) {
      EXPECT_EQ(*tip, u"2 of 5 done"_s);
      hits << x;
    }
  }
  // Must stop the test when nothing was hit, because first() below needs a list that is not empty.
  ASSERT_FALSE(hits.isEmpty());
  EXPECT_LE(hits.size(), 20) << "only over the ring";
  EXPECT_GT(hits.first(), option.rect.center().x()) << "the ring stands at the right, before the row text";
}

// Both rows use the default style and leave summary and row text empty, so the title is the one
// input that differs.
TEST(NoteRowPainterTest, MarkupInATitleIsDrawnAsItsCharacters) {
  const UiThemePtr theme = ThemePalettes::riverbankLight();
  NoteRowPaint literal(rowNote(u"<b>x</b> & y"_s));
  NoteRowPaint plain(rowNote(u"x & y"_s));
  const QImage a = paintRow(literal, *theme, {250, 56});
  const QImage b = paintRow(plain, *theme, {250, 56});
  EXPECT_NE(a, b) << "the tags are shown, not interpreted";
}

TEST(PaperViewTest, DarkNotepadDrawsNothingAndLightDrawsSpecks) {
  for (const UiThemePtr &theme : {ThemePalettes::riverbankLight(), ThemePalettes::riverbankDark()}) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPaper(painter, image.size(), PaperStyle::notepad, 24, 18, std::nullopt, *theme);
    painter.end();
    QImage blank(400, 300, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    // One line covers both themes: the dark one must leave the image untouched, the light one must
    // change it.
    EXPECT_EQ(image == blank, theme->isDark()) << theme->isDark();
  }
}

// An invited face has no colour of its own, so it takes the fallback passed in, with a thinner
// ring and 0.55 opacity. A present one gets a ring of 2 and full opacity.
TEST(AvatarViewTest, InitialSizesAndMemberRings) {
  EXPECT_EQ(avatarInitialSize(28), 12);
  EXPECT_EQ(avatarInitialSize(64), 28);
  const MemberFace invited{u"a@x.org"_s, u"Ann"_s, std::nullopt, u"Ann"_s, std::nullopt, true};
  const AvatarLook dim = memberAvatarLook(invited, Qt::gray);
  EXPECT_EQ(dim.ringWidth, 1.5);
  EXPECT_EQ(dim.ringColour, QColor(Qt::gray));
  EXPECT_EQ(memberAvatarOpacity(invited), 0.55);
  const MemberFace present{u"u1"_s, u"Bo"_s, std::nullopt, u"Bo"_s, QColor(0x1971C2), false};
  EXPECT_EQ(memberAvatarLook(present, Qt::gray).ringWidth, 2.0);
  EXPECT_EQ(memberAvatarOpacity(present), 1.0);
}

TEST(AvatarViewTest, StackOfFiveShowsTwoFacesAndACount) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  QList<MemberFace> faces;
  for (int i = 0; i < 5; ++i) faces << MemberFace{u"u%1"_s.arg(i), u"Person %1"_s.arg(i), std::nullopt, {}, {}, false};
  AvatarStack stack(faces, {});
  stack.resize(100, 22);
  const AvatarStackLayout layout = stack.layoutFor(100);
  // Two faces and a count of three make up the five people: whoever has no face must be in the
  // count.
  EXPECT_EQ(layout.avatars, 2);
  EXPECT_EQ(layout.overflow, 3);
  EXPECT_EQ(stack.keyAt({2, 10}), u"member-avatar-u0"_s);
  EXPECT_EQ(stack.keyAt({40, 10}), u"member-avatar-more"_s);
  const QImage shot = stack.grab().toImage();
  EXPECT_GT(distinctColours(shot), 2);
}

// An empty action is what disables the button; there is no separate flag for it.
TEST(CompactButtonTest, WithoutAnActionItIsDisabledAndTheLabelIsPlain) {
  int presses = 0;
  CompactFilledButton retry(u"Save & retry"_s, [&] { ++presses; });
  CompactFilledButton idle(u"Retry"_s, {});
  EXPECT_TRUE(retry.isEnabled());
  EXPECT_FALSE(idle.isEnabled());
  EXPECT_EQ(retry.label(), u"Save & retry"_s);
  EXPECT_TRUE(retry.shortcut().isEmpty()) << "no mnemonic from the ampersand";
  // The button is never shown or laid out, so it gets its size by hand; mouseClick without a
  // position aims at the middle.
  retry.resize(retry.sizeHint());
  QTest::mouseClick(&retry, Qt::LeftButton);
  idle.resize(idle.sizeHint());
  // Clicking the disabled button must pass without calling its empty action. The one press counted
  // below is the other button's.
  QTest::mouseClick(&idle, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
}

TEST(SmallSidebarViewsTest, CountPillsAndPinnedRows) {
  CountPill seven(7, false);
  CountPill many(120, false);
  EXPECT_EQ(seven.sizeHint().width(), seven.sizeHint().height()) << "one digit: a circle";
  EXPECT_GT(many.sizeHint().width(), many.sizeHint().height());
  EXPECT_EQ(many.sizeHint().height(), seven.sizeHint().height());
  EXPECT_GT(CountPill(7, false, 1.5).sizeHint().height(), seven.sizeHint().height());

  // The text scale is held between 1 and 1.4: 2.0 gives 108 * 1.4 = 151.2, and 0.8 gives 108
  // rather than 86.4.
  EXPECT_DOUBLE_EQ(PinnedCardRow::rowHeight(2.0), 108 * 1.4);
  EXPECT_DOUBLE_EQ(PinnedCardRow::rowHeight(0.8), 108);
  auto *card = new QWidget;
  PinnedCardRow row(3, {card});
  row.resize(316, row.height());
  row.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(card->geometry(), row.cellRect(0, 316));
  // Of 316 px, 16 go to gaps and 300 / 3 = 100 to each cell. The lone card keeps to one cell and
  // does not stretch over the free ones.
  EXPECT_EQ(card->width(), 100) << "a third of the width less the gaps";

  GroupLabel label(QString(200, u'g'));
  label.resize(600, 16);
  EXPECT_TRUE(label.shownText().endsWith(u"…"_s));
}

// Gives each test a loaded tag store on the fixture's file. The store is a member of the derived
// class, so it is destroyed before the base's members.
class TagChipViewTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  void SetUp() override {
    // Has to come first: the store below is built from the fixture's file and clock.
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }
};

sharing::SpaceMember spaceMember(const QString &id, const QString &name, sharing::SpaceRole role,
                                 const QString &email = {}) {
  sharing::SpaceMember m;
  m.userId = id;
  m.name = name;
  m.email = email.isEmpty() ? id + u"@example.com"_s : email;
  m.role = role;
  return m;
}

TEST(MemberAvatarsTest, OthersOnlyPresentFirstWithRolesAndRings) {
  using sharing::SpaceRole;
  const QList<sharing::SpaceMember> members = {
      spaceMember(u"me"_s, u"Me"_s, SpaceRole::owner), spaceMember(u"u1"_s, u"Ann"_s, SpaceRole::owner),
      spaceMember(u"u2"_s, u"BO@example.com"_s, SpaceRole::viewer, u"bo@example.com"_s),
      spaceMember(u"u3"_s, u"Cy"_s, SpaceRole::member)};
  // A key in the presence map means the person is here, and its value whether they are typing. So
  // u3 is typing, u2 is just here and u1 is away. Those here come first in member order, then the
  // rest: u2, u3, u1, with one's own entry left out.
  const MemberAvatarsModel m = memberAvatarsOf(members, u"me"_s, {{u"u3"_s, true}, {u"u2"_s, false}}, false);
  ASSERT_EQ(m.people.size(), 3);
  // Name and address differ in case here, so the comparison ignores case; the shown "bo" is
  // spelled as in the address.
  EXPECT_EQ(m.people[0].name, u"bo"_s) << "a name equal to the address shows the part before @";
  EXPECT_EQ(m.people[0].tooltip, u"bo\nCan view · Here now"_s);
  EXPECT_EQ(m.people[1].tooltip, u"Cy\nCan edit · Typing"_s);
  EXPECT_EQ(m.people[2].tooltip, u"Ann\nOwner"_s);
  EXPECT_FALSE(m.people[2].ring);
  ASSERT_TRUE(m.people[1].ring);
  EXPECT_EQ(*m.people[1].ring, personColour(u"u3"_s, false));
  EXPECT_EQ(personColour(u"u3"_s, false), personColour(u"u3"_s, false)) << "stable per id";
  EXPECT_EQ(m.accessibleLabel, u"Shared with bo, Cy, Ann. bo, Cy here now"_s);
  const QColor dark = personColour(u"u3"_s, true);
  const QColor light = personColour(u"u3"_s, false);
  // The dark theme's colour is the light one moved 18 % of the way to white. A red of 100 would
  // become 100 + 155 * 0.18 = 127.9, rounded to 128.
  EXPECT_EQ(dark.red(), int(std::lround(light.red() + (255 - light.red()) * 0.18)));

  EXPECT_TRUE(memberAvatarsOf({members[0]}, u"me"_s, {}, false).people.isEmpty()) << "alone: nothing";
  MemberAvatars alone({members[0]}, u"me"_s, {});
  EXPECT_EQ(alone.stack(), nullptr);
  // Either form of taking no room will do: an empty size hint or a maximum width of 0.
  EXPECT_EQ(alone.sizeHint().width() <= 0 || alone.maximumWidth() == 0, true);
}

// The own id "me" is not among the five members, so all five are candidates for a face.
TEST(MemberAvatarsTest, FitsTheWidthAndATapActionKeepsRoom) {
  using sharing::SpaceRole;
  QList<sharing::SpaceMember> members;
  for (int i = 0; i < 5; ++i) members << spaceMember(u"u"_s + QString::number(i), u"P"_s + QString::number(i), SpaceRole::member);
  MemberAvatars plain(members, u"me"_s, {});
  ASSERT_NE(plain.stack(), nullptr);
  // Counts places, not faces: the overflow count takes a place of its own, so three places may be
  // two faces and a count.
  EXPECT_EQ(plain.stack()->layoutFor(60).avatars + (plain.stack()->layoutFor(60).overflow ? 1 : 0), 3);
  int taps = 0;
  MemberAvatars tappable(members, u"me"_s, {}, [&] { ++taps; });
  EXPECT_EQ(tappable.objectName(), u"toolbar-members"_s);
  const AvatarStackLayout l = tappable.stack()->layoutFor(60);
  // The same 60 px leave 52 for the stack once there is a tap action, one place fewer than above.
  EXPECT_EQ(l.avatars + (l.overflow ? 1 : 0), 2) << "8 px kept free leave room for two";
  // Too narrow for even one face, so the layout is empty instead of showing a cut one.
  EXPECT_EQ(plain.stack()->layoutFor(21).width, 0);
  tappable.resize(80, 22);
  QTest::mouseClick(&tappable, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(taps, 1);
}

TEST(PersonAvatarTest, InitialsEnvelopeAndHereNow) {
  using Person = PersonAvatar::Person;
  PersonAvatar byEmail({.email = u"zoe@example.com"_s});
  EXPECT_EQ(byEmail.look().name, u"zoe@example.com"_s);
  EXPECT_FALSE(byEmail.showsEnvelope());
  EXPECT_EQ(byEmail.sizeHint(), QSize(28, 28));

  PersonAvatar big({.person = Person{u"k"_s, u"Ann"_s, u"u1"_s, std::nullopt}, .hereNow = true, .size = 44});
  EXPECT_EQ(big.look().fontSize, 16.0);
  // The dot adds 2 px to each side: 44 + 2 = 46. Without it the widget is as large as the face, as
  // with the 28 px one above.
  EXPECT_EQ(big.sizeHint(), QSize(46, 46)) << "the dot stands beyond the corner";
  PersonAvatar odd({.person = Person{u"k"_s, u"Ann"_s, u"u1"_s, std::nullopt}, .size = 45});
  // 45 has no font size of its own, unlike 44, and the look then leaves it unset.
  EXPECT_EQ(odd.look().fontSize, std::nullopt);

  PersonAvatar invited({.person = Person{u"k"_s, u"Ann"_s, std::nullopt, std::nullopt}});
  // What counts is the missing user id, the third field of Person. An avatar made from an address
  // without a Person shows no envelope.
  EXPECT_TRUE(invited.showsEnvelope()) << "not joined: the envelope, even with a name";
  PersonAvatar inviter({.email = u"bo@example.com"_s, .name = u"Bo"_s});
  EXPECT_FALSE(inviter.showsEnvelope());
  EXPECT_EQ(inviter.look().name, u"Bo"_s);

  QImage image(50, 50, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  big.render(&image);
  // With the 44 px face at the top left, its centre is (22, 22) and this point lies about 25.5 px
  // away, beyond the radius of 22. So the face cannot have coloured it, and the dot must have.
  EXPECT_NE(image.pixelColor(40, 40).alpha(), 0) << "the here-now dot is drawn";
}

// Faces made at 100 % follow a later zoom: their size, where they are drawn and where a
// point finds them.
TEST(AvatarViewTest, FacesMadeBeforeAZoomChangeFollowIt) {
  using Person = PersonAvatar::Person;
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  // The widgets below must be made at exactly 100 %, as the sizes in the cases are worked out from
  // there.
  setInterfaceScale({1.0, 1.0});
  AvatarLook ann;
  ann.name = u"Ann"_s;
  AvatarImage image(ann, 40);
  PersonAvatar here({.person = Person{u"k"_s, u"Ann"_s, u"u1"_s, std::nullopt}, .hereNow = true, .size = 28});
  QList<MemberFace> faces;
  for (int i = 0; i < 3; ++i) faces << MemberFace{u"u%1"_s.arg(i), u"Person %1"_s.arg(i), std::nullopt, {}, {}, false};
  AvatarStack stack(faces, {});
  const int stackWidth = stack.sizeHint().width();
  struct Case {
    const char *name;
    double zoom;
    int image;  // the picture's side
    int here;   // the face with its here-now dot
    int stackHeight;
  };
  // Sides are scaled, then rounded. At 125 %: 40 becomes 50, the 28 px face with its 2 px for the
  // dot 37.5 and so 38, the stack's 22 becomes 27.5 and so 28. The last case returns to 100 % to
  // show that rounding does not add up over changes.
  const std::vector<Case> cases{
      {"125 %", 1.25, 50, 38, 28},
      {"200 %", 2.0, 80, 60, 44},
      {"back to 100 %", 1.0, 40, 30, 22},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    setInterfaceScale({c.zoom, 1.0});
    QApplication::processEvents();
    EXPECT_EQ(image.size(), QSize(c.image, c.image));
    EXPECT_EQ(here.size(), QSize(c.here, c.here));
    EXPECT_EQ(stack.sizeHint().height(), c.stackHeight);
    // Rounding may shift the total width a little, so one pixel of difference is allowed.
    EXPECT_NEAR(stack.sizeHint().width(), stackWidth * c.zoom, 1);
    // The third face, drawn at the zoom, is found there.
    stack.resize(stack.sizeHint());
    // Half a face in from the right edge is the middle of the last face, as faces are as wide as
    // the stack is high.
    const int third = stack.sizeHint().width() - c.stackHeight / 2;
    EXPECT_EQ(stack.keyAt({third, c.stackHeight / 2}), u"member-avatar-u2"_s);
    // The here-now dot is drawn in the zoomed corner.
    QImage shot(here.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    here.render(&shot);
    // Four pixels in from the corner is outside the round face at each of the three zooms, so
    // colour there comes from the dot.
    EXPECT_NE(shot.pixelColor(c.here - 4, c.here - 4).alpha(), 0);
  }
  // The scale outlives this test, so later ones would measure zoomed sizes without this. The loop
  // uses only EXPECT checks, so a failed case still gets here.
  setInterfaceScale({1.0, 1.0});
}

TEST(SmallSidebarViewsTest, PinnedHeadingBackRowAndPopoverPanel) {
  auto *icon = new QWidget;
  icon->setFixedSize(14, 14);
  auto *link = new QWidget;
  link->setFixedSize(60, 14);
  PinnedHeading heading(icon, 28, link);
  heading.resize(240, 28);
  heading.show();
  EXPECT_EQ(heading.height(), 28);
  EXPECT_EQ(heading.label()->toolTip(), u"Pinned"_s);
  EXPECT_EQ(heading.label()->shownText(), u"Pinned"_s);
  // right() is left + width - 1, so the last column of a row 240 px wide is 239.
  EXPECT_EQ(link->geometry().right(), 239) << "the trailing view ends the row";

  int back = 0;
  ViewMenuBackRow row(u"When"_s, [&] { ++back; });
  EXPECT_EQ(row.entry()->objectName(), u"notes-view-back"_s);
  EXPECT_EQ(row.entry()->accessibleName(), u"Back to the View menu"_s);
  EXPECT_EQ(row.entry()->text(), u"When"_s);
  row.show();
  QTest::mouseClick(row.entry(), Qt::LeftButton);
  row.entry()->setFocus();
  QTest::keyClick(row.entry(), Qt::Key_Return);
  // One from the click and one from Return: the entry has to work by keyboard as well.
  EXPECT_EQ(back, 2);

  auto *content = new QWidget;
  content->setMinimumHeight(40);
  PopoverPanel panel(248, content);
  EXPECT_EQ(panel.width(), 248);
  EXPECT_EQ(panel.content(), content);
  panel.show();
  // Showing the panel runs its layout, which must not change the fixed width; the content asks
  // only for a minimum height.
  EXPECT_EQ(panel.width(), 248);
  const QString shots = qEnvironmentVariable("TUVO_NOTEROWS_SHOTS");
  if (!shots.isEmpty()) {
    heading.grab().save(QDir(shots).filePath(u"pinned-heading.png"_s));
    row.resize(220, row.sizeHint().height());
    row.grab().save(QDir(shots).filePath(u"view-back-row.png"_s));
    panel.grab().save(QDir(shots).filePath(u"popover-panel.png"_s));
    QList<sharing::SpaceMember> members;
    for (int i = 0; i < 5; ++i)
      members << spaceMember(u"u"_s + QString::number(i), u"Pat "_s + QString::number(i), sharing::SpaceRole::member);
    MemberAvatars avatars(members, u"me"_s, {{u"u3"_s, false}}, [] {});
    avatars.resize(100, 22);
    avatars.grab().save(QDir(shots).filePath(u"member-avatars.png"_s));
    PersonAvatar person({.person = PersonAvatar::Person{u"k"_s, u"Ann Lee"_s, u"u1"_s, std::nullopt},
                         .hereNow = true, .size = 44});
    person.grab().save(QDir(shots).filePath(u"person-avatar.png"_s));
  }
}

// A chip has a tooltip only when its name is cut, so that the full name can still be read. The
// store is a fixture member and outlives the row, which holds a pointer to it.
TEST_F(TagChipViewTest, LongNamesAreCutAndTheRowVanishesWithItsLastTag) {
  const std::optional<Tag> longTag = store->createTag(QString(30, u'm'));
  const std::optional<Tag> shortTag = store->createTag(u"ok"_s);
  ASSERT_TRUE(longTag && shortTag);
  ASSERT_TRUE(addNoteTag(*store, u"n"_s, longTag->id));
  ASSERT_TRUE(addNoteTag(*store, u"n"_s, shortTag->id));
  QStringList shown;
  NoteTagChips row(store.get(), u"n"_s, [&](const QString &id) { shown << id; });
  ASSERT_EQ(row.chips().size(), 2);
  TagChip *first = row.chips().value(0);
  EXPECT_TRUE(first->nameCut());
  EXPECT_FALSE(first->toolTip().isEmpty());
  EXPECT_FALSE(row.chips().value(1)->nameCut());
  EXPECT_TRUE(row.chips().value(1)->toolTip().isEmpty());
  EXPECT_EQ(first->objectName(), u"tag-chip-"_s + longTag->id);

  // Changes the store and not the row: the row has to notice by itself. Its chips may go away
  // here, so "first" is not used from this point on.
  removeNoteTag(*store, u"n"_s, longTag->id);
  removeNoteTag(*store, u"n"_s, shortTag->id);
  // Lets updates that the row has queued run before it is looked at.
  QCoreApplication::processEvents();
  EXPECT_TRUE(row.isHidden());
  EXPECT_TRUE(row.chips().isEmpty());
}

}  // namespace
}  // namespace tuvo
