#pragma once

// Whether the device's network is back after a loss. Sync's socket and runs wait longer after
// each failed try (up to a minute and more); the network coming back is what ends the wait.
#include <QObject>

namespace tuvo::sync {

enum class NetworkState { unknown, down, local, up };

// Whether going from `before` to `after` means the network came back.
[[nodiscard]] bool networkCameBack(NetworkState before, NetworkState after);

class NetworkWatch : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  [[nodiscard]] NetworkState state() const { return m_state; }
  // A new state of the network; `returned` when it came back.
  void setState(NetworkState state);

signals:
  void returned();

protected:
  // The state when watching starts, which is no change.
  void setFirstState(NetworkState state) { m_state = state; }

private:
  NetworkState m_state = NetworkState::unknown;
};

// The system's network state, from Qt's network information (NetworkManager on Linux), from
// the event loop's next turn on; a system without a backend never reports, and the waits run
// as before.
class SystemNetworkWatch final : public NetworkWatch {
  Q_OBJECT
public:
  explicit SystemNetworkWatch(QObject *parent = nullptr);

private:
  void follow();
};

}  // namespace tuvo::sync
