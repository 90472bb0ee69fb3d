/*
 * Reads, writes, orders and edits drawing elements as values: an edit builds a new element or
 * drawing and leaves its source as it was. JSON enters through Drawing::fromJson, which skips
 * entries it cannot read, and leaves through toJson with lengths and coordinates rounded to a
 * tenth. That rounded text is also what equality and hashing compare, cached in each element at
 * first use. Lists get into a Drawing through create, which sorts them, so nextZ can simply look
 * at the last element.
 */
#include "drawings/drawing.h"

#include "core/json/json.h"

#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The order must match DrawKind: names are looked up by enum value, and fromJson casts the index
// it finds back to the enum. The names are also the stored form, so renaming one makes saved
// elements of that kind unreadable.
constexpr std::array<QStringView, 6> kKindNames{u"pen", u"rect", u"ellipse", u"line", u"arrow", u"text"};

// Numbers too large for an integer stay decimals rather than overflowing.
std::optional<qint64> truncated(const json::Value &v) {
  if (v.isInt()) return v.toInt();
  if (!v.isDouble()) return std::nullopt;
  const double d = std::trunc(v.toDouble());
  // The limit lies just below 2^63 (about 9.22e18), which keeps the cast below defined. Fractions
  // are cut toward zero, so 3.9 gives 3 and -3.9 gives -3.
  if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return std::nullopt;
  return qint64(d);
}

}  // namespace

QString drawKindName(DrawKind kind) {
  return kKindNames[size_t(kind)].toString();
}
QString drawKindText(DrawKind kind) {
  return u"DrawKind."_s + drawKindName(kind);
}

json::Value roundedTenth(double value) {
  // For example 2.25 becomes 22.5, then 23, then 2.3, and -2.25 becomes -2.3.
  const double r = std::round(value * 10) / 10;  // std::round takes halves away from zero
  // Whole results are stored as integers, so 12.04 is written as 12. The bound stays under 2^53,
  // up to which a double holds every integer exactly.
  if (r == std::trunc(r) && std::abs(r) < 9.0e15) return json::Value(qint64(r));
  return json::Value(r);
}

DrawingElement::DrawingElement(QString id, DrawKind kind, QList<double> points, qint64 z, std::optional<quint32> colour,
                               double strokeWidth, QString text, double fontSize)
    : m_id(std::move(id)),
      m_kind(kind),
      m_points(std::move(points)),
      m_z(z),
      m_colour(colour),
      m_strokeWidth(strokeWidth),
      m_text(std::move(text)),
      m_fontSize(fontSize) {
  // A trailing x without its y is dropped, so the list holds whole pairs, as pointAt and bounds
  // expect.
  if (m_points.size() % 2) m_points.removeLast();
}

// Strict about what gives the element its shape and lenient about the rest: an unknown kind or a
// coordinate that is not finite rejects the element, while an unusable z, colour, width or font
// size falls back to 0, none, 2 and 20.
std::optional<DrawingElement> DrawingElement::fromJson(const QString &id, const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value k = o.value(u"k");
  int kind = -1;
  for (int i = 0; i < int(kKindNames.size()); ++i) {
    if (k.isString() && k.stringView() == kKindNames[size_t(i)]) kind = i;
  }
  if (kind < 0) return std::nullopt;
  const json::Value p = o.value(u"p");
  if (!p.isArray() || p.toArray().size() < 2) return std::nullopt;
  QList<double> points;
  points.reserve(p.toArray().size());
  for (const auto &v : p.toArray()) {
    if (!v.isNumber() || !std::isfinite(v.toDouble())) return std::nullopt;
    points.append(v.toDouble());
  }
  if (points.size() % 2) points.removeLast();
  const auto dk = static_cast<DrawKind>(kind);
  // A pen stroke or a text can stand on one point; the other kinds need two. A rect with [1, 2, 3]
  // has just one whole pair and is refused.
  const qsizetype needed = (dk == DrawKind::pen || dk == DrawKind::text) ? 1 : 2;
  if (points.size() / 2 < needed) return std::nullopt;
  std::optional<quint32> colour;
  // The conversion keeps the low 32 bits, so a stored -1 reads as 4294967295.
  if (auto c = truncated(o.value(u"c"))) colour = quint32(*c);
  const json::Value w = o.value(u"w");
  const json::Value f = o.value(u"f");
  const double width = (w.isNumber() && w.toDouble() > 0) ? w.toDouble() : 2.0;
  const double font = (f.isNumber() && f.toDouble() > 0) ? f.toDouble() : 20.0;
  return DrawingElement(id, dk, points, truncated(o.value(u"z")).value_or(0), colour, width, o.value(u"s").toString(),
                        font);
}

json::Object DrawingElement::toJson() const {
  json::Array p;
  p.reserve(m_points.size());
  for (double v : m_points) p.append(roundedTenth(v));
  json::Object o{{u"k"_s, drawKindName(m_kind)}, {u"p"_s, p}, {u"z"_s, m_z}};
  if (m_colour) o.insert(u"c"_s, qint64(*m_colour));
  o.insert(u"w"_s, roundedTenth(m_strokeWidth));
  // Text and font size are written for text elements alone. As equality uses this output, two
  // rects that differ only in font size are equal.
  if (m_kind == DrawKind::text) {
    o.insert(u"s"_s, m_text);
    o.insert(u"f"_s, roundedTenth(m_fontSize));
  }
  return o;
}

// Id, kind and z carry over. Going through the constructor leaves the identity key and the painted
// bounds empty, so neither cache can describe the old values.
DrawingElement DrawingElement::copyWith(const Changes &c) const {
  return DrawingElement(m_id, m_kind, c.points.value_or(m_points), m_z, c.colour.value_or(m_colour),
                        c.strokeWidth.value_or(m_strokeWidth), c.text.value_or(m_text),
                        c.fontSize.value_or(m_fontSize));
}

DrawingElement DrawingElement::translate(double dx, double dy) const {
  QList<double> moved = m_points;
  for (qsizetype i = 0; i + 1 < moved.size(); i += 2) {
    moved[i] += dx;
    moved[i + 1] += dy;
  }
  Changes c;
  c.points = moved;
  return copyWith(c);
}

QList<QPointF> DrawingElement::pointList() const {
  QList<QPointF> out;
  for (qsizetype i = 0; i + 1 < m_points.size(); i += 2) out.append({m_points[i], m_points[i + 1]});
  return out;
}

QRectF DrawingElement::bounds() const {
  if (m_points.size() < 2) return {};
  if (m_kind == DrawKind::text) {
    const auto lines = QStringView(m_text).split(u'\n');
    qsizetype longest = 0;
    for (auto l : lines) longest = std::max(longest, l.size());
    // Ten characters at size 20 give 10 * 20 * 0.55 = 110. The floor of one font size keeps empty
    // or very short text wide enough to have an area.
    const double width = std::max(double(longest) * m_fontSize * 0.55, m_fontSize);
    const double height = double(lines.size()) * m_fontSize * 1.3;
    return QRectF(m_points[0], m_points[1], width, height);
  }
  // Starting from the first point rather than from 0 keeps the origin out of the box. Stroke width
  // is not counted, so a level line has height 0.
  double left = m_points[0], right = left, top = m_points[1], bottom = top;
  for (qsizetype i = 0; i + 1 < m_points.size(); i += 2) {
    left = std::min(left, m_points[i]);
    right = std::max(right, m_points[i]);
    top = std::min(top, m_points[i + 1]);
    bottom = std::max(bottom, m_points[i + 1]);
  }
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

const QString &DrawingElement::identityKey() const {
  // An encoded array is never an empty string, so an empty key means it has not been computed yet.
  if (m_key.isEmpty()) m_key = json::encode(json::Array{m_id, toJson()});
  return m_key;
}

size_t qHash(const DrawingElement &e, size_t seed) noexcept {
  // Hashing the same key that equality compares guarantees that equal elements get equal hashes.
  return qHash(e.identityKey(), seed);
}

Drawing Drawing::create(QList<DrawingElement> elements) {
  // Ascending z puts the topmost element last. The id breaks ties, so the order does not depend on
  // how the input was arranged.
  std::stable_sort(elements.begin(), elements.end(), [](const DrawingElement &a, const DrawingElement &b) {
    if (a.z() != b.z()) return a.z() < b.z();
    return a.id() < b.id();
  });
  Drawing d;
  d.m_elements = std::move(elements);
  return d;
}

const Drawing &Drawing::empty() {
  static const Drawing kEmpty;
  return kEmpty;
}

std::optional<Drawing> Drawing::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Value elements = value.toObject().value(u"elements");
  if (!elements.isArray()) return Drawing::empty();
  QList<DrawingElement> read;
  for (const auto &entry : elements.toArray()) {
    if (!entry.isObject()) continue;
    const json::Value id = entry.toObject().value(u"id");
    // A bad entry is passed over by itself, so one damaged element does not cost the rest of the
    // drawing.
    if (!id.isString()) continue;
    if (auto e = DrawingElement::fromJson(id.toString(), entry)) read.append(std::move(*e));
  }
  return create(std::move(read));
}

json::Object Drawing::toJson() const {
  json::Array list;
  list.reserve(m_elements.size());
  for (const auto &e : m_elements) {
    json::Object o{{u"id"_s, e.id()}};
    // None of the element's own keys is "id", so this copy cannot overwrite the id set above.
    for (const auto &[k, v] : e.toJson()) o.insert(k, v);
    list.append(o);
  }
  return json::Object{{u"elements"_s, list}};
}

std::optional<DrawingElement> Drawing::elementById(const QString &id) const {
  for (const auto &e : m_elements) {
    if (e.id() == id) return e;
  }
  return std::nullopt;
}

Drawing Drawing::withoutIds(const QSet<QString> &ids) const {
  QList<DrawingElement> kept;
  for (const auto &e : m_elements) {
    if (!ids.contains(e.id())) kept.append(e);
  }
  return create(std::move(kept));
}

Drawing Drawing::withElements(const QList<DrawingElement> &elements) const {
  QList<DrawingElement> out = m_elements;
  for (const auto &e : elements) {
    // Matching against the growing list means that when the argument repeats an id, its last entry
    // wins. The final create is needed because a replacement may carry a different z.
    auto it = std::find_if(out.begin(), out.end(), [&](const DrawingElement &x) { return x.id() == e.id(); });
    if (it != out.end())
      *it = e;
    else
      out.append(e);
  }
  return create(std::move(out));
}

}  // namespace tuvo
