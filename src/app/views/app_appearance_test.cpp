// The appearance settings in the running application: each change shows on screen at once and
// again after a restart.
#include "app/desktop_shell.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/tile_click.h"
#include "attachments/attachment_store.h"
#include "editor/note/views/media_tiles_layer.h"
#include "voice/view/views/voice_note_view.h"
#include "voice/views/voice_note_tile.h"
#include "testing/voice/await_task.h"
#include "app/views/testdata/app_screens.h"
#include "app/views/testdata/in_process_app.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/views/calc_result_chip.h"
#include "editor/note/views/editor_paper_layer.h"
#include "editor/note/views/note_editor.h"
#include "kit/icon_set.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "testing/account/memory_secure_storage.h"
#include "settings/app_settings.h"
#include "tasks/task_list_controller.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/task_ranking_flow.h"
#include "tasks/views/tasks_view.h"
#include "testing/kit/layout_check.h"
#include "testing/kit/zoom_measure.h"
#include "testing/kit/menu_probe.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "kit/toast_center.h"
#include "ui/sidebar/views/folder_tree_view.h"
#include "ui/sidebar/views/sidebar.h"
#include "testing/kit/screen_probe.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "ui/days/views/day_strip_bar.h"
#include "ui/home/views/tasks_page.h"
#include "ui/home/views/import_dialog.h"
#include "ui/sidebar/views/tag_chip.h"
#include "ui/sidebar/views/note_tag_row.h"
#include "account/hidden/views/hidden_pin_dialogs.h"
#include "core/time/scheduler.h"
#include "model/records/tag_store.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/rail_destination_button.h"

#include <QAbstractButton>
#include <QAbstractAnimation>
#include <QApplication>
#include <QVariantAnimation>
#include <QFontInfo>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::keptLengths;
using testing::largestText;

// The helpers below fall into three groups: makeNote, show and the open and close helpers drive
// the application, settle and settledOnce wait until the screen has stopped changing, and
// shownChips and shownSettings read what is visible. The tests change a setting, read the screen,
// and in several cases call restart and read it again. Widget pointers belong to one run of the
// application, so after restart they have to be looked up again; note ids stay usable.
class AppAppearanceTest : public InProcessAppTest {
protected:
  // Never the desktop's keyring: one found missing stays missing for the whole test program.
  MemorySecureStorage defaultKeyring;
  // The storage is a member of the fixture, not of the application, so each launch made through
  // restart gets the same one and finds what an earlier launch put there.
  void adjustOptions(AppEntryOptions &options) override { options.keyring = &defaultKeyring; }
  // Replaces the running application with a new one on the same channels. The old one is destroyed
  // before the launch, since a plain assignment would start the second while the first still
  // existed. Views, editors and pages fetched earlier dangle afterwards.
  void restart() {
    // The save has to finish before the reset below. Without the wait, a setting changed just
    // before could be lost and the look after the restart would say nothing about whether it is
    // kept.
    waitFor(app->saveBeforeQuit());
    app.reset();
    app = launchInProcessApp(channels, [this](AppEntryOptions &options) { adjustOptions(options); });
  }
  // Returns the id rather than the note, because the id is what show needs and what still finds
  // the note after a restart. The empty lists mean that the note starts without attachments.
  QString makeNote(const QString &body) {
    const Note note = app->notes().createNote();
    app->notes().updateContent(note->id, body, {}, {}, std::nullopt, false);
    return note->id;
  }
  // Opens the note and polls until its editor exists and is visible, then settles. The editor is
  // asked for anew at each poll, so a view put in place later is still found. The result can be
  // null, which is why callers assert on it before reading from it.
  NoteEditor *show(const QString &noteId) {
    app->home()->openNoteById(noteId);
    NoteEditor *editor = nullptr;
    waitUntil([&] {
      editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(noteId));
      return editor && editor->isVisible();
    });
    settle();
    return editor;
  }
  // Whether a shown window still animates (a loop that never ends aside).
  static bool animating() {
    // Looks through the windows of the whole program, not just the main one, so an animated menu
    // or popup counts too. Hidden windows are skipped: what runs in them does not move the screen.
    for (QWidget *top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      // Qt gives an animation that repeats forever a loop count of -1 and an ordinary one a count
      // of 1, so the test for 0 or more leaves the endless ones out. Counting them would keep
      // settle waiting for something that never stops. Only animations owned by an object inside
      // the window are found.
      for (QAbstractAnimation *animation : top->findChildren<QAbstractAnimation *>())
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
    }
    return false;
  }
  // Posted layouts and font changes handled and what comes in animated come in: the screen as
  // the person sees it once it stops moving.
  static void settle() {
    // Events come first because a posted layout or show may be what starts an animation; asking
    // about animations straight away could find none running and return too early.
    settleEvents();
    waitUntil([] { return !animating(); });
    // The last step of an animation can post layouts of its own, so these are handled before
    // anything is measured.
    settleEvents();
    // Outside a running event loop what deleteLater put away stays (the app's own loop deletes
    // it): the views each rebuild leaves would make every later step slower.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // What `find` gives once it gives something, settled; null when nothing comes.
  static QWidget *settledOnce(const std::function<QWidget *()> &find) {
    // The finder runs once per poll and again after settling, so it must be cheap and free of side
    // effects: clicks that open something belong before the call, not inside it.
    runEventsUntil([&find] { return find() != nullptr; }, 15000);
    settle();
    // Searched again instead of keeping the pointer from the wait, because settling also carries
    // out deferred deletes and the view found first may have been replaced meanwhile. For the same
    // reason the result can be null even though the wait succeeded.
    return find();
  }
  // The workspace's keys as the person presses them, wherever the focus is.
  void press(int key, Qt::KeyboardModifiers modifiers) {
    // A key press goes to the focused widget and the shortcut is resolved from there. With no
    // focus at all the window takes the key, so the press is not lost.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : app->window();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    spinEvents(100);
  }
  static int shownChips(NoteEditor *editor) {
    int shown = 0;
    // Hidden chips can remain as children of the editor, so counting the children alone would not
    // show that results were turned off.
    for (CalcResultChip *chip : editor->findChildren<CalcResultChip *>()) shown += chip->isVisible() ? 1 : 0;
    return shown;
  }
  SettingsPage *shownSettings() const {
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>())
      if (page->isVisible()) return page;
    return nullptr;
  }
  // The finder hands back a plain widget pointer, and the static cast is valid because
  // shownSettings yields nothing but a SettingsPage or null. A null result means that no page was
  // visible, and callers check for it.
  SettingsPage *openSettingsAt(const QString &section) {
    app->openSettings(section);
    // Laid out for good once it has come in.
    return static_cast<SettingsPage *>(settledOnce([this] { return shownSettings(); }));
  }
  void closeSettings() {
    // With no page open the loop does nothing and the wait ends at once, so calling this twice
    // does no harm. Hidden pages may still be children of the window, hence the visibility test
    // here and in shownSettings.
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>())
      if (page->isVisible()) page->close();
    waitUntil([this] { return !shownSettings(); });
    settle();
  }
  // A long transcribed recording in a new note, its page opened by a click on its tile.
  VoiceNoteView *openVoicePage() {
    const QByteArray bytes("not really audio");
    // The bytes are stored first because the attachment refers to them by the hash that this
    // returns. Their content does not matter here: the transcript is supplied below and nothing is
    // played.
    const QString hash = testing::awaitTask(app->voiceServices()->blobs().saveBytes(bytes, u".m4a"_s));
    // The length works out as 70 * 60 + 12 = 4212 seconds, or 4,212,000 ms, which reads as
    // 1:10:12.
    VoiceAttachment voice;
    // Over an hour: its later paragraphs start at times with hours.
    voice.durationMs = (70 * 60 + 12) * 1000;
    Transcript transcript;
    transcript.lang = u"en"_s;
    transcript.engine = u"stand-in/speech"_s;
    // 67 * 60 + 37 = 4057 seconds, so the second segment starts at 1:07:37. It ends four seconds
    // later, still inside the recording's 1:10:12.
    const qint64 late = (67 * 60 + 37) * 1000;
    transcript.segments = {TranscriptSegment{0, 4000, u"We ship the beta on Friday."_s, std::nullopt},
                           TranscriptSegment{late, late + 4000, u"Then the kitchen tiles."_s, std::nullopt}};
    voice.transcript = transcript;
    // U+FFFC is Unicode's object replacement character. It holds the recording's place in the
    // text, and the attachment is tied to it by position.
    const QString body = u"Home project call\n\uFFFC"_s;
    // The first line has 17 characters and the line break is the 18th, so the position is 18. It
    // goes into both the attachment and the tile's name below, and editing the body moves both
    // together.
    const qsizetype at = body.indexOf(QChar(0xFFFC));
    const Attachment recording(at, hash, QByteArray(32, 'f'), u"audio/mp4"_s, bytes.size(), std::nullopt, voice);
    const QString id = makeNote(body);
    // The note already has this text; writing it again with the attachment list is what adds the
    // recording. Body and position have to match, so the same string is passed both times.
    app->notes().updateContent(id, body, {}, QList<Attachment>{recording}, std::nullopt, false);
    NoteEditor *editor = show(id);
    VoiceNoteTile *tile = nullptr;
    waitUntil([&] {
      // The tile is found by a name built from the hash and the position, for example note-voice-,
      // the hash, then -18. The lookup yields a frame, and the clickable tile is a child of it.
      QWidget *frame = editor ? editor->mediaTiles().tile(u"note-voice-"_s + hash + u'-' + QString::number(at)) : nullptr;
      tile = frame ? frame->findChild<VoiceNoteTile *>() : nullptr;
      return tile && tile->isVisible();
    });
    // Null tells the caller that no tile appeared; the calling tests turn that into a failed
    // assertion instead of clicking on nothing.
    if (!tile) return nullptr;
    clickIntoTile(*tile);
    // The lambda states its return type because it returns a page pointer in one branch and null
    // in the other, which would not deduce to one type.
    return static_cast<VoiceNoteView *>(settledOnce([this]() -> QWidget * {
      for (VoiceNoteView *page : app->window()->findChildren<VoiceNoteView *>())
        if (page->isVisible()) return page;
      return nullptr;
    }));
  }
};

// What a setting shows in an open note, as text, so that one table covers them all.
struct NoteLook {
  // One row of the table: change is applied while the note is open, and look turns what the editor
  // shows into text that is compared with before and then with after. Since look is given the
  // editor each time, it works just as well on another note or after a restart.
  const char *name;
  QString body;
  std::function<void()> change;
  std::function<std::string(NoteEditor *)> look;
  std::string before;
  std::string after;
};

// Each row goes through the same path: look, change, look again, switch to a second note and back,
// restart, look once more. A setting that is stored but not shown fails at the first look after
// the change, and one that is shown but not stored fails after the restart.
TEST_F(AppAppearanceTest, NoteSettingsShowInTheOpenNoteAtOnceAndAfterARestart) {
  const auto paper = [](NoteEditor *editor) {
    EditorPaperLayer *layer = editor->findChild<EditorPaperLayer *>();
    // An absent layer becomes a text of its own, so the comparison fails with a readable message
    // instead of following a null pointer.
    return layer ? valueName(layer->style()).toStdString() : "no paper";
  };
  const auto font = [](NoteEditor *editor) { return valueName(editor->controller().writingFont()).toStdString(); };
  const auto chips = [](NoteEditor *editor) { return std::to_string(shownChips(editor)); };
  // The change functions capture the fixture and reach the application through it when they run.
  // That matters because restart replaces the application between rows; a captured application or
  // settings pointer would be stale from the second row on.
  const std::vector<NoteLook> cases{
      {"paper", u"Shopping\nmilk\n"_s, [this] { app->settings().setPaper(PaperStyle::notepad); },
       paper, "plain", "notepad"},
      {"writing font", u"Shopping\nmilk\n"_s,
       [this] { app->settings().setWritingFont(WritingFont::handwritten); }, font, "clean",
       "handwritten"},
      {"results key", u"Sums\n2 + 3\n"_s, [this] { press(Qt::Key_R, Qt::ControlModifier); },
       chips, "1", "0"},
  };
  for (const NoteLook &c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a note of its own with the body it needs: the sum "2 + 3" gives exactly one
    // result chip, so the count goes from 1 to 0 when the key hides it.
    const QString id = makeNote(c.body);
    NoteEditor *editor = show(id);
    ASSERT_TRUE(editor);
    EXPECT_EQ(c.look(editor), c.before);
    c.change();
    spinEvents(100);
    EXPECT_EQ(c.look(editor), c.after);
    // Another note and back: the setting holds for every note shown.
    const QString other = makeNote(c.body);
    EXPECT_EQ(c.look(show(other)), c.after);
    EXPECT_EQ(c.look(show(id)), c.after);
    restart();
    // The editor from before belonged to the application that restart destroyed, so it is fetched
    // again by the note's id.
    editor = show(id);
    ASSERT_TRUE(editor);
    EXPECT_EQ(c.look(editor), c.after);
    // Each case starts from the defaults.
    app->settings().setPaper(PaperStyle::plain);
    app->settings().setWritingFont(WritingFont::clean);
    // All three settings go back whichever row ran, because the restart has made the changed value
    // the stored one and the next row expects its before value.
    app->settings().setResultsVisible(true);
  }
}

// What the interface's size settings show outside the note: the rail, the header and its
// new-note button.
struct WindowLook {
  const char *name;
  std::function<void()> change;
  // The full text that look builds, so a row states not only what grows but also what has to stay
  // the same. There is no before field since all rows start from the same plain look.
  std::string after;
};

TEST_F(AppAppearanceTest, InterfaceTextSizeAndZoomScaleTheRailAndHeaderAtOnceAndAfterARestart) {
  // Puts four measures into one string, so a mismatch shows them all in a single message. The
  // events are run first because a setting's effect on the layout can arrive through posted
  // events.
  const auto look = [this] {
    spinEvents(100);
    auto *rail = app->window()->findChild<NavigationRail *>();
    NotesPageHeader *header = app->homeView()->header();
    RailDestinationButton *notes = rail ? rail->destination(LibrarySpace::notes) : nullptr;
    // Any absent part gives a word that matches none of the expected strings, so the comparison
    // fails instead of dereferencing null.
    if (!rail || !header || !notes || !header->newButton()) return std::string("missing");
    return "rail " + std::to_string(rail->width()) + " tile " + std::to_string(notes->height()) + " header " +
           std::to_string(header->height()) + " new " + std::to_string(header->newButton()->font().pixelSize());
  };
  // Raises a setting through its row on the settings page. The assertion leaves only this function
  // when the button is not found; the test goes on and fails at its next look.
  const auto larger = [this](const QString &row) {
    SettingsPage *page = openSettingsAt(u"appearance"_s);
    QWidget *found = page ? page->findRowByKey(row) : nullptr;
    auto *up = found ? found->findChild<QAbstractButton *>(u"stepper-up"_s) : nullptr;
    ASSERT_TRUE(up) << row.toStdString();
    up->click();
    spinEvents(100);
    // The focus can be on the page, on one of its controls or nowhere after the click, so Escape
    // goes to whichever widget has it and otherwise to the window.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : app->window(), Qt::Key_Escape);
  };
  // The zoom rows below equal these numbers times 1.1, rounded: 76 gives 83.6 and so 84, 64 gives
  // 70, 52 gives 57 and 13 gives 14. Larger interface text changes the last number alone, from 13
  // to 16, and leaves the lengths as they are.
  const std::string plain = "rail 76 tile 64 header 52 new 13";
  // The key and the settings row expect the same text, which ties the two ways of zooming in to
  // the same step.
  const std::vector<WindowLook> cases{
      {"interface text large", [this] { app->settings().setAppTextSize(AppTextSize::large); },
       "rail 76 tile 64 header 52 new 16"},
      {"zoom key", [this] { press(Qt::Key_Equal, Qt::ControlModifier); }, "rail 84 tile 70 header 57 new 14"},
      {"zoom row", [&] { larger(u"zoom-setting"_s); }, "rail 84 tile 70 header 57 new 14"},
  };
  for (const WindowLook &c : cases) {
    SCOPED_TRACE(c.name);
    app->window()->show();
    spinEvents();
    EXPECT_EQ(look(), plain);
    c.change();
    EXPECT_EQ(look(), c.after);
    restart();
    app->window()->show();
    EXPECT_EQ(look(), c.after);
    app->settings().setAppTextSize(AppTextSize::standard);
    app->settings().setZoom(1.0);
    // Shows that going back takes effect at once too, and gives the next row the plain look that
    // it begins with.
    EXPECT_EQ(look(), plain);
  }
}

TEST_F(AppAppearanceTest, TheDrawingsDestinationShowsTheShapesGlyph) {
  auto *rail = app->window()->findChild<NavigationRail *>();
  ASSERT_TRUE(rail);
  RailDestinationButton *drawings = rail->destination(LibrarySpace::drawings);
  ASSERT_TRUE(drawings);
  // Compares the name of the icon in the button's configuration, not its pixels, so a redrawn
  // glyph passes and a different icon does not.
  EXPECT_EQ(drawings->config().icon.name.toString().toStdString(), "iconShapes");
}

TEST_F(AppAppearanceTest, TheTrayRowIsLeftOutWhenTheDesktopHasNoTrayHost) {
  ASSERT_TRUE(app->shell());
  // The offscreen desktop has no tray.
  ASSERT_FALSE(app->shell()->hasTrayHost());
  SettingsPage *page = openSettingsAt(u"window"_s);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->findRowByKey(u"keep-running-toggle"_s), nullptr);
  // This row belongs to the same section. Finding it proves that the section was built, so the
  // tray row's absence above cannot come from an empty page.
  EXPECT_NE(page->findRowByKey(u"panel-widths-setting"_s), nullptr);
}


// Adds a task the way a person does, by typing into the field and pressing Return. The events run
// before it returns, so the view can take the task in before the next one is typed.
void addTask(TasksPage &page, const QString &text) {
  QLineEdit *field = page.view()->addField()->field();
  field->setFocus();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
  spinEvents(50);
}

// System mode follows the desktop's brightness, never the colours the app itself put in place:
// after Dark and back it is as light as it was at the start.
TEST_F(AppAppearanceTest, SystemModeAfterDarkFollowsTheDesktop) {
  app->window()->show();
  spinEvents();
  ASSERT_EQ(app->settings().appearance().value(), AppearanceMode::system);
  // Read while system mode is on, this is the desktop's own brightness, which lets the test run on
  // a light or a dark desktop alike.
  const bool desktopDark = currentUiTheme().isDark();
  // System mode is entered twice, once from light and once from dark, so a brightness left over
  // from either would show. On a light desktop the expected answers to isDark are true, false,
  // false, true, false.
  for (const AppearanceMode mode : {AppearanceMode::dark, AppearanceMode::light, AppearanceMode::system,
                                    AppearanceMode::dark, AppearanceMode::system}) {
    SCOPED_TRACE(int(mode));
    app->settings().setAppearance(mode);
    spinEvents(300);
    EXPECT_EQ(currentUiTheme().isDark(), mode == AppearanceMode::system ? desktopDark : mode == AppearanceMode::dark);
  }
}

// Dark mode turned on before the Tasks screen is first shown, and while it is on screen.
TEST_F(AppAppearanceTest, TheTasksScreenIsReadableInDarkMode) {
  // Two rounds, each in a newly launched application: the first builds the Tasks screen under the
  // dark theme, the second has to recolour a screen that was built before the switch.
  for (const bool darkFirst : {true, false}) {
    SCOPED_TRACE(darkFirst ? "dark before Tasks" : "dark while Tasks shows");
    app->window()->resize(1000, 720);
    app->window()->show();
    spinEvents();
    if (darkFirst) app->settings().setAppearance(AppearanceMode::dark);
    TasksPage *page = openTasksFromRail(*app);
    ASSERT_TRUE(page);
    addTask(*page, u"Buy paint"_s);
    addTask(*page, u"Call the plumber"_s);
    addTask(*page, u"Water the plants"_s);
    if (!darkFirst) app->settings().setAppearance(AppearanceMode::dark);
    spinEvents(300);
    // Asked for again after the switch, so that the page measured is the one now in place even if
    // the theme change put up a new one.
    page = app->homeView()->tasksPage();
    ASSERT_TRUE(page && page->isVisible());
    // A focused field draws a text cursor, which would count as ink next to the placeholder and
    // could hide a placeholder that is too faint.
    page->view()->addField()->field()->clearFocus();
    spinEvents(50);
    const UiTheme &theme = currentUiTheme();
    ASSERT_TRUE(theme.isDark());

    TaskAddField *add = page->view()->addField();
    // Compares the most common colour of the drawn field with the theme's surface colour, both as
    // names, so a failure prints two readable colours. It reads the picture rather than the
    // palette, which catches a background that is set but not painted.
    EXPECT_EQ(testing::dominantColour(testing::shownImage(*add)).name(), theme.surface.toQColor().name());
    // The placeholder is the field's only ink while it is empty.
    EXPECT_GE(testing::inkContrast(testing::shownImage(*add->field())), 3.0);
    // Counted because the checks sit inside a loop over the visible cards: with no card at all the
    // loop would pass without having checked anything.
    int cards = 0;
    for (PickCard *card : page->findChildren<PickCard *>()) {
      if (!card->isVisible()) continue;
      ++cards;
      // Lightness runs from 0 to 1, so below 0.3 the card's fill has to be dark. Contrast alone
      // would not show this, since dark text on a light card contrasts well too.
      EXPECT_LT(testing::dominantColour(testing::shownImage(*card)).lightnessF(), 0.3);
      EXPECT_GE(testing::inkContrast(testing::shownImage(*card)), 4.5);
    }
    for (TaskSectionHeader *header : page->findChildren<TaskSectionHeader *>()) {
      if (!header->isVisible()) continue;
      SCOPED_TRACE(header->text()->text().toStdString());
      EXPECT_GE(testing::inkContrast(testing::shownImage(*header)), 3.0);
    }
    // Three tasks are added in a round, yet two cards are expected: the chooser puts two tasks
    // side by side, however many are on the list.
    EXPECT_EQ(cards, 2) << "the chooser shows two tasks";
    // Set before the restart because the setting is kept: the second round has to begin light, or
    // its Tasks screen would be built dark and repeat the first round.
    app->settings().setAppearance(AppearanceMode::light);
    restart();
  }
}

// Every screen laid out at the window's smallest size, at both interface text sizes: nothing is
// cut off and no text loses letters, except where it is meant to end in an ellipsis.
TEST_F(AppAppearanceTest, EveryScreenFitsTheSmallestWindowAtBothTextSizes) {
  const QString noteId = makeNote(u"Shopping list for the weekend\nmilk, eggs and bread\n2 + 3\n"_s);
  testing::LayoutCheck rules;
  // Walks through the screens at the text size in force; the test calls it once per size. An
  // assertion in here ends this walk alone, so the second size is still tried.
  const auto screens = [&](const char *size) {
    const auto checkScreen = [&](const std::string &name) {
      SCOPED_TRACE(std::string(size) + " text, " + name);
      // Layouts settle over a few turns of the event loop (rows re-wrap once a scroll bar
      // shows); what stays cut off after that is what the person sees.
      QStringList clipped;
      settle();
      // The first look is immediate and up to nine more follow, each after a pause. The loop ends
      // at the first look that finds nothing cut off, and the list is declared outside it so that
      // the last look is the one judged.
      for (int turn = 0; turn < 10; ++turn) {
        if (turn > 0) spinEvents(200);
        clipped = testing::clippedViews(*app->window(), rules);
        if (clipped.isEmpty()) break;
      }
      EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    };
    show(noteId);
    checkScreen("notes");
    // The notes space comes last so that the walk ends where it began, both for the settings page
    // below and for the next call with the larger text.
    for (const char *space : {"rail-tasks", "rail-drawings", "rail-notes"}) {
      auto *tile = app->window()->findChild<QAbstractButton *>(QString::fromLatin1(space));
      ASSERT_TRUE(tile) << space;
      tile->click();
      checkScreen(space);
    }
    // A window this narrow shows every section in one column.
    SettingsPage *page = openSettingsAt(u"appearance"_s);
    ASSERT_TRUE(page);
    ASSERT_FALSE(page->twoPane());
    // Laid out for good once it has come in.
    const QPointer<QVariantAnimation> reveal = page->revealAnimation();
    // The pointer becomes null if the page deletes its animation, and that counts as finished, the
    // same as a stopped one.
    waitUntil([&reveal] { return !reveal || reveal->state() == QAbstractAnimation::Stopped; });
    checkScreen("settings");
    closeSettings();
  };
  app->window()->show();
  // Takes the larger value in each direction, so it equals 400 by 520 only while the window's
  // minimum exceeds neither. A minimum of 420 by 500 would give 420 by 520 and fail the next line.
  const QSize smallest = app->window()->minimumSize().expandedTo(QSize(400, 520));
  ASSERT_EQ(smallest, QSize(400, 520));
  app->window()->resize(smallest);
  screens("standard");
  app->settings().setAppTextSize(AppTextSize::large);
  // Set again after the text grew, so that both walks measure the same window even if the larger
  // text changed its size.
  app->window()->resize(smallest);
  screens("large");
}

// One state of a screen that only some steps reach, laid out in a window of this width.
struct LayoutState {
  const char *name;
  // The width at which this state is most likely to be tight. The test runs each state here and
  // then again at the narrowest window.
  int width;
  std::function<void()> enter;
  // Has to undo everything that enter did. The states run one after another in a single
  // application, so an open list, menu or toast left behind would show up in the next state's
  // check.
  std::function<void()> leave;
};

// The states that the screens' first look does not show: each fits the smallest window height,
// both at its own width (Tasks: the width at which its header meets the open sidebar) and at
// the narrowest the window allows.
TEST_F(AppAppearanceTest, EveryStateOfTheScreensFitsTheWindowAtBothTextSizes) {
  QStringList ids;
  for (const QString &body : {u"Shopping list for the weekend\nmilk\n"_s, u"Meeting notes from Tuesday\nagenda\n"_s,
                              u"Holiday packing list\nsocks\n"_s})
    ids << makeNote(body);
  const auto escape = [] {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                    Qt::Key_Escape);
    settle();
  };
  // Menus can be stacked, so the topmost is closed and the search repeated until none is shown.
  // Each Escape has to close one, as the loop has no other end.
  const auto closeMenus = [this] {
    while (MenuView *menu = testing::shownMenuIn(*app->window())) {
      QTest::keyClick(menu, Qt::Key_Escape);
      settle();
    }
  };
  // Kept outside the table because the folder state is entered four times, at two widths and two
  // text sizes, and the folder should be created only the first time.
  QString folderId;
  const std::vector<LayoutState> states{
      {"three notes picked", 600,
       [&] {
         app->home()->setNotesListOpen(true);
         app->home()->setSelection(ids);
       },
       [&] {
         app->home()->setSelection({});
         app->home()->setNotesListOpen(false);
       }},
      {"the note's More menu", 600,
       [&] {
         auto *more = app->window()->findChild<QAbstractButton *>(u"page-more"_s);
         ASSERT_TRUE(more && more->isVisible());
         more->click();
       },
       closeMenus},
      {"two panes", 600,
       [&] {
         // Holds at the narrowest width as well, since this state also runs in a window 400 wide:
         // splitting has to be on offer there too.
         ASSERT_TRUE(app->home()->canSplit());
         app->home()->splitPane();
       },
       [&] { app->home()->closePane(1); }},
      {"a toast with Undo", 600,
       [&] {
         app->home()->setNotesListOpen(true);
         ToastCenter *toasts = toastCenterFor(app->window());
         ASSERT_TRUE(toasts);
         // A minute is far longer than the check's repeated looks take, so the toast cannot time
         // out halfway through; leave hides it.
         toasts->insertToast(u"3 notes moved to Archive"_s, std::chrono::minutes(1), std::nullopt, false, false,
                             u"Undo"_s, [] {});
       },
       [&] {
         toastCenterFor(app->window())->hideToast();
         app->home()->setNotesListOpen(false);
       }},
      {"a folder's page under a toast", 600,
       [&] {
         if (folderId.isEmpty()) {
           const std::optional<FolderNode> folder = app->folders()->createFolder(u"Home projects and repairs"_s, {});
           ASSERT_TRUE(folder);
           folderId = folder->id;
         }
         app->homeView()->openFolder(folderId, false);
         // The toast goes in once the folder's page is the current one, so that the check sees the
         // two together rather than a toast over the previous page.
         waitUntil([&] { return app->home()->folderPage() == folderId; });
         toastCenterFor(app->window())->insertToast(u"Moved 3 notes to Home projects and repairs"_s,
                                                     std::chrono::minutes(1), std::nullopt, false, false, u"Undo"_s,
                                                     [] {});
       },
       [&] { toastCenterFor(app->window())->hideToast(); }},
      {"Tasks with the sidebar open", 800,
       [&] {
         ASSERT_TRUE(openTasksFromRail(*app));
         app->home()->setNotesListOpen(true);
       },
       [&] {
         app->home()->setNotesListOpen(false);
         // Returns to the notes space, where the following states look for the note's page and its
         // buttons.
         app->home()->showSpace(LibrarySpace::notes);
       }},
      {"a voice note's page", 600, [&] { ASSERT_TRUE(openVoicePage()); }, escape},
      {"a voice note's More menu", 600,
       [&] {
         ASSERT_TRUE(openVoicePage());
         QAbstractButton *more = nullptr;
         // Several voice pages may exist by now, as each call of openVoicePage makes a new note.
         // The visible button belongs to the page on screen.
         for (auto *b : app->window()->findChildren<QAbstractButton *>(u"voice-more"_s))
           if (b->isVisible()) more = b;
         ASSERT_TRUE(more);
         more->click();
         waitUntil([this] { return testing::shownMenuIn(*app->window()) != nullptr; });
       },
       [&] {
         // The order matters: the menu takes Escape while it is open, so it has to go first, and
         // the second Escape then closes the page beneath it.
         closeMenus();
         escape();
       }},
      {"naming a new folder", 600,
       [&] {
         app->home()->setNotesListOpen(true);
         settle();
         FolderTreeView *tree = nullptr;
         for (FolderTreeView *t : app->window()->findChildren<FolderTreeView *>())
           if (t->isVisible()) tree = t;
         // The notes list may be showing either its notes or its folders, depending on what ran
         // before, so the switch is clicked only when no folder tree is visible.
         if (!tree) {
           auto *toggle = app->window()->findChild<QWidget *>(u"notes-folders-switch"_s);
           ASSERT_TRUE(toggle && toggle->isVisible());
           // Aims at the middle of the switch's right half. For a switch 200 wide and 32 high that
           // is the point (150, 16).
           QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() * 3 / 4, toggle->height() / 2));
           tree = static_cast<FolderTreeView *>(settledOnce([this]() -> QWidget * {
             for (FolderTreeView *t : app->window()->findChildren<FolderTreeView *>())
               if (t->isVisible()) return t;
             return nullptr;
           }));
         }
         ASSERT_TRUE(tree);
         tree->startNewFolder(std::nullopt);
       },
       [&] {
         escape();
         app->home()->setNotesListOpen(false);
       }},
  };
  const auto check = [&](const std::string &what) {
    SCOPED_TRACE(what);
    QStringList found;
    settle();
    for (int turn = 0; turn < 10; ++turn) {
      if (turn > 0) spinEvents(200);
      // Adds the views covered by a toast to those cut off, as a button hidden behind a toast fits
      // its layout and yet cannot be used.
      found = testing::clippedViews(*app->window()) + testing::coveredByToast(*app->window());
      // Menus and popups are windows of their own.
      for (QWidget *popup : QApplication::topLevelWidgets()) {
        if (popup != app->window() && popup->isVisible()) found += testing::clippedViews(*popup);
      }
      if (found.isEmpty()) break;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
    // The bar's title gives way to the fewer buttons first: it is cut only when even they leave no room.
    for (auto *title : app->window()->findChildren<QLabel *>(u"selection-bar-title"_s)) {
      // In states without a selection no title is visible and nothing is compared. With three
      // notes picked, the label has to hold its complete text even at the narrowest width.
      if (title->isVisible()) {
        EXPECT_EQ(title->text().toStdString(), "3 selected");
      }
    }
  };
  app->window()->show();
  const int narrowest = app->window()->minimumWidth();
  // Pins the minimum that the states are judged against. If the window's minimum changes, this
  // fails first and says so.
  ASSERT_EQ(narrowest, 400);
  for (const AppTextSize size : {AppTextSize::standard, AppTextSize::large}) {
    app->settings().setAppTextSize(size);
    for (const LayoutState &state : states) {
      // Nine states at two widths and two text sizes make 36 passes. The height stays at 520
      // throughout.
      for (const int width : {state.width, narrowest}) {
        app->window()->resize(width, 520);
        // Opening the first note before each state gives them all the same starting point,
        // including those that need a note's page with its More button.
        show(ids.first());
        // An assertion that fails inside enter leaves only that function, so the check and leave
        // below still run and the following states are still tried.
        state.enter();
        check(std::string(size == AppTextSize::standard ? "standard" : "large") + " text, " + std::to_string(width) +
              " px, " + state.name);
        state.leave();
        settle();
      }
    }
  }
}

// The voice page's starter row scrolls sideways without a bar: in the narrowest window its last
// chips are reached with a plain mouse wheel.
TEST_F(AppAppearanceTest, TheStarterRowScrollsAcrossUnderAMouseWheel) {
  app->window()->show();
  app->window()->resize(app->window()->minimumWidth(), 520);
  ASSERT_TRUE(openVoicePage());
  QAbstractScrollArea *row = nullptr;
  // Takes the visible row: a hidden voice page would have a row of the same name.
  for (auto *area : app->window()->findChildren<QAbstractScrollArea *>(u"voice-ask-starters"_s))
    if (area->isVisible()) row = area;
  ASSERT_TRUE(row);
  spinEvents(200);
  QScrollBar *across = row->horizontalScrollBar();
  // The precondition of the test: if all chips fitted, the bar would have no range and the wheel
  // could not move anything, whatever the code did.
  ASSERT_GT(across->maximum(), 0) << "the chips are wider than the row";
  const QPointF at(row->viewport()->width() / 2.0, row->viewport()->height() / 2.0);
  // One notch of a common mouse wheel: an angle of -120 on the vertical axis, no pixel distance
  // and no horizontal part. Any sideways movement must therefore come from the row turning the
  // vertical turn into a horizontal one.
  QWheelEvent down(at, row->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(row->viewport(), &down);
  spinEvents(100);
  // The row starts at its left end with the value 0, so any positive value means that it moved
  // towards the last chips.
  EXPECT_GT(across->value(), 0);
}

// One screen reached as a person reaches it: the view that holds it, or null. Its size is its
// largest text unless it says how it is measured (a view that paints itself: its lengths).
struct ZoomedScreen {
  const char *name;
  std::function<QWidget *()> open;
  std::function<void()> close;
  // Empty unless a row of the table supplies one. An empty function tests as false, and the tests
  // then choose a measure themselves, normally the largest text.
  std::function<int(QWidget &)> measure = {};
};

int heightOf(QWidget &w) {
  // Takes the larger of the real and the wanted height, so a widget that its layout keeps lower
  // than its content needs still counts in full: 30 high with a hint of 36 gives 36.
  return std::max(w.height(), w.sizeHint().height());
}

// Closes the shown dialog of that class by its "Cancel".
template <typename Dialog>
void cancelShown(QWidget &window) {
  // The button is found by its label, so the dialog is left the way a person leaves it. Hidden
  // dialogs of the same class are passed over.
  for (auto *dialog : window.findChildren<Dialog *>())
    if (dialog->isVisible())
      for (QPushButton *button : dialog->template findChildren<QPushButton *>())
        if (button->text() == u"Cancel"_s) button->click();
  // Waits until no dialog of the class is visible, so the next screen is not opened behind one
  // that is still closing. With none shown it ends at once.
  waitUntil([&window] {
    for (auto *dialog : window.findChildren<Dialog *>())
      if (dialog->isVisible()) return false;
    return true;
  });
}

// An archive of two notes, for the import dialog.
class TwoNoteImport final : public HomeImportSource {
public:
  std::optional<Instant> exportedAt() const override { return Instant::fromMillis(1'700'000'000'000); }
  int exportedCount() const override { return 2; }
  bool deviceHasNotes() const override { return true; }
  // Builds the same plan for either mode, apart from the mode itself, so switching cards in the
  // dialog does not change its size. It only describes an import and writes nothing.
  HomeImportPlan build(ImportMode mode) const override {
    HomeImportPlan plan;
    plan.mode = mode;
    plan.importCount = 2;
    plan.summaryLines = {u"2 notes will be written."_s};
    return plan;
  }
};

// Opens every screen at 100 % and records one number for each, does the same at 125 %, and then
// compares the pairs. Rows that measure text cover the fonts; rows with a measure of their own
// cover heights and paddings, which could stay put while the text grows.
TEST_F(AppAppearanceTest, TheWholeWindowZoomScalesEveryScreen) {
  const QString noteId = makeNote(u"Shopping list for the weekend\nmilk\n"_s);
  // Lives outside the table because its row is opened once per zoom, and the tag should be created
  // and attached only the first time.
  bool tagged = false;
  QtScheduler pinScheduler;
  // Declared after the scheduler it is given, so it is destroyed before it: locals go in reverse
  // order.
  std::unique_ptr<WindowHiddenLockView> pinView;
  const TwoNoteImport importSource;
  // Finds a view by the class name in Qt's meta-object, which also matches subclasses and needs no
  // header for the class. A renamed class gives null here at run time, not a compile error.
  const auto shownOf = [this](const char *className) -> QWidget * {
    for (QWidget *w : app->window()->findChildren<QWidget *>()) {
      if (w->isVisible() && w->inherits(className)) return w;
    }
    return nullptr;
  };
  const auto escape = [] {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                    Qt::Key_Escape);
    settle();
  };
  const std::vector<ZoomedScreen> screens{
      {"notes list",
       [&] {
         app->home()->setNotesListOpen(true);
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::Sidebar"); });
       },
       [&] { app->home()->setNotesListOpen(false); }},
      {"settings", [&]() -> QWidget * { return openSettingsAt(u"appearance"_s); },
       [&] { closeSettings(); }},
      {"voice note page", [&]() -> QWidget * { return openVoicePage(); }, escape},
      {"find palette",
       [&]() -> QWidget * {
         app->openFinder();
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::CommandPalettePanel"); });
       },
       escape},
      {"toast",
       [&]() -> QWidget * {
         toastCenterFor(app->window())->insertToast(u"3 notes moved to Archive"_s, std::chrono::minutes(1),
                                                     std::nullopt, false, false, u"Undo"_s, [] {});
         settle();
         return app->window()->findChild<ToastView *>();
       },
       [&] { toastCenterFor(app->window())->hideToast(); }},
      {"note's More menu",
       [&]() -> QWidget * {
         for (auto *more : app->window()->findChildren<QAbstractButton *>(u"page-more"_s)) {
           if (more->isVisible()) more->click();
         }
         return settledOnce([&]() -> QWidget * { return testing::shownMenuIn(*app->window()); });
       },
       escape},
      {"settings rows",
       [&]() -> QWidget * {
         SettingsPage *page = openSettingsAt(u"appearance"_s);
         return page ? shownOf("tuvo::SettingsControlRow") : nullptr;
       },
       [&] { closeSettings(); },
       [](QWidget &row) {
         // Its least height and its side padding: lengths, not text.
         return row.minimumHeight() + row.layout()->contentsMargins().left();
       }},
      {"settings frame",
       [&]() -> QWidget * { return openSettingsAt(u"appearance"_s); },
       [&] { closeSettings(); },
       [](QWidget &page) {
         // Its close tile and the header's padding around it: lengths, not text.
         for (QWidget *done : page.findChildren<QWidget *>(u"settings-done"_s))
           if (done->isVisible()) return done->width() + done->parentWidget()->layout()->contentsMargins().left();
         return 0;
       }},
      {"find palette's lengths",
       [&]() -> QWidget * {
         app->openFinder();
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::CommandPalettePanel"); });
       },
       escape,
       [](QWidget &panel) {
         // Its header's height and its rows': lengths, not text.
         auto *field = panel.findChild<QLineEdit *>(u"command-menu-field"_s);
         int rows = 0;
         for (QWidget *w : panel.findChildren<QWidget *>())
           if (w->inherits("tuvo::PaletteRowList")) rows = w->sizeHint().height();
         return (field ? field->parentWidget()->height() : 0) + rows;
       }},
      {"drawings screen",
       [&]() -> QWidget * {
         auto *tile = app->window()->findChild<QAbstractButton *>(u"rail-drawings"_s);
         if (!tile) return nullptr;
         tile->click();
         settle();
         // Creates a drawing only when none is open. The first visit makes one, and later visits,
         // including those of the toolbar's row, use the one that is there.
         if (!shownOf("tuvo::DrawingEditorView")) app->home()->createNote(NewNote{.drawing = true});
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::DrawingEditorView"); });
       },
       [&] {
         app->home()->showSpace(LibrarySpace::notes);
         settle();
       }},
      {"drawing toolbar",
       [&]() -> QWidget * {
         auto *tile = app->window()->findChild<QAbstractButton *>(u"rail-drawings"_s);
         if (!tile) return nullptr;
         tile->click();
         settle();
         if (!shownOf("tuvo::DrawingEditorView")) app->home()->createNote(NewNote{.drawing = true});
         return settledOnce([&]() -> QWidget * {
           for (auto *tool : app->window()->findChildren<QAbstractButton *>(u"draw-tool-pen"_s))
             if (tool->isVisible()) return tool;
           return nullptr;
         });
       },
       [&] {
         app->home()->showSpace(LibrarySpace::notes);
         settle();
       },
       [](QWidget &tool) { return tool.height() + tool.width(); }},
      {"tab strip",
       [&]() -> QWidget * {
         app->home()->newNoteInTab();
         // The strip appears once a second tab exists; closing that tab afterwards takes the
         // window back to a single note.
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::NoteTabStrip"); });
       },
       [&] {
         app->home()->closeTabByKey();
         settle();
       },
       heightOf},
      {"pane header",
       [&]() -> QWidget * {
         app->home()->splitPane();
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::PaneHeader"); });
       },
       [&] {
         app->home()->closePane(1);
         settle();
       },
       heightOf},
      {"find bar",
       [&]() -> QWidget * {
         if (NoteEditor *editor = show(noteId)) editor->openFind();
         return settledOnce([&]() -> QWidget * { return shownOf("tuvo::FindInNoteBar"); });
       },
       escape, heightOf},
      {"status line",
       [&]() -> QWidget * { return shownOf("tuvo::EditorInfoRow"); }, [] {}, heightOf},
      {"selection toolbar",
       [&]() -> QWidget * {
         NoteEditor *editor = show(noteId);
         if (!editor) return nullptr;
         // Selecting the whole text is what brings the formatting toolbar up. The key goes to the
         // focused widget, so the note has to have been opened just before.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
         return settledOnce([&]() -> QWidget * {
           // Searches all widgets of the program rather than the window's children, because a
           // floating toolbar can be a window of its own.
           for (QWidget *w : QApplication::allWidgets())
             if (w->isVisible() && w->inherits("tuvo::FormatButton")) return w;
           return nullptr;
         });
       },
       [&] {
         // Moving the cursor drops the selection, and the toolbar goes with it. The text itself
         // stays unchanged.
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
         settle();
       },
       heightOf},
      {"confirm dialog",
       [&]() -> QWidget * {
         // Only the question is wanted: close presses the cancel button, so the note is still
         // there for the rows and the zoom step that follow.
         app->home()->confirmDelete({noteId});
         return settledOnce([&]() -> QWidget * {
           for (QWidget *w : QApplication::allWidgets())
             if (w->isVisible() && w->objectName() == u"confirm-dialog"_s) return w;
           return nullptr;
         });
       },
       [&] {
         for (QWidget *w : QApplication::allWidgets())
           if (auto *cancel = qobject_cast<QPushButton *>(w); cancel && cancel->isVisible() &&
                                                             cancel->objectName() == u"confirm-cancel"_s)
             cancel->click();
         settle();
       }},
      {"info row's tag chips",
       [&]() -> QWidget * {
         // The tag stays on the note, so the second zoom step finds the chip without adding
         // anything.
         if (!tagged) {
           const std::optional<Tag> tag = app->tags().createTag(u"Groceries"_s);
           if (!tag) return nullptr;
           app->tags().setNoteTags(noteId, {tag->id});
           tagged = true;
         }
         NoteEditor *editor = show(noteId);
         return settledOnce([&]() -> QWidget * {
           for (TagChip *chip : editor ? editor->findChildren<TagChip *>() : QList<TagChip *>())
             if (chip->isVisible()) return chip;
           return nullptr;
         });
       },
       [] {},
       [](QWidget &chip) {
         // The pill's height and width, and the "Tag" button beside it: lengths, not text.
         const auto *add = chip.parentWidget() && chip.parentWidget()->parentWidget()
                               ? chip.parentWidget()->parentWidget()->findChild<AddTagButton *>()
                               : nullptr;
         return chip.height() + chip.width() + (add ? add->sizeHint().height() : 0);
       }},
      {"PIN dialog",
       [&]() -> QWidget * {
         // Built anew at each zoom step and kept in a variable of the test, since the dialog it
         // puts up is used after this function has returned.
         pinView = std::make_unique<WindowHiddenLockView>(app->window(), pinScheduler);
         (void)pinView->askNewPin(false);
         return settledOnce([&]() -> QWidget * {
           for (auto *dialog : app->window()->findChildren<HiddenPinSetupDialog *>())
             if (dialog->isVisible()) return dialog;
           return nullptr;
         });
       },
       [&] {
         // The dialog is cancelled while its view still exists, and the view is released
         // afterwards. The other order would take the view away from under an open question.
         cancelShown<HiddenPinSetupDialog>(*app->window());
         pinView.reset();
       },
       [](QWidget &dialog) {
         // Its card's width and its explanation's text.
         return dialog.width() + largestText(dialog);
       }},
      {"import dialog",
       [&]() -> QWidget * {
         // The source is passed from a variable that lasts for the whole test, and the callback
         // ignores its result because the dialog is cancelled.
         showImportDialog(app->window(), importSource, [](std::optional<HomeImportPlan>) {});
         return settledOnce([&]() -> QWidget * {
           for (auto *dialog : app->window()->findChildren<ImportDialog *>())
             if (dialog->isVisible()) return dialog;
           return nullptr;
         });
       },
       [&] { cancelShown<ImportDialog>(*app->window()); },
       [](QWidget &dialog) {
         // Its width, a mode card's height and its largest text.
         int card = 0;
         // The tallest card counts, so the number does not depend on the order in which the cards
         // are found.
         for (auto *c : dialog.findChildren<ChoiceCard *>()) card = std::max(card, c->height());
         return dialog.width() + card + largestText(dialog);
       }},
  };
  app->window()->resize(600, 720);
  app->window()->show();
  // Every screen at one zoom, then every screen at the other: a zoom change lays out the whole
  // window again, and no screen needs the others' zoom to have been undone.
  std::vector<std::array<int, 2>> sizes(screens.size(), {0, 0});
  for (const int step : {0, 1}) {
    app->settings().setZoom(step == 0 ? 1.0 : 1.25);
    settle();
    // Each row starts from the same note and is closed before the next one opens, so a screen left
    // open cannot be measured in place of another.
    for (std::size_t i = 0; i < screens.size(); ++i) {
      const ZoomedScreen &screen = screens[i];
      SCOPED_TRACE(screen.name);
      show(noteId);
      // Tracks the view instead of trusting the pointer: if the window replaces it while settling,
      // the pointer turns null and the size below reads 0 rather than touching freed memory.
      const QPointer<QWidget> root = screen.open();
      ASSERT_TRUE(root) << "zoom step " << step;
      settle();
      // A menu and a toast paint their own text: their size tells.
      const bool painted = qobject_cast<MenuView *>(root.data()) || qobject_cast<ToastView *>(root.data());
      const auto size = [&] {
        if (!root) return 0;
        // The row's own measure goes first, then the wanted height for views that paint their
        // text, and the largest text for the rest.
        return screen.measure ? screen.measure(*root) : painted ? root->sizeHint().height() : largestText(*root);
      };
      // A slow machine may lay the larger screen out a little later.
      if (step == 1) runEventsUntil([&] { return size() >= sizes[i][0] * 1.15; }, 5000);
      sizes[i][step] = size();
      screen.close();
      settle();
    }
  }
  for (std::size_t i = 0; i < screens.size(); ++i) {
    SCOPED_TRACE(screens[i].name);
    // The zoom grows by 1.25 but 1.15 is enough, which leaves room for rounding to whole pixels. A
    // 13 px text becomes about 16 and needs 14.95; one that stayed at 13 fails. Comparing after
    // both steps lets one screen fail without stopping the others.
    EXPECT_GE(sizes[i][1], sizes[i][0] * 1.15) << sizes[i][0] << " px at 100 %, " << sizes[i][1] << " px at 125 %";
  }
  app->settings().setZoom(1.0);
}

// A view made once and kept (an empty state, a hint, an open page) follows a later zoom without
// being built again: its text and its lengths.
TEST_F(AppAppearanceTest, ViewsMadeBeforeAZoomChangeFollowIt) {
  // Unlike the test before it, the zoom changes here while each screen is open. A view that reads
  // the zoom only when it is built would pass there and fail here.
  const QString noteId = makeNote(u"Shopping list for the weekend\nmilk\n"_s);
  const std::optional<FolderNode> folder = app->folders()->createFolder(u"Garden"_s, {});
  ASSERT_TRUE(folder);
  const QString folderId = folder->id;
  const auto escape = [] {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(),
                    Qt::Key_Escape);
    settle();
  };
  // Looks views up by object name, the same key that is used further down to find a view that was
  // built again.
  const auto shownNamed = [this](const QString &name) -> QWidget * {
    for (QWidget *w : app->window()->findChildren<QWidget *>(name))
      if (w->isVisible()) return w;
    return nullptr;
  };
  const std::vector<ZoomedScreen> screens{
      {"empty pane",
       [&]() -> QWidget * {
         app->home()->splitPane();
         return settledOnce([&]() -> QWidget * { return shownNamed(u"empty-pane-view"_s); });
       },
       [&] {
         app->home()->closePane(1);
         settle();
       }},
      {"voice note page", [&]() -> QWidget * { return openVoicePage(); }, escape},
      {"empty list's hint",
       [&]() -> QWidget * {
         app->home()->setNotesListOpen(true);
         // The test deletes nothing, so the trash is empty and the list shows its hint in place of
         // notes.
         app->home()->showCollection(NotesShow::trash);
         return settledOnce([&]() -> QWidget * { return shownNamed(u"sidebar-empty-state"_s); });
       },
       [&] {
         app->home()->showCollection(NotesShow::all);
         app->home()->setNotesListOpen(false);
         settle();
       }},
      {"notes list",
       [&]() -> QWidget * {
         app->home()->setNotesListOpen(true);
         return settledOnce([&]() -> QWidget * { return shownNamed(u"notes-sidebar"_s); });
       },
       [&] {
         app->home()->setNotesListOpen(false);
         settle();
       }},
      {"find palette",
       [&]() -> QWidget * {
         app->openFinder();
         return settledOnce([&]() -> QWidget * { return shownNamed(u"command-menu"_s); });
       },
       escape},
      {"settings",
       [&]() -> QWidget * { return openSettingsAt(u"appearance"_s); },
       [&] { closeSettings(); }},
      {"day strip's chip for today",
       [&]() -> QWidget * {
         // Wide enough to show today's chip at both zooms.
         app->window()->resize(1100, 720);
         return settledOnce([&]() -> QWidget * {
           for (DayChip *chip : app->window()->findChildren<DayChip *>())
             if (chip->isVisible() && chip->data().isToday) return chip;
           return nullptr;
         });
       },
       [&] {
         app->window()->resize(600, 720);
         settle();
       },
       // It paints its label: its width holds it.
       [](QWidget &chip) { return chip.sizeHint().width(); }},
      {"settings' assistant account row",
       [&]() -> QWidget * {
         SettingsPage *page = openSettingsAt(u"voice"_s);
         return page ? shownNamed(u"tuvo-account-codex"_s) : nullptr;
       },
       [&] { closeSettings(); }},
      {"folder name popover",
       [&]() -> QWidget * {
         app->homeView()->openFolder(folderId, false);
         waitUntil([&] { return app->home()->folderPage() == folderId; });
         // A point 40 in from the right edge and 40 down: in a view 600 wide that is (560, 40),
         // turned into screen coordinates because the popover is placed on the screen.
         const QRectF anchor(app->homeView()->mapToGlobal(QPoint(app->homeView()->width() - 40, 40)), QSizeF(1, 1));
         // Calls the header's callback directly with the entry's key, so no menu has to be opened
         // and closed first.
         app->homeView()->header()->config().onMore(u"rename"_s, anchor);
         waitUntil([&] { return shownNamed(u"folder-name-popover"_s) != nullptr; });
         return shownNamed(u"folder-name-popover"_s);
       },
       escape,
       // It pads its field: the field's inset holds the padding.
       [](QWidget &card) {
         // The position of the field inside the card is the card's padding: an inset of 12 each
         // way gives 24. The cast relies on the popover's name being found on a PopoverCard.
         const QWidget *field = static_cast<PopoverCard &>(card).child();
         return field ? field->x() + field->y() : 0;
       }},
      {"notes list's pinned count",
       [&]() -> QWidget * {
         app->home()->setNotesListOpen(true);
         app->home()->setPinnedOnly(true);
         return settledOnce([&]() -> QWidget * { return shownNamed(u"sidebar-space-count"_s); });
       },
       [&] {
         app->home()->setPinnedOnly(false);
         app->home()->setNotesListOpen(false);
         settle();
       },
       // Its style sheet pads its number: its size beyond the text.
       [](QWidget &count) {
         const QSize hint = count.sizeHint();
         const QFontMetrics metrics = count.fontMetrics();
         // Subtracts the text's width and the line's height from the wanted size, leaving just the
         // padding. A hint of 28 by 18 around a number 8 wide and 14 high gives 20 + 4 = 24.
         // Measured whole, growing text could hide a padding that stayed the same.
         return hint.width() - metrics.horizontalAdvance(static_cast<QLabel &>(count).text()) + hint.height() -
                metrics.height();
       }},
      {"settings' search field",
       [&]() -> QWidget * {
         SettingsPage *page = openSettingsAt(u"appearance"_s);
         return page ? shownNamed(u"settings-search"_s) : nullptr;
       },
       [&] { closeSettings(); },
       // The style sheet's padding around its text: its height beyond the line.
       [](QWidget &field) { return field.sizeHint().height() - field.fontMetrics().height(); }},
  };
  app->window()->resize(600, 720);
  app->window()->show();
  for (const ZoomedScreen &screen : screens) {
    SCOPED_TRACE(screen.name);
    // Set before the screen opens because the previous round ended at 125 %; the view has to be
    // built at 100 % for the change below to mean anything.
    app->settings().setZoom(1.0);
    settle();
    show(noteId);
    QPointer<QWidget> root = screen.open();
    ASSERT_TRUE(root);
    // Kept now, as the name can no longer be read once the view is deleted.
    const QString name = root->objectName();
    settle();
    // A view that paints its text says how it is measured.
    const auto text = [&screen](QWidget &w) { return screen.measure ? screen.measure(w) : largestText(w); };
    const int textBefore = text(*root);
    // Measured apart from the text, so a view whose font follows the zoom while its spacing does
    // not still fails.
    const int lengthsBefore = keptLengths(*root);
    app->settings().setZoom(1.25);
    // A view built again for the new zoom is found by its name; a slow machine may lay it out
    // a little later.
    const auto refound = [&] {
      // The tracked pointer is null only if the view was deleted. A view without a name cannot be
      // found again, and the assertion below then reports it.
      if (!root && !name.isEmpty()) root = shownNamed(name);
      return root != nullptr;
    };
    // Ends as soon as text and lengths have both grown enough, or when the time is up. The outcome
    // is not tested here, since the expectations below measure again and print the numbers.
    runEventsUntil([&] {
      return refound() && text(*root) >= textBefore * 1.15 && keptLengths(*root) >= lengthsBefore * 1.15;
    }, 5000);
    settle();
    // Settling carries out deferred deletes, so a view that was about to be replaced may be gone
    // by now and its successor has to be looked up.
    refound();
    ASSERT_TRUE(root);
    const int textAfter = text(*root);
    const int lengthsAfter = keptLengths(*root);
    EXPECT_GE(textAfter, textBefore * 1.15) << "text: " << textBefore << " px at 100 %, " << textAfter << " px at 125 %";
    EXPECT_GE(lengthsAfter, lengthsBefore * 1.15)
        << "lengths: " << lengthsBefore << " px at 100 %, " << lengthsAfter << " px at 125 %";
    screen.close();
  }
  app->settings().setZoom(1.0);
}


// Uses a key store of its own that the test can look into, to tell whether a PIN has been set. The
// store is a member of the fixture, so a PIN set in one round is still there after the restart.
class AppPinDialogLayoutTest : public AppAppearanceTest {
protected:
  MemorySecureStorage keyring;
  // Replaces the override above it. The launch in restart reaches this one by virtual dispatch, so
  // the relaunched application gets the same store.
  void adjustOptions(AppEntryOptions &options) override { options.keyring = &keyring; }

  QLineEdit *shownField(const QString &name) {
    QLineEdit *field = nullptr;
    // The assignment inside the condition is intended: the field is looked up at each poll and the
    // last result is what the function returns, null if none was found.
    waitUntil([&] { return (field = app->window()->findChild<QLineEdit *>(name)) && field->isVisible(); });
    return field;
  }
  void enter(const QString &name, const QString &pin) {
    QLineEdit *field = shownField(name);
    ASSERT_TRUE(field) << name.toStdString();
    // Emptied first, so digits left from an earlier attempt do not end up in front of the new
    // ones. Return then submits the field.
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, pin);
    QTest::keyClick(field, Qt::Key_Return);
    spinEvents(200);
  }
};

// A wrong PIN adds its line to the lock's dialog, in the smallest window and the default one.
TEST_F(AppPinDialogLayoutTest, TheWrongPinLineFitsTheDialog) {
  for (const QSize size : {QSize(400, 520), QSize(600, 720)}) {
    SCOPED_TRACE(std::to_string(size.width()));
    app->window()->resize(size);
    app->window()->show();
    HomeWorkspace *workspace = app->home();
    workspace->showCollection(NotesShow::hidden);
    // The entry in the key store tells whether a PIN exists. In the first round there is none, so
    // the dialogs ask for a new one; in the second it has survived the restart and the lock asks
    // for it right away.
    if (!keyring.entries.contains(u"veverized.hiddenNotesCredential"_s)) {
      enter(u"hidden-pin-create"_s, u"2468"_s);
      enter(u"hidden-pin-confirm"_s, u"2468"_s);
      waitUntil([&] { return workspace->collection() == NotesShow::hidden; });
      // Having just set the PIN, the person is already inside the hidden notes. Leaving and coming
      // back is what brings up the unlock dialog that this test is about.
      workspace->showCollection(NotesShow::all);
      waitUntil([&] { return workspace->collection() != NotesShow::hidden; });
      workspace->showCollection(NotesShow::hidden);
    }
    // Differs from the PIN set above, so the lock refuses it and the dialog stays open with its
    // error line.
    enter(u"hidden-pin-unlock"_s, u"1111"_s);
    // Both the dialog and its line have to be visible: the line can exist as a hidden child before
    // anything went wrong.
    const auto errorShown = [this] {
      for (auto *dialog : app->window()->findChildren<QWidget *>(u"hidden-pin-unlock-dialog"_s)) {
        auto *line = dialog->findChild<QLabel *>(u"hidden-pin-error"_s);
        if (dialog->isVisible() && line && line->isVisible()) return true;
      }
      return false;
    };
    waitUntil(errorShown);
    ASSERT_TRUE(errorShown());
    QStringList clipped;
    for (int turn = 0; turn < 10; ++turn) {
      // Waits before each look, the first one included, because the dialog has just grown by a
      // line and its new layout may not be in place yet.
      spinEvents(200);
      clipped = testing::clippedViews(*app->window());
      if (clipped.isEmpty()) break;
    }
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    // Closed before the restart: the lock's check must not outlive the application.
    for (auto *dialog : app->window()->findChildren<QWidget *>(u"hidden-pin-unlock-dialog"_s)) {
      for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (dialog->isVisible() && button->text() == u"Cancel"_s) button->click();
      }
    }
    // Gives the cancelled dialog and the lock time to finish before restart destroys the
    // application they belong to.
    spinEvents(500);
    restart();
  }
}

}  // namespace
}  // namespace tuvo
