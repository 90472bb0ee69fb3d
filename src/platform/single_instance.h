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

  // `socketPath` empty: defaultSocketPath().
  explicit SingleInstance(QString socketPath = {}, QObject *parent = nullptr);
  ~SingleInstance() override;

  // "tuvo-notes.instance" in $XDG_RUNTIME_DIR when that is a folder of this user's that only
  // this user can enter; else in "tuvo-notes/instance" under the cache home, made so. Empty
  // when neither can be had: then every start runs on its own.
  [[nodiscard]] static QString defaultSocketPath();

  [[nodiscard]] QString socketPath() const { return m_socketPath; }
  // True when a running instance took the argument within the time limit. Nothing is sent
  // unless the socket and the process listening on it are this user's. From here until
  // listen() this start holds a lock beside the socket: a start that comes meanwhile waits
  // (within the time limit) for this one to listen, instead of finding nobody and listening
  // in its place.
  [[nodiscard]] bool handOver(const QString &argument, int timeoutMs = 2000);
  // Becomes the running instance; false when the socket cannot be made, or its path holds
  // another user's file. Connections from other users are dropped unread.
  bool listen();

signals:
  void received(const QString &argument);

private:
  void onConnection();
  bool startListening();
  void holdStartLock(int timeoutMs);
  void releaseStartLock();

  QString m_socketPath;
  QLocalServer *m_server = nullptr;
  int m_startLock = -1;
};

}  // namespace tuvo
