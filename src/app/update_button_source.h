#pragma once

#include "ui/sidebar/update_button_state.h"

#include <QPointer>

namespace tuvo {

class UpdateChecker;

// The header's update button over the update checker. Nothing downloads an update on Linux,
// so none is ever ready to install, and an install request is answered by the checker: false.
class UpdateCheckerButtonState final : public UpdateButtonState {
  Q_OBJECT

public:
  explicit UpdateCheckerButtonState(UpdateChecker &checker, QObject *parent = nullptr);

  [[nodiscard]] std::optional<QString> readyVersion() const override;
  QFuture<bool> installUpdate() override;

private:
  QPointer<UpdateChecker> m_checker;
};

}  // namespace tuvo
