#pragma once

#include "editor/markdown/editing/offset_map.h"
#include "editor/markdown/markdown_table_span.h"

#include <optional>

namespace tuvo::markdown {

enum class TextAffinity : quint8 { Upstream, Downstream };

// The text field's selection. Valid when both ends are >= 0; the invalid one is (-1, -1).
struct EditorSelection {
  qsizetype base = -1;
  qsizetype extent = -1;
  TextAffinity affinity = TextAffinity::Downstream;
  bool directional = false;

  [[nodiscard]] static EditorSelection caret(qsizetype offset) { return {offset, offset}; }
  [[nodiscard]] static EditorSelection range(qsizetype base, qsizetype extent) { return {base, extent}; }
  [[nodiscard]] qsizetype start() const { return std::min(base, extent); }
  [[nodiscard]] qsizetype end() const { return std::max(base, extent); }
  [[nodiscard]] bool isValid() const { return start() >= 0; }
  [[nodiscard]] bool isCollapsed() const { return base == extent; }
  friend bool operator==(const EditorSelection &, const EditorSelection &) = default;
};

struct EditResult;

struct CaretLineInfo {
  TextRange range;
  QString query;
  friend bool operator==(const CaretLineInfo &, const CaretLineInfo &) = default;
};

struct EditRange {
  qsizetype start = 0;
  qsizetype oldEnd = 0;
  qsizetype newEnd = 0;
  friend bool operator==(const EditRange &, const EditRange &) = default;
};

// Where a long text's keys are written. Each key's text is a copy (the one before it stays
// with its holders), and copying the whole text was most of a key's time. The buffer holds a
// text from an earlier key, which differs from the current one only around the last edit:
// once nothing else holds it, a key rewrites that stretch and its own and moves the tail.
inline constexpr qsizetype kSpareTextFrom = 1 << 20;

struct SpareText {
  // `made` is `buffer`'s text with [edit.start, edit.oldEnd) replaced by made's
  // [edit.start, edit.newEnd); held, so its storage is never another text's.
  QString buffer;
  QString made;
  EditRange edit;
  // Shorter texts are copied whole and keep no spare.
  qsizetype from = kSpareTextFrom;
  // Written between keys while `buffer` is still held: `freshFor` with `freshEdit` made (as
  // `edit` tells), its first `written` characters so far. A key that finds neither ready
  // still writes into it: its pages are mapped already.
  QString fresh;
  QString freshFor;
  EditRange freshEdit;
  qsizetype written = 0;
};

// Readies the spare between keys for the key most likely next: `range` of `text` replaced
// by `length` characters. That key then writes only what it types, where each key otherwise
// moves the text after it. A step copies at most `budget` characters into a fresh buffer,
// or moves the tail of the free buffer once; true while further steps are wanted.
[[nodiscard]] bool readySpare(SpareText &spare, const QString &text, TextRange range, qsizetype length,
                              qsizetype budget);

// The note editor's immutable text value: text, selection and the input method's composing
// range. Every formatting command and input rule is a pure function from one to the next.
struct EditorTextValue {
  QString text;
  EditorSelection selection;
  TextRange composing{-1, -1};

  [[nodiscard]] static EditorTextValue withCaret(QString text, qsizetype caret) {
    return {std::move(text), EditorSelection::caret(caret), {-1, -1}};
  }

  [[nodiscard]] EditorTextValue replaceRange(TextRange range, const QString &replacement,
                                             std::optional<EditorSelection> selection = std::nullopt) const;
  // The same, written into the spare's buffer when nothing else holds it and it has the room;
  // the spare then holds this text, whose buffer the next edit can take once its holders let
  // it go, and the text made, so that edit rewrites only what differs between the two.
  [[nodiscard]] EditorTextValue replaceRange(TextRange range, const QString &replacement,
                                             std::optional<EditorSelection> selection, SpareText &spare) const;
  // From this length an edit is worth writing into a spare buffer.
  static constexpr qsizetype kSpareFrom = kSpareTextFrom;
  [[nodiscard]] EditorTextValue insertBlock(TextRange range, const QString &block,
                                            std::optional<EditorSelection> selection = std::nullopt) const;
  [[nodiscard]] EditorTextValue toggleWrap(const QString &marker) const;
  // The same with the edits made, so a caller knows what changed without comparing texts.
  [[nodiscard]] EditResult toggledWrap(const QString &marker) const;
  [[nodiscard]] EditResult applyEdits(const QList<TextEdit> &edits) const;

  [[nodiscard]] bool hasComposing() const {
    return composing.start >= 0 && composing.end >= 0 && composing.start != composing.end;
  }
  // The slash-command query typed at the caret ("/word" up to the caret at a line end).
  [[nodiscard]] std::optional<CaretLineInfo> caretLineInfo() const;
  // What one keystroke changed, assuming everything after the selection end stayed.
  [[nodiscard]] std::optional<EditRange> editRangeFrom(const EditorTextValue &newer) const;

  friend bool operator==(const EditorTextValue &, const EditorTextValue &) = default;
};

struct EditResult {
  EditorTextValue value;
  std::optional<OffsetMap> offsetMap;
  bool fallback = false;

  // The value itself: no edits, no offset map.
  [[nodiscard]] static EditResult unchanged(const EditorTextValue &value) { return {value, std::nullopt, false}; }
  [[nodiscard]] static EditResult caretAt(const EditorTextValue &value, qsizetype offset);
  [[nodiscard]] qsizetype mapOffset(qsizetype offset, bool toStart = false) const {
    return offsetMap ? offsetMap->map(offset, toStart) : offset;
  }
  [[nodiscard]] bool changedText() const { return offsetMap.has_value(); }
};

}  // namespace tuvo::markdown
