#include "sync/client/network_watch.h"

#include <QNetworkInformation>
#include <QTimer>

namespace tuvo::sync {
namespace {

NetworkState stateOf(QNetworkInformation::Reachability r) {
  switch (r) {
    case QNetworkInformation::Reachability::Disconnected: return NetworkState::down;
    case QNetworkInformation::Reachability::Local: return NetworkState::local;
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online: return NetworkState::up;
    case QNetworkInformation::Reachability::Unknown: break;
  }
  return NetworkState::unknown;
}

}  // namespace

bool networkCameBack(NetworkState before, NetworkState after) {
  return after == NetworkState::up && before != NetworkState::up;
}

void NetworkWatch::setState(NetworkState state) {
  const NetworkState before = std::exchange(m_state, state);
  if (networkCameBack(before, state)) emit returned();
}

SystemNetworkWatch::SystemNetworkWatch(QObject *parent) : NetworkWatch(parent) {
  // Loading the backend opens a plugin that asks the system bus: a zero timer lets the events
  // already posted (a starting window's first frame among them) go first.
  QTimer::singleShot(0, this, [this] { follow(); });
}

void SystemNetworkWatch::follow() {
  if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) return;
  QNetworkInformation *info = QNetworkInformation::instance();
  if (!info) return;
  setFirstState(stateOf(info->reachability()));
  connect(info, &QNetworkInformation::reachabilityChanged, this,
          [this](QNetworkInformation::Reachability r) { setState(stateOf(r)); });
}

}  // namespace tuvo::sync
