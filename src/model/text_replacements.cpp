#include "model/text_replacements.h"

namespace tuvo {

ReplacedText applyTextReplacements(const QString &body, const QList<FormatSpan> &spans,
                                   const QList<Attachment> &attachments, const QList<TextReplacement> &replacements) {
  ReplacedText out{body, spans, attachments};
  for (auto r = replacements.crbegin(); r != replacements.crend(); ++r) {
    const qsizetype delta = r->text.size() - (r->end - r->start);
    auto moved = [&](qsizetype bound) {
      if (bound <= r->start) return bound;
      return bound < r->end ? r->start + r->text.size() : bound + delta;
    };
    out.body.replace(r->start, r->end - r->start, r->text);
    for (FormatSpan &s : out.spans) {
      s.start = moved(s.start);
      s.end = moved(s.end);
    }
    for (Attachment &a : out.attachments) {
      if (a.offset() >= r->end) a = a.withOffset(a.offset() + delta);
    }
  }
  out.spans = normalizeFormatSpans(out.spans, out.body.size());
  return out;
}

}  // namespace tuvo
