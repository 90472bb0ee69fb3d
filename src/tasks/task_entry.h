#pragma once

#include "core/json/json_value.h"
#include "model/records/stamped_value.h"

#include <QString>

#include <optional>

namespace tuvo {

// A time or null: the done register of a task.
template <>
struct JsonCodec<std::optional<qint64>> {
  static json::Value encode(const std::optional<qint64> &v) { return v ? json::Value(*v) : json::Value(); }
  static std::optional<std::optional<qint64>> decode(const json::Value &j) {
    if (j.isNull()) return std::optional<qint64>();
    if (j.isInt()) return std::optional<qint64>(j.toInt());
    return std::nullopt;
  }
};

// The fields copyWith may replace; none keeps the entry's own.
struct TaskEntryChanges {
  std::optional<StampedValue<QString>> words = std::nullopt;
  std::optional<qint64> enteredAt = std::nullopt;
  std::optional<qint64> touchedAt = std::nullopt;
  std::optional<StampedValue<bool>> dot = std::nullopt;
  std::optional<StampedValue<bool>> doNow = std::nullopt;
  std::optional<StampedValue<std::optional<qint64>>> doneAt = std::nullopt;
  std::optional<StampedValue<bool>> dismissed = std::nullopt;
};

// What the app remembers of one checklist line beyond its words, synced as one record
// keyed by `id`. Registers merge by stamp, so two devices' copies meet without loss.
// Changed only by replacing it with a changed copy.
struct TaskEntry {
  QString id;
  QString noteId;
  QString anchor;  // "replica:counter" of the first unit of the task's words
  StampedValue<QString> words;
  qint64 addedAt = 0;
  qint64 enteredAt = 0;  // 0: never put back at the end
  qint64 touchedAt = 0;  // 0: never acted on
  StampedValue<bool> dot;
  StampedValue<bool> doNow;
  StampedValue<std::optional<qint64>> doneAt;
  StampedValue<bool> dismissed;
  json::Object unknown;  // fields of other versions, kept and written back first

  // A new entry for an open line, every register at its zero stamp but the words.
  [[nodiscard]] static TaskEntry fresh(QString id, QString noteId, QString anchor, QString words, qint64 now,
                                       qint64 addedAt);
  // None unless every known field has its type (the JSON form is in README.md).
  [[nodiscard]] static std::optional<TaskEntry> fromJson(const QString &id, const json::Value &json);
  [[nodiscard]] json::Object toJson() const;
  // The byte-stable text of toJson, which equality and the store compare.
  [[nodiscard]] QString jsonText() const;

  // Field by field; the receiver's identity (id, note, anchor) stays.
  [[nodiscard]] TaskEntry merge(const TaskEntry &other) const;
  [[nodiscard]] TaskEntry copyWith(const TaskEntryChanges &changes) const;
  // Takes another line's identity and words, keeping everything else.
  [[nodiscard]] TaskEntry rebind(QString anchor, QString id, StampedValue<QString> words) const;

  [[nodiscard]] bool isDone() const { return doneAt.v.has_value(); }

  friend bool operator==(const TaskEntry &a, const TaskEntry &b) { return a.id == b.id && a.jsonText() == b.jsonText(); }
};

}  // namespace tuvo
