/*
 * Fills the services the notes list runs on, creates the list from them and opens the find
 * palette. addListServices has to run before addViewServices, which builds the sidebar binding out
 * of home.list and the workspace. The services are mainly lambdas that read the store, the
 * settings or the clock when called, so the list sees current values without being wired again.
 * The list, the view and the keyboard all lead to the same openFinder, which gathers new sources
 * for each opening.
 */
#include "app/wiring/notes_list_wiring.h"

#include "app/app_root.h"
#include "app/views/app_entry.h"
#include "app/views/app_shell_view.h"
#include "calc/notes/calc_environment.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/tag_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "settings/app_settings.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/tag_picker_scope.h"
#include "ui/home/views/find_palette.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/note_preview_calculator.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/views/tag_picker_palette.h"

#include <QPointer>

#include <algorithm>

namespace tuvo {

void NotesListWiring::addListServices(HomeBuild &home) {
  AppContext &c = m_context;
  HomeSidebarServices &list = home.list;
  NoteStore &notes = c.notes;
  AppSettings &settings = c.settings;
  list.notes = [&notes](const QStringList &ids) { return notesWithIds(notes.notes(), ids); };
  list.notesChanged = &notes;
  // Without a calculator environment both the preview calculator and its change signal stay unset.
  if (CalcEnvironment *calc = c.root->calcEnvironment()) {
    // The rows' previews show results with the editor's calculator; a rebuilt one makes
    // every summary stale.
    list.previewCalculator = [calc = QPointer<CalcEnvironment>(calc),
                              previews = std::make_shared<PreviewCalculatorSource>()]() -> PreviewCalculatorRef {
      // The environment is held weakly, so once it is gone the rows get no calculator instead of a
      // dangling one. The previews source sits in a shared pointer so that copies of this lambda
      // keep using the same one.
      CalcEnvironment *environment = calc.data();
      return environment ? previews->previewFor(environment->calculator()) : nullptr;
    };
    list.calculatorChanged = calc;
  }
  list.findShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::findNotes);
  list.newNoteShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::newNote);
  list.toggleSidebarShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::toggleSidebar);
  // Looked up at each call, so a changed key is picked up; an action with no key gives nullopt.
  list.deleteNoteBinding = [&shortcuts = c.shortcuts]() -> std::optional<QKeySequence> {
    const auto bound = shortcuts.bindingFor(ShortcutAction::deleteNote);
    return bound ? std::optional<QKeySequence>(bound->toKeySequence()) : std::nullopt;
  };
  list.now = [&clock = c.scheduler.clock()] { return clock.now(); };
  list.inTimeZone = [&settings](Instant at) { return settings.inTimeZone(at); };
  list.grouping = [&settings] { return settings.notesGrouping(); };
  list.askBeforeDeleting = [&settings] { return settings.askBeforeDeleting(); };
  list.textScale = [&entry = c.entry] {
    // The shell view may not exist yet when the list asks; the text then has its plain size, a
    // scale of 1.0.
    const AppShellView *shell = entry.shellView();
    return shell ? shell->textScale() : 1.0;
  };
  list.settingsChanged = &settings;
  list.openFinder = [this] { openFinder(); };
}

void NotesListWiring::addViewServices(HomeBuild &home) {
  AppContext &c = m_context;
  home.view.findShortcut = shortcutLabelOf(c.shortcuts, ShortcutAction::findNotes);
  home.view.openFinder = [this] { openFinder(); };
  home.keys.openFinder = [this] { openFinder(); };
  home.keys.findInNote = [&entry = c.entry] {
    if (HomeWorkspaceView *shown = entry.homeView()) shown->openFindInActiveNote();
  };
  // Needs home.workspace to be set, since it is dereferenced here, and home.list to be complete.
  home.view.notesList = HomeSidebarBinding::create(*home.workspace, home.list);
  // The list's key binding and hints follow the shortcut settings and the tags.
  if (auto *binding = home.view.notesList->findChild<HomeSidebarBinding *>()) {
    // The binding is the receiver in both connections, so they end with it and no schedule call
    // reaches a list that has been destroyed.
    QObject::connect(&c.shortcuts, &Observable::changed, binding, &HomeSidebarBinding::schedule);
    QObject::connect(&c.tags, &Observable::changed, binding, &HomeSidebarBinding::schedule);
  }
}

void NotesListWiring::started() {
  AppContext &c = m_context;
  if (!c.root) return;
  // Search reads every note once the window has shown, so that the first query is as quick
  // as the next.
  QObject::connect(
      c.root, &AppRoot::startedUp, c.root, [&notes = c.notes] { (void)notes.warmSearch(); },
      Qt::SingleShotConnection);
}

void NotesListWiring::openFinder() {
  AppContext &c = m_context;
  HomeWorkspace *workspace = c.entry.home();
  if (!workspace) return;
  NoteStore &notes = c.notes;
  AppSettings &settings = c.settings;
  FindPaletteSources sources;
  // Each call makes a new reader over the store, and the caller owns it.
  sources.notes = [&notes] { return std::make_unique<NoteStorePaletteNotes>(notes); };
  sources.folderTree = [&folders = c.folders] { return std::optional<FolderTree>(folders.tree()); };
  sources.recentNoteIds = [&settings] { return settings.recentlyOpened(); };
  sources.timeZone = [&settings](Instant at) { return settings.inTimeZone(at); };
  // Both conditions must hold: the setting shows the hidden folder and at least one note has a
  // hiddenAt. With the setting on and three notes, none of them hidden, the answer is false.
  sources.hiddenEntryOffered = [&settings, &notes] {
    if (!settings.hiddenFolderVisible()) return false;
    const QList<Note> &all = notes.notes();
    return std::any_of(all.cbegin(), all.cend(), [](const Note &n) { return n->hiddenAt.has_value(); });
  };
  sources.shortcutLabel = [&shortcuts = c.shortcuts](const QString &action) -> std::optional<QString> {
    const QString label = shortcuts.labelFor(action);
    // The settings give an empty label where there is none to show; the palette expects nullopt
    // for that.
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
  };
  sources.isShortcutAction = [](const QString &name) { return shortcutActionNamed(name).has_value(); };
  // The binding is read at the key press, not when the palette opens. With the settings gone or no
  // key bound, no event matches.
  sources.isNewNoteKey = [shortcuts = QPointer<ShortcutSettings>(&c.shortcuts)](const QKeyEvent &event) {
    const std::optional<KeyCombo> binding =
        shortcuts ? shortcuts->bindingFor(ShortcutAction::newNote) : std::optional<KeyCombo>();
    return binding && binding->matches(event);
  };
  sources.settingsIndex = settingsPaletteIndex(c.entry.settingsPageInputs());
  // The palette may still ask for a picker after the workspace has gone, so the workspace is held
  // weakly and checked; the answer is then null.
  sources.tagPicker = [&tags = c.tags, shown = QPointer<HomeWorkspace>(workspace)](
                          const Note &note) -> std::unique_ptr<PaletteTagPickerView> {
    HomeWorkspace *w = shown.data();
    if (!w) return nullptr;
    return std::make_unique<TagPickerPaletteBody>(workspaceTagPickerScope(*w, tags), note->id);
  };
  showFindPalette(&c.window, *workspace, sources);
}

}  // namespace tuvo
