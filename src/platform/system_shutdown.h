#pragma once

#include <QObject>

#include <functional>

namespace tuvo {

// "veverized/system_shutdown": the desktop asks to save ("save") and then to end
// ("shutdown"); the application answers with "quit" once it has finished.
class SystemShutdownChannel : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

  // Ends the process's event loop with this status.
  virtual void quit(int status) = 0;

signals:
  void saveRequested();
  void shutdownRequested();
};

// SIGTERM, SIGINT and SIGHUP (through a self-pipe) and the session's commit request.
class LinuxSystemShutdown final : public SystemShutdownChannel {
  Q_OBJECT

public:
  // `end` ends the event loop with a status (QCoreApplication::exit when empty).
  explicit LinuxSystemShutdown(std::function<void(int)> end = {}, QObject *parent = nullptr);
  ~LinuxSystemShutdown() override;

  void quit(int status) override;

private:
  void onSignal();

  std::function<void(int)> m_end;
};

}  // namespace tuvo
