#pragma once

// A short-lived band over the lines of a range that the editor points out. It takes no room
// and no pointer; it follows the field's scrolling.

#include "editor/markdown/editing/editor_text_value.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tuvo {

class EditorTextField;

// The range and the text it was taken from: a new target is a new highlight.
struct FlashTarget {
  markdown::TextRange range;
  QString text;
  friend bool operator==(const FlashTarget &, const FlashTarget &) = default;
};

// From the top of the range's first line to the bottom of its last, across the text column,
// leaving out line breaks at either end; in the field's content coordinates. None when the
// lines are not laid out or the range holds only line breaks.
[[nodiscard]] std::optional<QRectF> flashBandRect(const EditorTextField &field, markdown::TextRange range,
                                                  const QString &text);

class FlashHighlight final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kDurationMs = 1500;

  // Over the field's viewport; `band` gives the rectangle in content coordinates.
  FlashHighlight(EditorTextField &field, FlashTarget target, std::function<std::optional<QRectF>()> band,
                 QColor colour);
  [[nodiscard]] const FlashTarget &target() const { return m_target; }
  [[nodiscard]] double progress() const;
  // The band as painted now, in viewport coordinates.
  [[nodiscard]] std::optional<QRectF> shownBand() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  EditorTextField &m_field;
  FlashTarget m_target;
  std::function<std::optional<QRectF>()> m_band;
  QColor m_colour;
  QVariantAnimation *m_animation;
};

}  // namespace tuvo
