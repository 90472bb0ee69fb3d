#pragma once

#include "core/json/json_value.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

namespace tuvo {

enum class DrawKind { pen, rect, ellipse, line, arrow, text };
[[nodiscard]] QString drawKindName(DrawKind kind);
[[nodiscard]] QString drawKindText(DrawKind kind);  // "DrawKind.pen"

// One element of a drawing. Equality goes by the JSON text of [id, toJson()], so values
// that round to the same tenth are the same element.
class DrawingElement {
public:
  DrawingElement(QString id, DrawKind kind, QList<double> points, qint64 z, std::optional<quint32> colour,
                 double strokeWidth, QString text = {}, double fontSize = 20);

  [[nodiscard]] static std::optional<DrawingElement> fromJson(const QString &id, const json::Value &value);
  // Without the id.
  [[nodiscard]] json::Object toJson() const;

  [[nodiscard]] const QString &id() const { return m_id; }
  [[nodiscard]] DrawKind kind() const { return m_kind; }
  [[nodiscard]] const QList<double> &points() const { return m_points; }
  [[nodiscard]] qint64 z() const { return m_z; }
  [[nodiscard]] const std::optional<quint32> &colour() const { return m_colour; }
  [[nodiscard]] double strokeWidth() const { return m_strokeWidth; }
  [[nodiscard]] const QString &text() const { return m_text; }
  [[nodiscard]] double fontSize() const { return m_fontSize; }

  struct Changes {
    std::optional<QList<double>> points = std::nullopt;
    std::optional<std::optional<quint32>> colour = std::nullopt;  // set to none clears the colour
    std::optional<double> strokeWidth = std::nullopt;
    std::optional<QString> text = std::nullopt;
    std::optional<double> fontSize = std::nullopt;
  };
  [[nodiscard]] DrawingElement copyWith(const Changes &changes) const;
  [[nodiscard]] DrawingElement translate(double dx, double dy) const;
  [[nodiscard]] QPointF pointAt(qsizetype i) const { return {m_points[2 * i], m_points[2 * i + 1]}; }
  [[nodiscard]] QList<QPointF> pointList() const;
  // An estimate in canvas units; text is measured by character count.
  [[nodiscard]] QRectF bounds() const;

  [[nodiscard]] const QString &identityKey() const;
  // The painters' measured bounds, kept with this element object: a changed element is a new
  // object and is measured again.
  [[nodiscard]] std::optional<QRectF> &paintBoundsCache() const { return m_paintBounds; }

  friend bool operator==(const DrawingElement &a, const DrawingElement &b) {
    return a.identityKey() == b.identityKey();
  }

private:
  QString m_id;
  DrawKind m_kind;
  QList<double> m_points;
  qint64 m_z;
  std::optional<quint32> m_colour;
  double m_strokeWidth;
  QString m_text;
  double m_fontSize;
  mutable QString m_key;  // computed at first use
  mutable std::optional<QRectF> m_paintBounds;

};

[[nodiscard]] size_t qHash(const DrawingElement &e, size_t seed = 0) noexcept;

// The sketch of a drawing note: elements sorted by z, then id.
class Drawing {
public:
  Drawing() = default;
  [[nodiscard]] static Drawing create(QList<DrawingElement> elements = {});
  [[nodiscard]] static const Drawing &empty();
  // Not an object gives none; an object without an "elements" list gives the empty drawing.
  [[nodiscard]] static std::optional<Drawing> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;

  [[nodiscard]] const QList<DrawingElement> &elements() const { return m_elements; }
  [[nodiscard]] bool isEmpty() const { return m_elements.isEmpty(); }
  [[nodiscard]] std::optional<DrawingElement> elementById(const QString &id) const;
  [[nodiscard]] Drawing withoutIds(const QSet<QString> &ids) const;
  [[nodiscard]] Drawing withElements(const QList<DrawingElement> &elements) const;
  [[nodiscard]] qint64 nextZ() const { return m_elements.isEmpty() ? 0 : m_elements.last().z() + 1; }

  friend bool operator==(const Drawing &a, const Drawing &b) { return a.m_elements == b.m_elements; }

private:
  QList<DrawingElement> m_elements;
};

// Rounds to one decimal with halves away from zero, as the JSON form keeps numbers.
[[nodiscard]] json::Value roundedTenth(double value);

}  // namespace tuvo
