#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace tuvo {

// The second line of a file attachment's tile: its size, and while it travels to the
// service its upload state, or a failed download.
struct TransferStatus {
  std::int64_t sizeBytes = 0;
  bool uploaded = false;
  // Whether the tile follows an upload at all; `progress` is none while it waits.
  bool followsProgress = false;
  std::optional<double> progress;
  bool downloadFailed = false;

  [[nodiscard]] QString text() const;
};

}  // namespace tuvo
