#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tuvo {

// A keyring of the test's own: a D-Bus session bus and a Secret Service daemon, unlocked
// with a password, with their own HOME and runtime folder. Sets the process environment to
// them, so it must exist before the first keyring call of the test program.
class PrivateKeyring {
public:
  PrivateKeyring();
  ~PrivateKeyring();

  [[nodiscard]] bool running() const;
  void killDaemon();

private:
  bool startDaemon();

  QTemporaryDir m_root;
  std::unique_ptr<QProcess> m_bus;
  std::unique_ptr<QProcess> m_daemon;
};

}  // namespace tuvo
