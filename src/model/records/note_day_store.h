#pragma once

#include "model/records/stamped_value.h"
#include "model/records/synced_collection.h"
#include "model/records/synced_record_store.h"

#include <QDate>

namespace tuvo {

// The synced record of the day a note was placed on, keyed by the note id.
struct NoteDay {
  QString noteId;
  StampedValue<QString> day;  // a day key
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<NoteDay> fromJson(const json::Value &value);
  [[nodiscard]] static NoteDay merge(const NoteDay &first, const NoteDay &second);
};

// Per note, the calendar day the person placed it on in the day view, under "noteDays.v1".
class NoteDayStore : public SyncedRecordStore {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxNotes = 20000;

  explicit NoteDayStore(JsonFileStore &fileStore, const Clock &clock = SystemClock::instance(),
                        QObject *parent = nullptr);

  [[nodiscard]] const SyncedCollection<NoteDay> &collection() const { return m_notes; }
  [[nodiscard]] SyncedCollection<NoteDay> &collection() { return m_notes; }

  // False only when a new note is refused because 20000 notes already have a day.
  bool setDay(const QString &noteId, QDate day);
  // False when the note had no live record.
  bool clearDay(const QString &noteId);
  [[nodiscard]] std::optional<QDate> dayFor(const QString &noteId) const;
  void applyRemote(const NoteDay &record, qint64 at);
  void resetForAccount();

protected:
  [[nodiscard]] json::Object toStoreJson() const override;
  void readStoreJson(const json::Object &stored) override;

private:
  SyncedCollection<NoteDay> m_notes;
};

}  // namespace tuvo
