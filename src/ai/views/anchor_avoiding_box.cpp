/*
 * Hides or shows one child by comparing screen heights of the box and an anchor that may sit
 * elsewhere in the widget tree. The box's own events, the anchor's events through a filter, and a
 * new child or anchor all lead to refresh(), which asks covered() afresh and sets the child's
 * visibility.
 */
#include "ai/views/anchor_avoiding_box.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tuvo {

AnchorAvoidingBox::AnchorAvoidingBox(QWidget *anchor, QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  setAnchor(anchor);
}

void AnchorAvoidingBox::setChild(QWidget *child) {
  if (m_child == child) return;
  // The box owns its child: the old one is deleted at once, so callers must not keep using it.
  delete m_child.data();
  m_child = child;
  if (child) {
    child->setParent(this);
    layout()->addWidget(child);
  }
  refresh();
}

void AnchorAvoidingBox::setAnchor(QWidget *anchor) {
  if (m_anchor) m_anchor->removeEventFilter(this);
  disconnect(m_anchorGone);
  m_anchor = anchor;
  if (anchor) {
    anchor->installEventFilter(this);
    // A widget tells it is going before its guards are cleared.
    m_anchorGone = connect(anchor, &QObject::destroyed, this, [this] {
      m_anchor = nullptr;
      refresh();
    });
  }
  refresh();
}

bool AnchorAvoidingBox::covered() const {
  QWidget *anchor = m_anchor.data();
  if (!anchor || !anchor->isVisible() || anchor->size().isEmpty()) return false;
  // With the box's top at screen height 100 the line is at 156: an anchor starting at 150 covers
  // the child, one at exactly 156 doesn't.
  const int y1 = mapToGlobal(QPoint(0, kKeptClear)).y();
  const int y2 = anchor->mapToGlobal(QPoint(0, 0)).y();
  return y1 > y2;
}

bool AnchorAvoidingBox::childPainted() const {
  const QWidget *child = m_child.data();
  return child && !child->isHidden() && isVisible();
}

void AnchorAvoidingBox::refresh() {
  ++m_repaints;
  // The child keeps its place in the layout: the box keeps its size while it is hidden.
  if (QWidget *child = m_child.data()) {
    setMinimumSize(child->minimumSize());
    const bool show = !covered();
    // Acts only on a change. isHidden() reads the child's own flag, so this also works before the
    // box is shown.
    if (child->isHidden() == show) child->setVisible(show);
  }
  update();
}

bool AnchorAvoidingBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_anchor) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::Hide:
        refresh();
        break;
      default:
        break;
    }
  }
  // The filter only watches; false lets the anchor handle its event as usual.
  return false;
}

void AnchorAvoidingBox::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  refresh();
}

void AnchorAvoidingBox::moveEvent(QMoveEvent *event) {
  QWidget::moveEvent(event);
  refresh();
}

void AnchorAvoidingBox::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  refresh();
}

}  // namespace tuvo
