/*
 * Tells a window's toast view which areas it has to take into account, and provides a dock area
 * that grows with the toast's lift. An area can be registered at once or when it is shown. The
 * dock joins on its first show, then follows the toast center's lift, with its height animated
 * from the value shown at that moment.
 */
#include "kit/views/toast_inset_area.h"

#include <QEvent>
#include <QPointer>
#include <QVariantAnimation>

#include "kit/toast_center.h"
#include "kit/views/entrance_animation.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"

namespace tuvo {

void addToastInsetArea(QWidget *area, ToastInsetArea::Kind kind) {
  if (!area) return;
  // Without a toast view for the area, the call does nothing.
  if (ToastView *view = toastViewFor(area)) view->addInsetArea(area, kind);
}

namespace {

// The watched area is its parent and deletes it, so m_area stays valid for the filter's whole
// life.
class InsetAreaOnShow final : public QObject {
public:
  InsetAreaOnShow(QWidget *area, ToastInsetArea::Kind kind) : QObject(area), m_area(area), m_kind(kind) {
    area->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == m_area && event->type() == QEvent::Show) addToastInsetArea(m_area, m_kind);
    // The event is only observed and still reaches the area.
    return false;
  }

private:
  QWidget *m_area;
  ToastInsetArea::Kind m_kind;
};

}  // namespace

void addToastInsetAreaWhenShown(QWidget *area, ToastInsetArea::Kind kind) {
  if (!area) return;
  new InsetAreaOnShow(area, kind);
  // An area already on screen sends no show event now, so it is added directly.
  if (area->isVisible()) addToastInsetArea(area, kind);
}

ToastDockArea::ToastDockArea(QWidget *parent) : QWidget(parent), m_grow(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("toast-dock-area"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setFixedHeight(0);
  m_grow->setDuration(int(kGrow.count()));
  m_grow->setEasingCurve(kitEasingCurve());
  connect(m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_shown = v.toDouble();
    // m_shown keeps the fraction for the animation, while the height is rounded: 10.4 becomes 10.
    setFixedHeight(int(std::lround(m_shown)));
  });
}

// Joins the toast of its window once it is shown inside it, not while it is being built.
void ToastDockArea::showEvent(QShowEvent *) {
  // Later shows must not connect a second time.
  if (m_joined) return;
  m_joined = true;
  ToastView *view = toastViewFor(this);
  if (ToastCenter *center = view ? view->center() : nullptr) {
    // The sender is alive whenever it emits; the connection dies with either side.
    connect(center, &ToastCenter::changed, this, [this, center] { follow(center->lift()); });
    // The signal tells only of later changes, so the present lift is taken over here.
    follow(center->lift());
  }
  addToastInsetArea(this, ToastInsetArea::Kind::dock);
}

QSize ToastDockArea::sizeHint() const {
  return {0, int(std::lround(m_shown))};
}

void ToastDockArea::follow(double lift) {
  // An unchanged lift must not restart a growth that is under way.
  if (lift == m_lift) return;
  m_lift = lift;
  m_grow->stop();
  if (animationsDisabled(this)) {
    m_shown = lift;
    setFixedHeight(int(std::lround(lift)));
    return;
  }
  // Starts from the height reached so far: if the lift falls to 0 while 25 is shown, it runs from
  // 25 to 0 without a jump.
  m_grow->setStartValue(m_shown);
  m_grow->setEndValue(lift);
  m_grow->start();
}

}  // namespace tuvo
