/*
 * Adapts the update checker to the update button's state interface, passing on its change signal
 * and install requests.
 */
#include "app/update_button_source.h"

#include "app/update_checker.h"

namespace tuvo {

UpdateCheckerButtonState::UpdateCheckerButtonState(UpdateChecker &checker, QObject *parent)
    : UpdateButtonState(parent), m_checker(&checker) {
  connect(&checker, &Observable::changed, this, [this] { notifyChanged(); });
}

std::optional<QString> UpdateCheckerButtonState::readyVersion() const {
  return std::nullopt;
}

QFuture<bool> UpdateCheckerButtonState::installUpdate() {
  // The QPointer is null once the checker is destroyed; a late request then gets false.
  UpdateChecker *checker = m_checker.data();
  if (checker == nullptr) return QtFuture::makeReadyFuture(false);
  return checker->installUpdate();
}

}  // namespace tuvo
