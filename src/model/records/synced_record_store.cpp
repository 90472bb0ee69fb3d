/*
 * Loads one key of the settings file and turns later commits into a write and a notification.
 * During a batch these are only marked as owed, and endBatch settles them.
 */
#include "model/records/synced_record_store.h"

#include "store/json_file_store.h"

namespace tuvo {

SyncedRecordStore::SyncedRecordStore(JsonFileStore &fileStore, QString key, const Clock &clock, QObject *parent)
    : Observable(parent), m_fileStore(fileStore), m_key(std::move(key)), m_clock(clock) {}

QFuture<bool> SyncedRecordStore::load() {
  if (!m_loading) m_loading = m_fileStore.load().then(this, [this] { return finishLoad(); });
  return *m_loading;
}

bool SyncedRecordStore::finishLoad() {
  m_loaded = true;
  const json::Value stored = m_fileStore.get(m_key);
  if (!stored.isObject()) {
    // With no stored object, the current state is written out and listeners are not told.
    m_fileStore.put(m_key, toStoreJson());
    return false;
  }
  readStoreJson(stored.toObject());
  dropCaches();
  if (m_notifyOnLoad) notifyChanged();
  return true;
}

void SyncedRecordStore::save() {
  m_saveOwed = m_inBatch;
  if (!m_inBatch) m_fileStore.put(m_key, toStoreJson());
}

void SyncedRecordStore::commit() {
  dropCaches();
  save();
  if (!m_inBatch || m_notifyDuringBatch)
    notifyChanged();
  else
    m_notifyOwed = true;
}

void SyncedRecordStore::endBatch() {
  // Must come first: while the flag is set, save() would only mark itself owed again.
  m_inBatch = false;
  if (m_saveOwed) save();
  if (m_notifyOwed) {
    m_notifyOwed = false;
    notifyChanged();
  }
}

}  // namespace tuvo
