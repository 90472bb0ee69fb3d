/*
 * Rewrites a style sheet written at 100 % to a given scale by matching text, without a full parse.
 * Each value is scaled by a factor picked from its property name, and what lies between the values
 * is copied as it stands. A view keeps its 100 % sheet as a dynamic property, so later scale
 * changes start from the original numbers and rounding does not add up.
 */
#include "kit/theme/views/scaled_style_sheet.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_refit.h"

#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace tuvo {

namespace {

constexpr char kSheetKey[] = "tuvoScaledStyleSheet";

enum class Follows { zoom, text, nothing };

Follows followsFor(QStringView property) {
  if (property == u"font-size") return Follows::text;
  // The radius exception covers border-radius and single corners such as border-top-left-radius,
  // which follow the zoom, while border and border-top do not.
  const bool lineWidth = (property.startsWith(u"border") && !property.contains(u"radius")) ||
                         property.startsWith(u"outline");
  return lineWidth ? Follows::nothing : Follows::zoom;
}

QString scaledValue(const QString &value, double factor) {
  static const QRegularExpression length(QStringLiteral("(\\d+(?:\\.\\d+)?)px"));
  QString out;
  qsizetype from = 0;
  for (auto it = length.globalMatch(value); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(value).mid(from, m.capturedStart() - from);
    // Whole pixels, halves away from zero: 7px at 1.25 is 8.75 and becomes 9px, 1px is 1.25 and
    // stays 1px.
    out += QString::number(std::lround(m.captured(1).toDouble() * factor)) + QStringLiteral("px");
    from = m.capturedEnd();
  }
  out += QStringView(value).mid(from);
  return out;
}

}  // namespace

QString scaledStyleSheet(const QString &sheetAt100, const InterfaceScale &scale) {
  // A declaration's property and value; a selector's pseudo-state matches too but holds no length.
  static const QRegularExpression declaration(QStringLiteral("([A-Za-z-]+)(\\s*:\\s*)([^;{}]*)"));
  QString out;
  qsizetype from = 0;
  for (auto it = declaration.globalMatch(sheetAt100); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    const QString property = m.captured(1).toLower();
    const Follows follows = followsFor(property);
    // Leaving from where it is makes the next copy, or the tail after the loop, carry this
    // declaration over unchanged.
    if (follows == Follows::nothing) continue;
    const double factor = follows == Follows::text ? scale.textFactor() : scale.zoom;
    out += QStringView(sheetAt100).mid(from, m.capturedStart(3) - from);
    out += scaledValue(m.captured(3), factor);
    from = m.capturedEnd(3);
  }
  out += QStringView(sheetAt100).mid(from);
  return out;
}

void setScaledStyleSheet(QWidget &view, const QString &sheetAt100) {
  refit::followInterfaceScale();
  view.setProperty(kSheetKey, sheetAt100);
  view.setStyleSheet(scaledStyleSheet(sheetAt100, interfaceScale()));
}

namespace refit {

void refitStyleSheet(QWidget &view) {
  const QVariant sheet = view.property(kSheetKey);
  // The listener passes in every widget, including those that never kept a sheet.
  if (!sheet.isValid()) return;
  const QString scaled = scaledStyleSheet(sheet.toString(), interfaceScale());
  // Setting a sheet polishes the view again: only when it changes.
  if (scaled != view.styleSheet()) view.setStyleSheet(scaled);
}

}  // namespace refit

}  // namespace tuvo
