#pragma once

#include "core/time/instant.h"

#include <QFuture>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class JsonFileStore;

// The text a note last shared with its record, as the settings file names it.
struct SavedNoteBase {
  QString hash;
  bool staged = false;  // taken from the note, else handed to it from pulled operations
  friend bool operator==(const SavedNoteBase &, const SavedNoteBase &) = default;
};

// What note sync must remember across restarts, under "sync.v1" of the settings file.
// Cursors and owed repairs have a working copy, raised as pulled operations are applied,
// and a saved copy that follows only once the records holding those operations are on disk.
class SyncState {
public:
  explicit SyncState(JsonFileStore &file);

  void load();
  void save();

  QString ensureDeviceId();
  [[nodiscard]] qint64 cursorFor(const QString &spaceId) const { return m_cursors.value(spaceId, 0); }
  void advanceCursor(const QString &spaceId, qint64 seq);
  // The working values as they are now; run after a write pass in which every record was
  // written, the callback makes them durable unless an immediate commit came in between.
  [[nodiscard]] std::function<void()> checkpoint();
  void commitNow();
  void setKeyGeneration(qint64 generation);
  void switchAccount(const std::optional<QString> &accountId);
  void reset();
  void forgetSpace(const QString &spaceId);
  void setPersonalSpaceId(const std::optional<QString> &spaceId);
  void setLastSyncedAt(Instant at);
  // The hash of the text each note last shared with its record, saved with the note list
  // in the same file (a note's record keeps the text itself).
  [[nodiscard]] std::optional<SavedNoteBase> noteBase(const QString &noteId) const;
  void setNoteBase(const QString &noteId, const SavedNoteBase &base);
  void forgetNoteBases(const QSet<QString> &noteIds);
  [[nodiscard]] const QMap<QString, SavedNoteBase> &noteBases() const { return m_noteBases; }
  // Ends once the settings file holds everything set so far; whether it was written.
  QFuture<bool> flushFile();
  [[nodiscard]] bool isRepairOwed(const QString &spaceId) const { return m_repairOwed.contains(spaceId); }
  void clearRepair(const QString &spaceId) { m_repairOwed.remove(spaceId); }
  void clearRejoin() { m_rejoinOwed = false; }

  [[nodiscard]] const QMap<QString, qint64> &cursors() const { return m_cursors; }
  [[nodiscard]] const QMap<QString, qint64> &savedCursors() const { return m_savedCursors; }
  [[nodiscard]] const QSet<QString> &repairOwed() const { return m_repairOwed; }
  [[nodiscard]] qint64 repairVersion() const { return m_repairVersion; }
  [[nodiscard]] const std::optional<QString> &personalSpaceId() const { return m_personalSpaceId; }
  [[nodiscard]] const std::optional<QString> &accountId() const { return m_accountId; }
  [[nodiscard]] const std::optional<QString> &deviceId() const { return m_deviceId; }
  [[nodiscard]] std::optional<Instant> lastSyncedAt() const { return m_lastSyncedAt; }
  [[nodiscard]] qint64 keyGeneration() const { return m_keyGeneration; }
  [[nodiscard]] bool rejoinOwed() const { return m_rejoinOwed; }

private:
  JsonFileStore &m_file;
  QMap<QString, qint64> m_cursors;
  QMap<QString, qint64> m_savedCursors;
  QMap<QString, SavedNoteBase> m_noteBases;
  QSet<QString> m_repairOwed;
  QSet<QString> m_savedRepairOwed;
  qint64 m_repairVersion = 0;
  qint64 m_version = 0;
  std::optional<QString> m_personalSpaceId;
  std::optional<QString> m_accountId;
  std::optional<QString> m_deviceId;
  std::optional<Instant> m_lastSyncedAt;
  qint64 m_keyGeneration = 1;
  bool m_rejoinOwed = false;
  bool m_savedRejoinOwed = false;
};

}  // namespace tuvo
