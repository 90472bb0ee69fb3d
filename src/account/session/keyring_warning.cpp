/*
 * Holds two flags that only ever change one way: the first failure turns the keyring off, and
 * later calls log nothing more.
 */
#include "account/session/keyring_warning.h"

#include "core/log.h"

namespace tuvo {

KeyringWarning &KeyringWarning::instance() {
  static KeyringWarning warning;
  return warning;
}

void KeyringWarning::warnKeyringMissing() {
  m_available = false;
  if (m_warned) return;
  m_warned = true;
  logFailure(QStringLiteral("your system's keyring is not running, so sign-in and sync will not be kept after quit"));
}

}  // namespace tuvo
