#pragma once

// Blocks written as HTML for other applications (the HTML flavour of a copy).
#include "formats/blocks/block.h"

#include <QMap>
#include <QString>

namespace tuvo {

class HtmlWriter {
public:
  [[nodiscard]] QString write(const Blocks &blocks);

private:
  void writeBlock(const Block &block);
  void writeRuns(const InlineRuns &runs);

  QString m_out;
};

// "&", "<", ">" and the double quote as entities, in that order.
[[nodiscard]] QString escapeHtmlAttribute(const QString &text);

// The body written as HTML with every U+FFFC replaced by the HTML given for its offset
// (nothing where none is given). The body is read as markdown when `markdown` is set, else
// line by line with its format spans.
[[nodiscard]] QString htmlWithPlaceholders(const QString &body, const QMap<qsizetype, QString> &replacements,
                                           const QList<FormatSpan> &spans, bool markdown);

}  // namespace tuvo
