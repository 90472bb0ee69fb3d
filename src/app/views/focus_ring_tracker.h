#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/kit/views/focus_kinds.h"

namespace tuvo {

// Works out which control inside `scope` shows the keyboard focus highlight: a key press
// switches to keyboard mode, a pointer press out of it, and in keyboard mode the focused
// control gets the ring unless it is a text field or not reachable by Tab. The control
// with the ring carries the dynamic property "focusRing" = true.
class FocusRingTracker final : public QObject {
  Q_OBJECT

public:
  explicit FocusRingTracker(QWidget *scope);
  ~FocusRingTracker() override;

  [[nodiscard]] bool keyboardMode() const { return m_keyboardMode; }
  [[nodiscard]] QWidget *ringWidget() const { return m_ring.data(); }

signals:
  void ringChanged(QWidget *widget);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void onFocusChanged(QWidget *now);
  void setRing(QWidget *widget);

  QPointer<QWidget> m_scope;
  QPointer<QWidget> m_ring;
  bool m_keyboardMode = false;
};

}  // namespace tuvo
