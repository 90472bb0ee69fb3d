#pragma once

#include "core/json/json_value.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// A formatted range of a note body as the document keeps it; `format` is the stored name
// of the note format ("bold", "italic", "heading", "subtitle").
struct DocFormatSpan {
  qsizetype start = 0;
  qsizetype end = 0;
  QString format;

  friend bool operator==(const DocFormatSpan &, const DocFormatSpan &) = default;
};

// One element of a drawing: its id and its JSON form without the id.
struct DocDrawingElement {
  QString id;
  json::Object json;

  friend bool operator==(const DocDrawingElement &, const DocDrawingElement &) = default;
};

// The note fields the document holds, in the JSON forms of the note record: what
// NoteDoc::update takes and NoteDoc::fields gives back. Times are whole milliseconds.
struct NoteDocFields {
  QString text;
  QList<DocFormatSpan> formats;
  // Attachment objects, each with its "offset".
  QList<json::Object> attachments;
  // None when the note has no drawing; the elements in the drawing's order.
  std::optional<QList<DocDrawingElement>> drawing;
  std::optional<qint64> createdMs;
  std::optional<qint64> archivedMs;
  std::optional<qint64> hiddenMs;
  std::optional<qint64> trashedMs;
};

// How the document reads records out of its registers: the record readers of the note's
// attachments and drawing elements, returning the record's JSON again, or none when it does
// not read. The defaults accept any object.
struct NoteDocReaders {
  std::function<std::optional<json::Object>(const json::Object &)> attachment;
  std::function<std::optional<json::Object>(const QString &id, const json::Value &)> drawingElement;
};

// The format names in sort order.
[[nodiscard]] int docFormatIndex(QStringView name);
// Clamps into [0, length], drops empty spans and unknown formats, merges touching and
// overlapping spans of one format, and sorts by start, end and format.
[[nodiscard]] QList<DocFormatSpan> normalizeDocFormats(const QList<DocFormatSpan> &spans, qsizetype length);

// The attachments whose "offset" holds U+FFFC in `text`, the first for each offset, by
// offset.
[[nodiscard]] QList<json::Object> docAttachmentOffsets(const QList<json::Object> &attachments, QStringView text);

// Equal entries regardless of their order.
[[nodiscard]] bool sameJsonObject(const json::Object &a, const json::Object &b);

class Note;
// The fields of a note as its document holds them.
[[nodiscard]] NoteDocFields docFieldsOf(const Note &note);

struct FormatSpan;
class Attachment;
class Drawing;
// The fields' formats, attachments and drawing as a note keeps them, leaving out what does
// not read: a format of an unknown name, an attachment or drawing element from a newer app.
[[nodiscard]] QList<FormatSpan> noteFormatsOf(const NoteDocFields &fields);
[[nodiscard]] QList<Attachment> noteAttachmentsOf(const NoteDocFields &fields);
[[nodiscard]] std::optional<Drawing> noteDrawingOf(const NoteDocFields &fields);

}  // namespace tuvo
