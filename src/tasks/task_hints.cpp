/*
 * Keeps hint flags and fold flags in memory over a JSON file store, for one shared object per
 * process. Nothing is stored until load has finished, because a map built from the still empty
 * state would replace the saved one. Each stored change raises the revision and then emits
 * changed().
 */
#include "tasks/task_hints.h"

#include "editor/markdown/lines/task_lines.h"

#include <QPromise>

namespace tuvo {

TaskHints::TaskHints(JsonFileStoreOptions options, QObject *parent)
    : QObject(parent), m_store(std::make_unique<JsonFileStore>(kFileName.toString(), std::move(options))) {}

TaskHints::~TaskHints() = default;

QFuture<void> TaskHints::load() {
  if (m_loading) return *m_loading;
  QFuture<void> reading = m_store->load();
  // A read that is already done takes effect at once and emits no signal; the caller sees
  // isLoaded() on return.
  if (reading.isFinished()) {
    m_loaded = true;
    ++m_revision;
    m_loading = reading;
    return reading;
  }
  // QPromise can only be moved, so a shared pointer lets the continuation hold it.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  m_loading = promise->future();
  reading.then(this, [this, promise] {
    // Set before the promise finishes, so whoever waits on the future finds the flags loaded.
    m_loaded = true;
    ++m_revision;
    promise->finish();
    emit changed();
  });
  return *m_loading;
}

bool TaskHints::detailsHintSeen() const { return m_store->getBool(kDetailsHintKey).value_or(false); }
void TaskHints::markDetailsHintSeen() { markSeen(kDetailsHintKey); }
bool TaskHints::howTasksWorksSeen() const { return m_store->getBool(kHowTasksWorksKey).value_or(false); }
void TaskHints::markHowTasksWorksSeen() { markSeen(kHowTasksWorksKey); }

void TaskHints::markSeen(QStringView key) {
  // A flag already set is left alone, which spares a write and a signal.
  if (!m_loaded || m_store->getBool(key).value_or(false)) return;
  m_store->put(key.toString(), true);
  ++m_revision;
  emit changed();
}

json::Object TaskHints::taskFolds() const { return m_store->getObject(kFoldsKey).value_or(json::Object{}); }

void TaskHints::putTaskFolds(json::Object folds) {
  if (!m_loaded) return;
  m_store->put(kFoldsKey.toString(), std::move(folds));
  ++m_revision;
  emit changed();
}

namespace {
TaskHints *&processTaskHints() {
  static TaskHints *hints = nullptr;
  return hints;
}
}  // namespace

TaskHints *madeTaskHints() { return processTaskHints(); }

// Only the first call creates the object. Until its load ends, further calls chain onto the same
// future.
QFuture<TaskHints *> loadTaskHints() {
  TaskHints *&hints = processTaskHints();
  if (!hints) hints = new TaskHints();  // lives as long as the process
  TaskHints *kept = hints;
  QFuture<void> loading = kept->load();
  if (loading.isFinished()) return QtFuture::makeReadyFuture(kept);
  return loading.then([kept] { return kept; });
}

QString taskFoldKey(QStringView taskText) { return hashTaskText(taskText); }

QString taskFoldEntry(const QString &noteId, const QString &taskKey) { return noteId + u'\n' + taskKey; }

// A missing entry and one of another type both give the fallback: a stored "yes" is not read as
// true.
bool taskFoldOf(const json::Object &folds, const QString &noteId, const QString &taskKey, bool fallback) {
  const json::Value *flag = folds.find(taskFoldEntry(noteId, taskKey));
  return flag && flag->isBool() ? flag->toBool() : fallback;
}

// Reads the whole map, changes one entry and puts it all back, so the flags of other tasks stay.
void saveTaskFold(TaskHints &hints, const QString &noteId, const QString &taskKey, bool folded) {
  json::Object folds = hints.taskFolds();
  folds.insert(taskFoldEntry(noteId, taskKey), folded);
  hints.putTaskFolds(std::move(folds));
}

}  // namespace tuvo
