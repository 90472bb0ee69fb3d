#pragma once

#include "core/observable.h"

#include <QFuture>
#include <QString>

#include <optional>

namespace tuvo {

// What the header's update button follows: an update ready to install, and the request to
// install it. Notifies whenever either may have changed.
class UpdateButtonState : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  // The version text of the update ready to install; none: nothing to install.
  [[nodiscard]] virtual std::optional<QString> readyVersion() const = 0;
  // Installs and restarts; ends with false when that could not be done.
  virtual QFuture<bool> installUpdate() = 0;
};

}  // namespace tuvo
