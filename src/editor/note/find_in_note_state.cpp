/*
 * Holds the search state of a note and tells listeners when it changes. setQuery() only stores the
 * text; refresh() has FindState compute the matches, and step() then moves the current index among
 * them. Opening and closing flip a flag and leave the matches in place. findScrollTarget() is
 * independent of that state and works on numbers alone.
 */
#include "editor/note/find_in_note_state.h"

#include "editor/markdown/styling/find_in_note.h"
#include "editor/markdown/styling/note_text_controller.h"

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

bool holdsLineBreak(const QString &text) {
  return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
  });
}

}  // namespace

FindInNoteState::FindInNoteState(QObject *parent)
    : QObject(parent), m_find(std::make_unique<markdown::FindState>()) {}

FindInNoteState::~FindInNoteState() = default;

const QString &FindInNoteState::query() const { return m_find->query; }

void FindInNoteState::setQuery(const QString &query) {
  if (query == m_find->query) return;
  m_find->query = query;
  emit queryChanged(query);
  emit changed();
}

const QList<markdown::TextRange> &FindInNoteState::matches() const { return m_find->matches; }

int FindInNoteState::current() const { return m_find->current; }

std::optional<markdown::TextRange> FindInNoteState::currentMatch() const {
  const int i = m_find->current;
  if (i < 0 || i >= m_find->matches.size()) return std::nullopt;
  return m_find->matches[i];
}

QString FindInNoteState::countText() const {
  if (m_find->query.isEmpty()) return {};
  if (m_find->matches.isEmpty()) return QStringLiteral("No matches");
  return QStringLiteral("%1 of %2").arg(m_find->current + 1).arg(m_find->matches.size());
}

bool FindInNoteState::open(const QString &selectedText) {
  // This runs before the open check, so a selection also replaces the query of an open bar. When
  // the bar was closed, queryChanged goes out while m_open is still false, and a refresh() called
  // from it does nothing.
  if (!selectedText.isEmpty() && !holdsLineBreak(selectedText)) setQuery(selectedText);
  if (m_open) return false;
  m_open = true;
  emit changed();
  return true;
}

bool FindInNoteState::refresh(const markdown::ParsedNote &parsed, const QList<markdown::TextRange> &hidden,
                              qsizetype anchor) {
  if (!m_open) return false;
  if (!m_find->update(parsed, hidden, std::max<qsizetype>(anchor, 0))) return false;
  emit changed();
  return true;
}

bool FindInNoteState::refresh(markdown::NoteTextController &controller) {
  if (!m_open) return false;
  const QString text = controller.text();
  const markdown::ParsedNotePtr parsed = controller.parsedNote(text);
  if (!parsed) return false;
  const markdown::TextSelection selection = controller.selection();
  return refresh(*parsed, controller.hiddenRanges(text).toList(), selection.isValid() ? selection.start() : 0);
}

bool FindInNoteState::step(bool backwards) {
  const qsizetype n = m_find->matches.size();
  if (!m_open || n == 0) return false;
  // A current index of -1 never coexists with matches, but wrap from it sanely anyway.
  const qsizetype from = std::clamp<qsizetype>(m_find->current, backwards ? 0 : -1, n - 1);
  // Adding n before the second remainder handles negatives: back from 0 of 3 gives -1, then 2.
  m_find->current = static_cast<int>(((from + (backwards ? -1 : 1)) % n + n) % n);
  emit changed();
  return true;
}

std::optional<markdown::TextRange> FindInNoteState::close(const QString &text) {
  if (!m_open) return std::nullopt;
  m_open = false;
  emit changed();
  if (m_find->lastText != text) return std::nullopt;
  return currentMatch();
}

std::optional<double> findScrollTarget(double top, double bottom, double viewHeight, double offset,
                                       double maxOffset) {
  if (top >= 0 && bottom <= viewHeight) return std::nullopt;
  const double centre = (top + bottom) / 2;
  // A rectangle from 390 to 410 in a view 400 high at offset 100 has its centre at 400, so the
  // target is 100 + 400 - 200 = 300. The inner max keeps the upper bound from falling below 0,
  // which std::clamp does not allow.
  const double target = std::clamp(offset + centre - viewHeight / 2, 0.0, std::max(0.0, maxOffset));
  if (std::abs(target - offset) < 1) return std::nullopt;
  return target;
}

}  // namespace tuvo
