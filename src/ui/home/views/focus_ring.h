#pragma once

#include "ui/home/focus_ring_geometry.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tuvo {

// Makes `widget` the unit the focus ring outlines when the focus lies in it, hugging its
// corners of `radius`.
void setFocusRingTarget(QWidget *widget, double radius = kFocusRingDefaultRadius);

// The one keyboard focus ring of a window: a transparent layer over the window, taking no
// input, that outlines the focused control while the keyboard is in use. A key press turns
// keyboard use on, a pointer press off; text fields and controls that Tab does not reach get
// no ring. The control with the ring carries the property "focusRing" = true.
class FocusRing final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kCheckMs = 16;

  // Rings controls inside `scope`, drawn over the whole of the scope's window.
  explicit FocusRing(QWidget *scope);
  ~FocusRing() override;

  [[nodiscard]] bool keyboardMode() const { return m_keyboardMode; }
  // The focused control that shows the ring, or null.
  [[nodiscard]] QWidget *ringWidget() const { return m_ring.data(); }
  // What the ring outlines: the nearest marked target around the control, else the text
  // field it lies in, else the control itself.
  [[nodiscard]] static QWidget *targetFor(QWidget *focused);
  [[nodiscard]] const std::optional<FocusRingShape> &shape() const { return m_shape; }
  // 3 px in high-contrast mode, else 2 px.
  [[nodiscard]] double ringWidth() const;
  // Whether the per-frame geometry check runs.
  [[nodiscard]] bool checking() const { return m_check.isActive(); }
  // Works the ring out again and repaints when it moved.
  void recheck();

signals:
  void ringChanged(QWidget *widget);

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void onFocusChanged(QWidget *now);
  void setRing(QWidget *widget);
  [[nodiscard]] std::optional<FocusRingShape> computeShape() const;

  QPointer<QWidget> m_scope;
  QPointer<QWidget> m_ring;
  bool m_keyboardMode = false;
  std::optional<FocusRingShape> m_shape;
  QTimer m_check;
};

}  // namespace tuvo
