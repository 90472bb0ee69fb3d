/*
 * Shows a calculation's result as a rounded chip that copies it on a click, and draws the dotted
 * leader line. setResult and placeAt give the chip its content, width limit and position, and
 * applyGeometry turns them into the widget's rectangle. Hovering and copying change the target
 * width, which an animation approaches through m_width, calling applyGeometry at each step. A
 * successful copy shows a tick until a timer clears it.
 */
#include "editor/note/views/calc_result_chip.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_view.h"
#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"

#include <QClipboard>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace tuvo {
namespace {

// These sizes are for a zoom of 1; they are multiplied by the zoom where they are used.
constexpr double kPadX = CalcResultChip::kPaddingX;
constexpr double kPadY = 5;
constexpr double kLineHeight = 16;
constexpr double kTick = 12;
constexpr double kTickGap = 4;

QEasingCurve chipCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  return curve;
}

}  // namespace

CalcResultChip::CalcResultChip(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  m_font = chipFont();
  m_animation->setDuration(130);
  m_animation->setEasingCurve(chipCurve());
  connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    m_width = v.toDouble();
    applyGeometry();
  });
}

CalcResultChip::~CalcResultChip() = default;

QFont CalcResultChip::chipFont(double zoom) {
  return FontLibrary::fontFor(makeTextStyleForWeight(400, Colour(), 13 * zoom, kLineHeight * zoom, true));
}

void CalcResultChip::setResult(const CalcLineResult &result, double maxWidth, ResultChipLook, const UiTheme &theme) {
  // Totals take the alternate set, so that they read apart from the lines they add up.
  const bool alternate = result.refersToTotal;
  const QColor text = (alternate ? theme.textStrong : theme.accentText).toQColor();
  QColor fill = (alternate ? theme.textMuted : theme.accent).toQColor();
  fill.setAlphaF(alternate ? 0.16 : 0.12);
  const bool changed = result.display != m_result.display || result.plain != m_result.plain;
  const double zoom = interfaceScale().zoom;
  // Returning early when nothing differs leaves a running width animation alone, which the code
  // below would cut short.
  if (!changed && text == m_text && fill == m_fill && std::max(0.0, maxWidth) == m_maxWidth &&
      result.refersToTotal == m_result.refersToTotal && zoom == m_zoom)
    return;
  if (zoom != m_zoom) {
    m_zoom = zoom;
    // The font must be renewed before targetWidth() below, which measures the text with it.
    m_font = chipFont(zoom);
  }
  m_text = text;
  m_fill = fill;
  m_result = result;
  m_maxWidth = std::max(0.0, maxWidth);
  // The tick goes only with a new result, not with a change of colour, limit or zoom. It is
  // cleared before the width is worked out, because naturalWidth() adds room for it.
  if (changed) m_copied = false;
  setToolTip(result.description() + QStringLiteral("\nClick to copy"));
  // A new result takes its width at once. An animation left running would overwrite m_width at its
  // next step.
  m_animation->stop();
  m_width = targetWidth();
  applyGeometry();
  update();
}

double CalcResultChip::naturalWidth() const {
  const double text = QFontMetricsF(m_font).horizontalAdvance(m_result.display);
  return std::ceil(text + (2 * kPadX + (m_copied ? kTick + kTickGap : 0)) * m_zoom);
}

double CalcResultChip::restingWidth() const { return std::min(naturalWidth(), m_maxWidth); }

double CalcResultChip::fullHeight() const { return (kLineHeight + 2 * kPadY) * m_zoom; }

double CalcResultChip::targetWidth() const {
  // Hovering raises only the limit, so a chip that already shows its full text does not grow. With
  // a limit of 100, a natural width of 90 stays 90, while one of 140 widens by up to kHoverGrowth
  // times the zoom.
  return std::min(naturalWidth(), m_maxWidth + (m_hovered ? kHoverGrowth * m_zoom : 0));
}

void CalcResultChip::placeAt(double right, double centreY, double maxHeight) {
  m_right = right;
  m_centreY = centreY;
  // The chip is never lower than a line of text nor higher than its full height. At zoom 1 that is
  // 16 to 26, so a maxHeight of 10 gives 16, 20 gives 20 and 40 gives 26.
  m_height = std::clamp(maxHeight, kLineHeight * m_zoom, fullHeight());
  applyGeometry();
}

void CalcResultChip::applyGeometry() {
  const double h = m_height > 0 ? m_height : fullHeight();
  // The right edge is fixed, so a wider chip grows to the left. toAlignedRect rounds outwards, so
  // fractions do not cut into the chip.
  setGeometry(QRectF(m_right - m_width, m_centreY - h / 2, m_width, h).toAlignedRect());
}

void CalcResultChip::animateWidth() {
  m_animation->stop();
  // Starting from the current width keeps the chip from jumping when the pointer leaves halfway
  // through the growth.
  m_animation->setStartValue(m_width);
  m_animation->setEndValue(targetWidth());
  m_animation->start();
}

QSize CalcResultChip::sizeHint() const { return QSizeF(restingWidth(), fullHeight()).toSize(); }

void CalcResultChip::copy() {
  const QString text = m_result.plain.isEmpty() ? m_result.display : m_result.plain;
  bool written = false;
  if (m_clipboardWriter) {
    written = m_clipboardWriter(text);
  } else {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // setText reports no result, so the text is read back to learn whether the copy worked.
    written = clipboard->text() == text;
  }
  if (!isVisible()) return;
  if (!written) {
    showToast(this, {QStringLiteral("Couldn't copy to clipboard"), {}, {}, iconWarning(), true});
    return;
  }
  m_copied = true;
  // Each copy takes a new number, which its timer carries. After a second copy within kCopiedMs,
  // the first timer no longer matches and the tick stays for the second one's full time.
  const int generation = ++m_copyGeneration;
  showToast(this, {QStringLiteral("Copied ") + text});
  animateWidth();
  update();
  // The timer dies with the chip; a later copy arms its own.
  QTimer::singleShot(kCopiedMs, this, [this, generation] { clearCopied(generation); });
}

void CalcResultChip::clearCopied(int generation) {
  if (!isVisible() || generation != m_copyGeneration) return;
  m_copied = false;
  animateWidth();
  update();
}

void CalcResultChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = rect();
  const double radius = box.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_fill);
  painter.drawRoundedRect(box, radius, radius);
  const double k = m_zoom;
  // The text line keeps its height and the padding gives way: at zoom 1, a box 26 high leaves 5
  // above and below, one 20 high leaves 2.
  const double padY = std::max(0.0, (box.height() - kLineHeight * k) / 2);
  QRectF inner = box.adjusted(kPadX * k, padY, -kPadX * k, -padY);
  if (m_copied) {
    const double tick = kTick * k;
    paintGlyph(painter, iconTick(), QRectF(inner.left(), inner.center().y() - tick / 2, tick, tick), m_text);
    inner.setLeft(inner.left() + tick + kTickGap * k);
  }
  painter.setFont(m_font);
  painter.setPen(m_text);
  // The extra half pixel keeps a text that just fits from being shortened over a rounding
  // difference.
  const QString shown = QFontMetricsF(m_font).elidedText(m_result.display, Qt::ElideRight, inner.width() + 0.5);
  painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void CalcResultChip::enterEvent(QEnterEvent *) {
  m_hovered = true;
  // The widened chip may reach over its sibling widgets, so it comes to the front first.
  raise();
  animateWidth();
}

void CalcResultChip::leaveEvent(QEvent *) {
  m_hovered = false;
  animateWidth();
}

void CalcResultChip::mouseReleaseEvent(QMouseEvent *event) {
  // Releasing outside the chip cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) copy();
}

// Mouse events pass through the line to whatever lies beneath it.
ResultLeader::ResultLeader(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ResultLeader::setColour(const QColor &colour) {
  if (colour == m_colour) return;
  m_colour = colour;
  update();
}

void ResultLeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  QPen pen(m_colour, 1);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  // The half puts the one-pixel line on the middle of a pixel row: a height of 5 or 4 gives y =
  // 2.5.
  const double y = std::floor(height() / 2.0) + 0.5;
  painter.drawLine(QPointF(0, y), QPointF(width(), y));
}

}  // namespace tuvo
