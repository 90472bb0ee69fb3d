/*
 * Hangs a text scale on a block widget as a child object, so that widgets below can find it by
 * walking up their parents. A tooltip does that walk each time it builds its text, so a control
 * moved to another block, or a changed scale, shows in the next tooltip.
 */
#include "editor/field/views/embedded_block_support.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <cmath>

namespace tuvo {

EmbeddedBlockScope::EmbeddedBlockScope(QWidget *block, double textScale)
    : QObject(block), m_textScale(textScale > 0 ? textScale : 1) {
  setObjectName(QStringLiteral("embedded-block-scope"));
}

EmbeddedBlockScope *EmbeddedBlockScope::of(const QWidget *widget) {
  // Only direct children of each ancestor count: a scope that belongs to a neighbouring or nested
  // block must not answer for this widget.
  for (const QWidget *w = widget; w; w = w->parentWidget())
    if (auto *scope = w->findChild<EmbeddedBlockScope *>(QString(), Qt::FindDirectChildrenOnly)) return scope;
  return nullptr;
}

void EmbeddedBlockScope::setTextScale(double scale) {
  if (scale <= 0) scale = 1;
  if (scale == m_textScale) return;
  m_textScale = scale;
  emit changed();
}

BlockTooltip::BlockTooltip(QWidget *child, QString message, TooltipTrigger trigger)
    : QObject(child), m_child(child), m_message(std::move(message)), m_trigger(trigger) {
  child->installEventFilter(this);
}

QString BlockTooltip::shownText() const {
  const EmbeddedBlockScope *scope = EmbeddedBlockScope::of(m_child);
  if (!scope || scope->textScale() == 1) return m_message;
  // At scale 1.5 this is 13 * 1.5 = 19.5, rounded to 20. The message is escaped because it now
  // sits inside markup.
  const int pixels = int(std::lround(13 * scope->textScale()));
  return QStringLiteral("<span style=\"font-size:%1px\">%2</span>").arg(pixels).arg(m_message.toHtmlEscaped());
}

void BlockTooltip::show() {
  QToolTip::showText(m_child->mapToGlobal(QPoint(m_child->width() / 2, m_child->height())), shownText(), m_child);
}

bool BlockTooltip::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_child && event->type() == QEvent::ToolTip) {
    if (m_trigger == TooltipTrigger::hover)
      QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), shownText(), m_child);
    // Consumed for a manual trigger too, which leaves show() as the only way to open that tooltip.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QRectF ownRect(const QWidget &box) { return {QPointF(0, 0), QSizeF(box.size())}; }

}  // namespace tuvo
