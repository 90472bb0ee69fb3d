/*
 * Turns a drawing into SVG text in two passes over its elements: the first joins their bounds into
 * the viewBox, which the opening tag needs before any child is written, and the second appends the
 * markup of each element. SvgTag gathers a tag as text, and coordinates and sizes go through
 * svgNumber, so they come out rounded to tenths. Fill, line caps and joins are set once on the
 * root and inherited, which is why text sets a fill of its own.
 */
#include "drawings/drawing_svg.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The ampersand goes first, as the later replacements add ampersands of their own that would
// otherwise be escaped a second time.
QString svgEscaped(QString text) {
  text.replace(u'&', u"&amp;"_s);
  text.replace(u'<', u"&lt;"_s);
  text.replace(u'>', u"&gt;"_s);
  text.replace(u'"', u"&quot;"_s);
  return text;
}

// Builds one element: attributes in the order they are added.
class SvgTag {
public:
  explicit SvgTag(QString name) : m_name(std::move(name)) { m_text = u"<"_s + m_name; }
  // The value goes in as it is, so text that may hold quotes or angle brackets must pass through
  // svgEscaped first, as ids do.
  SvgTag &attr(QStringView name, const QString &value) {
    m_text.append(u' ').append(name).append(u"=\""_s).append(value).append(u'"');
    return *this;
  }
  SvgTag &num(QStringView name, double value) { return attr(name, svgNumber(value)); }
  SvgTag &strokePair(const DrawingElement &e) {
    attr(u"stroke", svgColour(e.colour()));
    return num(u"stroke-width", e.strokeWidth());
  }
  [[nodiscard]] QString empty() const { return m_text + u"/>"_s; }
  [[nodiscard]] QString with(const QString &content) const {
    return m_text + u">"_s + content + u"</"_s + m_name + u'>';
  }

private:
  QString m_name;
  // The opening tag without its end, so attributes can be added until empty() or with() returns a
  // closed copy.
  QString m_text;
};

QString svgPair(double x, double y) {
  return svgNumber(x) + u","_s + svgNumber(y);
}

QString svgOf(const DrawingElement &e) {
  const QString id = svgEscaped(e.id());
  const QRectF b = e.bounds();
  switch (e.kind()) {
    case DrawKind::pen: {
      QStringList points;
      for (const QPointF &p : e.pointList()) points.append(svgPair(p.x(), p.y()));
      return SvgTag(u"polyline"_s).attr(u"id", id).attr(u"points", points.join(u' ')).strokePair(e).empty();
    }
    case DrawKind::rect:
      return SvgTag(u"rect"_s)
          .attr(u"id", id)
          .num(u"x", b.left())
          .num(u"y", b.top())
          .num(u"width", b.width())
          .num(u"height", b.height())
          .strokePair(e)
          .empty();
    case DrawKind::ellipse:
      return SvgTag(u"ellipse"_s)
          .attr(u"id", id)
          .num(u"cx", b.center().x())
          .num(u"cy", b.center().y())
          .num(u"rx", b.width() / 2)
          .num(u"ry", b.height() / 2)
          .strokePair(e)
          .empty();
    case DrawKind::line:
    case DrawKind::arrow: {
      // Two points are four numbers; with fewer, the element adds nothing to the document.
      if (e.points().size() < 4) return {};
      const QPointF a = e.pointAt(0);
      const QPointF q = e.pointAt(1);
      SvgTag line(u"line"_s);
      // An arrow carries its id and stroke on the group instead, so shaft and head inherit one
      // stroke and the id appears once.
      if (e.kind() == DrawKind::line) line.attr(u"id", id);
      line.num(u"x1", a.x()).num(u"y1", a.y()).num(u"x2", q.x()).num(u"y2", q.y());
      if (e.kind() == DrawKind::line) return line.strokePair(e).empty();
      const double theta = std::atan2(q.y() - a.y(), q.x() - a.x());
      // For a shaft from (0,0) to (100,0) of width 2, h is 10 and theta 0: the barbs end about 9.0
      // back from the tip and 4.3 to either side, written as 91,-4.3 and 91,4.3.
      const double h = std::max(4 * e.strokeWidth(), 10.0);
      const QString head = svgPair(q.x() - std::cos(theta + 0.45) * h, q.y() - std::sin(theta + 0.45) * h) + u' ' +
                           svgPair(q.x(), q.y()) + u' ' +
                           svgPair(q.x() - std::cos(theta - 0.45) * h, q.y() - std::sin(theta - 0.45) * h);
      return SvgTag(u"g"_s).attr(u"id", id).strokePair(e).with(line.empty() +
                                                                SvgTag(u"polyline"_s).attr(u"points", head).empty());
    }
    case DrawKind::text: {
      if (e.points().size() < 2) return {};
      const QPointF a = e.pointAt(0);
      QString lines;
      const QStringList parts = e.text().split(u'\n');
      for (qsizetype i = 0; i < parts.size(); ++i) {
        // Repeating x brings each line back to the left edge, while dy is relative: at size 20 the
        // first line drops 20 from y and each later one 26 more.
        lines += SvgTag(u"tspan"_s)
                     .num(u"x", a.x())
                     .num(u"dy", i == 0 ? e.fontSize() : 1.3 * e.fontSize())
                     .with(svgEscaped(parts[i]));
      }
      return SvgTag(u"text"_s)
          .attr(u"id", id)
          .num(u"x", a.x())
          .num(u"y", a.y())
          .num(u"font-size", e.fontSize())
          .attr(u"fill", svgColour(e.colour()))
          .attr(u"stroke", u"none"_s)
          .with(lines);
    }
  }
  return {};
}

}  // namespace

QString svgNumber(double value) {
  const double r = std::round(value * 10) / 10;  // halves away from zero
  // NaN and infinities have no SVG number form, so they are written as 0.
  if (!std::isfinite(r)) return u"0"_s;
  if (r == std::trunc(r)) {
    if (r == 0) return u"0"_s;  // also minus zero
    return QString::number(r, 'f', 0);
  }
  return QString::number(r, 'f', QLocale::FloatingPointShortest);
}

QString svgColour(const std::optional<quint32> &colour) {
  if (!colour) return u"currentColor"_s;
  // The mask drops the top byte and the padding restores leading zeros: 0xFF00000A gives "a", then
  // "#00000a".
  return u"#"_s + QString::number(*colour & 0xFFFFFFu, 16).rightJustified(6, u'0');
}

QString drawingToSvg(const Drawing &drawing) {
  QRectF box(0, 0, 400, 300);
  if (!drawing.isEmpty()) {
    box = {};
    // The first element sets the box outright; joined to the default one at (0,0), a drawing far
    // from the origin would be stretched back to it.
    bool first = true;
    for (const DrawingElement &e : drawing.elements()) {
      const double g = e.strokeWidth() + 4;
      const QRectF b = e.bounds();
      // A zero-sized rectangle must still count, so no QRectF::united (it skips null rectangles).
      const double l = b.left() - g, t = b.top() - g, r = b.right() + g, bt = b.bottom() + g;
      if (first) {
        box = QRectF(QPointF(l, t), QPointF(r, bt));
        first = false;
      } else {
        box = QRectF(QPointF(std::min(box.left(), l), std::min(box.top(), t)),
                     QPointF(std::max(box.right(), r), std::max(box.bottom(), bt)));
      }
    }
  }
  QString out = u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\""_s + svgNumber(box.left()) + u' ' +
                svgNumber(box.top()) + u' ' + svgNumber(box.width()) + u' ' + svgNumber(box.height()) +
                u"\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"_s;
  for (const DrawingElement &e : drawing.elements()) out += svgOf(e);
  return out + u"</svg>"_s;
}

}  // namespace tuvo
