/*
 * Takes the panel from a request to a visible window in steps driven by the host's callbacks.
 * show() opens the view and starts a time limit, viewsChanged() and frameDrawn() move revealStep()
 * forward, and finishReveal() settles the future whichever of the two ends first. m_revealing is
 * set only while a reveal is under way, and late callbacks return early without it.
 */
#include "platform/menu_bar_panel_channel.h"

#include <algorithm>

namespace tuvo {

MenuBarPanelChannel::MenuBarPanelChannel(PanelHost &host, Scheduler &scheduler, QObject *parent)
    : Observable(parent), m_host(host), m_scheduler(scheduler) {}

bool MenuBarPanelChannel::isSupported() {
  if (!m_supported) m_supported = m_host.isSupported();
  return *m_supported;
}

QFuture<bool> MenuBarPanelChannel::show() {
  if (m_shown) return QtFuture::makeReadyFuture(true);
  if (m_revealing) return m_revealing->future();
  if (!isSupported()) return QtFuture::makeReadyFuture(false);
  m_shown = true;
  ++m_showCount;
  // Read before m_viewId is assigned below: the first view gets 6 s to appear, later shows get 2
  // s.
  const bool first = !m_viewId;
  const std::optional<int> view = m_host.show(m_height, true);
  if (!view) {
    m_shown = false;
    return QtFuture::makeReadyFuture(false);
  }
  m_viewId = view;
  m_revealing = std::make_shared<QPromise<bool>>();
  m_revealing->start();
  QFuture<bool> result = m_revealing->future();
  m_limit = m_scheduler.schedule(std::chrono::seconds(first ? 6 : 2), this, [this] { finishReveal(false); });
  m_miss = PanelMiss::noView;
  m_framesWaited = 0;
  revealStep();
  return result;
}

void MenuBarPanelChannel::revealStep() {
  if (!m_revealing) return;
  if (m_miss == PanelMiss::noView) {
    if (!m_host.hasView(*m_viewId)) return;  // viewsChanged() comes back here
    m_miss = PanelMiss::noFrame;
    m_sized = false;
    notifyChanged();
    return;  // frameDrawn() comes back here
  }
  if (m_miss == PanelMiss::noFrame) {
    // One frame, and one more when the content has not told its height yet.
    if (m_framesWaited < 1 || (m_framesWaited < 2 && !m_sized)) return;
    m_miss = PanelMiss::notRevealed;
    // A panel hidden or dismissed in the meantime is not revealed, yet the future still answers
    // true.
    if (m_shown) m_host.reveal();
    finishReveal(true);
  }
}

void MenuBarPanelChannel::finishReveal(bool ok) {
  if (!m_revealing) return;
  m_limit.cancel();
  // Taken out before the calls below, so that a callback they set off finds no reveal to finish a
  // second time.
  const auto revealing = std::exchange(m_revealing, nullptr);
  if (ok) {
    m_failures = 0;
  } else {
    m_shown = false;
    ++m_failures;
    // A successful reveal resets the count, so only the third failure in a row gets here. It
    // overwrites the cached answer of isSupported().
    if (m_failures > 2) m_supported = false;
    notifyChanged();
    m_host.hide();
  }
  revealing->addResult(ok);
  revealing->finish();
}

void MenuBarPanelChannel::hide() {
  if (!m_shown) return;
  // Cleared before the host is called, so a dismissed() coming back from it returns at once.
  m_shown = false;
  notifyChanged();
  m_host.hide();
}

void MenuBarPanelChannel::toggle() {
  if (m_shown) {
    hide();
  } else {
    (void)show();
  }
}

void MenuBarPanelChannel::resize(double height) {
  const double h = std::clamp(height, 0.0, kMaxHeight);
  if (h == m_height) return;
  // Kept while the panel is hidden too, for the next show().
  m_height = h;
  m_sized = true;
  if (m_shown) m_host.resize(h);
}

void MenuBarPanelChannel::dismissed() {
  if (!m_shown) return;
  m_shown = false;
  notifyChanged();
}

void MenuBarPanelChannel::viewsChanged() { revealStep(); }

void MenuBarPanelChannel::frameDrawn() {
  if (!m_revealing || m_miss != PanelMiss::noFrame) return;
  ++m_framesWaited;
  revealStep();
}

}  // namespace tuvo
