#include "formats/blocks/body_conversion.h"

#include "core/text/attachment_char.h"
#include "formats/blocks/block_builder.h"
#include "formats/blocks/markdown_writer.h"
#include "formats/blocks/plain_text_writer.h"
#include "formats/html_import/import_text.h"

namespace tuvo {

ConvertedBody dropConversionImages(const ConvertedBody &body) {
  if (body.images.isEmpty()) return body;
  // before[i]: placeholders before offset i of the unreduced text.
  QList<qsizetype> before(body.text.size() + 1, 0);
  QString text;
  text.reserve(body.text.size());
  for (qsizetype i = 0; i < body.text.size(); ++i) {
    before[i + 1] = before[i] + (body.text[i] == kAttachmentChar ? 1 : 0);
    if (body.text[i] != kAttachmentChar) text += body.text[i];
  }
  QList<FormatSpan> formats;
  for (FormatSpan span : body.formats) {
    const auto at = [&](qsizetype o) { return before[std::clamp<qsizetype>(o, 0, body.text.size())]; };
    // Each end moves back by the placeholders before it: with one at offset 1, a span 2-3 becomes
    // 1-2.
    span.start -= at(span.start);
    span.end -= at(span.end);
    formats.append(span);
  }
  return {text, normalizeFormatSpans(formats, text.size()), {}};
}

ConvertedNoteBody convertNoteBody(const QString &text, const QList<FormatSpan> &formats, bool toMarkdown) {
  const ProtectedPlaceholders protectedText = protectPlaceholders(text);
  const Blocks blocks = blocksFromNote(protectedText.text, formats, !toMarkdown);
  const ConvertedBody written =
      dropConversionImages(toMarkdown ? MarkdownWriter().write(blocks) : PlainTextWriter().write(blocks));
  ConvertedNoteBody result;
  result.text = written.text;
  result.formats = toMarkdown ? QList<FormatSpan>() : written.formats;
  const qsizetype n = protectedText.positions.size();
  for (qsizetype j = 0; j < result.text.size() && n > 0; ++j) {
    const char16_t c = result.text[j].unicode();
    if (c >= protectedText.base && c < protectedText.base + n) {
      result.offsets.insert(protectedText.positions[c - protectedText.base], j);
      result.text[j] = QChar(kAttachmentChar);
    }
  }
  return result;
}

}  // namespace tuvo
