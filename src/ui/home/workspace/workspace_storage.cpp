/*
 * Keeps the workspace object under one key of a JsonFileStore, where now selects putNow over the
 * delayed put.
 */
#include "ui/home/workspace/workspace_storage.h"

#include "store/json_file_store.h"

namespace tuvo {

json::Value JsonFileWorkspaceStorage::read() const { return m_store.get(kKey); }

void JsonFileWorkspaceStorage::write(json::Value value, bool now) {
  if (now) {
    m_store.putNow(kKey, std::move(value));
  } else {
    m_store.put(kKey, std::move(value));
  }
}

}  // namespace tuvo
