#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace tuvo {

// One running instance per user: a later start hands its first launch argument to the
// running one over a local socket that only the user can open, and ends.
class SingleInstance : public QObject {
  Q_OBJECT

public:
  static constexpr qsizetype kMaxMessageBytes = 8 * 1024;

  // `socketPath` empty: "tuvo-notes.instance" in $XDG_RUNTIME_DIR (the temporary folder,
  // with the user id in the name, when that is not set).
  explicit SingleInstance(QString socketPath = {}, QObject *parent = nullptr);
  ~SingleInstance() override;

  [[nodiscard]] QString socketPath() const { return m_socketPath; }
  // True when a running instance took the argument within the time limit.
  [[nodiscard]] bool handOver(const QString &argument, int timeoutMs = 2000);
  // Becomes the running instance; false when the socket cannot be made.
  bool listen();

signals:
  void received(const QString &argument);

private:
  void onConnection();

  QString m_socketPath;
  QLocalServer *m_server = nullptr;
};

}  // namespace tuvo
