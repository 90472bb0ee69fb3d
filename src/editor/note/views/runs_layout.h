#pragma once

#include "editor/markdown/styling/run_style.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace tuvo {

struct TitleRun {
  QString text;
  markdown::RunStyle style;
};

// A few styled runs laid out as the note's lines are: wrapped at a width, "\n" breaking the
// line, every row as high as the tallest line height of its runs (the natural height where
// a run sets none), the leading spread evenly above and below.
class RunsLayout {
public:
  RunsLayout(const QList<TitleRun> &runs, double width, double textScale);
  ~RunsLayout();
  RunsLayout(const RunsLayout &) = delete;
  RunsLayout &operator=(const RunsLayout &) = delete;

  [[nodiscard]] const QList<double> &rowHeights() const { return m_rows; }
  [[nodiscard]] double height() const;
  void draw(QPainter &painter, QPointF origin) const;

private:
  std::unique_ptr<QTextLayout> m_layout;
  QList<double> m_rows;
};

}  // namespace tuvo
