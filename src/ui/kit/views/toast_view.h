#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/kit/toast_center.h"
#include "ui/kit/views/kit_style.h"

namespace tuvo {

// The painted toast of one window: renders the center's current toast near the bottom,
// pauses its countdown while hovered and runs the action button through the center.
class ToastView final : public QWidget {
  Q_OBJECT

public:
  ToastView(ToastCenter &center, QWidget *window, ToastStyle style = {});

  [[nodiscard]] QRect actionRect() const;
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void sync();
  [[nodiscard]] QFont font() const;
  [[nodiscard]] QRect textRect(int width) const;

  QPointer<ToastCenter> m_center;  // a sibling under the same window: may go first
  ToastStyle m_style;
};

// The toast center of the window of `context`, made on first use; null without a window.
[[nodiscard]] ToastCenter *toastCenterFor(QWidget *context);
// Shows a plain toast over the window of `context`; does nothing without one.
void showToast(QWidget *context, const ToastConfig &config);
[[nodiscard]] ToastHandle showProgressToast(QWidget *context, const QString &message);

}  // namespace tuvo
