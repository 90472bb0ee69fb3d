#pragma once

// The mascot sliding in at a wide note's lower right corner after a minute without input.
// It watches every key and pointer event of the application and never consumes one.
#include "ai/peeks/page_peek_state.h"

#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace tuvo {

class Observable;
class Scheduler;

class PageMascotPeek final : public QWidget {
  Q_OBJECT

public:
  static constexpr QSize kBox{60, 113};

  PageMascotPeek(Scheduler &scheduler, std::function<bool()> isBusy, Observable *activity, QWidget *parent = nullptr);
  ~PageMascotPeek() override;

  // Stands with its lower right corner at `corner` (in `host`'s coordinates) on its parent,
  // a layer above the host, so that the host's edge cuts nothing off; held inside the parent.
  // It draws only while the host is shown, and a hidden host counts as a covered page.
  void follow(QWidget *host, QPointF corner);
  void setActivity(Observable *activity);
  void setBusyCheck(std::function<bool()> isBusy);
  [[nodiscard]] PagePeekState &state() { return *m_state; }
  // The curved value, 0 hidden to 1 shown.
  [[nodiscard]] double value() const;
  [[nodiscard]] bool fades() const { return m_fade; }
  // The drawn image's offset to the right of its place and its opacity.
  [[nodiscard]] double slideOffset() const;
  [[nodiscard]] double opacity() const;
  [[nodiscard]] QVariantAnimation *controller() const { return m_controller; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void animate(bool shown);
  void refresh();
  void place();
  [[nodiscard]] bool pageUncovered() const;
  [[nodiscard]] bool underFloatingPanel() const;
  [[nodiscard]] bool hostShown() const;

  PagePeekState *m_state;
  QVariantAnimation *m_controller;
  QEasingCurve m_in;
  QEasingCurve m_out;
  QPointer<Observable> m_activity;
  QPointer<QWidget> m_host;
  QPointF m_corner;
  QMetaObject::Connection m_activityLink;
  bool m_fade = false;
};

}  // namespace tuvo
