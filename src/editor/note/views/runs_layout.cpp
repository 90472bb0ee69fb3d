/*
 * Joins styled runs into one text, lets QTextLayout wrap it and spaces the rows by the runs' own
 * line heights. The constructor does all the layout; measuring and drawing only read the finished
 * rows.
 */
#include "editor/note/views/runs_layout.h"

#include "editor/markdown/views/run_format.h"

#include <QPainter>
#include <QTextLayout>

namespace tuvo {

RunsLayout::RunsLayout(const QList<TitleRun> &runs, double width, double textScale) {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  QList<std::pair<qsizetype, double>> runEnds;  // end offset, line height or -1
  for (const TitleRun &run : runs) {
    const qsizetype start = text.size();
    text += run.text;
    formats.append({int(start), int(run.text.size()), markdown::runFormat(run.style, textScale)});
    // A run without a size counts as 15: at a text scale of 2 and a line height of 1.5 its rows
    // are 45 high.
    const double size = run.style.text.fontSize.value_or(15) * textScale;
    runEnds.append({text.size(), run.style.text.height ? size * *run.style.text.height : -1});
  }
  // The layout breaks rows at line separators, not at "\n"; same length, same offsets.
  text.replace(u'\n', QChar::LineSeparator);
  m_layout = std::make_unique<QTextLayout>(text);
  if (!formats.isEmpty()) m_layout->setFont(formats.first().format.font());
  m_layout->setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  m_layout->setTextOption(option);
  m_layout->beginLayout();
  double y = 0;
  for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
    line.setLineWidth(std::max(1.0, width));
    const qsizetype a = line.textStart();
    // A row without characters counts as one long, so it can still overlap a run.
    const qsizetype b = a + std::max(1, line.textLength());
    double height = -1;
    qsizetype runStart = 0;
    for (const auto &[end, lineHeight] : runEnds) {
      // Both ranges are half-open: a run ending at offset 5 has no say in a row starting at 5.
      if (runStart < b && end > a) height = std::max(height, lineHeight);
      runStart = end;
    }
    if (height < 0) height = line.height();
    // A 20 high line in a 30 high row starts 5 below the row's top.
    line.setPosition(QPointF(0, y + (height - line.height()) / 2));
    y += height;
    m_rows.append(height);
  }
  m_layout->endLayout();
}

RunsLayout::~RunsLayout() = default;

double RunsLayout::height() const {
  double h = 0;
  for (double r : m_rows) h += r;
  return h;
}

void RunsLayout::draw(QPainter &painter, QPointF origin) const { m_layout->draw(&painter, origin); }

}  // namespace tuvo
