/*
 * Plays both ends of task record sync in memory. The server keeps the latest record of each id
 * under a rising sequence number; the device copies its pending changes up, then reads pages after
 * its stored cursor until one comes back empty. Pushed records get new numbers too, so a device
 * meets its own changes on its next pull.
 */
#include "testing/tasks/fake_record_sync.h"

namespace tuvo::testing {

void FakeRecordServer::put(const QString &id, std::optional<json::Object> payload, qint64 version) {
  // Rewriting a record moves it to the end: with a at 1 and b at 2, writing a again gives it 3, so
  // a cursor at 2 meets it again.
  m_records[id] = Record{std::move(payload), version, ++m_seq};
}

QList<std::pair<QString, FakeRecordServer::Record>> FakeRecordServer::pull(qint64 cursor, int limit) const {
  std::map<qint64, std::pair<QString, Record>> bySeq;
  for (const auto &[id, record] : m_records) {
    if (record.seq > cursor) bySeq.emplace(record.seq, std::pair{id, record});
  }
  QList<std::pair<QString, Record>> page;
  for (const auto &[seq, item] : bySeq) {
    if (page.size() >= limit) break;
    page.append(item);
  }
  return page;
}

void FakeRecordSync::push() {
  const QList<TaskPendingChange> pending = m_store.pendingChanges();
  if (pending.isEmpty()) return;
  ++m_server.pushes;
  for (const TaskPendingChange &change : pending) {
    // Local ids never leave the device.
    if (change.id.startsWith(u"local-")) continue;
    m_server.put(change.id, change.entry ? std::optional<json::Object>(change.entry->toJson()) : std::nullopt,
                 change.version);
  }
  m_store.beginSyncBatch();
  for (const TaskPendingChange &change : pending) {
    if (!change.id.startsWith(u"local-")) m_store.markPushed(change.id, change.version);
  }
  m_store.endSyncBatch();
}

void FakeRecordSync::pull() {
  while (true) {
    const auto page = m_server.pull(m_store.cursor(), m_pageSize);
    if (page.isEmpty()) return;
    qint64 last = m_store.cursor();
    m_store.beginSyncBatch();
    for (const auto &[id, record] : page) {
      // Set before the record is judged, so deletions and foreign records also move the cursor.
      // Otherwise a page of foreign records alone would be pulled without end.
      last = record.seq;
      if (!record.payload) {
        m_store.applyRemoteDeletion(id, record.version);
        continue;
      }
      const auto entry = TaskEntry::fromJson(id, *record.payload);
      if (!entry || idFor(entry->noteId, entry->anchor) != id) {
        ++foreignRecords;
        continue;
      }
      m_store.applyRemoteEntry(*entry, record.version);
    }
    m_store.setCursor(last);
    m_store.endSyncBatch();
  }
}

crypto::MasterKey testMasterKey(char fill) { return crypto::MasterKey::fromBytes(QByteArray(32, fill)); }

}  // namespace tuvo::testing
