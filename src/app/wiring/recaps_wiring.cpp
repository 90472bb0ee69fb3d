/*
 * Runs the recap store and connects it with the assistant, the notes list and the workspace.
 * beforeRoot makes the store, whose inputs callback gathers notes, days, tags and tasks whenever
 * it is called; workspaceMade then supplies the workspace, and until that moment gatherings go
 * without tasks. A counter of tag and note-day changes decides when the copied sources are stale.
 * The list gets its timeline from the same store, and dispose takes the connections apart in the
 * reverse direction.
 */
#include "app/wiring/recaps_wiring.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/recaps/recap_rows.h"
#include "ai/recaps/recap_schedule.h"
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_story_viewer.h"
#include "app/views/app_voice_notes.h"
#include "app/views/window_home_toasts.h"
#include "kit/file_save.h"
#include "app/views/app_entry.h"
#include "model/note_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "tasks/task_list.h"
#include "ui/home/home_workspace.h"
#include "voice/voice_player.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QList<RecapTask> doneRecapTasks(const TaskList &tasks) {
  QList<RecapTask> out;
  // The stored done time as it is: a local date-time made of it only to be read back costs a
  // zone look-up per task, and the list is made on every gathering.
  for (const TaskItem &item : tasks.done) out.append({item.id(), item.note->id, item.text, item.entry.doneAt.v});
  return out;
}

// The save dialog for a recap's picture: the test's chooser when it gives one, else the system's.
class RecapImageChooser final : public SaveFileChooser {
public:
  RecapImageChooser(std::function<std::optional<QString>(const QString &)> choose, QWidget *window)
      : m_choose(std::move(choose)), m_window(window) {}

  // The offered file types are left aside, as the system dialog has its own PNG filter. A
  // cancelled dialog gives an empty path, which becomes nullopt.
  std::optional<QString> chooseSavePath(const QString &suggestedName, const QList<SaveFileType> &) override {
    if (m_choose) return m_choose(suggestedName);
    const QString chosen = QFileDialog::getSaveFileName(m_window.data(), QStringLiteral("Save image"),
                                                        QDir::home().filePath(suggestedName),
                                                        QStringLiteral("Image (*.png)"));
    return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
  }

private:
  std::function<std::optional<QString>(const QString &)> m_choose;
  QPointer<QWidget> m_window;
};

// The parameters are taken by value, so the coroutine has its own hold on the chooser and the
// picture. Nothing is awaited inside: the dialog and the write are over by co_return.
QCoro::Task<void> saveRecapImage(std::shared_ptr<SaveFileChooser> chooser, QPointer<QWidget> window,
                                 HomeToasts *toasts, QByteArray png, QString name) {
  const QList<SaveFileType> types{{QStringLiteral("Image"), {QStringLiteral("image/png")}, {QStringLiteral("png")}}};
  const FileExportOutcome outcome = saveFileAs(*chooser, name, types, writeBytesTo(std::move(png)));
  // Other outcomes stay silent, a cancelled dialog among them; a failure is told only while the
  // window still exists.
  if (outcome == FileExportOutcome::failed && window && toasts) {
    HomeToast toast;
    toast.text = QStringLiteral("Couldn't save the image");
    toast.error = true;
    toast.icon = QStringLiteral("alertCircle");
    toasts->show(std::move(toast));
  }
  co_return;
}

}  // namespace

RecapStoryActions RecapsWiring::workspaceActions() {
  AppContext &c = m_context;
  RecapStoryActions a;
  a.openNote = [this](const QString &noteId) {
    // The workspace is read from the member when the story calls, not captured, so after dispose
    // has cleared it this action and saveAsNote do nothing.
    if (m_workspace) m_workspace->openNoteById(noteId);
  };
  a.playQuote = [&entry = c.entry](const RecapQuote &quote) {
    if (AppVoiceNotes *voice = entry.voiceNotes()) (void)voice->player().play(quote.voiceId, quote.atMs);
  };
  a.saveAsNote = [this](const QString &text) {
    if (!m_workspace) return;
    NewNote note;
    note.placeholder = false;
    note.body = text;
    m_workspace->newNote(std::move(note));
  };
  // Shared, since the chooser must live as long as the action that captures it and any save that
  // was started with it.
  auto chooser = std::make_shared<RecapImageChooser>(c.options.chooseSaveLocation, &c.window);
  a.saveImage = [chooser, window = QPointer<QWidget>(&c.window), toasts = &c.toasts](QByteArray png, QString name) {
    return saveRecapImage(chooser, window, toasts, std::move(png), std::move(name));
  };
  return a;
}

RecapsWiring::RecapsWiring(AppContext &context) : m_context(context) {}

// Gives the same copy until the counter moves. With the counter at 3 and a copy made at 3, that
// copy is returned; after a tag changes the counter is 4 and the next call builds a new one.
// Whoever still holds the old copy can go on reading it, since a copy is const once it is handed
// out.
std::shared_ptr<const RecapSourcesCopy> RecapsWiring::sourcesCopy() {
  if (m_sourcesCopy && m_sourcesCopy->at == m_sourceChanges) return m_sourcesCopy;
  auto copy = std::make_shared<RecapSourcesCopy>();
  copy->at = m_sourceChanges;
  const NoteDayStore &days = m_context.noteDays;
  // Notes without a day are left out of the copy, so a lookup that misses means there is no day.
  for (const auto &entry : days.collection().entries())
    if (const std::optional<QDate> day = days.dayFor(entry.key)) copy->days.insert(entry.key, *day);
  const TagStore &tags = m_context.tags;
  // Empty tag lists are skipped as well: the lookup by id gives an empty list for a missing key,
  // which comes to the same.
  for (const auto &entry : tags.noteTagSets().entries())
    if (QList<Tag> of = tags.tagsOf(entry.key); !of.isEmpty()) copy->tags.insert(entry.key, std::move(of));
  m_sourcesCopy = std::move(copy);
  return m_sourcesCopy;
}

// Runs dispose in case nobody has, so that the assistant drops its pointer to the lookup while the
// lookup still exists.
RecapsWiring::~RecapsWiring() { dispose(); }

void RecapsWiring::beforeRoot() {
  AppContext &c = m_context;
  RecapStoreOptions options;
  options.assistant = c.entry.assistant();
  options.chats = &c.chats;
  options.file = &c.settingsFile;
  options.notes = &c.notes;
  options.inputs = [this] {
    AppContext &ctx = m_context;
    // Read through copies, so that a gathering may run on a worker.
    const std::shared_ptr<const RecapSourcesCopy> copy = sourcesCopy();
    RecapInputs in = noteStoreRecapInputs(ctx.notes, ctx.settings.zone(), [copy](const QString &id) {
      const auto day = copy->days.constFind(id);
      return day == copy->days.constEnd() ? std::nullopt : std::optional<QDate>(*day);
    });
    in.tagsOf = [copy](const QString &id) { return copy->tags.value(id); };
    in.detached = true;
    // The workspace is missing before workspaceMade and after dispose; the tasks are then left
    // empty. Open tasks carry nullopt where done ones carry their time.
    if (m_workspace) {
      const TaskList tasks = currentTaskList(*m_workspace);
      for (const TaskItem &item : tasks.open) in.openTasks.append({item.id(), item.note->id, item.text, std::nullopt});
      in.doneTasks = doneRecapTasks(tasks);
    }
    in.sourcesRevision = m_sourceChanges;
    return in;
  };
  // Weeks begin on Sunday everywhere.
  options.weekStart = [] { return int(Qt::Sunday); };
  options.zone = c.settings.zone();
  options.zoneName = [&settings = c.settings] { return QString::fromUtf8(settings.zone().id()); };
  options.clock = &c.scheduler.clock();
  options.scheduler = &c.scheduler;
  m_store = std::make_unique<RecapStore>(std::move(options));
  // The store is the context object, so the counting stops when the store is destroyed.
  for (Observable *source : std::initializer_list<Observable *>{&c.tags, &c.noteDays})
    QObject::connect(source, &Observable::changed, m_store.get(), [this] { ++m_sourceChanges; });
  // The lookup refers to the store, so it is declared after it in the class and is destroyed
  // first.
  m_lookup = std::make_unique<RecapStoreLookup>(*m_store);
  if (AssistantController *assistant = c.entry.assistant()) assistant->setRecaps(m_lookup.get());
}

void RecapsWiring::workspaceMade(HomeBuild &home) {
  m_workspace = home.workspace;
  m_actions.askAbout = [this](const RecapPeriod &period) {
    if (m_workspace) m_workspace->openAssistant(std::nullopt, false, period);
  };
  m_actions.openAiSettings = [&entry = m_context.entry] { entry.openSettings(u"voice"_s); };
  m_actions.openAccountSettings = [&entry = m_context.entry] { entry.openSettings(u"account"_s); };
}

void RecapsWiring::addListServices(HomeBuild &home) {
  // Called for each list build. The schedule is new every time, while the cache, the expansion
  // state and the store are the unit's own and carry over from one build to the next.
  home.list.recapTimeline = [this]() -> std::optional<SidebarTimelineInput> {
    if (!m_store) return std::nullopt;
    AppContext &c = m_context;
    RecapScheduleInputs in;
    in.inTimeZone = [&settings = c.settings](Instant at) { return settings.inTimeZone(at); };
    in.weekStart = Qt::Sunday;
    in.progressOf = [store = m_store.get()](const RecapPeriod &period) { return store->progressOf(period); };
    in.notes = c.notes.notes();
    in.now = c.scheduler.clock().now();
    in.noteDay = [&days = c.noteDays](const QString &id) { return days.dayFor(id); };
    if (m_workspace) in.doneTasks = doneRecapTasks(currentTaskList(*m_workspace));
    in.cache = m_scheduleCache;
    in.zoneKey = QString::fromUtf8(c.settings.zone().id());
    SidebarTimelineInput timeline{std::make_shared<const RecapPeriodSchedule>(std::move(in)), &m_expansion,
                                  m_store.get(), m_actions};
    // Each period's icon as the store has it: a making under way, a recap kept.
    timeline.iconOf = [store = m_store.get()](const RecapPeriod &period, const RecapState &state) {
      return recapRowIcon(period, state, store->progressOf(period), store->hasRecap(period), store->today());
    };
    timeline.storyFor = [store = m_store.get()](const RecapPeriod &period) { return store->storyFor(period); };
    timeline.openStory = [this](const RecapPeriod &period) { openStory(period); };
    return timeline;
  };
}

void RecapsWiring::openStory(const RecapPeriod &period) {
  // Over the whole window, the sidebar included.
  if (m_store) openRecapStory(&m_context.window, period, workspaceActions(), *m_store);
}

// The order matters. The workspace goes first, so that callbacks arriving from here on find none;
// the assistant lets go of the lookup before it is freed; the store is told last. It is disposed
// of but not deleted, as lambdas given to the list still hold its bare pointer.
void RecapsWiring::dispose() {
  m_workspace = nullptr;
  if (m_lookup) {
    if (AssistantController *assistant = m_context.entry.assistant()) assistant->setRecaps(nullptr);
    m_lookup.reset();
  }
  if (m_store) m_store->dispose();
}

}  // namespace tuvo
