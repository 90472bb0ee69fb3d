#pragma once

// Several changes to a note's text made at once, every offset referring to the text before
// any of them: format spans and attachments move with the text around them.
#include "attachments/attachment.h"
#include "model/format_span.h"

#include <QList>
#include <QString>

namespace tuvo {

// [start, end) of the body, start <= end, becomes `text`.
struct TextReplacement {
  qsizetype start = 0;
  qsizetype end = 0;
  QString text;
};

struct ReplacedText {
  QString body;
  QList<FormatSpan> spans;
  QList<Attachment> attachments;
};

// `replacements` sorted by start and not overlapping (the caller's promise). A span bound inside
// a replaced range goes to the end of the new text, one at or after its end moves with it, one
// at or before its start stays: text typed where a span starts joins it, where it ends does not.
[[nodiscard]] ReplacedText applyTextReplacements(const QString &body, const QList<FormatSpan> &spans,
                                                 const QList<Attachment> &attachments,
                                                 const QList<TextReplacement> &replacements);

}  // namespace tuvo
