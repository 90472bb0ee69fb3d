/*
 * Applies the replacements from last to first, so that offsets into the original body stay valid,
 * shifting spans and attachments after each one.
 */
#include "model/text_replacements.h"

#include <algorithm>

namespace tuvo {

ReplacedText applyTextReplacements(const QString &body, const QList<FormatSpan> &spans,
                                   const QList<Attachment> &attachments, const QList<TextReplacement> &replacements) {
  ReplacedText out{body, spans, attachments};
  for (auto r = replacements.crbegin(); r != replacements.crend(); ++r) {
    const qsizetype start = std::clamp<qsizetype>(r->start, 0, out.body.size());
    const qsizetype end = std::clamp<qsizetype>(r->end, start, out.body.size());
    const qsizetype delta = r->text.size() - (end - start);
    // With [2, 5) replaced by two characters, bound 2 stays, 4 becomes 4, 5 becomes 4 and 7
    // becomes 6.
    auto moved = [&](qsizetype bound) {
      if (bound <= start) return bound;
      return bound < end ? start + r->text.size() : bound + delta;
    };
    out.body.replace(start, end - start, r->text);
    for (FormatSpan &s : out.spans) {
      s.start = moved(s.start);
      s.end = moved(s.end);
    }
    for (Attachment &a : out.attachments) {
      // Unlike a span bound, an attachment exactly at an insertion point moves behind the new
      // text.
      if (a.offset() >= end) a = a.withOffset(a.offset() + delta);
    }
  }
  out.spans = normalizeFormatSpans(out.spans, out.body.size());
  return out;
}

}  // namespace tuvo
