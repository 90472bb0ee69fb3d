/*
 * Tells attached regions when the mouse is pressed in their window but outside their area, while
 * the press still reaches its receiver. Each window has one surface, made when first asked for,
 * which filters the application's events and keeps the set of regions. A region hears of presses
 * only between attach() and detach().
 */
#include "editor/field/views/overlay_tap_region.h"

#include <QApplication>
#include <QMouseEvent>

namespace tuvo {

namespace {
// The constructor sets this name and of() searches by it, which keeps one surface per window.
const char *const kSurfaceName = "tuvo-overlay-tap-surface";
}

// The window is the parent, so it owns the surface and deletes it with itself.
OverlayTapSurface::OverlayTapSurface(QWidget *window) : QObject(window), m_window(window) {
  setObjectName(QString::fromLatin1(kSurfaceName));
  // Presses land on child widgets: watch the whole application, keep only this window's.
  qApp->installEventFilter(this);
}

OverlayTapSurface *OverlayTapSurface::of(QWidget *context) {
  if (context == nullptr) {
    return nullptr;
  }
  QWidget *window = context->window();
  // Direct children only: a dialog parented to this window may have a surface of its own, which a
  // deeper search could return.
  if (auto *existing = window->findChild<OverlayTapSurface *>(QString::fromLatin1(kSurfaceName),
                                                               Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  return new OverlayTapSurface(window);
}

bool OverlayTapSurface::contains(const OverlayTapRegion *region) const {
  return m_regions.contains(region);
}

qsizetype OverlayTapSurface::regionCount() const {
  return m_regions.size();
}

void OverlayTapSurface::add(OverlayTapRegion *region) {
  m_regions.insert(region);
}

void OverlayTapSurface::remove(OverlayTapRegion *region) {
  m_regions.remove(region);
}

// Returns false on every path, so no press is swallowed.
bool OverlayTapSurface::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
    return false;
  }
  auto *widget = static_cast<QWidget *>(watched);
  if (widget->window() != m_window) {
    return false;
  }
  auto *press = static_cast<QMouseEvent *>(event);
  // Qt hands each parent a copy: the same press has the same time and place.
  if (press->timestamp() == m_lastTimestamp && press->globalPosition() == m_lastGlobal) {
    return false;
  }
  m_lastTimestamp = press->timestamp();
  m_lastGlobal = press->globalPosition();
  const QPoint global = press->globalPosition().toPoint();
  // Callbacks may detach regions: work on a copy.
  const QSet<const OverlayTapRegion *> regions = m_regions;
  for (const OverlayTapRegion *region : regions) {
    const QWidget *area = region->area();
    // A region whose area is null or hidden counts as pressed outside wherever the press lands.
    const bool inside = area != nullptr && area->isVisible() &&
                        area->rect().contains(area->mapFromGlobal(global));
    if (!inside && m_regions.contains(region)) {
      region->pressedOutside();
    }
  }
  return false;
}

OverlayTapRegion::OverlayTapRegion(QWidget *area, std::function<void()> outside, QObject *parent)
    : QObject(parent), m_area(area), m_outside(std::move(outside)) {}

// The surface holds plain pointers, so a region has to leave the set before it is gone.
OverlayTapRegion::~OverlayTapRegion() {
  detach();
}

// Attaching again within the same window changes nothing; another window moves the region there,
// and a null context only detaches it.
void OverlayTapRegion::attach(QWidget *context) {
  OverlayTapSurface *surface = OverlayTapSurface::of(context);
  if (surface == m_surface.data()) {
    return;
  }
  detach();
  if (surface != nullptr) {
    surface->add(this);
    m_surface = surface;
  }
}

void OverlayTapRegion::detach() {
  if (m_surface) {
    m_surface->remove(this);
  }
  m_surface.clear();
}

void OverlayTapRegion::pressedOutside() const {
  // Calling an empty std::function would throw.
  if (m_outside) {
    m_outside();
  }
}

}  // namespace tuvo
