/*
 * Keeps the edited text with a revision and a short log of changes, and tells listeners about each
 * change. Replacements inside a transaction edit the text in place and are merged into one range;
 * assign(), adopt() and reset() take a whole value instead. A change by any of these routes raises
 * the revision, is stored as the last one and goes to tell(), which logs it before the listeners
 * run, so they can already ask changeSince() about it.
 */
#include "editor/markdown/editing/note_text.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

constexpr qsizetype kLogged = 16;

}  // namespace

void NoteText::begin() {
  if (m_depth++ == 0) {
    m_open.reset();
    m_sizeBefore = m_value.text.size();
  }
}

void NoteText::replace(qsizetype start, qsizetype end, QStringView inserted) {
  const qsizetype n = m_value.text.size();
  start = std::clamp<qsizetype>(start, 0, n);
  // An end before the start becomes the start, so a reversed range only inserts.
  end = std::clamp<qsizetype>(end, start, n);
  if (start == end && inserted.isEmpty()) return;
  const bool own = m_depth == 0;
  if (own) begin();
  m_value.text.replace(start, end - start, inserted.data(), inserted.size());
  const qsizetype newEnd = start + inserted.size();
  if (!m_open) {
    m_open = ChangedRange{start, end, newEnd};
  } else {
    // The open range's end in the text after this replacement, then the union; what lies
    // after the union is the untouched end of the text before.
    ChangedRange &u = *m_open;
    const qsizetype shift = newEnd - end;
    // The open range's end stays when it lies before the replacement, shifts when it is at or
    // behind the replaced end, and becomes newEnd when it falls inside.
    const qsizetype carried = u.newEnd <= start ? u.newEnd : u.newEnd >= end ? u.newEnd + shift : newEnd;
    const qsizetype unionNewEnd = std::max(carried, newEnd);
    const qsizetype uStart = std::min(u.start, start);
    const qsizetype after = m_value.text.size() - unionNewEnd;
    // In "abcdef", [1, 2) becomes "XY" and then [5, 6) is removed: one unit stays untouched at the
    // end, so the union is [1, 5) in both texts.
    u = {uStart, m_sizeBefore - after, unionNewEnd};
  }
  if (own) (void)this->end();
}

std::optional<TextChange> NoteText::end() {
  // An inner end() just lowers the depth; the outermost one reports the change.
  if (m_depth == 0 || --m_depth > 0) return std::nullopt;
  if (!m_open) return std::nullopt;
  const ChangedRange r = *m_open;
  m_open.reset();
  TextChange change{++m_revision, r.start, r.oldEnd, r.newEnd - r.start};
  m_last = change;
  tell(change);
  return change;
}

std::optional<TextChange> NoteText::assign(const EditorTextValue &value, std::optional<ChangedRange> hint,
                                           std::optional<ChangedRange> within) {
  std::optional<ChangedRange> r;
  // Shared string data means equal text, so no comparison is needed.
  if (!value.text.isSharedWith(m_value.text)) {
    if (within) {
      r = changedRangeWithin(m_value.text, value.text, *within, hint);
      if (r->start == r->oldEnd && r->start == r->newEnd) r.reset();
    } else if (value.text != m_value.text) {
      r = changedRange(m_value.text, value.text, hint);
    }
  }
  // The text is the same, so only the selection and composing range are taken and the revision
  // stays.
  if (!r) {
    m_value.selection = value.selection;
    m_value.composing = value.composing;
    return std::nullopt;
  }
  m_value = value;
  TextChange change{++m_revision, r->start, r->oldEnd, r->newEnd - r->start};
  m_last = change;
  tell(change);
  return change;
}

std::optional<TextChange> NoteText::adopt(const EditorTextValue &value, const ChangedRange &known) {
  Q_ASSERT(known.start >= 0 && known.oldEnd <= m_value.text.size() && known.newEnd <= value.text.size() &&
           m_value.text.size() - known.oldEnd == value.text.size() - known.newEnd);
  if (known.oldEnd == known.start && known.newEnd == known.start) {
    m_value.selection = value.selection;
    m_value.composing = value.composing;
    return std::nullopt;
  }
  m_value = value;
  TextChange change{++m_revision, known.start, known.oldEnd, known.newEnd - known.start};
  m_last = change;
  tell(change);
  return change;
}

void NoteText::reset(const EditorTextValue &value) {
  const qsizetype oldSize = m_value.text.size();
  m_value = value;
  TextChange change{++m_revision, 0, oldSize, value.text.size()};
  m_last = change;
  tell(change);
}

int NoteText::listen(Listener listener) {
  const int token = m_nextToken++;
  m_listeners.append({token, std::move(listener)});
  return token;
}

void NoteText::unlisten(int token) {
  m_listeners.removeIf([token](const auto &entry) { return entry.first == token; });
}

std::optional<ChangedRange> NoteText::changeSince(quint64 revision) const {
  const qsizetype size = m_value.text.size();
  if (revision == m_revision) return ChangedRange{size, size, size};
  // The change right after the asked revision must still be logged: after 20 changes the log holds
  // 5 to 20, so revision 4 can be answered and 3 cannot.
  if (revision > m_revision || m_log.isEmpty() || m_log.front().first.revision > revision + 1) return std::nullopt;
  std::optional<ChangedRange> out;
  qsizetype sizeThen = 0;
  for (const auto &[change, before] : m_log) {
    if (change.revision <= revision) continue;
    if (!out) {
      out = change.range();
      sizeThen = before;
      continue;
    }
    *out = composedRange(*out, sizeThen, change.range());
  }
  return out;
}

void NoteText::tell(const TextChange &change) {
  m_log.append({change, m_value.text.size() - change.shift()});
  if (m_log.size() > kLogged) m_log.removeFirst();
  // A listener may remove itself while told.
  const auto listeners = m_listeners;
  // A listener added during this loop first hears the next change, and one removed by an earlier
  // listener is still told this one.
  for (const auto &entry : listeners) entry.second(change);
}

}  // namespace tuvo::markdown
