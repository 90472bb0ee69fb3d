#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

namespace tuvo {

class OverlayTapRegion;

// One per window: watches pointer presses in it and tells every registered region whose
// widget the press missed. Presses are never consumed.
class OverlayTapSurface : public QObject {
  Q_OBJECT

public:
  // The surface of the window above `context`, made on first use; none without a window.
  [[nodiscard]] static OverlayTapSurface *of(QWidget *context);
  [[nodiscard]] bool contains(const OverlayTapRegion *region) const;
  [[nodiscard]] qsizetype regionCount() const;

  void add(OverlayTapRegion *region);
  void remove(OverlayTapRegion *region);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  explicit OverlayTapSurface(QWidget *window);

  QWidget *m_window;
  QSet<const OverlayTapRegion *> m_regions;
  // A press nobody accepts travels up to the parents: it counts once.
  quint64 m_lastTimestamp = 0;
  QPointF m_lastGlobal{-1e9, -1e9};
};

// An overlay (the editor overlay, the link editor, the slash-command menu) learns through
// this that a pointer went down outside it.
class OverlayTapRegion : public QObject {
  Q_OBJECT

public:
  OverlayTapRegion(QWidget *area, std::function<void()> outside, QObject *parent = nullptr);
  ~OverlayTapRegion() override;

  // Registers with the surface of the window above `context`; again under the same surface
  // does nothing.
  void attach(QWidget *context);
  void detach();
  [[nodiscard]] OverlayTapSurface *surface() const { return m_surface.data(); }
  [[nodiscard]] QWidget *area() const { return m_area.data(); }
  void pressedOutside() const;

private:
  QPointer<QWidget> m_area;
  std::function<void()> m_outside;
  QPointer<OverlayTapSurface> m_surface;
};

}  // namespace tuvo
