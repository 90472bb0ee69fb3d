#pragma once

// Other people's carets, selections and name labels over a shared note's text. Their
// offsets refer to the text they last saw, which may lag behind the local one.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QPainter;

namespace tuvo {

struct CoEditorCaret {
  QString userKey;
  QString colourKey;
  QString displayName;
  qsizetype anchor = 0;
  qsizetype head = 0;
  // Shown faintly and never named.
  bool dimmed = false;
  friend bool operator==(const CoEditorCaret &, const CoEditorCaret &) = default;
};

struct PresenceState {
  QString text;  // the text the carets' offsets refer to
  QList<CoEditorCaret> carets;
  friend bool operator==(const PresenceState &, const PresenceState &) = default;
};

// An offset of `presenceText` moved onto `currentText` over the one edit between them.
[[nodiscard]] qsizetype mapPresenceOffset(qsizetype offset, QStringView presenceText, QStringView currentText);

// Where the text is, in the painter's coordinates.
struct PresenceGeometry {
  QRectF field;  // what shows of the field
  std::function<std::optional<QRectF>(qsizetype offset)> caretRect;
  std::function<QList<QRectF>(qsizetype from, qsizetype to)> textBoxes;
  // A caret or selection inside a drawn table; none or empty outside tables.
  std::function<std::optional<QRectF>(qsizetype offset)> tableCaret;
  std::function<QList<QRectF>(qsizetype anchor, qsizetype head)> tableSelection;
};

struct PresencePaintPlan {
  struct Fill {
    QRectF rect;
    QColor colour;
  };
  struct Label {
    QString userKey;
    QRectF box;
    bool above = false;
    QString text;  // cut to the label's room
    QPointF textAt;
    QColor colour;
  };
  QList<Fill> selections;
  QList<Fill> carets;
  QList<Fill> tabs;
  QList<Label> labels;
  [[nodiscard]] bool empty() const { return selections.isEmpty() && carets.isEmpty(); }
};

class PresencePainter {
public:
  // Before the window's zoom, as every length of the painter's.
  static constexpr double kLabelMaxWidth = 160;
  static constexpr double kSelectionOpacity = 0.22;
  static constexpr double kDimmedSelectionOpacity = 0.10;
  static constexpr double kDimmedCaretOpacity = 0.45;

  void setState(PresenceState state) { m_state = std::move(state); }
  [[nodiscard]] const PresenceState &state() const { return m_state; }
  void setNamed(QSet<QString> userKeys) { m_named = std::move(userKeys); }
  void setPointer(std::optional<QPointF> pointer) { m_pointer = pointer; }
  void setDark(bool dark) { m_dark = dark; }
  // The label's font at the zoom.
  void setLabelFont(const QFont &font);
  // The window's zoom: the carets' bars, tabs, labels and the pointer's slop are drawn at it.
  void setZoom(double zoom);
  [[nodiscard]] double zoom() const { return m_zoom; }
  // The painter's own width: labels stay inside it.
  void setWidth(double width) { m_width = width; }

  [[nodiscard]] PresencePaintPlan plan(const PresenceGeometry &geometry, QStringView currentText);
  void paint(QPainter &painter, const PresencePaintPlan &plan) const;
  void paint(QPainter &painter, const PresenceGeometry &geometry, QStringView currentText);

private:
  struct LaidLabel {
    QString text;
    QSizeF size;
  };
  const LaidLabel &label(const QString &name);

  PresenceState m_state;
  QSet<QString> m_named;
  std::optional<QPointF> m_pointer;
  bool m_dark = false;
  QFont m_labelFont;
  double m_zoom = 1;
  double m_width = 0;
  QHash<QString, LaidLabel> m_labels;
};

}  // namespace tuvo
