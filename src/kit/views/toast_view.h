#pragma once

#include <QPointer>
#include <QWidget>

#include "kit/toast_center.h"
#include "kit/toast_placement.h"
#include "kit/views/kit_style.h"

namespace tuvo {

class SpinnerClock;

// The painted toast of one window: renders the center's current toast near the bottom,
// pauses its countdown while hovered and runs the action button through the center.
class EntranceAnimation;

// Keyboard: Tab reaches the toast when it has an action; Enter or Space runs it. Focus and
// hover both pause the countdown.
class ToastView final : public QWidget {
  Q_OBJECT

public:
  ToastView(ToastCenter &center, QWidget *window, ToastStyle style = {});

  [[nodiscard]] QRect actionRect() const;
  [[nodiscard]] QSize sizeHint() const override;
  // Keeps the toast clear of a panel or bar; forgotten when the widget goes.
  void addInsetArea(QWidget *area, ToastInsetArea::Kind kind);
  [[nodiscard]] QList<ToastInsetArea> activeInsetAreas() const;
  [[nodiscard]] const EntranceAnimation *entrance() const { return m_entrance; }
  [[nodiscard]] ToastCenter *center() const { return m_center.data(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  struct Area {
    QPointer<QWidget> widget;
    ToastInsetArea::Kind kind;
  };

  void sync();
  void placeWithEntrance();
  [[nodiscard]] bool isActive(const QWidget *area) const;
  [[nodiscard]] QFont font() const;
  [[nodiscard]] QRect textRect(int width) const;

  QPointer<ToastCenter> m_center;  // a sibling under the same window: may go first
  ToastStyle m_baseStyle;
  ToastStyle m_style;
  QList<Area> m_areas;
  EntranceAnimation *m_entrance;
  SpinnerClock *m_spinner;
  qint64 m_shownId = -1;
  QRect m_placed;
};

// The toast center of the window of `context`, made on first use; null without a window.
[[nodiscard]] ToastCenter *toastCenterFor(QWidget *context);
[[nodiscard]] ToastView *toastViewFor(QWidget *context);
// Shows a plain toast over the window of `context`; does nothing without one.
void showToast(QWidget *context, const ToastConfig &config);
[[nodiscard]] ToastHandle showProgressToast(QWidget *context, const QString &message);

// Hands long flows (exports and the like) a way to show their progress without knowing the
// window they run for.
class ToastProgressReporter {
public:
  explicit ToastProgressReporter(QWidget *context) : m_context(context) {}
  [[nodiscard]] ToastHandle start(const QString &message) const { return showProgressToast(m_context, message); }

private:
  QPointer<QWidget> m_context;
};

}  // namespace tuvo
