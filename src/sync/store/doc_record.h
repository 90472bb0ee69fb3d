#pragma once

#include "core/json/json_value.h"
#include "sync/store/outbox_entry.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class NoteDoc;

// A text the note list and the record shared at one moment: taken into the record by
// staging, or handed to the note list from pulled operations. After a crash it tells which
// text a note that is behind its record was edited from.
struct NoteBase {
  QString hash;                 // of the text, with its formats and attachments when it has any
  std::optional<QString> text;  // dropped once a later staging holds the note's edits
  // The formats and attachments at that moment, as the note stores them; kept with the text.
  std::optional<json::Array> formats;
  std::optional<json::Array> attachments;
  bool staged = false;
  friend bool operator==(const NoteBase &, const NoteBase &) = default;
};

// What sync keeps of one note: its replicated document (live, or frozen as snapshot text),
// the outbox and the markers that let the engine resume after a restart.
class DocRecord {
public:
  static constexpr qsizetype kMaxNoteBases = 64;

  DocRecord(QString noteId, QString replicaId);
  ~DocRecord();
  DocRecord(const DocRecord &) = delete;
  DocRecord &operator=(const DocRecord &) = delete;

  // None without a text "spaceId" and an object "doc"; other fields fall back to defaults.
  [[nodiscard]] static std::unique_ptr<DocRecord> fromJson(const QString &noteId, const json::Object &obj,
                                                           const QString &replicaId);
  // Throws std::runtime_error when a frozen snapshot is no longer an object.
  [[nodiscard]] json::Object toJson() const;

  // The live document, thawed when frozen (an unreadable snapshot gives an empty one).
  NoteDoc &document();
  [[nodiscard]] bool isLive() const { return m_document != nullptr; }
  // Freezes the live document into snapshot text.
  void freeze();
  // Replaces the document (the engine does after applying a pulled snapshot).
  void setDocument(std::unique_ptr<NoteDoc> document);

  QString noteId;
  QString replicaId;
  std::optional<QString> snapshotText;
  QString spaceId;
  qint64 deviceSeq = 0;
  qint64 opsSinceSnapshot = 0;
  qint64 ownOpsSinceSnapshot = 0;
  bool seeded = false;
  bool offline = false;
  qint64 serverEpoch = 0;
  std::optional<QString> unreadSpaceId;
  std::optional<qint64> unreadSeq;
  QList<OutboxEntry> outbox;
  qint64 revision = 0;
  // Memory only: the revision the record's file held when its last write finished.
  qint64 writtenRevision = 0;
  [[nodiscard]] bool isWritten(qint64 atRevision) const { return writtenRevision >= atRevision; }
  QMap<qint64, QByteArray> contentKeys;
  // Oldest first; those before the one the saved note list names are dropped.
  QList<NoteBase> noteBases;
  std::optional<int> keyGeneration;
  std::function<void(DocRecord &)> touch;

private:
  std::unique_ptr<NoteDoc> m_document;
};

// Names a note text in the settings file without holding it.
[[nodiscard]] QString noteTextHash(QStringView text);

// Note ids name files, so only this shape is ever put into a path.
[[nodiscard]] bool isStorableNoteId(QStringView noteId);

}  // namespace tuvo
