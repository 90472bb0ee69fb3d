#include "editor/markdown/views/qt_text_measurer.h"

#include "editor/markdown/views/run_format.h"

#include <QTextLayout>

namespace tuvo::markdown {

double QtTextMeasurer::advance(const QList<MeasureRun> &runs, double textScale) const {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  for (const MeasureRun &r : runs) {
    if (r.text.isEmpty()) continue;
    formats.append({static_cast<int>(text.size()), static_cast<int>(r.text.size()), runFormat(r.style, textScale)});
    text += r.text;
  }
  if (text.isEmpty()) return 0;
  QTextLayout layout(text);
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return 0;
  return line.cursorToX(static_cast<int>(text.size()));
}

}  // namespace tuvo::markdown
