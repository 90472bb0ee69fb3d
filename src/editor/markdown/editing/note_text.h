#pragma once

#include "attachments/attachment.h"
#include "core/text/changed_range.h"
#include "editor/markdown/editing/editor_text_value.h"
#include "model/format_span.h"

#include <QList>

#include <functional>
#include <optional>

namespace tuvo::markdown {

// One edit of a note's text as its readers see it: [start, oldEnd) of the text before
// became `inserted` units at start. `revision` is the document's revision after it.
struct TextChange {
  quint64 revision = 0;
  qsizetype start = 0;
  qsizetype oldEnd = 0;
  qsizetype inserted = 0;

  [[nodiscard]] qsizetype newEnd() const { return start + inserted; }
  [[nodiscard]] qsizetype shift() const { return inserted - (oldEnd - start); }
  [[nodiscard]] bool changesText() const { return oldEnd > start || inserted > 0; }
  [[nodiscard]] ChangedRange range() const { return {start, oldEnd, start + inserted}; }
  friend bool operator==(const TextChange &, const TextChange &) = default;
};

// The note being edited, held once: text, selection, composing range, format spans and
// attachments, with a revision that every change of the text raises. Edits are
// transactions: the replacements between begin() and end() reach the listeners as one
// change covering them all, so no reader has to compare whole texts to find it.
class NoteText {
public:
  using Listener = std::function<void(const TextChange &)>;

  NoteText() = default;
  NoteText(const NoteText &) = delete;
  NoteText &operator=(const NoteText &) = delete;

  [[nodiscard]] const EditorTextValue &value() const { return m_value; }
  [[nodiscard]] const QString &text() const { return m_value.text; }
  [[nodiscard]] EditorSelection selection() const { return m_value.selection; }
  [[nodiscard]] TextRange composing() const { return m_value.composing; }
  [[nodiscard]] const QList<FormatSpan> &formatSpans() const { return m_spans; }
  [[nodiscard]] const QList<Attachment> &attachments() const { return m_attachments; }
  [[nodiscard]] quint64 revision() const { return m_revision; }
  // The last change of the text (revision 0: none yet).
  [[nodiscard]] const TextChange &lastChange() const { return m_last; }
  // What changed from the text at `revision` to the current one, from the last few changes;
  // none when the revision is older than they reach (a reader then compares texts).
  [[nodiscard]] std::optional<ChangedRange> changeSince(quint64 revision) const;

  void begin();
  // Replaces [start, end) (clamped into the text) inside the open transaction, or as one of
  // its own when none is open.
  void replace(qsizetype start, qsizetype end, QStringView inserted);
  // Closes the transaction; a change of the text raises the revision and is told once.
  std::optional<TextChange> end();
  [[nodiscard]] bool inTransaction() const { return m_depth > 0; }

  // A whole value arriving from outside (a proposal of the field, a merge): the one place
  // a diff is made, starting from `hint` when it fits both texts. `within`, a range known to
  // hold the whole change (the edit's own), gives the same change reading only around it.
  std::optional<TextChange> assign(const EditorTextValue &value, std::optional<ChangedRange> hint = std::nullopt,
                                   std::optional<ChangedRange> within = std::nullopt);
  // A whole value whose change from the current text is known: taken without a diff.
  std::optional<TextChange> adopt(const EditorTextValue &value, const ChangedRange &known);
  // The text from scratch (a new note): readers start over.
  void reset(const EditorTextValue &value);

  void setSelection(EditorSelection selection) { m_value.selection = selection; }
  void setComposing(TextRange composing) { m_value.composing = composing; }
  void setFormatSpans(QList<FormatSpan> spans) { m_spans = std::move(spans); }
  void setAttachments(QList<Attachment> attachments) { m_attachments = std::move(attachments); }

  // Told after every change of the text, in the order added; the token removes it.
  int listen(Listener listener);
  void unlisten(int token);

private:
  void tell(const TextChange &change);

  EditorTextValue m_value;
  QList<FormatSpan> m_spans;
  QList<Attachment> m_attachments;
  quint64 m_revision = 0;
  TextChange m_last;
  int m_depth = 0;
  // The union of the open transaction's replacements, in the text before it.
  std::optional<ChangedRange> m_open;
  qsizetype m_sizeBefore = 0;
  // The last changes, oldest first, with the text's size before each.
  QList<std::pair<TextChange, qsizetype>> m_log;
  QList<std::pair<int, Listener>> m_listeners;
  int m_nextToken = 1;
};

}  // namespace tuvo::markdown
