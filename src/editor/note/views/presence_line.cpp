/*
 * Paints a single row of coloured dots and names for the people it is given, and hides itself
 * while there are none. New people or colours only change stored state and ask for a repaint.
 * Painting then walks the list from left to right, each position following from the widths before
 * it.
 */
#include "editor/note/views/presence_line.h"

#include "kit/colours.h"
#include "kit/theme/interface_scale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {
// Before the window's zoom.
constexpr double kDot = 8;
constexpr double kGap = 4;
constexpr double kFontSize = 12;
}  // namespace

PresenceLine::PresenceLine(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("presence-line"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void PresenceLine::setPeople(QList<FooterCoEditor> people) {
  // An equal list changes neither visibility nor picture, so it costs no repaint.
  if (people == m_people) return;
  m_people = std::move(people);
  setAccessibleName(text());
  setVisible(!m_people.isEmpty());
  update();
}

void PresenceLine::setColours(const QColor &text, bool dark) {
  m_text = text;
  m_dark = dark;
  update();
}

QString PresenceLine::text() const {
  QStringList names;
  for (const FooterCoEditor &person : m_people) names << person.name;
  return names.join(QStringLiteral(", "));
}

void PresenceLine::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const InterfaceScale &scale = interfaceScale();
  QFont font = painter.font();
  // QFont refuses pixel sizes below 1, which a very small zoom could round to.
  font.setPixelSize(std::max(1, int(std::lround(scale.textSize(kFontSize)))));
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const double dot = scale.length(kDot);
  const double gap = scale.length(kGap);
  double x = 0;
  for (const FooterCoEditor &person : std::as_const(m_people)) {
    if (x > width()) break;
    painter.setPen(Qt::NoPen);
    painter.setBrush(personColour(person.id, m_dark));
    painter.drawEllipse(QRectF(x, (height() - dot) / 2, dot, dot));
    x += dot + gap;
    painter.setPen(m_text);
    const double w = metrics.horizontalAdvance(person.name);
    // The spare pixel keeps a fractional width from clipping the last letter.
    painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, person.name);
    // Unscaled, a name 20 wide puts the next dot 8 + 4 + 20 + 8 = 40 further on.
    x += w + 2 * gap;
  }
}

}  // namespace tuvo
