#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

class PrecedingItems;

// The prefix of one line of note text: indentation, quote markers, list marker (glyph
// "• ◦ ▪ ☐ ☑" or markdown "-", "*", "+", "1." / "1)"), checkbox and heading marker, with
// the list-structure questions the editor, the line rules and the paste planner ask.
// Offsets index `text` in UTF-16 units. A pure value: nothing is cached.
struct LinePrefix {
  QString text;
  qsizetype lineStart = 0;
  qsizetype lineEnd = 0;
  qsizetype indentEnd = 0;
  qsizetype quoteEnd = 0;
  qsizetype markerStart = -1;
  qsizetype markerEnd = -1;
  bool glyphMarker = false;
  std::optional<qsizetype> checkboxAt;  // the "[" of a markdown checkbox
  qsizetype contentStart = 0;
  int headingLevel = 0;
  qsizetype textStart = 0;

  // The prefix of the line holding `offset` (clamped to the text).
  [[nodiscard]] static LinePrefix analyse(const QString &text, qsizetype offset);
  // The lines a selection [start, end) touches, without lines holding an attachment
  // placeholder and, when several remain, without blank ones unless all are blank.
  [[nodiscard]] static QList<LinePrefix> forLines(const QString &text, qsizetype start, qsizetype end);

  [[nodiscard]] bool hasMarker() const { return markerStart >= 0; }
  [[nodiscard]] qsizetype markerColumn() const { return markerStart - lineStart; }
  [[nodiscard]] QString markerText() const;
  [[nodiscard]] bool isGlyphCheckbox() const;
  [[nodiscard]] bool hasCheckbox() const;
  [[nodiscard]] bool isNumbered() const;
  [[nodiscard]] bool isBullet() const;
  [[nodiscard]] bool isBlankLine() const;
  [[nodiscard]] bool isItemTextBlank() const;
  [[nodiscard]] bool caretEndsChecklistItem(qsizetype caret) const;

  [[nodiscard]] PrecedingItems precedingItems() const;
  [[nodiscard]] bool isLazyContinuation() const;
  [[nodiscard]] std::optional<LinePrefix> parentItem() const;
  [[nodiscard]] int nestingDepth() const;
  [[nodiscard]] std::optional<LinePrefix> previousSibling() const;

  // Marker and blanks that start the item after this one ("☑" continues as "☐", numbers
  // count up, "[x]" continues as "[ ] "); the indentation is the caller's.
  [[nodiscard]] QString nextItemMarker() const;
  [[nodiscard]] QString newChecklistPrefix() const;
  [[nodiscard]] std::optional<LinePrefix> previousChecklistItem() const;
  // The task line whose details block holds this line.
  [[nodiscard]] std::optional<LinePrefix> ofListItemAt() const;

  friend bool operator==(const LinePrefix &, const LinePrefix &) = default;
};

// The list-item lines above a line, nearest first, read one line at a time.
class PrecedingItems {
public:
  explicit PrecedingItems(const LinePrefix &from) : m_text(from.text), m_lineStart(from.lineStart) {}
  [[nodiscard]] std::optional<LinePrefix> next();

private:
  QString m_text;
  qsizetype m_lineStart;  // start of the line last read; 0 ends the walk
  bool m_done = false;
};

// True when text[start, end) is a thematic break ("---", "* * *", "___").
[[nodiscard]] bool isThematicBreak(QStringView text);

}  // namespace tuvo
