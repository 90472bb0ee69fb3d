#include "ui/home/views/focus_ring.h"

#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QEvent>
#include <QMetaMethod>
#include <QPainter>

namespace tuvo {

// Drawn above the child and never in the way of its input.
class FocusRing::Overlay final : public QWidget {
public:
  explicit Overlay(FocusRing *ring) : QWidget(ring), m_ring(ring) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
  void paintEvent(QPaintEvent *) override {
    const double w = m_ring->ringWidth();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(currentUiTheme(this).focusOutline.toQColor(), w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2));
  }

private:
  FocusRing *m_ring;
};

FocusRing::FocusRing(QWidget *child, QObject *listenable, QWidget *parent) : QWidget(parent), m_child(child) {
  setObjectName(QStringLiteral("focus-ring"));
  if (m_child) m_child->setParent(this);
  m_overlay = new Overlay(this);
  if (listenable) {
    const int index = listenable->metaObject()->indexOfSignal("changed()");
    if (index >= 0) {
      connect(listenable, listenable->metaObject()->method(index), m_overlay,
              m_overlay->metaObject()->method(m_overlay->metaObject()->indexOfSlot("update()")));
    }
  }
}

double FocusRing::ringWidth() const { return currentUiTheme(this).isHighContrast ? 3.0 : 2.0; }

void FocusRing::resizeEvent(QResizeEvent *) {
  if (m_child) m_child->setGeometry(rect());
  m_overlay->setGeometry(rect());
  m_overlay->raise();
}

bool FocusRing::event(QEvent *event) {
  if (event->type() == QEvent::ChildAdded && m_overlay) m_overlay->raise();
  return QWidget::event(event);
}

}  // namespace tuvo
