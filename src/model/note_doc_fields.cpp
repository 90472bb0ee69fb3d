/*
 * Turns a note into the plain fields its document holds and back, and brings format spans and
 * attachments into one canonical form. The functions share no state. docFieldsOf() copies a note's
 * values as they are, and the three functions at the end rebuild formats, attachments and drawing,
 * each dropping single entries that do not read and keeping the rest. None of these calls
 * normalizeDocFormats() or docAttachmentOffsets(), so a caller that needs the canonical form has
 * to run them itself, with the text the offsets refer to.
 */
#include "model/note_doc_fields.h"

#include "core/json/json_read.h"
#include "core/text/attachment_char.h"
#include "model/format_span.h"
#include "model/note.h"

#include <algorithm>
#include <array>

namespace tuvo {

// The index is the NoteFormat value itself, so reordering that enum changes the sort order of
// spans. Unknown names give -1, which must be ruled out before indexing.
int docFormatIndex(QStringView name) {
  const std::optional<NoteFormat> format = noteFormatFromName(name);
  return format ? int(*format) : -1;
}

QList<DocFormatSpan> normalizeDocFormats(const QList<DocFormatSpan> &spans, qsizetype length) {
  std::array<QList<DocFormatSpan>, kNoteFormatCount> buckets;
  for (const DocFormatSpan &span : spans) {
    const int format = docFormatIndex(span.format);
    const qsizetype start = std::clamp<qsizetype>(span.start, 0, length);
    const qsizetype end = std::clamp<qsizetype>(span.end, 0, length);
    // Tested after clamping, so a span wholly past the end goes too: 8 to 20 in a text of 5
    // becomes 5 to 5. The format test also guards the index below.
    if (format < 0 || start >= end) continue;
    buckets[format].append({start, end, span.format});
  }
  QList<DocFormatSpan> out;
  for (auto &bucket : buckets) {
    // With the starts ascending, merging need only look at the span added last.
    std::sort(bucket.begin(), bucket.end(), [](const DocFormatSpan &a, const DocFormatSpan &b) {
      return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    // Marks where this format's spans begin in `out`. Without it, italic 3 to 8 would be merged
    // into a bold 0 to 5 added before it.
    const qsizetype first = out.size();
    for (const DocFormatSpan &span : bucket) {
      if (out.size() > first && out.last().end >= span.start) {
        // The larger end counts, as a span may lie inside the one before: 0 to 9 followed by 2 to
        // 4 stays 0 to 9. Touching spans, 0 to 3 and 3 to 5, become 0 to 5.
        out.last().end = std::max(out.last().end, span.end);
      } else {
        out.append(span);
      }
    }
  }
  // Merging left no two spans of one format with the same start, so this order has no ties.
  std::sort(out.begin(), out.end(), [](const DocFormatSpan &a, const DocFormatSpan &b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return docFormatIndex(a.format) < docFormatIndex(b.format);
  });
  return out;
}

QList<json::Object> docAttachmentOffsets(const QList<json::Object> &attachments, QStringView text) {
  QList<std::pair<qint64, json::Object>> kept;
  for (const json::Object &attachment : attachments) {
    const auto offset = json::readOptionalInt(attachment, u"offset");
    // The range tests must come before the text is indexed.
    if (!offset || *offset < 0 || *offset >= text.size() || text[*offset] != QChar(kAttachmentChar)) continue;
    // The first in the order given keeps the offset, so this has to run before sorting.
    const bool taken = std::any_of(kept.begin(), kept.end(), [&](const auto &k) { return k.first == *offset; });
    if (!taken) kept.append({*offset, attachment});
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<json::Object> out;
  out.reserve(kept.size());
  for (auto &k : kept) out.append(std::move(k.second));
  return out;
}

bool sameJsonObject(const json::Object &a, const json::Object &b) {
  // With equal sizes, finding each entry of `a` in `b` is enough; `b` has no room for another.
  if (a.size() != b.size()) return false;
  for (const auto &[key, value] : a) {
    const json::Value *other = b.find(key);
    if (!other || !(*other == value)) return false;
  }
  return true;
}

NoteDocFields docFieldsOf(const Note &note) {
  NoteDocFields fields;
  fields.text = note->body;
  for (const FormatSpan &span : note->formats)
    fields.formats.append({span.start, span.end, noteFormatName(span.format)});
  for (const Attachment &attachment : note->attachments) fields.attachments.append(attachment.toJson());
  if (note->drawing) {
    // A drawing without elements gives an empty list, not none, so noteDrawingOf() can tell it
    // from a note that has no drawing.
    QList<DocDrawingElement> elements;
    for (const DrawingElement &element : note->drawing->elements()) elements.append({element.id(), element.toJson()});
    fields.drawing = std::move(elements);
  }
  fields.createdMs = note->createdAt.toMillis();
  if (note->archivedAt) fields.archivedMs = note->archivedAt->toMillis();
  if (note->hiddenAt) fields.hiddenMs = note->hiddenAt->toMillis();
  if (note->trashedAt) fields.trashedMs = note->trashedAt->toMillis();
  return fields;
}

QList<FormatSpan> noteFormatsOf(const NoteDocFields &fields) {
  QList<FormatSpan> out;
  for (const DocFormatSpan &span : fields.formats)
    if (const std::optional<NoteFormat> format = noteFormatFromName(span.format))
      out.append(FormatSpan{span.start, span.end, *format});
  return out;
}

QList<Attachment> noteAttachmentsOf(const NoteDocFields &fields) {
  QList<Attachment> out;
  for (const json::Object &object : fields.attachments)
    if (std::optional<Attachment> attachment = Attachment::fromJson(json::Value(object))) out.append(*attachment);
  return out;
}

std::optional<Drawing> noteDrawingOf(const NoteDocFields &fields) {
  if (!fields.drawing) return std::nullopt;
  QList<DrawingElement> elements;
  for (const DocDrawingElement &element : *fields.drawing)
    if (std::optional<DrawingElement> read = DrawingElement::fromJson(element.id, json::Value(element.json)))
      elements.append(*read);
  // Reached even when no element could be read; create() then gets an empty list.
  return Drawing::create(elements);
}

}  // namespace tuvo
