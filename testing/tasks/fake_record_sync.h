#pragma once

#include "account/crypto/master_key.h"
#include "core/json/json_value.h"
#include "tasks/task_store.h"

#include <QString>

#include <map>
#include <optional>

namespace tuvo::testing {

// The server side of task record sync: every record with its version (its "updatedAt")
// and the sequence number it was last written at, which pull cursors follow.
class FakeRecordServer {
public:
  struct Record {
    std::optional<json::Object> payload;  // none: deleted
    qint64 version = 0;
    qint64 seq = 0;
  };

  void put(const QString &id, std::optional<json::Object> payload, qint64 version);
  // Records written after `cursor`, at most `limit`, in write order.
  [[nodiscard]] QList<std::pair<QString, Record>> pull(qint64 cursor, int limit) const;
  [[nodiscard]] const std::map<QString, Record> &records() const { return m_records; }
  int pushes = 0;

private:
  std::map<QString, Record> m_records;
  qint64 m_seq = 0;
};

// The device side as the record sync drives one task store: push the pending changes and
// confirm them inside a sync batch, pull pages inside sync batches, keep the cursor, and
// accept a pulled entry only when its id is the one this account derives for it.
class FakeRecordSync {
public:
  FakeRecordSync(FakeRecordServer &server, TaskStore &store, const crypto::MasterKey &key, int pageSize = 2)
      : m_server(server), m_store(store), m_key(key), m_pageSize(pageSize) {}

  void push();
  void pull();
  void run() {
    push();
    pull();
  }
  [[nodiscard]] QString idFor(const QString &noteId, const QString &anchor) const {
    return m_key.deriveTaskId(noteId, anchor);
  }
  int foreignRecords = 0;

private:
  FakeRecordServer &m_server;
  TaskStore &m_store;
  const crypto::MasterKey &m_key;
  int m_pageSize;
};

// 32 fixed bytes: the test account's master key.
[[nodiscard]] crypto::MasterKey testMasterKey(char fill = 0);

}  // namespace tuvo::testing
