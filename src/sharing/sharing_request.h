#pragma once

// What the Shared page is to bring forward when it opens: one person's page, and the picker of
// notes to share with them.
#include <QString>

#include <optional>

namespace tuvo {

struct SharingRequest {
  std::optional<QString> personKey;
  bool openPicker = false;
  friend bool operator==(const SharingRequest &, const SharingRequest &) = default;
};

}  // namespace tuvo
