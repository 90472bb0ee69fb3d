/*
 * Cuts a window out of the note for input methods and assistive technology and maps their changes
 * back into the whole text. computeInputWindow picks the range and windowedValue moves the value
 * into it; the two accessible functions and PlatformInputSync go the other way by adding the
 * window's start. A change that replaces text is accepted only while the note still holds the text
 * it was made against. PlatformInputSync remembers the last edit and the windows sent to judge
 * that.
 */
#include "editor/field/input_window.h"

namespace tuvo {
namespace {

// False at 0 and at the text's end, so callers may pass either edge of a window.
bool isLowSurrogate(const QString &text, qsizetype at) { return at > 0 && at < text.size() && text[at].isLowSurrogate(); }

EditorSelection shifted(EditorSelection s, qsizetype by) {
  s.base += by;
  s.extent += by;
  return s;
}

// The range is checked before the text, since mid would quietly shorten a range that runs past the
// end.
bool stillMatches(const QString &text, const PlatformInputSync::Sent &sent) {
  const qsizetype n = sent.value.text.size();
  return sent.start >= 0 && sent.start + n <= text.size() && QStringView(text).mid(sent.start, n) == sent.value.text;
}

// The edit carries the complete new window text, so it replaces all oldLength units at `start`.
// Its offsets count from the window and are moved by `start` into the note.
EditorTextValue applyAgainst(const EditorTextValue &current, qsizetype start, qsizetype oldLength,
                             const EditorTextValue &edit) {
  EditorTextValue out;
  out.text = current.text;
  out.text.replace(start, oldLength, edit.text);
  const qsizetype length = out.text.size();
  if (edit.selection.isValid()) {
    out.selection = shifted(edit.selection, start);
    out.selection.base = std::min(out.selection.base, length);
    out.selection.extent = std::min(out.selection.extent, length);
  } else {
    out.selection = current.selection;
  }
  // A composing range that would run past the new text is dropped, not shortened.
  if (edit.hasComposing() && edit.composing.start >= 0 && start + edit.composing.end <= length) {
    out.composing = edit.composing.shiftedBy(start);
  } else {
    out.composing = {-1, -1};
  }
  return out;
}

}  // namespace

TextRange computeInputWindow(const EditorTextValue &value) {
  const QString &text = value.text;
  const qsizetype length = text.size();
  if (!value.selection.isValid()) return {0, length};
  qsizetype a = std::min(value.selection.start(), length);
  qsizetype d = std::min(value.selection.end(), length);
  if (value.hasComposing() && value.composing.start >= 0) {
    a = std::min(a, std::min(value.composing.start, length));
    d = std::max(d, std::min(value.composing.end, length));
  }
  qsizetype start = std::max<qsizetype>(a - kInputWindowReach, 0);
  // The scan may go one step past the reach; the check after it then rejects the result. A very
  // long line thus keeps the plain start and costs a bounded number of steps.
  qsizetype lineStart = start;
  while (lineStart > 0 && start - lineStart <= kInputWindowReach && text[lineStart - 1] != u'\n') --lineStart;
  if (start - lineStart <= kInputWindowReach && (lineStart == 0 || text[lineStart - 1] == u'\n')) start = lineStart;
  const qsizetype e = std::min(length, d + kInputWindowReach);
  // The scan stops on the line break itself, so the window ends before it.
  qsizetype lineEnd = e;
  while (lineEnd < length && lineEnd - e <= kInputWindowReach && text[lineEnd] != u'\n') ++lineEnd;
  qsizetype end = e;
  if (lineEnd - e <= kInputWindowReach && (lineEnd == length || text[lineEnd] == u'\n')) end = lineEnd;
  // Done after the snapping, because a start or end that found no line edge can still fall inside
  // a surrogate pair. Both move outwards, so the pair is taken whole.
  if (isLowSurrogate(text, start)) --start;
  if (end < length && isLowSurrogate(text, end)) ++end;
  return {start, end};
}

EditorTextValue windowedValue(const EditorTextValue &value, TextRange window) {
  EditorTextValue out;
  out.text = value.text.mid(window.start, window.end - window.start);
  out.selection = value.selection.isValid() ? shifted(value.selection, -window.start) : value.selection;
  out.composing = value.hasComposing() ? value.composing.shiftedBy(-window.start) : TextRange{-1, -1};
  return out;
}

EditorTextValue accessibleSetSelection(const EditorTextValue &value, TextRange window, qsizetype base,
                                       qsizetype extent) {
  const qsizetype length = value.text.size();
  EditorTextValue out = value;
  // Clamped to the note, not to the window, so the selection may reach beyond what was reported.
  out.selection = EditorSelection::range(std::clamp<qsizetype>(window.start + base, 0, length),
                                         std::clamp<qsizetype>(window.start + extent, 0, length));
  return out;
}

std::optional<EditorTextValue> accessibleSetText(const EditorTextValue &value, TextRange window,
                                                 const QString &reportedWindowText, const QString &replacement) {
  if (window.start < 0 || window.end < window.start || value.text.size() < window.end) return std::nullopt;
  if (QStringView(value.text).mid(window.start, window.end - window.start) != reportedWindowText) return std::nullopt;
  EditorTextValue out;
  out.text = value.text;
  out.text.replace(window.start, window.end - window.start, replacement);
  out.selection = EditorSelection::caret(window.start + replacement.size());
  return out;
}

void PlatformInputSync::windowSent(qsizetype start, const EditorTextValue &windowed) {
  // The window before is kept for edits that were already under way when the new one was sent. The
  // pending edit belongs to the old window and is forgotten.
  if (m_current) m_previous = m_current;
  m_current = Sent{start, windowed};
  m_pending.reset();
}

void PlatformInputSync::reset() {
  m_pending.reset();
  m_previous.reset();
  m_current.reset();
}

PlatformInputSync::Outcome PlatformInputSync::apply(const EditorTextValue &current, TextRange window,
                                                    const EditorTextValue &edit, bool readOnly,
                                                    EditorTextValue *result) {
  if (readOnly) return Outcome::ignored;
  // Edits can come in a row without a new window between them. After "hello world" became "hello,
  // world", the next edit must replace those 12 units, not the 11 of the window sent.
  const Sent reference = m_pending ? *m_pending : Sent{window.start, windowedValue(current, window)};
  const bool previousMatches = m_previous && stillMatches(current.text, *m_previous);
  if (stillMatches(current.text, reference)) {
    // When the texts of both windows still match but start at different places, the edit could
    // belong to either. Nothing is applied then, and the code falls through to the resend.
    if (!previousMatches || m_previous->start == reference.start) {
      *result = applyAgainst(current, reference.start, reference.value.text.size(), edit);
      m_pending = Sent{reference.start, edit};
      return Outcome::applied;
    }
  } else if (previousMatches) {
    *result = applyAgainst(current, m_previous->start, m_previous->value.text.size(), edit);
    return Outcome::applied;
  }
  // With the pending edit gone, the next one is measured against the window passed to that call.
  // *result is left untouched.
  m_pending.reset();
  return Outcome::resend;
}

}  // namespace tuvo
