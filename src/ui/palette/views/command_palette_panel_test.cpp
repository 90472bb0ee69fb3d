/*
 * Drives the palette through showCommandPalette in a real window, with key and mouse events sent
 * to its field and rows, and checks placement, selection, picks and the tag flow. The fixture
 * feeds it three notes, a fixed clock and two destinations by way of PaletteInputs. Each open
 * copies those inputs, so a test changes them before opening. Picks are recorded in the fixture,
 * and the fake picker reports through pointers to the test's own variables. The screenshot test
 * builds its panels directly, with no route around them.
 */
#include "ui/palette/views/command_palette_panel.h"

#include "core/text/search_terms.h"
#include "kit/theme/interface_scale.h"
#include "ui/palette/views/palette_row_list.h"

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/views/tag_picker_rows.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Fixed and in UTC, so that nothing depends on the day or the zone of the machine.
const QDateTime kNow(QDate(2026, 6, 17), QTime(12, 0), Qt::UTC);

Note makeNote(const QString &id, const QString &body, bool drawing = false) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.createdAt = Instant::fromDateTime(kNow);
  d.updatedAt = d.createdAt;
  // Having a value here, even an empty drawing, is what sets such a note apart.
  if (drawing) d.drawing = Drawing();
  return Note(std::move(d));
}

// Searches by plain substring, ignoring case, so "plans" finds all three notes of the fixture. The
// hidden and archive searches find nothing, which keeps their rows out of the lists under test.
class FakeNotes final : public PaletteNotes {
public:
  QList<Note> notes;
  std::optional<Note> find(const QString &id) const override {
    for (const Note &n : notes)
      if (n->id == id) return n;
    return std::nullopt;
  }
  QList<Note> search(QStringView q) const override {
    QList<Note> out;
    for (const Note &n : notes)
      if (n.isLive() && n->body.contains(q, Qt::CaseInsensitive)) out.append(n);
    return out;
  }
  QList<Note> searchHidden(QStringView) const override { return {}; }
  QList<Note> searchArchive(QStringView) const override { return {}; }
};

// The panel owns the picker and destroys it with itself, so the counts live in the test's
// variables and can be read afterwards. Moves are summed and not counted: down, down, up gives 1.
class FakePicker final : public PaletteTagPickerView {
public:
  int *moves;
  int *chosen;
  QString *text;
  FakePicker(int *m, int *c, QString *t) : moves(m), chosen(c), text(t) {}
  void moveHighlight(int delta) override { *moves += delta; }
  void chooseHighlighted() override { ++*chosen; }
  QWidget *createBody(QWidget *parent) override {
    // Both callbacks hold this picker, so the body must not outlive it.
    auto *body = new TagPickerRows([this](int i) { highlight = i; }, [this](int) { ++*chosen; }, parent);
    body->setObjectName(u"tag-picker-body"_s);
    // The third row has no id; the tag flow test finds it under the key "tag-create".
    body->setRows({{u"t1"_s, u"Work"_s, TagColour::teal, u"4"_s, true}, {u"t2"_s, u"Home"_s, {}, u"1"_s, false},
                   {QString(), u"Create “x”"_s, {}, {}, false}},
                  0);
    return body;
  }
  int highlight = 0;
  void setText(const QString &t) override { *text = t; }
};

class CommandPalettePanelTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    notes.notes = {makeNote(u"a"_s, u"Alpha plans"_s), makeNote(u"b"_s, u"Beta plans"_s),
                   makeNote(u"d"_s, u"Plans drawing"_s, true)};
    in.notes = &notes;
    in.clock = &clock;
    in.timeZone = [](Instant at) { return at.toDateTime(QTimeZone::utc()); };
    in.destinations = {LibrarySpace::notes, LibrarySpace::drawings};
    // These two make up the first rows of an empty query, in this order, which several tests rely
    // on.
    in.recentNoteIds = {u"a"_s, u"b"_s};
    window.resize(800, 600);
    window.show();
  }

  // Gives null when no route was opened or its panel is of another type. The pick is copied into
  // the fixture because the callback only gets a reference.
  CommandPalettePanel *open(CommandPaletteOptions options = {}) {
    route = showCommandPalette(
        &window, in,
        [this](const PaletteTarget &t) {
          picked = t;
          ++picks;
        },
        std::move(options));
    return route ? qobject_cast<CommandPalettePanel *>(route->panel()) : nullptr;
  }

  // Built by hand so that a press can be marked as a repeat. sendEvent delivers at once and runs
  // the widget's event filters, so the panel sees the key before the field does.
  static void key(QWidget *w, Qt::Key k, bool repeat = false) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, QString(), repeat);
    QApplication::sendEvent(w, &press);
  }

  QString selectedTitle(const CommandPalettePanel &p) const {
    // value() returns a default entry for an index outside the list, so an empty list gives an
    // empty title and not a failed assertion inside QList.
    return p.state().entries().value(p.state().selected()).title;
  }

  // The notes and the clock are declared before the window and so outlive it; the inputs held by
  // an open palette point to both.
  FakeNotes notes;
  testing::FakeClock clock{Instant::fromDateTime(kNow)};
  PaletteInputs in;
  QWidget window;
  QPointer<PopoverRoute> route;
  std::optional<PaletteTarget> picked;
  int picks = 0;
};

TEST_F(CommandPalettePanelTest, OpensAtTheTopCentreWithTheFirstRecentRowSelected) {
  CommandPalettePanel *panel = open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->objectName(), u"command-menu"_s);
  EXPECT_EQ(panel->geometry().top(), 60) << "a tenth of 600";
  EXPECT_EQ(panel->width(), 720);
  EXPECT_EQ(panel->geometry().left(), 40);
  // bottom() is the last row of pixels inside the card, so this leaves at least the margin of 16
  // below it.
  EXPECT_LE(panel->geometry().bottom(), 600 - 16);
  EXPECT_EQ(selectedTitle(*panel), u"Alpha plans"_s);
  EXPECT_EQ(window.focusWidget(), panel->field());
  EXPECT_EQ(panel->field()->placeholderText(), u"Search…"_s);
  EXPECT_EQ(panel->enterHint(), u"Open"_s);
  EXPECT_EQ(route->barrier()->config().barrierColour, currentUiTheme().barrier.toQColor());

  // A narrow, short window keeps the margins and the 16 px floor.
  window.resize(300, 120);
  QApplication::processEvents();
  // A tenth of 120 is 12, raised to 16. The width is 300 - 32 = 268. Header and hints alone need
  // 56 + 42 = 98, more than the 88 that are left, so the height is cut to 88.
  EXPECT_EQ(panel->geometry(), QRect(16, 16, 268, 120 - 32));

  // With no recent notes, the first selectable row is a command.
  in.recentNoteIds = {};
  route->close();
  EXPECT_EQ(selectedTitle(*open()), u"New note"_s);
}

TEST_F(CommandPalettePanelTest, KeyboardTable) {
  in.assistantEnabled = true;
  CommandPalettePanel *panel = open();
  QLineEdit *field = panel->field();
  EXPECT_EQ(field->placeholderText(), u"Search or Ask Tuvo AI…"_s);
  const QList<int> selectable = panel->state().selectableIndexes();

  key(field, Qt::Key_Up);
  EXPECT_EQ(panel->state().selected(), selectable.first()) << "no wrap at the top";
  key(field, Qt::Key_Down);
  key(field, Qt::Key_Down, true);  // a repeat moves too
  // Up changed nothing, so two moves down from the first row reach the third selectable one.
  EXPECT_EQ(panel->state().selected(), selectable[2]);
  // Presses more often than there are rows, so the last presses meet the end of the list.
  for (int i = 0; i < selectable.size() + 2; ++i) key(field, Qt::Key_Down);
  EXPECT_EQ(panel->state().selected(), selectable.last()) << "no wrap at the end";
  const QScrollBar *bar = panel->scrollArea()->verticalScrollBar();
  const QRect last = panel->rows()->rowRect(selectable.last());
  EXPECT_LE(last.bottom(), bar->value() + panel->scrollArea()->viewport()->height()) << "kept in view";
  EXPECT_EQ(field->text(), QString()) << "arrows never reach the field";

  // Tab with an empty query is not taken.
  key(field, Qt::Key_Tab);
  EXPECT_EQ(picks, 0);

  // Typed after scrolling to the end, so both the bar and the selection have somewhere to come
  // back from.
  QTest::keyClicks(field, u"plans"_s);
  EXPECT_TRUE(panel->showsAskHint());
  EXPECT_EQ(bar->value(), 0) << "a new query jumps to the top";
  EXPECT_EQ(panel->state().selected(), panel->state().selectableIndexes().first());

  // Holding Enter chooses once: the repeat is ignored.
  key(field, Qt::Key_Return, true);
  EXPECT_EQ(picks, 0);
  key(field, Qt::Key_Tab);
  ASSERT_EQ(picks, 1);
  EXPECT_EQ(std::get<AskAssistantTarget>(*picked).question, u"plans"_s);
  // Closing may not be finished yet: either the route is already gone or it has given up its
  // barrier.
  EXPECT_TRUE(route.isNull() || !route->barrier());
}

TEST_F(CommandPalettePanelTest, EnterPicksTheSelectedRowAndEscapeClosesWithNothing) {
  CommandPalettePanel *panel = open();
  key(panel->field(), Qt::Key_Down);
  // The keypad's key here; the other tests use Return, which the panel treats alike.
  key(panel->field(), Qt::Key_Enter);
  ASSERT_EQ(picks, 1);
  EXPECT_EQ(std::get<OpenNoteTarget>(*picked).note->id, u"b"_s);
  // Lets the closing finish before the layers are counted.
  QApplication::processEvents();
  EXPECT_EQ(OverlayLayer::of(&window)->depth(), 0);

  panel = open();
  // handleKey does not take Escape, so the close comes from outside the panel.
  QTest::keyClick(panel->field(), Qt::Key_Escape);
  EXPECT_EQ(picks, 1);
  EXPECT_EQ(OverlayLayer::of(&window)->depth(), 0);
}

TEST_F(CommandPalettePanelTest, OnlySectionLabelsLeaveTheKeysWithNothingToDo) {
  in.assistantEnabled = true;
  CommandPalettePanel *panel = open();
  QTest::keyClicks(panel->field(), u"#"_s);
  // The fixture has no tags, so the only entry is a label. The selection falls back to index 0,
  // which is that label.
  ASSERT_EQ(panel->state().entries().size(), 1);
  EXPECT_EQ(panel->state().entries()[0].header, u"No tags yet"_s);
  key(panel->field(), Qt::Key_Down);
  // Index 0 is within the list, yet a label has neither action nor target, so Enter is taken and
  // picks nothing.
  key(panel->field(), Qt::Key_Return);
  key(panel->field(), Qt::Key_Tab);
  EXPECT_EQ(picks, 0);
  EXPECT_EQ(panel->enterHint(), u"Open"_s);
  EXPECT_FALSE(panel->showsAskHint()) << "a # query is not a question";
  EXPECT_FALSE(panel->rows()->rowKey(0).has_value());
}

TEST_F(CommandPalettePanelTest, PointingSelectsAndArrowsMoveOnFromThePointedRow) {
  CommandPalettePanel *panel = open();
  PaletteRowList *rows = panel->rows();
  const int newNote = rows->indexOfKey(u"command-menu-row-New note"_s);
  ASSERT_GE(newNote, 0);
  QTest::mouseMove(rows, rows->rowRect(newNote).center());
  EXPECT_EQ(panel->state().selected(), newNote);
  key(panel->field(), Qt::Key_Down);
  EXPECT_EQ(selectedTitle(*panel), u"New drawing"_s);
  // The selection has moved on to the next row by now, so this also shows that a click picks the
  // row under it and not the selected one.
  QTest::mouseClick(rows, Qt::LeftButton, {}, rows->rowRect(newNote).center());
  ASSERT_EQ(picks, 1);
  EXPECT_TRUE(std::holds_alternative<NewNoteTarget>(*picked));
}

// The list keeps its layout between the asks of one key: after each key, and after a zoom,
// it lays out as a fresh list given the same rows does.
TEST_F(CommandPalettePanelTest, RowsAfterEachKeyAreLaidOutAsAFreshList) {
  // The title has to wrap, so that the row's height depends on the width and a stale layout shows.
  notes.notes.append(makeNote(u"long"_s, u"Plans "_s + QString(u"with a title long enough to wrap "_s).repeated(6)));
  CommandPalettePanel *panel = open();
  const PaletteRowList *rows = panel->rows();
  // The list in use is held against a new one that has nothing to reuse. Asking for several widths
  // in a row shows whether a height kept for one width is given out for another.
  const auto compare = [&] {
    PaletteRowList fresh;
    fresh.resize(rows->width(), rows->height());
    fresh.setEntries(panel->state().entries(), splitSearchTerms(panel->state().query()));
    for (const int width : {rows->width(), 300, 720}) EXPECT_EQ(rows->heightForWidth(width), fresh.heightForWidth(width));
    for (int i = 0; i < rows->rowCount(); ++i) EXPECT_EQ(rows->rowRect(i), fresh.rowRect(i)) << i;
  };
  // The queries narrow, gain a second word, then match no note at all; the last one returns to the
  // rows of the empty query.
  for (const QString &typed : {u"p"_s, u"pl"_s, u"pla"_s, u"plans w"_s, u"x"_s, QString()}) {
    SCOPED_TRACE(typed.toStdString());
    panel->field()->setText(typed);
    QApplication::processEvents();
    compare();
  }
  // Asks for a height before the zoom, so that a layout made at the old scale is there to be
  // dropped.
  panel->field()->setText(u"plans"_s);
  (void)rows->heightForWidth(rows->width());
  const InterfaceScale before = interfaceScale();
  InterfaceScale larger = before;
  larger.zoom *= 1.5;
  setInterfaceScale(larger);
  compare();
  // The scale is shared by the whole process, so the tests that follow need the old one back.
  setInterfaceScale(before);
}

TEST_F(CommandPalettePanelTest, OnlyNoteTitlesAndNonSettingsSubtitlesAreHighlighted) {
  CommandPaletteOptions options;
  // Title and description both hold the searched word, so a missing highlight can only come from
  // the kind of row.
  options.settingsProvider = [] {
    PaletteSettingsEntry s;
    s.section = u"appearance"_s;
    s.sectionTitle = u"Appearance"_s;
    s.title = u"Plans theme"_s;
    s.description = u"Plans colours"_s;
    return QList<PaletteSettingsEntry>{s};
  };
  CommandPalettePanel *panel = open(options);
  QTest::keyClicks(panel->field(), u"plans"_s);
  const PaletteRowList *rows = panel->rows();
  const int note = rows->indexOfKey(u"command-menu-row-Alpha plans"_s);
  const int drawing = rows->indexOfKey(u"command-menu-row-Plans drawing"_s);
  const int setting = rows->indexOfKey(u"command-menu-row-Plans theme"_s);
  ASSERT_GE(note, 0);
  ASSERT_GE(drawing, 0);
  ASSERT_GE(setting, 0);
  EXPECT_TRUE(rows->titleHighlighted(note));
  EXPECT_FALSE(rows->titleHighlighted(drawing));
  EXPECT_FALSE(rows->titleHighlighted(setting));
  EXPECT_FALSE(rows->subtitleHighlighted(setting));
  EXPECT_EQ(panel->enterHint(), u"Open in Settings"_s) << "the settings row leads: its title matches";
}

TEST_F(CommandPalettePanelTest, TagFlowSendsTextAndKeysToThePicker) {
  int moves = 0;
  int chosen = 0;
  QString pickerText;
  // The flow starts from this note, whose title the chip shows later.
  in.noteToTag = notes.notes[0];
  CommandPaletteOptions options;
  options.tagPicker = [&](const Note &) { return std::make_unique<FakePicker>(&moves, &chosen, &pickerText); };
  CommandPalettePanel *panel = open(options);
  QLineEdit *field = panel->field();
  QTest::keyClicks(field, u"ta"_s);
  ASSERT_EQ(selectedTitle(*panel), u"Tag note…"_s);
  const auto entriesBefore = panel->state().entries().size();
  // The row carries an action, which runs in place of a pick, so the count stays 0 and the palette
  // stays open.
  key(field, Qt::Key_Return);
  EXPECT_EQ(picks, 0);
  ASSERT_TRUE(panel->isTagging());
  const auto *chip = panel->findChild<QLabel *>(u"command-menu-tagging"_s);
  ASSERT_NE(chip, nullptr);
  EXPECT_TRUE(chip->isVisible());
  EXPECT_EQ(chip->text(), u"Tag note · Alpha plans"_s);
  EXPECT_EQ(field->text(), QString());
  EXPECT_EQ(field->placeholderText(), QString());
  auto *body = panel->findChild<TagPickerRows *>(u"tag-picker-body"_s);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->indexOfKey(u"tag-row-t2"_s), 1);
  EXPECT_EQ(body->indexOfKey(u"tag-create"_s), 2);
  EXPECT_TRUE(body->isVisible());
  EXPECT_GE(body->height(), 3 * 40);

  // Types six characters more than the field takes while tagging; the picker gets the first 64.
  QTest::keyClicks(field, QString(70, u'x'));
  EXPECT_EQ(pickerText, QString(64, u'x'));
  EXPECT_EQ(panel->state().query(), u"ta"_s) << "the palette keeps its own query";
  EXPECT_EQ(panel->state().entries().size(), entriesBefore);
  key(field, Qt::Key_Down);
  key(field, Qt::Key_Down);
  key(field, Qt::Key_Up);
  // Two down and one up sum to 1; the palette's own selection takes no part.
  EXPECT_EQ(moves, 1);
  key(field, Qt::Key_Return);
  key(field, Qt::Key_Return, true);
  // The second Return is a repeat, which is refused before it reaches the picker.
  EXPECT_EQ(chosen, 1);
  key(field, Qt::Key_Tab);
  EXPECT_EQ(picks, 0);
}

TEST_F(CommandPalettePanelTest, ScreenshotArtefactInLightAndDark) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  in.assistantEnabled = true;
  in.shortcutLabel = [](const QString &a) -> std::optional<QString> {
    if (a == u"newNote") return u"Ctrl + N"_s;
    return std::nullopt;
  };
  for (const bool dark : {false, true}) {
    // Installed before the panel is built, because the constructor copies theme colours into the
    // field, the icon and the hints.
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    CommandPaletteOptions options;
    options.noteTags = [](const QString &id) {
      QList<std::pair<std::optional<TagColour>, QString>> tags;
      if (id == u"a") tags.append({TagColour::teal, u"Work"_s});
      return tags;
    };
    // An empty pick callback is enough here, since nothing is chosen.
    CommandPalettePanel panel(in, {}, options);
    // An area 720 high puts the top at 72, so the card is at most 720 - 72 - 16 = 632 high.
    panel.resize(560, panel.placementIn(QSize(600, 720)).height());
    EXPECT_TRUE(panel.grab().toImage().save(dir + (dark ? "/palette-dark.png" : "/palette-light.png")));
    panel.field()->setText(u"plans"_s);
    // Without showCommandPalette nothing listens to contentChanged, so the new rows need the
    // height set again by hand.
    panel.resize(560, panel.placementIn(QSize(600, 720)).height());
    panel.grab().toImage().save(dir + (dark ? "/palette-search-dark.png" : "/palette-search-light.png"));
  }
}

}  // namespace
}  // namespace tuvo
