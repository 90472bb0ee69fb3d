#pragma once

#include <QWidget>

#include "kit/toast_placement.h"

class QVariantAnimation;

namespace tuvo {

class ToastCenter;

// Makes the window's toast keep clear of `area`: a side panel (the toast keeps out of its
// columns) or a bottom bar (the toast stays above it). The toast re-places itself whenever
// the area moves, resizes, shows or hides, and forgets it when it goes.
void addToastInsetArea(QWidget *area, ToastInsetArea::Kind kind);
// The same, each time `area` is shown: a view made before it is inside its window joins the
// toast of the window it ends up in.
void addToastInsetAreaWhenShown(QWidget *area, ToastInsetArea::Kind kind);

// The spacer at the end of a dialog's column: while it is active the toast is drawn inside
// it, and it grows to the toast's height + 16 over 160 ms.
class ToastDockArea final : public QWidget {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kGrow{160};

  explicit ToastDockArea(QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] double lift() const { return m_lift; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  void follow(double lift);

  bool m_joined = false;
  double m_lift = 0;
  double m_shown = 0;
  QVariantAnimation *m_grow;
};

}  // namespace tuvo
