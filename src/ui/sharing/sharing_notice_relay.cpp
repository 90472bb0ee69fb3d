/*
 * Passes the notices of the current sharing controller to a show callback. The constructor calls
 * follow() once, and each change of the session calls it again to move the single subscription.
 */
#include "ui/sharing/sharing_notice_relay.h"

#include "sharing/sharing_controller.h"

namespace tuvo {

SharingNoticeRelay::SharingNoticeRelay(Observable *session, Current current, Show show, QObject *parent)
    : QObject(parent), m_current(std::move(current)), m_show(std::move(show)) {
  if (session) connect(session, &Observable::changed, this, &SharingNoticeRelay::follow);
  follow();
}

SharingNoticeRelay::~SharingNoticeRelay() { disconnect(m_subscription); }

void SharingNoticeRelay::follow() {
  sharing::SharingController *now = m_current ? m_current() : nullptr;
  // A session change that keeps the same controller leaves its connection alone; the old one is
  // cut only when there is something new to follow, or nothing.
  if (now == m_followed.data() && bool(m_subscription)) return;
  disconnect(m_subscription);
  m_subscription = {};
  m_followed = now;
  if (!now) return;
  m_subscription = connect(now, &sharing::SharingController::notice, this,
                           [this, from = QPointer<sharing::SharingController>(now)](const sharing::SharingNotice &notice) {
                             // A notice of a controller the session let go of is dropped.
                             if (m_show && from && m_followed == from) m_show(notice.text, notice.isError);
                           });
}

}  // namespace tuvo
