#include "app/wiring/recaps_wiring.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/recaps/recap_store.h"
#include "app/views/app_entry.h"
#include "model/note_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "tasks/task_list.h"
#include "ui/home/home_workspace.h"

namespace tuvo {

RecapsWiring::RecapsWiring(AppContext &context) : m_context(context) {}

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
    RecapInputs in = noteStoreRecapInputs(ctx.notes, ctx.settings.zone(),
                                          [&days = ctx.noteDays](const QString &id) { return days.dayFor(id); });
    in.dayOf = [&settings = ctx.settings](Instant at) { return settings.inTimeZone(at).date(); };
    in.tagsOf = [&tags = ctx.tags](const QString &id) { return tags.tagsOf(id); };
    if (m_workspace) {
      const TaskList tasks = currentTaskList(*m_workspace);
      for (const TaskItem &item : tasks.open) in.openTasks.append({item.id(), item.note->id, item.text, std::nullopt});
      for (const TaskItem &item : tasks.done) {
        const std::optional<QDateTime> done = item.doneDay();
        in.doneTasks.append(
            {item.id(), item.note->id, item.text, done ? std::optional(done->toMSecsSinceEpoch()) : std::nullopt});
      }
    }
    return in;
  };
  // Weeks begin on Sunday everywhere.
  options.weekStart = [] { return int(Qt::Sunday); };
  options.zone = c.settings.zone();
  options.zoneName = [&settings = c.settings] { return QString::fromUtf8(settings.zone().id()); };
  options.clock = &c.scheduler.clock();
  options.scheduler = &c.scheduler;
  m_store = std::make_unique<RecapStore>(std::move(options));
  m_lookup = std::make_unique<RecapStoreLookup>(*m_store);
  if (AssistantController *assistant = c.entry.assistant()) assistant->setRecaps(m_lookup.get());
}

void RecapsWiring::workspaceMade(HomeBuild &home) { m_workspace = home.workspace; }

void RecapsWiring::dispose() {
  m_workspace = nullptr;
  if (m_lookup) {
    if (AssistantController *assistant = m_context.entry.assistant()) assistant->setRecaps(nullptr);
    m_lookup.reset();
  }
  if (m_store) m_store->dispose();
}

}  // namespace tuvo
