#pragma once

#include "attachments/attachment.h"
#include "core/json/json_value.h"
#include "core/time/instant.h"
#include "drawings/drawing.h"
#include "model/format_span.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class QTimeZone;

namespace tuvo {

inline constexpr QStringView kPlaceholderBody = u"New Note\n";
// Times beyond this many ms from the epoch cannot be held; a record holding one is skipped.
inline constexpr qint64 kMaxNoteMillis = 8'640'000'000'000'000;

enum class NoteMedia { image, video, voice };
[[nodiscard]] QString noteMediaText(NoteMedia media);  // "NoteMedia.voice"
[[nodiscard]] inline size_t qHash(NoteMedia m, size_t seed = 0) noexcept {
  return ::qHash(int(m), seed);
}

struct NoteSearchText;

// The note as search reads it, kept with the record; copying the record leaves it behind, as
// a copy is made to be changed. Filled on the interface thread only (NoteStore::searchTextOf).
struct DerivedSearchText {
  DerivedSearchText() = default;
  DerivedSearchText(const DerivedSearchText &) {}
  DerivedSearchText &operator=(const DerivedSearchText &) { return *this; }
  mutable std::shared_ptr<const NoteSearchText> value;
};

// The title of a note, worked out once per Note: a Note never changes, and a copy made to
// be changed starts without it. Safe to fill from any thread.
struct DerivedTitle {
  DerivedTitle() = default;
  DerivedTitle(const DerivedTitle &) {}
  DerivedTitle &operator=(const DerivedTitle &) { return *this; }
  mutable std::once_flag once;
  mutable QString value;
};

struct NoteData {
  QString id;
  QString body;
  QList<FormatSpan> formats;
  QList<Attachment> attachments;
  std::optional<Drawing> drawing;
  Instant createdAt;
  Instant updatedAt;
  std::optional<Instant> archivedAt;
  std::optional<Instant> hiddenAt;
  std::optional<Instant> trashedAt;
  std::optional<Instant> syncedAt;
  std::optional<QString> spaceId;
  std::optional<QByteArray> contentKey;  // exactly 32 bytes
  qint64 contentKeyEpoch = 1;
  qint64 contentKeyGeneration = 1;
  DerivedSearchText searchText;
  DerivedTitle title;
};

// What Note::copyWith may change. For drawing and the three state times an inner none
// clears the field; an outer none keeps it.
struct NoteChanges {
  std::optional<QString> body = std::nullopt;
  std::optional<QList<FormatSpan>> formats = std::nullopt;
  std::optional<QList<Attachment>> attachments = std::nullopt;
  std::optional<std::optional<Drawing>> drawing = std::nullopt;
  std::optional<Instant> updatedAt = std::nullopt;
  std::optional<std::optional<Instant>> archivedAt = std::nullopt;
  std::optional<std::optional<Instant>> hiddenAt = std::nullopt;
  std::optional<std::optional<Instant>> trashedAt = std::nullopt;
};

// The immutable record of one note, shared cheaply: a change makes a new Note. Two handles
// are the same object when isSameObject holds, which the store's JSON cache relies on.
class Note {
public:
  explicit Note(NoteData data) : d(std::make_shared<const NoteData>(std::move(data))) {}

  [[nodiscard]] const NoteData *operator->() const { return d.get(); }
  [[nodiscard]] const NoteData &data() const { return *d; }
  [[nodiscard]] bool isSameObject(const Note &other) const { return d == other.d; }

  [[nodiscard]] static std::optional<Note> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;

  [[nodiscard]] Note copyWith(const NoteChanges &changes) const;
  [[nodiscard]] Note withSyncedAt(std::optional<Instant> syncedAt) const;
  // Into a space (none: the person's own notes) with its key, unsynced; a key that is not
  // 32 bytes is no key.
  [[nodiscard]] Note withSpaceKey(Instant updatedAt, std::optional<QString> spaceId,
                                  std::optional<QByteArray> contentKey, qint64 generation) const;
  [[nodiscard]] Note withContentKey(std::optional<QByteArray> contentKey, qint64 epoch, qint64 generation) const;

  [[nodiscard]] bool needsSync() const;
  // Only white space or "New Note", and no drawing elements; attachments do not count.
  [[nodiscard]] bool isBlank() const;
  [[nodiscard]] bool isUntouchedPlaceholder() const;
  [[nodiscard]] QString firstLine() const;
  [[nodiscard]] QString displayTitle() const;
  [[nodiscard]] bool isTasksNote() const;
  [[nodiscard]] QSet<NoteMedia> attachmentKinds() const;
  // The given day, else the day of the last change in the chosen time zone.
  [[nodiscard]] QDate day(const QTimeZone &zone, std::optional<QDate> given = std::nullopt) const;

  [[nodiscard]] bool isLive() const { return !d->archivedAt && !d->hiddenAt && !d->trashedAt; }

private:
  [[nodiscard]] QString workOutTitle() const;

  std::shared_ptr<const NoteData> d;
};

// The title source of a note whose body has no text: a voice summary title, else a
// transcript's text.
[[nodiscard]] std::optional<QString> voiceSummaryText(const Note &note);

struct NoteTombstone {
  QString id;
  Instant deletedAt;
  std::optional<Instant> syncedAt;
  std::optional<QString> spaceId;
  std::optional<Instant> editedAt;

  [[nodiscard]] static std::optional<NoteTombstone> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] bool needsSync() const;
  friend bool operator==(const NoteTombstone &, const NoteTombstone &) = default;
};

}  // namespace tuvo
