#pragma once

#include "attachments/attachment.h"
#include "model/format_span.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo::sync {

// What a note shows besides its other fields: the text with its formats and attachments.
struct NoteContent {
  QString text;
  QList<FormatSpan> formats;
  QList<Attachment> attachments;
};

// The note's and the record's content merged against the content both grew from: the texts
// three ways, then every unit's formats and every attachment three ways through the text
// merge. What only one side changed is taken from it, what both added is kept, and where
// both changed the same thing the note wins. A base without formats or attachments (saved
// before they were kept) counts as the record's, so the note's own are kept.
[[nodiscard]] NoteContent mergeNoteContent(const QString &baseText, const std::optional<QList<FormatSpan>> &baseFormats,
                                           const std::optional<QList<Attachment>> &baseAttachments,
                                           const NoteContent &note, const NoteContent &record);

}  // namespace tuvo::sync
