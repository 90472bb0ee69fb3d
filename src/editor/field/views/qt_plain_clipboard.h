#pragma once

#include "editor/field/field_clipboard.h"

namespace tuvo {

// The system clipboard through QGuiApplication::clipboard(), plain text only.
class QtPlainClipboard final : public PlainClipboard {
public:
  void writeText(const QString &text) override;
  [[nodiscard]] std::optional<QString> readText() const override;
};

}  // namespace tuvo
