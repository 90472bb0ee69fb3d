/*
 * Builds the workspace and its view in one pass, with the wiring units adding their parts at fixed
 * stages. A HomeBuild local to build() carries the shared state: what one stage writes, such as
 * ports, services or the shown widget, later stages read, so the order of the stages matters.
 * After the build, the store, theme, calculator and window size are followed through signals and
 * an event filter until dispose(). It also tells the user about files that were kept aside while
 * loading.
 */
#include "app/wiring/home_assembly.h"
#include "app/wiring/sharing_wiring.h"

#include "app/app_account.h"
#include "app/app_root.h"
#include "app/home_wiring.h"
#include "app/views/app_entry.h"
#include "app/onboarding.h"
#include "app/views/app_shell_view.h"
#include "app/views/window_home_dialogs.h"
#include "app/views/window_home_toasts.h"
#include "calc/notes/calc_environment.h"
#include "core/time/clock.h"
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/note_editor.h"
#include "kit/save_indicator.h"
#include "model/note_editability.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "tasks/task_tracker.h"
#include "ui/home/app_settings_home_actions.h"
#include "ui/home/launch_intent.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/workspace_attention.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QResizeEvent>
#include <QWidget>

namespace tuvo {

HomeAssembly::HomeAssembly(AppContext &context, std::vector<WiringUnit *> units)
    : m_context(context), m_units(std::move(units)) {}

HomeAssembly::~HomeAssembly() = default;

void HomeAssembly::build() {
  AppContext &c = m_context;
  HomeBuild home;
  makeLibrary(home);
  home.ports.scheduler = &c.scheduler;
  home.ports.toasts = &c.toasts;
  home.ports.dialogs = &c.dialogs;
  home.ports.typingInTextInput = [] { return typingInPlainTextInput(); };
  // The view does not exist yet; it is looked up at the time of the call.
  home.ports.pageCovered = [this] { return workspaceCovered(m_view.data()); };
  // The workspace takes the ports in its constructor, so the units have to add theirs before it is
  // made.
  run([&](WiringUnit &unit) { unit.addPorts(home); });
  const QString startNoteId = c.root->startNoteId().value_or(QString());
  m_workspace = std::make_unique<HomeWorkspace>(home.ports, *m_storage, startNoteId, LaunchIntent{});
  home.workspace = m_workspace.get();
  connect(&c.notes, &Observable::changed, m_workspace.get(), [this] {
    if (m_workspace) m_workspace->onNotesChanged();
  });
  run([&](WiringUnit &unit) { unit.workspaceMade(home); });
  home.view.library = m_library.get();
  home.view.editors = c.options.editors;
  // Editors given in the options win. In that case the units are not asked for editor options, and
  // home.paneEditors is not set.
  if (!home.view.editors) makeEditors(home);
  home.view.editorsRelay = m_editorsRelay.get();
  home.view.saveIndicator = m_saveIndicator.get();
  home.view.textScale = c.shellView->textScale();
  home.view.scheduler = &c.scheduler;
  // The list stage finishes for the units before the view stage starts, because the folder page
  // copies list services. Run as one loop, it could miss the day lookup of a unit that comes
  // later.
  run([&](WiringUnit &unit) { unit.addListServices(home); });
  run([&](WiringUnit &unit) { unit.addViewServices(home); });
  // The parent was set in the view stage: the desktop wiring puts its key layer there.
  auto *view = new HomeWorkspaceView(*m_workspace, home.view, home.viewParent);
  m_view = view;
  home.homeView = view;
  home.shown = view;
  run([&](WiringUnit &unit) { unit.viewMade(home); });
  // Takes home.shown and not the view, as a unit may have wrapped the view in viewMade; the
  // desktop wiring does so with its key layer.
  c.shellView->setHome(home.shown);
  m_workspace->start();
  m_wiring = std::make_unique<HomeWiring>(*m_workspace, c.folders, c.dayTabs, c.root);
  // The filter reports only later resizes, so the present width is given once by hand.
  m_wiring->setWindowWidth(c.window.width());
  c.window.installEventFilter(this);
  // Runs after the home is in place, as units look up the finished workspace here.
  run([](WiringUnit &unit) { unit.started(); });
  tellKeptAside();
  tellDocsKeptAside();
}

void HomeAssembly::makeLibrary(HomeBuild &home) {
  AppContext &c = m_context;
  NoteStoreHomeLibrary::Extras extras;
  extras.onlyWelcomeNote = [&notes = c.notes] { return onlyWelcomeNote(notes); };
  extras.folderName = [&folders = c.folders](const QString &id) {
    const FolderNode *node = folders.tree().node(id);
    // An unknown folder id gives an empty name.
    return node ? node->name : QString();
  };
  extras.tags = &c.tags;
  extras.folders = &c.folders;
  extras.days = &c.noteDays;
  extras.settings = &c.settings;
  extras.clock = &c.scheduler.clock();
  extras.sweepUnusedFiles = [root = c.root] { (void)root->sweepUnusedFiles(); };
  extras.tasksNoteId = [&tasks = c.tasks] { return tasks.tasksNoteId(); };
  extras.canEdit = [&c](const QString &id) {
    // A note that cannot be found counts as not editable. Sharing is asked for on each call and is
    // null where the context offers none.
    const std::optional<Note> note = c.notes.findNote(id);
    return note && mayEditNote(*note, c.sharing ? c.sharing() : nullptr);
  };
  if (AppAccount *account = c.entry.account()) addSharingExtras(extras, &account->controller());
  // Comes after the other extras, so that it sees which of them are already set.
  addMissingSubsystemDefaults(extras);
  m_library = std::make_unique<NoteStoreHomeLibrary>(c.notes, extras);
  m_settings = std::make_unique<AppSettingsHomeSettings>(c.settings);
  m_storage = std::make_unique<JsonFileWorkspaceStorage>(c.settingsFile);
  // The ports and the workspace need an editors object before the pane editors exist; the relay
  // stands in that place.
  m_editorsRelay = std::make_unique<HomeEditorsRelay>();
  // Files for a note (the capture's camera) take the editor's adding road.
  m_editorsRelay->onInsertFiles = [this](const QString &noteId, const QStringList &paths) {
    // Looked up on each call. Without pane editors, or with no editor for the note, the files are
    // not inserted.
    NoteEditor *target = m_paneEditors ? m_paneEditors->editorOf(noteId) : nullptr;
    if (target) target->mediaAdding().insertFiles(paths);
  };
  m_saveIndicator = std::make_unique<SaveIndicator>(c.scheduler, c.settingsFile);
  home.ports.library = m_library.get();
  home.ports.settings = m_settings.get();
  home.ports.editors = m_editorsRelay.get();
}

void HomeAssembly::makeEditors(HomeBuild &home) {
  AppContext &c = m_context;
  NotePaneEditors::Options &options = home.editors;
  options.context.scheduler = &c.scheduler;
  options.context.theme = c.shellView->shownTheme();
  CalcEnvironment *calc = c.root->calcEnvironment();
  // Without a calculation environment the scanner and calculator stay unset, and nothing is
  // connected below.
  if (calc) {
    options.context.calcScanner = calc->lineScanner();
    options.context.calculator = calc->calculator();
  }
  options.savePending = [indicator = m_saveIndicator.get()] { indicator->beginSaving(); };
  options.canEditInSpace = [&c](const Note &note) { return mayEditNote(note, c.sharing ? c.sharing() : nullptr); };
  // The options go into the constructor that follows, so the units add theirs first, among them
  // the folder path over a note.
  run([&](WiringUnit &unit) { unit.addEditorOptions(home); });
  m_paneEditors = std::make_unique<NotePaneEditors>(c.notes, c.settings, c.scheduler.clock(),
                                                    c.root->startNoteId().value_or(QString()), options);
  home.paneEditors = m_paneEditors.get();
  home.view.editors = m_paneEditors.get();
  // The theme in the options is the one shown at this moment; later ones arrive through this
  // signal.
  connect(c.shellView, &AppShellView::themeShown, m_paneEditors.get(), &NotePaneEditors::setTheme);
  if (calc) {
    // Both parts are fetched again on each change, since the editors would otherwise go on with
    // the earlier ones.
    connect(calc, &Observable::changed, m_paneEditors.get(), [editors = m_paneEditors.get(), calc] {
      editors->setCalculation(calc->calculator(), calc->lineScanner());
    });
  }
}

void HomeAssembly::dispose() {
  // The filter goes first, so no resize is passed on while the workspace is being disposed.
  m_context.window.removeEventFilter(this);
  if (m_workspace) m_workspace->dispose();
}

bool HomeAssembly::eventFilter(QObject *watched, QEvent *event) {
  if (watched == &m_context.window && event->type() == QEvent::Resize && m_wiring)
    m_wiring->setWindowWidth(static_cast<QResizeEvent *>(event)->size().width());
  return QObject::eventFilter(watched, event);
}

void HomeAssembly::tellKeptAside() {
  const QString aside = m_context.settingsFile.keptAsidePath();
  const QString restored = m_context.settingsFile.restoredFrom();
  // Neither path set means there is nothing to tell.
  if (aside.isEmpty() && restored.isEmpty()) return;
  HomeToast toast;
  // Restored changes come first: with both paths set, one toast names both files.
  if (!restored.isEmpty()) {
    toast.text = QStringLiteral("Tuvo Notes could not save your last changes before it closed, so it kept them in "
                                "%1. They are back in your notes.")
                     .arg(restored);
    if (!aside.isEmpty()) toast.text += QStringLiteral(" The notes file as it was is kept as %1.").arg(aside);
  } else if (aside.contains(QStringLiteral(".unreadable-"))) {
    // The marker in the kept file's name tells the reason: a path with ".unreadable-" gets this
    // text, one with ".link-" the next, and any other the text about a repair.
    toast.text = QStringLiteral("Your notes file could not be read, so Tuvo Notes started without it. "
                                "The file is kept as %1.")
                     .arg(aside);
  } else if (aside.contains(QStringLiteral(".link-"))) {
    toast.text = QStringLiteral("Your notes file was a link to another file. Tuvo Notes now saves to a file of "
                                "its own and leaves that one alone; the link is kept as %1.")
                     .arg(aside);
  } else {
    toast.text = QStringLiteral("Part of your notes file had to be repaired while reading it. "
                                "The file as it was is kept as %1.")
                     .arg(aside);
  }
  showKeptAside(std::move(toast));
}

void HomeAssembly::showKeptAside(HomeToast toast) {
  toast.icon = QStringLiteral("warning");
  toast.error = true;
  toast.duration = std::chrono::seconds(15);
  m_context.toasts.show(std::move(toast));
}

// The note records load with the task tracker, after the first frame: a damaged one is
// told once they have (asking for them here would load them before that frame).
void HomeAssembly::tellDocsKeptAside() {
  // The callback has to end its own connection, which exists only after connect() returns; the
  // shared pointer lets it be filled in afterwards.
  auto listening = std::make_shared<QMetaObject::Connection>();
  const auto tell = [this, listening] {
    // Changes before the load are passed over, and the listening goes on.
    if (!m_context.tasks.isLoaded()) return;
    // Ended at the first loaded state, so later changes do not repeat the toasts, even when there
    // are no docs.
    disconnect(*listening);
    const DocStore *docs = m_context.tasks.docs();
    if (!docs) return;
    for (const QString &aside : docs->keptAside()) {
      HomeToast toast;
      toast.text = QStringLiteral("A note's sync record could not be read, so Tuvo Notes started without it. "
                                  "The file is kept as %1.")
                       .arg(aside);
      showKeptAside(std::move(toast));
    }
  };
  *listening = connect(&m_context.tasks, &Observable::changed, this, tell);
  // The tracker may be loaded already, and then no further change is sure to come. The connection
  // is stored before this call, since the callback disconnects it.
  tell();
}

}  // namespace tuvo
