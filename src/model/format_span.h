#pragma once

#include "core/json/json_value.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// In sort order.
enum class NoteFormat { bold, italic, heading, subtitle };
inline constexpr std::size_t kNoteFormatCount = 4;
[[nodiscard]] QString noteFormatName(NoteFormat format);
[[nodiscard]] QString noteFormatText(NoteFormat format);  // "NoteFormat.bold"
[[nodiscard]] std::optional<NoteFormat> noteFormatFromName(QStringView name);
// Heading and subtitle apply to whole lines.
[[nodiscard]] constexpr bool isParagraphFormat(NoteFormat f) {
  return f == NoteFormat::heading || f == NoteFormat::subtitle;
}

// One formatted range [start, end) of a note's text, in UTF-16 units.
struct FormatSpan {
  qsizetype start = 0;
  qsizetype end = 0;
  NoteFormat format = NoteFormat::bold;

  [[nodiscard]] json::Object toJson() const;
  // Integers only; clamped into [0, textLength]; none when empty after clamping.
  [[nodiscard]] static std::optional<FormatSpan> fromJson(const json::Value &value, qsizetype textLength);
  // Not a list gives an empty list; the result is normalised.
  [[nodiscard]] static QList<FormatSpan> listFromJson(const json::Value &value, qsizetype textLength);

  friend bool operator==(const FormatSpan &, const FormatSpan &) = default;
};

// Clamped into the text, empty spans dropped, touching and overlapping spans of one format
// merged, sorted by start, end and format: equal formatting gives equal lists.
[[nodiscard]] QList<FormatSpan> normalizeFormatSpans(const QList<FormatSpan> &spans, qsizetype textLength);

}  // namespace tuvo
