#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include "core/text/search_terms.h"

class QPainter;

namespace tuvo {

struct TextStyle;

// Text cut to at most `maxLines` lines of `width`, the last one ended with an ellipsis when
// the text is longer. Offsets below the cut are those of the original text.
struct TextBlock {
  QString shown;
  QFont font;
  double width = 0;
  int maxLines = 1;
  double lineHeight = 0;  // 0: the font's own

  [[nodiscard]] QSizeF size() const;
  // Draws at `topLeft`; `runs` (offsets of the original text) take `highlight`.
  void paint(QPainter &painter, QPointF topLeft, const QColor &colour, const QList<HighlightRun> &runs = {},
             const QColor &highlight = {}) const;
};

[[nodiscard]] TextBlock layoutText(const QString &text, const QFont &font, double width, int maxLines,
                                   double lineHeight = 0);
[[nodiscard]] QFont fontOf(const TextStyle &style);
// Width of one line of text in the font, without a limit.
[[nodiscard]] double textWidth(const QString &text, const QFont &font);

}  // namespace tuvo
