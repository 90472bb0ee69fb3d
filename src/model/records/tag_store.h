#pragma once

#include "model/records/synced_collection.h"
#include "model/records/synced_record_store.h"
#include "model/records/tag.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace tuvo {

// The person's tags and each note's tag set, as synced records under "tags.v1". During a
// record-sync batch listeners still hear of each commit; only the save waits.
class TagStore : public SyncedRecordStore {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxNoteTagBytes = 3056;
  static constexpr qsizetype kMaxTagsPerNote = 20;
  static constexpr qint64 kDeletedTagGraceMs = 2592000000;  // 30 days

  explicit TagStore(JsonFileStore &fileStore, const Clock &clock = SystemClock::instance(), QObject *parent = nullptr);

  [[nodiscard]] const SyncedCollection<Tag> &tagRecords() const { return m_tags; }
  [[nodiscard]] SyncedCollection<Tag> &tagRecords() { return m_tags; }
  [[nodiscard]] const SyncedCollection<NoteTags> &noteTagSets() const { return m_notes; }
  [[nodiscard]] SyncedCollection<NoteTags> &noteTagSets() { return m_notes; }

  // Live tags by their order value, then id.
  [[nodiscard]] QList<Tag> tags() const;
  // Live tags by creation, then id.
  [[nodiscard]] QList<Tag> tagsByCreation() const;
  // The note's live tags in its own order.
  [[nodiscard]] QList<Tag> tagsOf(const QString &noteId) const;
  [[nodiscard]] QStringList noteIds() const;
  // Writes a note's tag set, dropping long-deleted tags and keeping it within 3056 bytes
  // where dropping false registers can. Does not commit.
  void putNoteTags(const NoteTags &record, qint64 now);

  // Operations; refusals change nothing.
  [[nodiscard]] std::optional<Tag> findByName(QStringView name) const;
  // The live tag with that id.
  [[nodiscard]] std::optional<Tag> tagById(const QString &id) const { return m_tags.liveValue(id); }
  std::optional<Tag> createTag(QStringView name);
  // As above, with the id to give a new tag (a new one when a record holds it already) and
  // its colour (the least used when not a known colour name).
  std::optional<Tag> createTag(QStringView name, const QString &id, const QString &colourName);
  bool renameTag(const QString &tagId, QStringView name);
  // A colour value name or "none"; the same colour, an unknown name or a missing tag change nothing.
  bool setTagColour(const QString &tagId, const QString &colourName);
  // The tag goes; the notes keep it in their sets, so restoring it within the grace period
  // puts it back on them. Gives the deleted tag.
  std::optional<Tag> deleteTag(const QString &tagId);
  bool restoreTag(const QString &tagId);
  void reorderTags(const QStringList &tagIds);
  bool setNoteTags(const QString &noteId, const QStringList &tagIds);

  // Record sync.
  void applyRemoteTag(const Tag &tag, qint64 at);
  void applyRemoteNoteTags(const NoteTags &record, qint64 at);
  void endSyncBatch() { endBatch(); }
  // Folds tags of the same name made on two devices into the earlier one; the caller
  // commits when this returns true.
  bool mergeDuplicates();
  void resetLocal();
  // Synced records of kinds this version does not know, with the newest time seen.
  [[nodiscard]] const QList<std::pair<QString, qint64>> &unknownRecords() const { return m_unknown; }
  // True when the map changed (a new id or a newer time).
  bool noteUnknownRecord(const QString &id, qint64 at);
  bool forgetUnknownRecord(const QString &id);

protected:
  [[nodiscard]] json::Object toStoreJson() const override;
  void readStoreJson(const json::Object &stored) override;

private:
  [[nodiscard]] bool isLiveTag(const QString &tagId) const;

  SyncedCollection<Tag> m_tags;
  SyncedCollection<NoteTags> m_notes;
  QList<std::pair<QString, qint64>> m_unknown;
};

}  // namespace tuvo
