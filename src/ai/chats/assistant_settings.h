#pragma once

#include "ai/model_option.h"
#include "core/json/json_value.h"

#include <optional>

namespace tuvo {

class JsonFileStore;

// The assistant's switches and consents under "tuvoAi.v1". Holds no copy: every view over one
// settings file agrees, and each change is on disk at once. Nothing here takes a consent back.
class AssistantSettings {
public:
  static constexpr QStringView kKey = u"tuvoAi.v1";

  explicit AssistantSettings(JsonFileStore &file) : m_file(file) {}

  [[nodiscard]] bool isEnabled() const;
  void setEnabled(bool on);
  [[nodiscard]] bool accountEnabled(TuvoAccountKind kind) const;
  void setAccountEnabled(TuvoAccountKind kind, bool on);
  [[nodiscard]] bool hasRecordingCloudConsent() const;
  void giveRecordingCloudConsent();
  [[nodiscard]] bool hasCloudConsent() const;
  void giveCloudConsent();
  [[nodiscard]] bool hasAccountConsent(TuvoAccountKind kind) const;
  void giveAccountConsent(TuvoAccountKind kind);
  [[nodiscard]] std::optional<ModelOption> defaultModel() const;
  void setDefaultModel(const ModelOption &option);

private:
  [[nodiscard]] json::Object object() const;
  [[nodiscard]] bool listHas(QStringView key, TuvoAccountKind kind) const;
  void write(const QString &key, json::Value value);

  JsonFileStore &m_file;
};

}  // namespace tuvo
