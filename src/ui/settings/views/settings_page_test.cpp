/*
 * Runs the settings page against settings and shortcuts kept in a temporary folder, and checks
 * both what its widgets show and what ends up stored. The fixture loads the store first and the
 * settings from it, `inputs` points a page at them, and `open` puts that page into a new window.
 * Tests then reach the widgets by object name and let pending events run before looking at the
 * result. A change can make the page build its rows anew, so widgets are looked up again
 * afterwards rather than kept. Fake shells stand in for the desktop, and some tests build single
 * controls without a page.
 */
#include "ui/settings/views/settings_page.h"

#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/shortcut_settings.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/appearance_pickers.h"
#include "ui/settings/views/settings_rows.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// The desktop as a test sets it up; autostart writes a real entry under the temp folder.
class PageFakeShell final : public SettingsShell {
public:
  // Empty means the desktop has not answered yet, which the page treats differently from false.
  std::optional<bool> trayHost;
  bool supported = true;
  // May stay null: autostart then reads as off, and a change reports success without writing
  // anything.
  std::unique_ptr<AutostartEntry> entry;
  std::optional<bool> hasTrayHost() const override { return trayHost; }
  bool autostartSupported() const override { return supported; }
  bool autostartEnabled() const override { return entry && entry->isEnabled(); }
  // Calls `done` before returning, so a test can read the outcome right after the click. An empty
  // string option means the change worked; otherwise it carries the error text to show.
  void setAutostart(bool on, std::function<void(std::optional<QString>)> done) override {
    done(entry ? setAutostartEnabled(*entry, on) : std::nullopt);
  }
};

// Owns what a page points to. Members are destroyed in reverse order, so the window goes before
// the settings and the store, and the temporary folder goes last.
class SettingsPageTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<ShortcutSettings> shortcuts;
  std::unique_ptr<QWidget> window;
  // Counts `changed` signals from the settings, so a test can tell a write that changed something
  // from one that did not.
  int settingsChanges = 0;

  void SetUp() override {
    // The palette is shared by the whole application, so each test starts by installing the light
    // one, whatever an earlier test left behind.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{dir.path(), nullptr, nullptr, {}});
    // Loading finishes asynchronously. The settings and shortcuts below read from this store, so
    // it has to be loaded before they are.
    waitFor(file->load());
    settings = std::make_unique<AppSettings>(*file, nullptr);
    settings->load();
    shortcuts = std::make_unique<ShortcutSettings>(*file);
    shortcuts->load();
    // Connected after `load`, so signals sent while loading are not counted.
    QObject::connect(settings.get(), &Observable::changed, [this] { ++settingsChanges; });
  }
  // The window goes first because the page in it holds plain pointers to the settings and
  // shortcuts. The store is then flushed while its folder still exists. The null check covers a
  // SetUp that stopped before making the store.
  void TearDown() override {
    window.reset();
    if (file) waitFor(file->flush());
  }

  // The least a page is given here. The other inputs keep their defaults, and a test adds the
  // shell, the first section or the callbacks it is about.
  SettingsPageInputs inputs() {
    SettingsPageInputs in;
    in.settings = settings.get();
    in.shortcuts = shortcuts.get();
    return in;
  }
  // The window owns the page. Opening a second page replaces the window and deletes the first page
  // with it, so pointers into the earlier page must not be used after another `open`. The default
  // size is wide enough for two panes.
  SettingsPage *open(SettingsPageInputs in, QSize size = {1000, 800}) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    auto *page = new SettingsPage(std::move(in), window.get());
    page->show();
    QApplication::processEvents();
    return page;
  }
  // Searches all descendants by object name and gives null when the name is absent or belongs to a
  // widget of another type.
  template <typename W = QWidget>
  W *find(SettingsPage *page, const QString &key) {
    return page->findChild<W *>(key);
  }
  void click(QWidget *w) {
    // A failed ASSERT here leaves only this helper, not the test that called it, so the test goes
    // on after a missing widget is reported.
    ASSERT_NE(w, nullptr);
    // Buttons are clicked through their own `click`, which does nothing on a disabled one. Other
    // widgets get a mouse click near their top left corner.
    if (auto *b = qobject_cast<QAbstractButton *>(w))
      b->click();
    else
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    QApplication::processEvents();
  }
};

// The panel is 40 narrower than the window: 599 gives 559 and one column, 600 gives 560 and two
// panes. A large window stops at 940 by 860 instead of 1960 by 1160.
TEST_F(SettingsPageTest, WindowWidthPicksTheLayout) {
  SettingsPage *narrow = open(inputs(), {599, 700});
  EXPECT_EQ(narrow->width(), 559);
  EXPECT_FALSE(narrow->twoPane());
  EXPECT_EQ(find(narrow, "settings-section-nav"), nullptr);
  EXPECT_NE(find(narrow, "mode-setting"), nullptr);       // every section in one column
  EXPECT_NE(find(narrow, "panel-widths-setting"), nullptr);
  EXPECT_NE(find(narrow, "settings-shortcuts-footer"), nullptr);
  narrow->fitToWindow({600, 700});
  EXPECT_EQ(narrow->width(), 560);
  EXPECT_TRUE(narrow->twoPane());
  narrow->fitToWindow({2000, 1200});
  EXPECT_EQ(narrow->size(), QSize(940, 860));
  // Lets the switch to two panes settle before the rows are looked up.
  QApplication::processEvents();
  EXPECT_NE(find(narrow, "settings-section-appearance"), nullptr);
  EXPECT_EQ(find(narrow, "panel-widths-setting"), nullptr);  // one section at a time
}

// Three cases in rising priority: with nothing given, Appearance; with an update pending, About;
// with a section named, that section even though the update is still pending. Naming a section
// also keeps the focus out of the search field.
TEST_F(SettingsPageTest, OpeningPicksTheFirstSectionAndTheFocus) {
  SettingsPage *plain = open(inputs());
  EXPECT_EQ(plain->model().selectedSection(), SettingsSection::appearance);
  EXPECT_TRUE(plain->focusesSearchOnOpen());

  SettingsPageInputs pending = inputs();
  pending.updatePending = [] { return true; };
  EXPECT_EQ(open(pending)->model().selectedSection(), SettingsSection::about);

  pending.initialSection = SettingsSection::notes;
  SettingsPage *notes = open(pending);
  EXPECT_EQ(notes->model().selectedSection(), SettingsSection::notes);
  EXPECT_FALSE(notes->focusesSearchOnOpen());
}

TEST_F(SettingsPageTest, RevealScrollsTheRowToAFifthAndHighlightsIt) {
  SettingsPageInputs in = inputs();
  in.revealKey = QStringLiteral("zoom-setting");
  // The low window makes the content taller than the view, so that there is something to scroll.
  SettingsPage *page = open(in, {900, 420});
  QApplication::processEvents();
  QVariantAnimation *scroll = page->revealAnimation();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->duration(), 260);
  QWidget *row = page->findRowByKey("zoom-setting");
  QWidget *content = page->contentView()->content();
  ASSERT_TRUE(row && content);
  const int visible = page->contentView()->scroll()->viewport()->height();
  const QScrollBar *bar = page->contentView()->scroll()->verticalScrollBar();
  // The row should end up a fifth of the way down the view, within the range of the scroll bar. A
  // row at 500 in a view 300 high would give 500 - 60 = 440; a row near the top would give 0.
  const int expected = std::clamp(int(row->mapTo(content, QPoint()).y() - 0.2 * visible), 0, bar->maximum());
  // Guards the comparison below: if everything fitted, both sides would be 0 and would prove
  // nothing.
  EXPECT_GT(expected, 0);
  EXPECT_EQ(scroll->endValue().toInt(), expected);
  // Longer than the 260 ms scroll but well inside the 1600 ms highlight, so the bar has arrived
  // and the row is still lit.
  QTest::qWait(400);
  EXPECT_EQ(bar->value(), expected);
  ASSERT_NE(page->highlightAnimation(), nullptr);
  EXPECT_EQ(page->highlightAnimation()->duration(), 1600);
  EXPECT_TRUE(page->contentView()->highlight().has_value());
  // A key that names no row does nothing.
  page->revealRow(QStringLiteral("no-such-row"));
  // Typing a search while the row is lit takes the row out of the content: the light goes out.
  page->searchField()->setText(QStringLiteral("zoom"));
  // Far shorter than what is left of the highlight, so a light that is out by now was put out by
  // the search and did not simply run its course.
  QTest::qWait(100);
  EXPECT_FALSE(page->contentView()->highlight().has_value());
}

// The page rebuilds while a revealed row is lit (a setting changed, or the Hidden Notes PIN's
// answer arriving): the highlight's next frame, before the old row is deleted, lets go of it
// instead of measuring a row the page no longer holds.
TEST_F(SettingsPageTest, ARebuildWhileTheRowIsLitLetsGoOfIt) {
  SettingsPageInputs in = inputs();
  in.revealKey = QStringLiteral("zoom-setting");
  SettingsPage *page = open(in, {900, 420});
  QTest::qWait(400);
  QVariantAnimation *light = page->highlightAnimation();
  ASSERT_NE(light, nullptr);
  // Without a running highlight the rest would pass for the wrong reason.
  ASSERT_EQ(light->state(), QAbstractAnimation::Running);
  settings->setPaper(PaperStyle::ruled);
  // Setting the time by hand draws a frame at once, halfway through the 1600 ms. No events run
  // between the change and this frame, so the old row is still waiting for deletion when the
  // highlight looks at it.
  light->setCurrentTime(800);
  EXPECT_FALSE(page->contentView()->highlight().has_value());
  // The rebuilt page has its own row under the same key; only the light is gone.
  EXPECT_NE(page->findRowByKey("zoom-setting"), nullptr);
}

// The PIN check answers after the page opened, late on a loaded machine: the rows are built
// anew only when the answer brings the Change PIN row, so what a row holds stays.
TEST_F(SettingsPageTest, ALatePinAnswerRebuildsTheRowsOnlyForTheChangePinRow) {
  for (const bool exists : {false, true}) {
    // The lambda below refers to this promise, so it is declared before the page is opened. The
    // answer is held back until the page has been built and its row looked up.
    QPromise<bool> answer;
    answer.start();
    SettingsPageInputs in = inputs();
    in.hiddenPinExists = [&answer] { return answer.future(); };
    in.changeHiddenPin = [](QWidget *) {};
    in.initialSection = SettingsSection::notes;
    SettingsPage *page = open(std::move(in));
    // A QPointer turns null when the widget is deleted, so the check after the answer works
    // whether the old row was deleted or merely taken out of the page.
    const QPointer<QWidget> row = page->findRowByKey(QStringLiteral("hidden-notes-sidebar-toggle"));
    ASSERT_TRUE(row);
    answer.addResult(exists);
    answer.finish();
    settleEvents();
    EXPECT_EQ(page->hiddenPinExists(), exists);
    // With false the very same row widget must still be in the page. With true it must have left
    // it, because the rows were built again to add Change PIN.
    EXPECT_EQ(row && page->isAncestorOf(row), !exists) << exists;
    EXPECT_EQ(page->findRowByKey(QStringLiteral("change-pin")) != nullptr, exists);
  }
}

TEST_F(SettingsPageTest, SearchShowsResultsAndEnterGoesToTheHighlightedOne) {
  SettingsPage *page = open(inputs());
  // The spaces around the word do not keep it from matching.
  page->searchField()->setText(QStringLiteral(" zoom "));
  QApplication::processEvents();
  EXPECT_NE(find(page, "settings-search-results"), nullptr);
  EXPECT_NE(find(page, "settings-search-result-zoom-setting"), nullptr);
  // No result has been picked with the arrows, yet Enter below still goes to one.
  EXPECT_EQ(page->model().listSelection(), std::nullopt);
  QTest::keyClick(page->searchField(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(page->searchField()->text().isEmpty());
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::appearance);
  // The reveal begins after the section has changed and its rows exist, so the events run once
  // more before the animation is expected.
  QApplication::processEvents();
  ASSERT_NE(page->revealAnimation(), nullptr);

  page->searchField()->setText(QStringLiteral("?!"));
  QApplication::processEvents();
  auto *none = find<QLabel>(page, "settings-search-empty-title");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), "No results for “?!”");

  // The hinted entry shows but cannot be chosen.
  page->searchField()->setText(QStringLiteral("calculation results"));
  QApplication::processEvents();
  auto *hinted = find<QAbstractButton>(page, "settings-search-result-section-Notes-Calculation results");
  ASSERT_NE(hinted, nullptr);
  EXPECT_FALSE(hinted->isEnabled());
  // Choosing a result empties the field, as seen above, so text that is still there shows that
  // Enter chose nothing.
  QTest::keyClick(page->searchField(), Qt::Key_Return);
  EXPECT_EQ(page->searchField()->text(), "calculation results");
}

TEST_F(SettingsPageTest, PageKeysJumpIntoTheSearchAndEscapeClearsThenPassesOn) {
  SettingsPage *page = open(inputs());
  window->activateWindow();
  auto *other = new QLineEdit(page);
  other->show();
  other->setFocus();
  QApplication::processEvents();
  // The key checks mean nothing unless the other field really has the focus, which some platforms
  // without a screen do not grant.
  if (QApplication::focusWidget() != other) GTEST_SKIP() << "no keyboard focus offscreen";
  // A slash typed into another text field is text and must not be taken as the jump to the search.
  QTest::keyClick(other, Qt::Key_Slash);
  EXPECT_EQ(other->text(), "/");
  page->searchField()->setText(QStringLiteral("dark"));
  other->setFocus();
  // Ctrl+F jumps even out of a text field, and puts the cursor after the four letters of “dark”.
  QTest::keyClick(other, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), page->searchField());
  EXPECT_EQ(page->searchField()->cursorPosition(), 4);

  // The events are made by hand because the test needs to read afterwards whether they were
  // accepted. Qt offers an ignored key to the parent widgets in turn; the plain window here does
  // not take it, so the second Escape comes back unaccepted.
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(page->searchField(), &first);
  EXPECT_TRUE(first.isAccepted());
  EXPECT_TRUE(page->searchField()->text().isEmpty());
  QKeyEvent second(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(page->searchField(), &second);
  EXPECT_FALSE(second.isAccepted());  // on to the dialog
}

TEST_F(SettingsPageTest, AnIndexReceiverPageOnlyHandsOverItsEntries) {
  SettingsIndexFn received;
  SettingsPageInputs in = inputs();
  in.indexReceiver = [&](SettingsIndexFn fn) { received = std::move(fn); };
  // Has no window and is never shown. It stays alive on the stack while `received` is called
  // below.
  SettingsPage indexOnly(in);
  EXPECT_FALSE(indexOnly.keyHandlerInstalled());
  EXPECT_EQ(indexOnly.searchField(), nullptr);
  ASSERT_TRUE(received);
  SettingsPage *shown = open(inputs());
  EXPECT_TRUE(shown->keyHandlerInstalled());
  const QList<SettingsSearchEntry> a = received();
  const QList<SettingsSearchEntry> b = shown->searchIndex();
  ASSERT_EQ(a.size(), b.size());
  // Compares the entries in order, so the hidden page and the shown one must list the same rows in
  // the same sequence.
  for (qsizetype i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].viewKey(), b[i].viewKey());
  settings->setZoom(1.5);  // the index follows the settings, nothing is cached
  bool found = false;
  // Asks for the index again after the zoom change; the entry must carry both the new value and
  // the mark that it differs from the default.
  for (const SettingsSearchEntry &e : received())
    if (e.key == "zoom-setting") found = e.value == "150%" && e.changed;
  EXPECT_TRUE(found);
}

TEST_F(SettingsPageTest, RowsAndControls) {
  window = std::make_unique<QWidget>();
  SettingsControlRowSpec spec;
  spec.title = QStringLiteral("Mode");
  spec.control = new QWidget;
  spec.control->setFixedSize(100, 20);
  spec.responsive = true;
  spec.reserveIconSlot = true;
  window->show();
  auto *row = new SettingsControlRow(spec, window.get());
  row->show();
  // The row stacks its control under the title below 560 and sets it beside the title from 560 on.
  row->resize(559, 80);
  EXPECT_TRUE(row->stacked());
  // Even when stacked, the control starts at 25 or further in, clear of the slot reserved for an
  // icon.
  EXPECT_EQ(row->control()->mapTo(row, QPoint()).x() >= 25, true);
  row->resize(560, 80);
  EXPECT_FALSE(row->stacked());
  // A row with a title alone is at least 40 high; a description raises that to 56.
  EXPECT_EQ(row->minimumSizeHint().height(), 40);
  SettingsControlRowSpec described;
  described.title = QStringLiteral("Zoom");
  described.description = QStringLiteral("The whole window");
  EXPECT_EQ(SettingsControlRow(described).minimumSizeHint().height(), 56);

  // Starts at a value no segment has, so that “not called” can be told from “called with 0”.
  int changedTo = -1;
  // Lives on the stack although the window is its parent: it is destroyed at the end of the test,
  // before TearDown deletes the window, and takes itself off the parent's list of children.
  SegmentedChoice choice({{"a", "A", true, std::nullopt}, {"b", "B", true, std::nullopt}, {"c", "C", true, std::nullopt}}, 1, [&](int i) { changedTo = i; }, 300, window.get());
  choice.resize(300, 26);
  choice.show();
  QApplication::processEvents();
  EXPECT_EQ(choice.width(), 300);
  QAbstractButton *s0 = choice.segment(0);
  QAbstractButton *s1 = choice.segment(1);
  QAbstractButton *s2 = choice.segment(2);
  ASSERT_TRUE(s0 && s1 && s2);
  EXPECT_EQ(s0->width(), s1->width());
  EXPECT_EQ(s1->width(), s2->width());
  s1->click();
  EXPECT_EQ(changedTo, -1);  // the selected one does not react
  s2->click();
  EXPECT_EQ(changedTo, 2);

  // A switch row without a callback has nothing to report to and comes up disabled.
  SettingsSwitchRow off(QStringLiteral("x"), QStringLiteral("X"), std::nullopt, true, nullptr);
  EXPECT_FALSE(off.isEnabled());
  bool flipped = true;
  SettingsSwitchRow on(QStringLiteral("y"), QStringLiteral("Y"), std::nullopt, true, [&](bool v) { flipped = v; });
  on.resize(300, 40);
  // The click lands on the row itself and reports the opposite of the value it was built with,
  // true becoming false.
  QTest::mouseClick(&on, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(flipped);
}

// A choice made before a zoom change follows it: its segments sit at the track's inset, as tall
// as the track leaves them, with room for their labels.
TEST_F(SettingsPageTest, ASegmentedChoiceFollowsALaterZoom) {
  // Covers both ways of sizing: a total width of 300 shared equally, and no width, where the
  // labels decide.
  for (const std::optional<int> width : {std::optional<int>(300), std::optional<int>()}) {
    SCOPED_TRACE(width ? "equal shares" : "as wide as the labels");
    SegmentedChoice choice({{"a", "Light", true, std::nullopt}, {"b", "Dark", true, std::nullopt}}, 0, {}, width,
                           window.get());
    choice.show();
    QApplication::processEvents();
    setInterfaceScale({1.5, 1.0});
    QApplication::processEvents();
    // No layout manages the choice, so it is told to take its new preferred size.
    choice.adjustSize();
    QApplication::processEvents();
    // 26 at normal scale times 1.5 is 39, and the width of 300 becomes 450 in the same way.
    EXPECT_EQ(choice.height(), 39);
    if (width) {
      EXPECT_EQ(choice.width(), 450);
    }
    for (int i = 0; i < 2; ++i) {
      QAbstractButton *segment = choice.segment(i);
      ASSERT_TRUE(segment);
      // The expected box reuses the segment's own x and width, so this checks the vertical fit
      // alone: 3 above, 3 below, and 39 - 6 = 33 between. The left inset is checked after the
      // loop.
      EXPECT_EQ(segment->geometry(), QRect(segment->x(), 3, segment->width(), 33)) << i;
      // What the preferred width leaves beside the text, 30 at this scale, so the label is not cut
      // off.
      EXPECT_EQ(segment->sizeHint().width() - segment->fontMetrics().horizontalAdvance(segment->text()), 30);
    }
    EXPECT_EQ(choice.segment(0)->x(), 3);
    // The scale belongs to the whole application; the next round and later tests expect to begin
    // at 1.
    setInterfaceScale({1.0, 1.0});
  }
}

TEST_F(SettingsPageTest, AppearanceRowsWriteTheSettings) {
  SettingsPage *page = open(inputs());
  // The hours row exists only while the night theme is on, so it is absent first and found after
  // the click.
  EXPECT_EQ(find(page, "night-hours-setting"), nullptr);
  click(find(page, "night-theme-setting"));
  EXPECT_TRUE(settings->nightTheme().value().enabled);
  ASSERT_NE(find(page, "night-hours-setting"), nullptr);
  EXPECT_NE(find(page, "night-from-button"), nullptr);

  // The hour dialog: choosing 23:00 changes only the start.
  click(find(page, "night-from-button"));
  // The number in the name is minutes after midnight: 23 * 60 = 1380. The end stays at 360, which
  // is 6:00. The dialog opens over the window, so it is searched for from there and not from the
  // page.
  auto *hour = window->findChild<QAbstractButton *>("night-hour-1380");
  ASSERT_NE(hour, nullptr);
  hour->click();
  QApplication::processEvents();
  EXPECT_EQ(settings->nightTheme().value().from, 1380);
  EXPECT_EQ(settings->nightTheme().value().to, 360);

  settings->setZoom(0.8);
  QApplication::processEvents();
  QWidget *zoom = find(page, "zoom-setting");
  ASSERT_NE(zoom, nullptr);
  auto *down = zoom->findChild<QAbstractButton *>("stepper-down");
  auto *up = zoom->findChild<QAbstractButton *>("stepper-up");
  ASSERT_TRUE(down && up);
  // 0.8 is the smallest zoom, so there is no step down, and one step up gives 0.9.
  EXPECT_FALSE(down->isEnabled());
  up->click();
  EXPECT_DOUBLE_EQ(settings->zoom(), 0.9);

  // Contrast: set back to what the system says stores null.
  SettingsPageInputs contrast = inputs();
  contrast.systemHighContrast = [] { return true; };
  SettingsPage *hc = open(contrast);
  auto *row = find<SettingsSwitchRow>(hc, "increase-contrast-setting");
  ASSERT_NE(row, nullptr);
  // Nothing is stored yet, so the row shows what the system says, which is on.
  EXPECT_TRUE(row->value());
  click(row);
  // Off differs from the system, so it is stored as an explicit false. The next click turns it on
  // again, which matches the system, and the stored choice goes back to null.
  EXPECT_EQ(settings->increaseContrast().value(), std::optional<bool>(false));
  click(find(hc, "increase-contrast-setting"));
  EXPECT_EQ(settings->increaseContrast().value(), std::nullopt);
  EXPECT_TRUE(file->get(u"increaseContrast.v1").isNull());
}

TEST_F(SettingsPageTest, ChoiceDialogInANarrowWindow) {
  window = std::make_unique<QWidget>();
  window->resize(300, 800);
  ChoiceDialogSpec spec;
  for (int i = 0; i < 24; ++i) {
    spec.labels.append(QString::number(i));
    spec.keys.append(QString("k%1").arg(i));
  }
  // An entry near the end, so the list has to open scrolled down to show it.
  spec.current = 22;
  std::optional<int> chosen;
  QWidget *panel = buildChoiceDialog(spec, 300, [&](std::optional<int> v) { chosen = v; }, window.get());
  auto *list = panel->findChild<QScrollArea *>("choice-dialog-list");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->width(), 220);
  EXPECT_EQ(list->height(), 352);
  // Showing 352 from 704 on needs at least 1056 of content, which is 44 for each of the 24
  // entries. Entry 22 then begins at 968 and is in view.
  EXPECT_EQ(list->verticalScrollBar()->value(), 704);
  auto *third = panel->findChild<QAbstractButton *>("k3");
  ASSERT_NE(third, nullptr);
  third->click();
  EXPECT_EQ(chosen, 3);
}

TEST_F(SettingsPageTest, WindowSectionFollowsTheDesktop) {
  PageFakeShell shell;
  // A desktop known to have no tray does not get the keep-running row.
  shell.trayHost = false;
  SettingsPageInputs in = inputs();
  in.shell = &shell;
  in.initialSection = SettingsSection::window;
  SettingsPage *page = open(in);
  EXPECT_EQ(find(page, "keep-running-toggle"), nullptr);
  shell.trayHost = std::nullopt;  // not known yet: shown
  EXPECT_NE(open(in)->findChild<QWidget *>("keep-running-toggle"), nullptr);
}

TEST_F(SettingsPageTest, AFailedAutostartChangeShowsTheErrorUntilALaterSuccess) {
  PageFakeShell shell;
  AutostartContext context;
  // Home, configuration and system root all point into the temporary folder, so the test does not
  // touch the startup apps of the person running it.
  context.environment = {{"HOME", dir.path()}, {"XDG_CONFIG_HOME", dir.filePath("config")}};
  context.rootPrefix = dir.filePath("root");
  context.executablePath = QStringLiteral("/usr/bin/tuvo-notes");
  QDir().mkpath(dir.filePath("config"));
  QDir().mkpath(dir.filePath("root"));
  {
    // The inner block closes the file before the toggle is clicked. Because the name is taken by a
    // file, the autostart folder cannot be made and the change fails.
    QFile blocker(dir.filePath("config/autostart"));  // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  shell.entry = std::make_unique<AutostartEntry>(context);
  SettingsPageInputs in = inputs();
  in.shell = &shell;
  in.initialSection = SettingsSection::window;
  SettingsPage *page = open(in);
  click(find(page, "login-item-toggle"));
  auto *error = find<QLabel>(page, "login-item-error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), "Tuvo Notes could not change your startup apps.");
  // The failure is shown twice, as a label that stays in the section and as a toast in the window.
  ToastCenter *toasts = toastCenterFor(window.get());
  ASSERT_TRUE(toasts && toasts->current());
  EXPECT_TRUE(toasts->current()->error);
  EXPECT_EQ(toasts->current()->message, "Tuvo Notes could not change your startup apps.");

  // With the blocking file gone the same click succeeds: the label disappears, the entry is really
  // written, and a new toast replaces the error.
  QFile::remove(dir.filePath("config/autostart"));
  click(find(page, "login-item-toggle"));
  EXPECT_EQ(find(page, "login-item-error"), nullptr);
  EXPECT_TRUE(shell.autostartEnabled());
  EXPECT_EQ(toasts->current()->message, "Opens at login");
}

TEST_F(SettingsPageTest, ResetPutsTheNotesListBackOnce) {
  settings->setSidebarWidth(420);
  SettingsPageInputs in = inputs();
  in.initialSection = SettingsSection::window;
  SettingsPage *page = open(in);
  click(find(page, "reset-panel-widths"));
  EXPECT_DOUBLE_EQ(settings->sidebarWidth(), 344);
  EXPECT_EQ(file->getNumber(u"sidebar.v1"), 344);
  // The first reset has already brought the width to 344, so a second one changes nothing and must
  // not signal a change.
  const int before = settingsChanges;
  click(find(page, "reset-panel-widths"));
  EXPECT_EQ(settingsChanges, before);
}

TEST_F(SettingsPageTest, ShortcutsFooterCountsAndRestores) {
  SettingsPageInputs in = inputs();
  in.initialSection = SettingsSection::shortcuts;
  SettingsPage *page = open(in);
  QLabel *count = find<QLabel>(page, "settings-shortcuts-changed");
  auto *restore = find<QAbstractButton>(page, "restore-shortcut-defaults");
  ASSERT_TRUE(count && restore);
  EXPECT_EQ(count->text(), "Every shortcut is as it came");
  EXPECT_FALSE(restore->isEnabled());
  // Taking a shortcut's keys away counts as a change, just as giving it other keys would.
  shortcuts->unbind(ShortcutAction::newNote);
  QApplication::processEvents();
  // The footer may have been built anew for the change, so the label is fetched again instead of
  // reading the old pointer.
  count = find<QLabel>(page, "settings-shortcuts-changed");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->text(), "1 shortcut changed");
  click(find(page, "restore-shortcut-defaults"));
  // The button only asks; the shortcuts are restored once the dialog is confirmed.
  auto *confirm = window->findChild<QAbstractButton *>("restore-shortcuts-confirm");
  ASSERT_NE(confirm, nullptr);
  confirm->click();
  QApplication::processEvents();
  EXPECT_EQ(shortcuts->customisedCount(), 0);
}

// The shell's system-wide hotkeys as the shortcuts section sees them.
class PageFakeHotkeys final : public ShortcutHotkeys {
public:
  // Actions listed here are reported as taken from the start and are also refused when new keys
  // are recorded for them.
  QList<ShortcutAction> refuse;
  bool wayland = false;
  std::optional<QString> error;
  // Keeps its latest answer in `error`, so a later accepted hotkey clears the message of an
  // earlier refusal. The keys themselves play no part.
  std::optional<QString> reregisterHotkey(ShortcutAction action, const std::optional<KeyCombo> &) override {
    error = refuse.contains(action) ? std::optional(QStringLiteral("That shortcut is already used by your desktop or another app."))
                                    : std::nullopt;
    return error;
  }
  bool isHotkeyTaken(ShortcutAction action) const override { return refuse.contains(action); }
  std::optional<QString> hotkeyError() const override { return error; }
  bool isWayland() const override { return wayland; }
};

// A desktop with a tray and global hotkeys but no autostart. It lends out its own `keys` member,
// so it must outlive the page's use of it.
class HotkeysFakeShell final : public SettingsShell {
public:
  PageFakeHotkeys keys;
  std::optional<bool> hasTrayHost() const override { return true; }
  bool autostartSupported() const override { return false; }
  bool autostartEnabled() const override { return false; }
  void setAutostart(bool, std::function<void(std::optional<QString>)> done) override { done(std::nullopt); }
  ShortcutHotkeys *hotkeys() override { return &keys; }
  // The path contains a space and is therefore already quoted; arguments have to be added after
  // the closing quote.
  QString systemShortcutCommand() const override { return QStringLiteral("'/opt/my app/veverized'"); }
};

TEST_F(SettingsPageTest, ShortcutRecorderSwapsFiltersAndShowsRefusals) {
  HotkeysFakeShell shell;
  shell.keys.refuse = {ShortcutAction::openApp};
  SettingsPageInputs in = inputs();
  in.initialSection = SettingsSection::shortcuts;
  in.shell = &shell;
  SettingsPage *page = open(in);
  // Without a running event loop, `processEvents` does not carry out deferred deletions. They are
  // sent here explicitly, so that lookups by name do not meet rows that are only waiting to be
  // deleted.
  const auto settle = [] {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  };
  ASSERT_NE(find(page, "shortcut-row-zoomIn"), nullptr);
  EXPECT_NE(find(page, "shortcut-row-openMenuBarPanel"), nullptr);  // listed from anywhere
  EXPECT_NE(find(page, "shortcut-note-openApp"), nullptr);  // taken by the desktop

  // Typing filters the rows and leaves the field focused.
  auto *filter = find<QLineEdit>(page, "shortcut-filter");
  ASSERT_NE(filter, nullptr);
  filter->setFocus();
  QTest::keyClicks(filter, "zoom");
  settle();
  EXPECT_NE(find(page, "shortcut-row-resetZoom"), nullptr);
  EXPECT_EQ(find(page, "shortcut-row-newNote"), nullptr);
  // Adds to what is already in the field, giving “zoomqq”; this also shows that the field survived
  // the first filtering.
  QTest::keyClicks(filter, "qq");
  settle();
  auto *none = find<QLabel>(page, "shortcut-no-match");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->text(), QStringLiteral("No shortcut is called or set to “zoomqq”."));
  filter->clear();
  // `clear` does not send `textEdited`, which Qt keeps for edits made by the user, so the signal
  // that resets the filter is sent by hand.
  Q_EMIT filter->textEdited(QString());
  settle();

  // Recording newNote's keys for newTask asks first, Enter swaps.
  const std::optional<KeyCombo> newNote = shortcuts->bindingFor(ShortcutAction::newNote);
  const std::optional<KeyCombo> newTask = shortcuts->bindingFor(ShortcutAction::newTask);
  click(find(page, "shortcut-newTask"));
  settle();
  // Fetched again after each step, because starting to record and asking about the swap can
  // replace the button.
  auto *recorder = find(page, "shortcut-newTask");
  ASSERT_NE(recorder, nullptr);
  EXPECT_NE(find(page, "shortcut-recording-note"), nullptr);
  QTest::keyClick(recorder, Qt::Key_N, Qt::ControlModifier);
  settle();
  EXPECT_NE(find(page, "shortcut-swap-note"), nullptr);
  recorder = find(page, "shortcut-newTask");
  ASSERT_NE(recorder, nullptr);
  QTest::keyClick(recorder, Qt::Key_Return);
  settle();
  EXPECT_EQ(shortcuts->bindingFor(ShortcutAction::newNote), newTask);
  EXPECT_EQ(shortcuts->bindingFor(ShortcutAction::newTask), newNote);

  // A refused system-wide hotkey stores nothing and shows why. The page was rebuilt by the
  // swap: the recorder opened now still takes the keys typed.
  const std::optional<KeyCombo> openApp = shortcuts->bindingFor(ShortcutAction::openApp);
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  QTest::mouseClick(find(page, "shortcut-openApp"), Qt::LeftButton);
  settle();
  recorder = find(page, "shortcut-openApp");
  ASSERT_NE(recorder, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), recorder);
  // Sent to whatever holds the focus, as real typing would be, so it also proves that the recorder
  // received the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
  settle();
  EXPECT_EQ(shortcuts->bindingFor(ShortcutAction::openApp), openApp);
  auto *error = find<QLabel>(page, "shortcut-error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->text(), QStringLiteral("That shortcut is already used by your desktop or another app."));
}

TEST_F(SettingsPageTest, OnWaylandTheShortcutsSectionOffersASystemShortcut) {
  HotkeysFakeShell shell;
  shell.keys.wayland = true;
  SettingsPageInputs in = inputs();
  in.initialSection = SettingsSection::shortcuts;
  in.shell = &shell;
  SettingsPage *page = open(in);
  EXPECT_NE(find(page, "system-shortcut-setting"), nullptr);
  // The app's own system-wide shortcut is not listed here; the section offers a command to be set
  // up in the desktop's settings instead.
  EXPECT_EQ(find(page, "shortcut-row-openApp"), nullptr);
  click(find(page, "copy-system-shortcut"));
  // The argument follows the quoted path, so the path with its space remains one word in a shell.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("'/opt/my app/veverized' --new-note"));
}

TEST_F(SettingsPageTest, PickersReportChoices) {
  window = std::make_unique<QWidget>();
  std::optional<AppearanceMode> mode;
  AppearanceModePicker modes(AppearanceMode::dark, AppTheme::riverbank, [&](AppearanceMode m) { mode = m; },
                             window.get());
  auto *dark = modes.findChild<QAbstractButton *>("appearance-dark");
  auto *light = modes.findChild<QAbstractButton *>("appearance-light");
  ASSERT_TRUE(dark && light);
  EXPECT_TRUE(dark->isChecked());
  dark->click();
  EXPECT_EQ(mode, std::nullopt);  // the current tile does not react
  light->click();
  EXPECT_EQ(mode, AppearanceMode::light);

  std::optional<AppTheme> theme;
  ThemeSwatchPicker themes(AppTheme::fjord, [&](AppTheme t) { theme = t; }, window.get());
  auto *fjord = themes.findChild<QAbstractButton *>("theme-fjord");
  ASSERT_NE(fjord, nullptr);
  fjord->click();
  // Unlike the mode picker above, this one reports a click on the current theme too.
  EXPECT_EQ(theme, AppTheme::fjord);  // the setter ignores the current one
  EXPECT_EQ(ThemeSwatchPicker::tooltipFor(AppTheme::midnight), "Midnight · Dark only\nTrue black for OLED screens");
  EXPECT_EQ(ThemeSwatchPicker::tooltipFor(AppTheme::dusk), "Dusk\nDim indigo, for reading in bed");

  int smaller = 0;
  // The label's larger step has no callback, so that button is disabled and its click goes
  // nowhere; the one call counted comes from the smaller step.
  TextSizeControl stepper(QStringLiteral("180%"), [&] { ++smaller; }, nullptr, window.get());
  auto *down = stepper.findChild<QAbstractButton *>("stepper-down");
  auto *up = stepper.findChild<QAbstractButton *>("stepper-up");
  ASSERT_TRUE(down && up);
  EXPECT_FALSE(up->isEnabled());
  up->click();
  down->click();
  EXPECT_EQ(smaller, 1);

  AppearancePreview preview(*settings, window.get());
  window->show();
  preview.show();
  // The side column needs a width of 360; at 359 it is left out.
  preview.resize(359, 160);
  QApplication::processEvents();
  EXPECT_FALSE(preview.showsSideColumn());
  preview.resize(360, 160);
  QApplication::processEvents();
  EXPECT_TRUE(preview.showsSideColumn());
}

TEST_F(SettingsPageTest, ANewThemeRepaintsTheOpenPage) {
  SettingsPage *page = open(inputs());
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankDark()));
  // The page answers a palette change with work that is queued, so several rounds of events run
  // before the colours are read.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  auto *title = find<QLabel>(page, "settings-pane-title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->palette().color(QPalette::WindowText), ThemePalettes::riverbankDark()->titleText.toQColor());
  EXPECT_EQ(page->palette().color(QPalette::Window), ThemePalettes::riverbankDark()->surface.toQColor());
  // Puts the light palette back for whatever runs next in the same application.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
