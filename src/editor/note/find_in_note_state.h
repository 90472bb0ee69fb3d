#pragma once

#include "editor/markdown/markdown_table_span.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tuvo {
namespace markdown {
class NoteTextController;
class ParsedNote;
struct FindState;
}  // namespace markdown

// Find in note for one editor: the query, its matches in the note text and the current one.
// Created at the first opening and kept while the editor lives, so the query and its matches
// survive closing and reopening. Matches are recomputed only while the bar is open.
//
// The editor listens to queryChanged (refresh, rebuild, reveal the current match when it
// moved); the bar follows changed.
class FindInNoteState final : public QObject {
  Q_OBJECT

public:
  explicit FindInNoteState(QObject *parent = nullptr);
  ~FindInNoteState() override;

  [[nodiscard]] bool isOpen() const { return m_open; }
  [[nodiscard]] const QString &query() const;
  // The query field's text; a different text emits queryChanged and changed.
  void setQuery(const QString &query);

  // Sorted by start; current() is -1 exactly when there are none.
  [[nodiscard]] const QList<markdown::TextRange> &matches() const;
  [[nodiscard]] int current() const;
  [[nodiscard]] std::optional<markdown::TextRange> currentMatch() const;
  // The counter: empty for an empty query, "No matches", or "3 of 7".
  [[nodiscard]] QString countText() const;

  // A non-empty selection on one line becomes the query. True when the bar was closed
  // before: the caller then refreshes and reveals the current match.
  bool open(const QString &selectedText = {});

  // Recomputes the matches for a note text when text, query or hidden ranges changed,
  // keeping the current occurrence; `anchor` places the current match when there was none.
  // False when closed or nothing changed.
  bool refresh(const markdown::ParsedNote &parsed, const QList<markdown::TextRange> &hidden, qsizetype anchor);
  // The same over the controller's current value: its parse, its hidden ranges and the
  // selection's start (0 when the selection is invalid).
  bool refresh(markdown::NoteTextController &controller);

  // Next or previous match, wrapping around. False when closed or without matches.
  bool step(bool backwards = false);

  // Closes the bar and answers the current match to select in the note, only when the
  // matches were computed for `text` (a stale range could land on other text).
  std::optional<markdown::TextRange> close(const QString &text);

signals:
  void queryChanged(const QString &query);
  // Query, matches, current match or open state changed.
  void changed();

private:
  std::unique_ptr<markdown::FindState> m_find;
  bool m_open = false;
};

// Where to scroll so that a match rectangle (top and bottom in view coordinates) sits in the
// middle of a view `viewHeight` high, scrolled to `offset` of at most `maxOffset`. None when
// the rectangle is already wholly visible or the move would be under a pixel.
[[nodiscard]] std::optional<double> findScrollTarget(double top, double bottom, double viewHeight, double offset,
                                                     double maxOffset);

}  // namespace tuvo
