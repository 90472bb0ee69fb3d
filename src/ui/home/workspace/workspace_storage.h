#pragma once

#include "core/json/json_value.h"

#include <QString>

namespace tuvo {

class JsonFileStore;

// Where the editor workspace keeps its one JSON object between runs.
class WorkspaceStorage {
public:
  virtual ~WorkspaceStorage() = default;
  [[nodiscard]] virtual json::Value read() const = 0;
  // now: write the file at once; otherwise after the store's short delay.
  virtual void write(json::Value value, bool now) = 0;
};

// The settings file, under "editorWorkspace.v1".
class JsonFileWorkspaceStorage final : public WorkspaceStorage {
public:
  static inline const QString kKey = QStringLiteral("editorWorkspace.v1");

  explicit JsonFileWorkspaceStorage(JsonFileStore &store) : m_store(store) {}
  [[nodiscard]] json::Value read() const override;
  void write(json::Value value, bool now) override;

private:
  JsonFileStore &m_store;
};

// Keeps the object in memory; counts writes so that callers can tell what was saved how.
class MemoryWorkspaceStorage final : public WorkspaceStorage {
public:
  [[nodiscard]] json::Value read() const override { return value; }
  void write(json::Value next, bool now) override {
    value = std::move(next);
    ++(now ? writesNow : writesLater);
  }
  [[nodiscard]] int writes() const { return writesNow + writesLater; }

  json::Value value;
  int writesNow = 0;
  int writesLater = 0;
};

}  // namespace tuvo
