#pragma once

namespace tuvo {

// The one process-wide keyring state: available until the first keyring failure (or the
// start-up check finds none), and the warning logged at most once a run.
class KeyringWarning {
public:
  [[nodiscard]] static KeyringWarning &instance();

  [[nodiscard]] bool available() const { return m_available; }
  [[nodiscard]] bool warned() const { return m_warned; }
  // Turns the keyring off for the rest of the run; logs the warning the first time only.
  void warnKeyringMissing();

private:
  bool m_available = true;
  bool m_warned = false;
};

}  // namespace tuvo
