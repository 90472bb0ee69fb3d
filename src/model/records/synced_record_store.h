#pragma once

#include "core/json/json_value.h"
#include "core/observable.h"
#include "core/time/clock.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tuvo {

class JsonFileStore;

// What the stores of synced records share: one key of the settings file, one load, and the
// record-sync batch during which saves (and, for most stores, notifications) wait for its end.
class SyncedRecordStore : public Observable {
  Q_OBJECT

public:
  // Completes with true when the key held an object; every call gets the same load.
  QFuture<bool> load();
  [[nodiscard]] bool isLoaded() const { return m_loaded; }

  void save();
  void commit();

  // Record-sync batches: one page of remote records gives one write and one notification.
  void beginBatch() { m_inBatch = true; }
  void endBatch();
  [[nodiscard]] bool inBatch() const { return m_inBatch; }

protected:
  SyncedRecordStore(JsonFileStore &fileStore, QString key, const Clock &clock, QObject *parent);

  [[nodiscard]] virtual json::Object toStoreJson() const = 0;
  virtual void readStoreJson(const json::Object &stored) = 0;
  // Drops what the store derives from its records.
  virtual void dropCaches() {}

  [[nodiscard]] qint64 nowMillis() const { return m_clock.now().toMillis(); }
  [[nodiscard]] JsonFileStore &fileStore() const { return m_fileStore; }

  bool m_notifyOnLoad = true;
  // Listeners hear of each commit also during a batch (only the save waits).
  bool m_notifyDuringBatch = false;

private:
  bool finishLoad();

  JsonFileStore &m_fileStore;
  QString m_key;
  const Clock &m_clock;
  std::optional<QFuture<bool>> m_loading;
  bool m_loaded = false;
  bool m_inBatch = false;
  bool m_saveOwed = false;
  bool m_notifyOwed = false;
};

}  // namespace tuvo
