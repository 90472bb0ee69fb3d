// Keys, navigation and focus in the whole application, offscreen: the keys go to whatever
// holds the focus in the real window, as a person's keyboard would send them.
#include "app/views/testdata/app_keys_fixture.h"

#include "attachments/views/camera/camera_screen.h"
#include "core/time/scheduler.h"
#include "drawings/views/drawing_editor_view.h"
#include "editor/field/views/editor_text_field.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/note_tab_strip.h"
#include "ui/home/views/panes_area.h"
#include "ui/settings/views/settings_page.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/rail_destination_button.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

enum class Where { noteText, drawingTitle };

struct WindowKeyCase {
  Where where;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::optional<LibrarySpace> shows;  // none: the destination stays
  bool opensPanel = false;
};

// The menu-bar panel's own window, when it is on screen.
QWidget *shownMenuBarWindow() {
  for (QWidget *window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->findChild<QWidget *>(u"menu-bar-field"_s)) return window;
  }
  return nullptr;
}

// The workspace's keys act wherever the focus is, and the focused text stays as it was.
TEST_F(AppKeysTest, WindowKeysActFromInsideTextAndTypeNothing) {
  const WindowKeyCase cases[] = {
      {Where::noteText, Qt::Key_2, Qt::AltModifier, LibrarySpace::tasks},
      {Where::noteText, Qt::Key_3, Qt::AltModifier, LibrarySpace::drawings},
      // Signed out there is no Shared destination: the key is not bound, and still types nothing.
      {Where::noteText, Qt::Key_4, Qt::AltModifier, std::nullopt},
      {Where::noteText, Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier, std::nullopt, true},
      {Where::drawingTitle, Qt::Key_1, Qt::AltModifier, LibrarySpace::notes},
      {Where::drawingTitle, Qt::Key_2, Qt::AltModifier, LibrarySpace::tasks},
      {Where::drawingTitle, Qt::Key_4, Qt::AltModifier, std::nullopt},
      {Where::drawingTitle, Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier, std::nullopt, true},
  };
  for (const WindowKeyCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key << " in " << (c.where == Where::noteText ? "note" : "title"));
    std::function<QString()> text;
    if (c.where == Where::noteText) {
      app->home()->showSpace(LibrarySpace::notes);
      const QString id = app->home()->createNote();
      ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
      EditorTextField *field = focusedEditorOf(id);
      ASSERT_NE(field, nullptr);
      QTest::keyClicks(field, u"Milk"_s);
      text = [this, id] { return bodyOf(id); };
    } else {
      app->home()->showSpace(LibrarySpace::drawings);
      (void)app->home()->newNote({.drawing = true});
      DrawingEditorView *drawing = nullptr;
      ASSERT_TRUE(spinUntil([&] {
        for (DrawingEditorView *d : app->window()->findChildren<DrawingEditorView *>()) {
          if (d->isVisible()) drawing = d;
        }
        return drawing != nullptr;
      }));
      const QString id = app->home()->activeNoteId();
      QLineEdit *title = drawing->titleField();
      title->setFocus(Qt::OtherFocusReason);
      title->selectAll();
      QTest::keyClicks(title, u"Sketch one"_s);
      ASSERT_TRUE(spinUntil([&] { return bodyOf(id).contains(u"Sketch one"_s); })) << bodyOf(id).toStdString();
      text = [this, id] { return bodyOf(id); };
    }
    spinEvents(300);
    const QString before = text();
    const LibrarySpace space = app->home()->currentSpace();
    pressInFocus(c.key, c.modifiers);
    spinEvents(300);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(app->home()->currentSpace(), c.shows.value_or(space));
    QWidget *panel = shownMenuBarWindow();
    EXPECT_EQ(panel != nullptr, c.opensPanel);
    if (panel) {
      panel->hide();
      app->window()->activateWindow();
      spinEvents(100);
    }
  }
}

// The note's own editing keys stay with it, though Shift+Delete is also the window's key.
TEST_F(AppKeysTest, TheNotesOwnEditingKeysStayWithIt) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  EditorTextField *field = focusedEditorOf(id);
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, u"Milk"_s);
  QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
  pressInFocus(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(spinUntil([&] { return bodyOf(id).startsWith(u"Mil"_s) && !bodyOf(id).contains(u'k'); }))
      << bodyOf(id).toStdString();
  const std::optional<Note> note = app->notes().findNote(id);
  ASSERT_TRUE(note.has_value());
  EXPECT_FALSE((*note)->archivedAt.has_value());
}

// Back and forward walk the notes opened from the list and the tabs chosen, from wherever
// the focus is.
TEST_F(AppKeysTest, BackAndForwardWalkTheNotesOpenedFromTheListAndTheTabs) {
  const QStringList ids = seedNotes(3);
  clickRow(ids[0]);
  clickRow(ids[1]);
  clickRow(ids[2]);
  ASSERT_EQ(app->home()->activeNoteId(), ids[2]);
  pressInFocus(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(app->home()->activeNoteId(), ids[1]);
  pressInFocus(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(app->home()->activeNoteId(), ids[0]);
  pressInFocus(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(app->home()->activeNoteId(), ids[1]);

  // A second tab, then a click back on the first tab: back returns to the second tab's note.
  app->home()->newNoteInTab();
  spinEvents(200);
  const QString fresh = app->home()->activeNoteId();
  ASSERT_NE(fresh, ids[1]);
  NoteTabStrip *strip = app->homeView()->tabStrip();
  ASSERT_TRUE(spinUntil([&] { return strip->isVisible() && strip->tabViews().size() == 2; }));
  QTest::mouseClick(strip->tabViews().first(), Qt::LeftButton, {}, QPoint(12, 12));
  spinEvents(200);
  ASSERT_EQ(app->home()->activeNoteId(), ids[1]);
  pressInFocus(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(app->home()->activeNoteId(), fresh);
  pressInFocus(Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(app->home()->activeNoteId(), ids[1]);
}

struct MediaKeyCase {
  Qt::Key key;
  QString chooserFilter;  // how its type group begins; empty: the camera screen
  bool fromList = false;  // pressed in the notes list instead of the note
};

// Each key for adding media opens its chooser (or the camera) for the note being written.
TEST_F(AppKeysTest, TheMediaKeysOpenTheirChooserFromTheNote) {
  const MediaKeyCase cases[] = {
      {Qt::Key_I, u"Images ("_s}, {Qt::Key_M, u"Videos ("_s},       {Qt::Key_A, u"All Files (*)"_s},
      {Qt::Key_P, QString()},     {Qt::Key_I, u"Images ("_s, true},
  };
  app->home()->setNotesListOpen(true);
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  for (const MediaKeyCase &c : cases) {
    SCOPED_TRACE(::testing::Message() << "Ctrl+Shift+" << char(c.key) << (c.fromList ? " in the list" : ""));
    // The window manager gives the window back its activation after a chooser.
    app->window()->activateWindow();
    ASSERT_NE(focusedEditorOf(id), nullptr);
    if (c.fromList) {
      NotesListView *list = nullptr;
      for (NotesListView *l : app->window()->findChildren<NotesListView *>()) {
        if (l->isVisible()) list = l;
      }
      ASSERT_NE(list, nullptr);
      list->setFocus(Qt::OtherFocusReason);
      spinEvents(30);
    }
    pressInFocus(c.key, Qt::ControlModifier | Qt::ShiftModifier);
    if (c.chooserFilter.isEmpty()) {
      CameraScreen *camera = nullptr;
      EXPECT_TRUE(spinUntil([&] { return (camera = app->window()->findChild<CameraScreen *>()) != nullptr; }));
      if (camera) camera->close();
      spinEvents(100);
      delete app->window()->findChild<CameraScreen *>();
      continue;
    }
    QFileDialog *dialog = nullptr;
    EXPECT_TRUE(spinUntil([&] {
      dialog = app->window()->findChild<QFileDialog *>();
      return dialog && dialog->isVisible();
    }));
    if (!dialog) continue;
    EXPECT_TRUE(dialog->nameFilters().value(0).startsWith(c.chooserFilter))
        << dialog->nameFilters().value(0).toStdString();
    dialog->reject();
    spinUntil([&] { return app->window()->findChild<QFileDialog *>() == nullptr; });
  }
}

// A switch row flips its setting and leaves the page open; only the close button, a tap
// outside the panel or its dismissal end it.
TEST_F(AppKeysTest, SwitchRowsFlipAndKeepTheSettingsPageOpen) {
  for (const QString &section : {u"window"_s, u"appearance"_s, u"voice"_s}) {
    app->openSettings(section);
    ASSERT_TRUE(spinUntil([&] { return shownSettings() != nullptr; }));
    QStringList keys;
    for (SettingsSwitchRow *row : shownSettings()->findChildren<SettingsSwitchRow *>()) {
      if (row->isVisible() && row->isEnabled()) keys.append(row->objectName());
    }
    ASSERT_FALSE(keys.isEmpty()) << section.toStdString();
    for (const QString &key : keys) {
      SCOPED_TRACE(key.toStdString());
      SettingsPage *page = shownSettings();
      ASSERT_NE(page, nullptr);
      auto *row = page->findChild<SettingsSwitchRow *>(key);
      if (!row || !row->isVisible()) continue;  // a flip may hide the rows that depend on it
      const bool before = row->value();
      QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
      spinEvents(150);
      page = shownSettings();
      ASSERT_NE(page, nullptr) << "the page closed";
      auto *after = page->findChild<SettingsSwitchRow *>(key);
      if (after && after->isVisible()) {
        EXPECT_NE(after->value(), before);
      }
    }
    shownSettings()->close();
    ASSERT_TRUE(spinUntil([&] { return shownSettings() == nullptr; }));
  }
  // A tap beside the panel still ends the page.
  app->openSettings();
  ASSERT_TRUE(spinUntil([&] { return shownSettings() != nullptr; }));
  QTest::mouseClick(shownSettings()->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(spinUntil([&] { return shownSettings() == nullptr; }));
}

// Opened without a section, the page's search field has the keys typed next.
TEST_F(AppKeysTest, TheSettingsSearchTakesTheKeysWhenThePageOpens) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  ASSERT_NE(focusedEditorOf(id), nullptr);
  pressInFocus(Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return shownSettings() != nullptr; }));
  spinEvents(100);
  QTest::keyClicks(QApplication::focusWidget(), u"font"_s);
  EXPECT_EQ(shownSettings()->searchField()->text(), u"font"_s);
}

// Escape from the find palette gives the keys back to the note they came from.
TEST_F(AppKeysTest, EscapeFromTheFindPaletteGivesTheKeysBackToTheNote) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  EditorTextField *field = focusedEditorOf(id);
  ASSERT_NE(field, nullptr);
  pressInFocus(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() != field; })) << "the palette takes the keys";
  pressInFocus(Qt::Key_Escape, {});
  spinEvents(200);
  EXPECT_EQ(QApplication::focusWidget(), field);
  if (QWidget *focused = QApplication::focusWidget()) QTest::keyClicks(focused, u"Eggs"_s);
  EXPECT_TRUE(spinUntil([&] { return bodyOf(id).startsWith(u"Eggs"_s); })) << bodyOf(id).toStdString();

  // Opened while no view had the keys: the workspace takes them back, so its keys still act.
  QApplication::focusWidget()->clearFocus();
  app->openFinder();
  ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() != nullptr; }));
  pressInFocus(Qt::Key_Escape, {});
  spinEvents(200);
  EXPECT_EQ(QApplication::focusWidget(), app->window()->findChild<WorkspaceShortcutLayer *>());
}

// The new-note key the palette's "New note" row shows makes the note from inside the palette.
TEST_F(AppKeysTest, TheNewNoteKeyActsInTheFindPalette) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  EditorTextField *field = focusedEditorOf(id);
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, u"Written"_s);
  ASSERT_TRUE(spinUntil([&] { return bodyOf(id).startsWith(u"Written"_s); }));
  pressInFocus(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(spinUntil([&] { return QApplication::focusWidget() != field; })) << "the palette takes the keys";
  const qsizetype notes = app->notes().notes().size();
  pressInFocus(Qt::Key_N, Qt::ControlModifier);
  EXPECT_TRUE(spinUntil([&] { return app->home()->activeNoteId() != id; }));
  EXPECT_EQ(app->notes().notes().size(), notes + 1);
  EXPECT_TRUE(bodyOf(id).startsWith(u"Written"_s));
}

// However the rail went before, the Notes destination shows the strip of its two tabs.
TEST_F(AppKeysTest, TheTabStripComesBackAfterTheRailVisitsOtherDestinations) {
  const QList<QList<LibrarySpace>> routes = {
      {LibrarySpace::drawings, LibrarySpace::notes},
      {LibrarySpace::tasks, LibrarySpace::notes},
      {LibrarySpace::tasks, LibrarySpace::drawings, LibrarySpace::notes},
  };
  app->home()->newNoteInTab();
  spinEvents(200);
  ASSERT_GE(app->home()->workspace().tabs().size(), 2);
  NoteTabStrip *strip = app->homeView()->tabStrip();
  ASSERT_TRUE(spinUntil([&] { return strip->isVisible(); }));
  for (const QList<LibrarySpace> &route : routes) {
    for (LibrarySpace space : route) {
      ASSERT_NE(rail(space), nullptr);
      QTest::mouseClick(rail(space), Qt::LeftButton);
      spinEvents(200);
    }
    EXPECT_TRUE(spinUntil([&] { return strip->isVisible(); })) << "route of " << route.size();
  }
  // A drawing made on the way, then a new tab by its key: the strip shows it too.
  QTest::mouseClick(rail(LibrarySpace::drawings), Qt::LeftButton);
  spinEvents(200);
  (void)app->home()->newNote({.drawing = true});
  spinEvents(200);
  QTest::mouseClick(rail(LibrarySpace::notes), Qt::LeftButton);
  spinEvents(200);
  const qsizetype tabs = app->home()->workspace().tabs().size();
  pressInFocus(Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(app->home()->workspace().tabs().size(), tabs + 1);
  EXPECT_TRUE(spinUntil([&] { return strip->isVisible() && strip->inputs().tabs.size() == tabs + 1; }));
}

struct FromTasksCase {
  const char *name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::optional<NotesShow> collection;  // none: whatever the folder's lock answers
};

// A key whose command first leaves Tasks changes the bindings while it still runs: it goes on
// to its folder, the app lives.
TEST_F(AppKeysTest, KeysThatLeaveTasksFinishTheirCommand) {
  const FromTasksCase cases[] = {
      {"hidden folder", Qt::Key_H, Qt::ControlModifier, std::nullopt},
      {"archive", Qt::Key_5, Qt::AltModifier, NotesShow::archive},
  };
  for (const FromTasksCase &c : cases) {
    SCOPED_TRACE(c.name);
    app->home()->showCollection(NotesShow::all);
    app->home()->showSpace(LibrarySpace::notes);
    const QString id = app->home()->createNote();
    ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
    ASSERT_NE(focusedEditorOf(id), nullptr);
    pressInFocus(Qt::Key_2, Qt::AltModifier);
    ASSERT_TRUE(app->home()->tasksShown());
    pressInFocus(c.key, c.modifiers);
    EXPECT_FALSE(app->home()->tasksShown());
    EXPECT_EQ(app->home()->currentSpace(), LibrarySpace::notes);
    if (c.collection) {
      EXPECT_EQ(app->home()->currentCollection(), *c.collection);
    }
  }
}

// A clock the test moves, with real timers.
class MovedClock final : public Clock {
public:
  [[nodiscard]] Instant now() const override { return m_now; }
  void set(const QDateTime &at) { m_now = Instant::fromDateTime(at); }
  void advance(std::chrono::milliseconds by) { m_now += by; }

private:
  Instant m_now = Instant::fromDateTime(QDateTime::currentDateTime());
};

class AppMidnightTest : public AppKeysTest {
protected:
  MovedClock clock;
  QtScheduler scheduler{&clock};
  const QDate day{2026, 12, 27};

  void SetUp() override {
    clock.set(QDateTime(day, QTime(23, 59, 58)));
    AppKeysTest::SetUp();
  }
  void adjustOptions(AppEntryOptions &options) override { options.scheduler = &scheduler; }
  // The window left and came back to, as when the person looks at another window.
  // The offscreen platform has no other application to switch to: its state change is told.
  static void leaveAndComeBack() {
    auto *gui = static_cast<QGuiApplication *>(QCoreApplication::instance());
    emit gui->applicationStateChanged(Qt::ApplicationInactive);
    spinEvents(50);
    emit gui->applicationStateChanged(Qt::ApplicationActive);
    spinEvents(200);
  }
  // New note pressed where the focus is, once the new note (or the blank one on screen, reused)
  // is the active one with its text focused: its id, or empty when it never came.
  QString pressNewNote() {
    QWidget *focused = QApplication::focusWidget();
    if (!focused) return {};
    QTest::keyClick(focused, Qt::Key_N, Qt::ControlModifier);
    QString id;
    const bool shown = spinUntil([&] {
      id = app->home()->activeNoteId();
      QWidget *editor = app->homeView()->panesArea()->editorOf(id);
      QWidget *now = QApplication::focusWidget();
      const std::optional<Note> note = app->notes().findNote(id);
      return (!note || note->isBlank()) && editor && now && editor->isAncestorOf(now);
    });
    return shown ? id : QString();
  }
  // The strip's today, and the day it shows when it shows one, are the clock's day.
  void expectStripOn(QDate today) {
    const std::optional<HomeWorkspace::DayStripInputs> strip = app->home()->dayStripBar();
    ASSERT_TRUE(strip.has_value());
    EXPECT_EQ(strip->today, today);
    if (strip->shownDay) {
      EXPECT_EQ(*strip->shownDay, today);
    }
  }
};

struct MidnightCase {
  const char *name;
  int secondsBeforeNewNote;  // from 23:59:58
  bool comeBackBeforeTyping;
};

struct MidnightZone {
  const char *name;
  // "Time zone for dates"; none: the system's.
  std::optional<QString> chosen;
};

// "Sixth" typed a second after New note, across midnight and after it, is kept, and the
// strip shows the day the clock is on, in the system's zone and in a chosen one ahead of it
// or behind it (their midnights are not the system's).
TEST_F(AppMidnightTest, TextTypedAfterNewNoteAroundMidnightIsKept) {
  const MidnightZone zones[] = {
      {"system zone", std::nullopt},
      {"chosen zone ahead", u"Asia/Tokyo"_s},
      {"chosen zone behind", u"America/Los_Angeles"_s},
  };
  const MidnightCase cases[] = {
      {"new note before midnight, typed after it", 1, false},
      {"new note before midnight, window left and back after it", 1, true},
      {"new note after midnight", 4, false},
      {"new note after midnight, window left and back", 4, true},
  };
  qint64 done = 0;
  for (const MidnightZone &zone : zones) {
    SCOPED_TRACE(zone.name);
    if (zone.chosen) app->settings().setTimeZone(*zone.chosen);
    const QTimeZone tz = app->settings().zone();
    for (const MidnightCase &c : cases) {
      SCOPED_TRACE(c.name);
      clock.set(QDateTime(day.addDays(done), QTime(23, 59, 58), tz).addSecs(c.secondsBeforeNewNote));
      // A blank note on screen (the new day's draft) is reused rather than a second one made.
      const QString id = pressNewNote();
      ASSERT_FALSE(id.isEmpty());
      clock.advance(std::chrono::milliseconds(1000));
      if (c.comeBackBeforeTyping) leaveAndComeBack();
      spinEvents(200);
      if (QWidget *now = QApplication::focusWidget()) QTest::keyClicks(now, u"Sixth"_s);
      EXPECT_TRUE(spinUntil([&] { return bodyOf(id).contains(u"Sixth"_s); })) << bodyOf(id).toStdString();
      leaveAndComeBack();
      EXPECT_TRUE(bodyOf(id).contains(u"Sixth"_s)) << "after the day changed: " << bodyOf(id).toStdString();
      const QDate today = app->settings().inTimeZone(clock.now()).date();
      EXPECT_EQ(today, day.addDays(done + 1));
      expectStripOn(today);
      ++done;
    }
  }
}

// The sixth note of a day, made a second before midnight with "Sixth" typed a second later,
// and the window left and back (which starts the new day) before, while or after the word is
// typed: the note being written stays on screen and keeps the whole word, and the strip
// shows the clock's day.
TEST_F(AppMidnightTest, TheSixthNoteOfADayMadeAtMidnightKeepsItsText) {
  struct SixthCase {
    const char *name;
    bool showTodayInTabs;  // the strip's today picked first: its notes as tabs
    bool comeBackBeforeTyping;
    int typedToComeBackMs;  // from the last key to the window left and back
    int keysBeforeComingBack = 5;  // of "Sixth"; the rest right after
    bool leaves = true;  // false: the window keeps the focus throughout
  };
  const SixthCase cases[] = {
      {"back before typing", false, true, 0},
      {"back at once after typing", false, false, 0},
      {"back after the first save", false, false, 2000},
      {"today in tabs, back at once after typing", true, false, 0},
      {"today in tabs, back before typing", true, true, 0},
      {"back halfway through the word", false, false, 0, 2},
      {"never left", false, false, 300, 5, false},
      // The day picked stays while the person writes, now the day before today.
      {"today in tabs, never left", true, false, 300, 5, false},
  };
  const QStringList words{u"First"_s, u"Second"_s, u"Third"_s, u"Fourth"_s, u"Fifth"_s};
  const auto sixthNotes = [this] {
    QStringList ids;
    for (const Note &note : app->notes().live())
      if (note->body.contains(u"Sixth"_s)) ids.append(note->id);
    return ids;
  };
  qint64 done = 0;
  for (const SixthCase &c : cases) {
    SCOPED_TRACE(c.name);
    const QDate evening = day.addDays(done);
    clock.set(QDateTime(evening, QTime(23, 59, 0)));
    leaveAndComeBack();  // the evening's own start of the day
    if (c.showTodayInTabs) {
      app->home()->pickDayInTabs(evening, app->home()->dayNoteIds(evening, {}));
      spinEvents(300);
      ASSERT_EQ(app->home()->dayStripBar()->shownDay, evening);
    }
    for (const QString &word : words) {
      const QString id = pressNewNote();
      ASSERT_FALSE(id.isEmpty()) << word.toStdString();
      QTest::keyClicks(QApplication::focusWidget(), word);
      ASSERT_TRUE(spinUntil([&] { return bodyOf(id).contains(word); })) << word.toStdString();
      clock.advance(std::chrono::milliseconds(5000));
    }
    clock.set(QDateTime(evening, QTime(23, 59, 59)));
    const QStringList sixthBefore = sixthNotes();
    const QString id = pressNewNote();
    ASSERT_FALSE(id.isEmpty());
    clock.advance(std::chrono::milliseconds(1000));
    if (c.comeBackBeforeTyping) leaveAndComeBack();
    QWidget *typing = QApplication::focusWidget();
    ASSERT_TRUE(typing);
    QTest::keyClicks(typing, u"Sixth"_s.first(c.keysBeforeComingBack));
    spinEvents(c.typedToComeBackMs);
    if (c.leaves) leaveAndComeBack();
    if (c.keysBeforeComingBack < 5) {
      if (QWidget *now = QApplication::focusWidget()) QTest::keyClicks(now, u"Sixth"_s.sliced(c.keysBeforeComingBack));
    }
    spinEvents(500);

    // Whole, once, in the note the person made, which is still the one on screen.
    EXPECT_TRUE(bodyOf(id).contains(u"Sixth"_s)) << bodyOf(id).toStdString();
    EXPECT_EQ(app->home()->activeNoteId().toStdString(), id.toStdString());
    EXPECT_EQ(sixthNotes().size(), sixthBefore.size() + 1) << "split over two notes";
    if (c.leaves || !c.showTodayInTabs) {
      expectStripOn(evening.addDays(1));
    } else {
      EXPECT_EQ(app->home()->dayStripBar()->today, evening.addDays(1));
      EXPECT_EQ(app->home()->dayStripBar()->shownDay, evening);
      app->home()->leaveDayTabs();
      spinEvents(200);
    }
    // Outside a running event loop what was put away with deleteLater waits; thousands of
    // waiting views make every later step slower.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ++done;
  }
}

}  // namespace
}  // namespace tuvo
