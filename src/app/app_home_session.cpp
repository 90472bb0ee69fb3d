#include "app/app_home_session.h"

namespace tuvo {

AppHomeSession::AppHomeSession(std::function<void()> openAccountSettings, QObject *parent)
    : Observable(parent), m_openAccountSettings(std::move(openAccountSettings)) {}

void AppHomeSession::setState(const State &state) {
  if (state == m_state) return;
  m_state = state;
  notifyChanged();
}

}  // namespace tuvo
