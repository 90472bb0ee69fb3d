#pragma once

#include "core/text/changed_range.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "editor/markdown/markdown_spans.h"

#include <QHash>
#include <QPointF>
#include <QString>

#include <optional>

namespace tuvo {

// What the editor remembers of a press until the pointer goes up: where and when, whether the
// primary button was down, and the selection and text of that moment (a click that ticks a
// box restores the selection the press found, not the one the press made).
struct PointerDownRecord {
  QPointF position;
  qint64 timeMs = 0;
  bool primary = false;
  markdown::EditorSelection selection;
  QString text;
};

enum class PointerKind { mouse, touch, pen };

// How far a press may wander before it counts as a drag: a mouse is precise, a finger is not.
[[nodiscard]] double pointerSlop(PointerKind kind);

// The presses over the note body, by pointer id, and the one pressed last and not yet up.
class PointerTracker {
public:
  void down(int pointer, PointerDownRecord record);
  // Past the slop the active press became a drag.
  void move(int pointer, QPointF position, PointerKind kind);
  void upOrCancel(int pointer);
  // Removes and answers the record of a pointer going up.
  [[nodiscard]] std::optional<PointerDownRecord> take(int pointer);
  // Clears the active pointer when it still is `pointer` (queued after the event's handlers).
  void forget(int pointer);
  [[nodiscard]] std::optional<int> activePointer() const { return m_active; }
  [[nodiscard]] const QHash<int, PointerDownRecord> &pointerDowns() const { return m_downs; }

private:
  QHash<int, PointerDownRecord> m_downs;
  std::optional<int> m_active;
};

// A release counts as a tap only soon after its press and near where it went down.
inline constexpr qint64 kTapMaxMs = 500;
inline constexpr double kTapMaxDistance = 18;
[[nodiscard]] bool countsAsTap(const PointerDownRecord &record, qint64 releaseMs, QPointF releasePosition);

// The glyph box ("☐ " or "☑ ") at the start of the offset's line, when the offset is at most
// one character after it; -1 otherwise.
[[nodiscard]] qsizetype glyphBoxOnLine(QStringView text, qsizetype offset);
// Where the words of the offset's task line would start when the line is a task with no words
// yet ("☐ ", "- [ ] "); -1 for any other line.
[[nodiscard]] qsizetype emptyTaskTextStart(QStringView text, qsizetype offset);
// The "[" of the markdown task boxes that a tap at `offset` may mean, nearest first.
[[nodiscard]] QList<markdown::TaskBoxSpan> taskBoxesNear(const markdown::ParsedNote &parsed, qsizetype offset);

struct ChecklistProgress {
  int done = 0;
  int total = 0;
  friend bool operator==(const ChecklistProgress &, const ChecklistProgress &) = default;
};
// Glyph boxes of the text and markdown boxes of the parse.
[[nodiscard]] ChecklistProgress checklistProgress(QStringView text, const markdown::ParsedNote *parsed);

// The checklist count of a note being edited, kept by its edits: what the text's change
// touched is counted again for the glyph boxes, what the parse made anew for the markdown
// boxes, so a key in a long note costs its lines, not the note. Either change unknown, that
// half is counted whole.
class ChecklistTally {
public:
  struct Changes {
    // [start, oldEnd) of the text last counted became [start, newEnd) of this one.
    std::optional<ChangedRange> text;
    // The items of the parse last counted outside [start, oldEnd) are this parse's outside
    // [start, newEnd), moved by the length change.
    std::optional<ChangedRange> parse;
  };
  ChecklistProgress update(const QString &text, const markdown::ParsedNotePtr &parsed, const Changes &changes);
  // The parse the figures were last counted over, to find the next one's stretch against.
  [[nodiscard]] const markdown::ParsedNotePtr &parsed() const { return m_parsed; }
  [[nodiscard]] ChecklistProgress progress() const;
  // How many times a half was counted whole, for tests of the kept count.
  [[nodiscard]] int wholeCounts() const { return m_wholeCounts; }

  struct Counts {
    int done = 0;
    int open = 0;
  };

private:
  bool m_counted = false;
  int m_wholeCounts = 0;
  QString m_text;
  markdown::ParsedNotePtr m_parsed;
  Counts m_glyphs;
  Counts m_boxes;
};

// Whether the note ends in a block a caret cannot sit after (an attachment line; with Markdown
// on also a table, display formula, divider or closing code fence), so a tap below it adds a line.
[[nodiscard]] bool endsInBlock(const QString &text, bool markdown, const markdown::ParsedNote *parsed);

// A folded task's preview: trimmed, at most 42 characters, cut before a word and marked "…".
[[nodiscard]] QString detailsPreviewText(const QString &text);
// Glyph bullets and boxes written as markdown, for plain-text copies.
[[nodiscard]] QString glyphListsToMarkdown(const QString &text);

}  // namespace tuvo
