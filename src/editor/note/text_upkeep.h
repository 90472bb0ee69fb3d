#pragma once

#include "attachments/attachment.h"
#include "core/text/attachment_char.h"
#include "core/text/changed_range.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "model/format_span.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

using markdown::EditorSelection;
using markdown::EditorTextValue;

enum class NoteParagraphStyle { text, heading, subtitle };

// Carrying a note's format spans and attachments across one change of its text.
namespace upkeep {

// Parts of spans before the change stay, parts after it move with it, parts inside it go;
// each of `formats` covers the inserted text. Normalised to the new text.
[[nodiscard]] QList<FormatSpan> shiftSpans(const QList<FormatSpan> &spans, const QList<NoteFormat> &formats,
                                           const QString &newText, const QString &previousText);

// The same for a known change: [change.start, change.oldEnd) became [change.start, change.newEnd).
[[nodiscard]] QList<FormatSpan> shiftSpans(const QList<FormatSpan> &spans, const QList<NoteFormat> &formats,
                                           const ChangedRange &change, qsizetype newSize);

// The removed range of the previous text: the previous selection when it explains the
// change (a range, an insertion at the caret, a forward delete, a backspace), otherwise the
// common prefix and suffix.
struct RemovedRange {
  qsizetype start = 0;
  qsizetype end = 0;
};
[[nodiscard]] RemovedRange removedRange(const QString &previousText, const QString &newText,
                                        EditorSelection previousSelection);

// Attachments before the removed range stay, those at or after its end move, those inside go;
// the result is matched to the new text's placeholders.
[[nodiscard]] QList<Attachment> carryAttachments(const QList<Attachment> &attachments, const QString &previousText,
                                                 const QString &newText, const RemovedRange &removed);

// One attachment per U+FFFC, sorted by offset.
[[nodiscard]] QList<Attachment> matchToPlaceholders(const QList<Attachment> &attachments, const QString &text);

// Same length and, position by position, the same offset and key.
[[nodiscard]] bool sameAttachments(const QList<Attachment> &a, const QList<Attachment> &b);

// The paragraph style all lines of the selection share: text for an invalid selection, none
// when the lines differ.
[[nodiscard]] std::optional<NoteParagraphStyle> lineStyleOfRange(const QString &text, const QList<FormatSpan> &spans,
                                                                 EditorSelection selection);
// The selected lines lose their heading and subtitle spans and get the style's span.
[[nodiscard]] QList<FormatSpan> formatSpansForLines(const QList<FormatSpan> &spans, const QString &text,
                                                    EditorSelection selection, NoteParagraphStyle style);

// Whether the spans give `format` to text typed over the selection: for a caret at c some
// span has start < c <= end; a range must be covered without a gap.
[[nodiscard]] bool formatApplies(const QList<FormatSpan> &spans, NoteFormat format, EditorSelection selection);

[[nodiscard]] qsizetype lineStartBefore(const QString &text, qsizetype offset);
[[nodiscard]] qsizetype lineEndAfter(const QString &text, qsizetype offset);

}  // namespace upkeep
}  // namespace tuvo
