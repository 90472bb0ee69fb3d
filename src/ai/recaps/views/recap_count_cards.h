#pragma once

// What of the count cards tests and the viewer look into: the bar chart and the
// calendar block.
#include "ai/recaps/views/recap_palette.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace tuvo {

// One bar per value over its axis label, the value above it; the highlighted one stands out.
class RecapBarChart final : public QWidget {
  Q_OBJECT

public:
  struct Input {
    QList<qint64> values;
    QStringList axisLabels;
    QStringList spokenLabels;
    std::optional<qsizetype> highlighted;
    int height = 214;
    int barWidth = 32;
  };
  RecapBarChart(Input input, const RecapPalette &palette, QWidget *parent = nullptr);

  // The drawn height of each bar.
  [[nodiscard]] QList<double> barHeights() const;
  [[nodiscard]] double barArea() const;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  [[nodiscard]] QRectF column(qsizetype i) const;
  // One label line: 14 px at the text scale.
  [[nodiscard]] double labelLine() const { return 14 * m_text; }

  Input m_in;
  double m_text;
  RecapPalette m_palette;
  QList<QWidget *> m_spoken;
};

// The month's weekday initials, the day cells in weeks and the legend.
class RecapCalendarBlock final : public QWidget {
  Q_OBJECT

public:
  RecapCalendarBlock(QDate firstDay, int weekStart, QList<qint64> counts, const RecapPalette &palette,
                     QWidget *parent = nullptr);

  [[nodiscard]] int blanks() const { return m_blanks; }
  [[nodiscard]] QString initials() const { return m_initials; }
  // The cell of day `day` (from 1), in the block's coordinates.
  [[nodiscard]] QRect cellRect(int day) const;
  [[nodiscard]] QColor cellFill(int day) const;
  [[nodiscard]] QColor dayNumberColour(int day) const;

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  // The initials' and the legend's line: 14 px at the text scale.
  [[nodiscard]] int textLine() const;

  double m_text;
  QDate m_first;
  QList<qint64> m_counts;
  qint64 m_max = 0;
  int m_blanks = 0;
  QString m_initials;
  RecapPalette m_palette;
};

}  // namespace tuvo
