/*
 * Computes a rectangle around the lines of a text range and paints it as a fading overlay on the
 * field's viewport. The constructor starts the animation; each animation step or scroll schedules
 * a repaint, and each paint asks the band callback again and shifts the answer by the scroll
 * offset.
 */
#include "editor/field/views/flash_highlight.h"

#include "editor/field/views/editor_text_field.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace tuvo {

std::optional<QRectF> flashBandRect(const EditorTextField &field, markdown::TextRange range, const QString &text) {
  // Clamped first, because the loops below index into the text and the range may reach past its
  // end.
  qsizetype start = std::clamp<qsizetype>(range.start, 0, text.size());
  qsizetype end = std::clamp<qsizetype>(range.end, start, text.size());
  while (start < end && text[start] == u'\n') ++start;
  while (end > start && text[end - 1] == u'\n') --end;
  // A range over just the two breaks in "a\n\nb" shrinks to nothing and gives no band, while a
  // range that was empty from the start still marks the line it stands on.
  if (start >= end && range.end > range.start) return std::nullopt;
  const std::optional<QRectF> first = field.caretRectFor({start, TextAffinity::Downstream});
  const std::optional<QRectF> firstRow = field.rowRectAt({start, TextAffinity::Downstream});
  // Where a line wraps, one offset belongs to two rows. Upstream picks the row that ends there;
  // downstream would stretch the band over the following row.
  const std::optional<QRectF> lastRow = field.rowRectAt({end, TextAffinity::Upstream});
  if (!first || !firstRow || !lastRow) return std::nullopt;
  const double left = field.fieldStyle().sidePadding;
  const double width = std::max(0.0, field.viewport()->width() - 2 * left);
  return QRectF(left, firstRow->top(), width, lastRow->bottom() - firstRow->top());
}

FlashHighlight::FlashHighlight(EditorTextField &field, FlashTarget target, std::function<std::optional<QRectF>()> band,
                               QColor colour)
    : QWidget(field.viewport()), m_field(field), m_target(std::move(target)), m_band(std::move(band)),
      m_colour(colour) {
  setObjectName(QStringLiteral("note-flash"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  m_colour.setAlphaF(m_colour.alphaF() / 2);
  setGeometry(field.viewport()->rect());
  // No layout manages the overlay, so it watches the viewport's resize events to keep covering it.
  field.viewport()->installEventFilter(this);
  connect(&field, &EditorTextField::scrolled, this, [this] { update(); });
  m_animation = new QVariantAnimation(this);
  m_animation->setDuration(kDurationMs);
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
  m_animation->start();
  show();
  raise();
}

double FlashHighlight::progress() const {
  // A finished animation counts as 1.0, at which paintEvent draws nothing; the widget itself stays
  // in place.
  return m_animation->state() == QAbstractAnimation::Running ? m_animation->currentValue().toDouble() : 1.0;
}

std::optional<QRectF> FlashHighlight::shownBand() const {
  const std::optional<QRectF> band = m_band ? m_band() : std::nullopt;
  if (!band) return std::nullopt;
  return band->translated(0, -m_field.scrollOffset());
}

void FlashHighlight::paintEvent(QPaintEvent *) {
  const std::optional<QRectF> band = shownBand();
  const double t = progress();
  if (!band || t >= 1.0) return;
  // Full strength at first, fading out over the second half.
  QColor c = m_colour;
  // At t = 0.25 the factor is capped at 1; at t = 0.75 it is 2 * 0.25 = 0.5.
  c.setAlphaF(float(m_colour.alphaF() * std::min(1.0, 2.0 * (1.0 - t))));
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(band->adjusted(-6, -2, 6, 2), 6, 6);
}

bool FlashHighlight::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field.viewport() && event->type() == QEvent::Resize) setGeometry(m_field.viewport()->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
