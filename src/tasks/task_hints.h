#pragma once

#include "core/json/json_value.h"
#include "store/json_file_store.h"

#include <QFuture>
#include <QObject>

#include <memory>

namespace tuvo {

// The one-time hint flags of the task features and the editor's fold flags of task details,
// in their own small file "task-folds.json". A file that is missing or cannot be read reads
// as empty (hints unseen, every task at its default fold); the file store keeps an unreadable
// file aside and never writes over it.
class TaskHints final : public QObject {
  Q_OBJECT

public:
  static constexpr QStringView kFileName = u"task-folds.json";
  static constexpr QStringView kDetailsHintKey = u"taskDetailsHint.v1";
  static constexpr QStringView kHowTasksWorksKey = u"howTasksWorks.v1";
  static constexpr QStringView kFoldsKey = u"taskFolds.v1";

  explicit TaskHints(JsonFileStoreOptions options = {}, QObject *parent = nullptr);
  ~TaskHints() override;

  // Reads the file once; every call returns the same future.
  QFuture<void> load();
  [[nodiscard]] bool isLoaded() const { return m_loaded; }

  [[nodiscard]] bool detailsHintSeen() const;
  void markDetailsHintSeen();
  [[nodiscard]] bool howTasksWorksSeen() const;
  void markHowTasksWorksSeen();

  // The fold flags: note id + "\n" + task key -> folded. Not an object: empty.
  [[nodiscard]] json::Object taskFolds() const;
  void putTaskFolds(json::Object folds);

  [[nodiscard]] JsonFileStore &store() { return *m_store; }
  // Grows with every change of the stored flags, so readers can keep what they derived.
  [[nodiscard]] quint64 revision() const { return m_revision; }

signals:
  void changed();

private:
  void markSeen(QStringView key);

  std::unique_ptr<JsonFileStore> m_store;
  std::optional<QFuture<void>> m_loading;
  bool m_loaded = false;
  quint64 m_revision = 0;
};

// The one TaskHints of the process, on "task-folds.json" in the application-support folder:
// the first call makes it and starts its load; the future ends once it is loaded (also when
// the file could not be read). Later calls answer the same object.
[[nodiscard]] QFuture<TaskHints *> loadTaskHints();
// The same object when a first call made it; null before (nothing to save then).
[[nodiscard]] TaskHints *madeTaskHints();

// The key of a task's fold flag: note id, a line feed and the fingerprint of its trimmed words.
[[nodiscard]] QString taskFoldKey(QStringView taskText);
[[nodiscard]] QString taskFoldEntry(const QString &noteId, const QString &taskKey);
// The stored flag of a task, or `fallback` when it has none (or not a boolean).
[[nodiscard]] bool taskFoldOf(const json::Object &folds, const QString &noteId, const QString &taskKey,
                              bool fallback);
// Stores a flag in the whole map (written 250 ms after the last change); nothing before load.
void saveTaskFold(TaskHints &hints, const QString &noteId, const QString &taskKey, bool folded);

}  // namespace tuvo
