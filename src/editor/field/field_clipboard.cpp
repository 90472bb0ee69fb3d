/*
 * Carries out copy, cut, paste and select all on the host's text, and tells which of them are
 * available. Each command reads the host's value, checks the selection against it and hands any
 * change back through applyEditingValue. The enabled checks do not guard the commands, which test
 * their own conditions again.
 */
#include "editor/field/field_clipboard.h"

namespace tuvo {
namespace {

// An end beyond the text counts as no range, so mid() and replaceRange() get offsets that fit the
// text.
bool hasRange(const EditorTextValue &value) {
  const EditorSelection &s = value.selection;
  return s.isValid() && !s.isCollapsed() && s.end() <= value.text.size();
}

}  // namespace

bool FieldClipboard::copyEnabled() const { return hasRange(m_host.value()); }

bool FieldClipboard::cutEnabled() const { return copyEnabled() && !m_host.readOnly(); }

bool FieldClipboard::pasteEnabled() const { return !m_host.readOnly(); }

// Off when there is no text or when all of it is selected already.
bool FieldClipboard::selectAllEnabled() const {
  const EditorTextValue &value = m_host.value();
  if (value.text.isEmpty()) return false;
  const EditorSelection &s = value.selection;
  return !(s.isValid() && s.start() == 0 && s.end() == value.text.size());
}

void FieldClipboard::copySelection(SelectionCause cause) {
  const EditorTextValue &value = m_host.value();
  if (!hasRange(value)) return;
  const EditorSelection &s = value.selection;
  m_clipboard.writeText(value.text.mid(s.start(), s.end() - s.start()));
  if (cause == SelectionCause::toolbar) m_host.hideToolbar(false);
  refreshStatus();
}

void FieldClipboard::cutSelection(SelectionCause cause) {
  // A copy, unlike in copySelection: the host's value changes below while s still refers to this
  // one.
  const EditorTextValue value = m_host.value();
  if (m_host.readOnly() || !hasRange(value)) return;
  const EditorSelection &s = value.selection;
  m_clipboard.writeText(value.text.mid(s.start(), s.end() - s.start()));
  m_host.applyEditingValue(value.replaceRange({s.start(), s.end()}, QString()), cause);
  if (cause == SelectionCause::toolbar) m_host.hideToolbar(true);
  refreshStatus();
}

// A collapsed selection is enough here: the text then goes in at the caret.
void FieldClipboard::paste(SelectionCause cause) {
  if (m_host.readOnly()) return;
  const EditorSelection before = m_host.value().selection;
  if (!before.isValid()) return;
  const std::optional<QString> read = m_clipboard.readText();
  // Text over the limit is refused whole rather than cut short. The length is that of the raw
  // text, before line ends are joined.
  if (!read || read->size() > kMaxPasteLength) return;
  const QString text = normalisedPastedText(*read);
  // The selection may have moved while the clipboard answered: paste over the current one.
  const EditorTextValue value = m_host.value();
  const EditorSelection &s = value.selection;
  if (!s.isValid() || s.end() > value.text.size()) return;
  m_host.applyEditingValue(value.replaceRange({s.start(), s.end()}, text), cause);
  if (cause == SelectionCause::toolbar) m_host.hideToolbar(true);
}

// Also works in a read-only field, since only the selection changes.
void FieldClipboard::selectAll(SelectionCause cause) {
  EditorTextValue value = m_host.value();
  value.selection = EditorSelection::range(0, value.text.size());
  m_host.applyEditingValue(value, cause);
  if (cause == SelectionCause::toolbar) m_host.hideToolbar(true);
}

// Reads the clipboard afresh; both no text and empty text count as not pasteable.
void FieldClipboard::refreshStatus() {
  const std::optional<QString> text = m_clipboard.readText();
  m_status = text && !text->isEmpty() ? ClipboardStatus::pasteable : ClipboardStatus::notPasteable;
}

// Turns "a\r\nb\rc" into "a\nb\nc" and drops object replacement characters. The result is never
// longer than the input, so the space reserved is enough.
QString normalisedPastedText(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out.append(u'\n');
      // Skips the second half of a pair, which would otherwise give two line breaks.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c != QChar::ObjectReplacementCharacter) {
      out.append(c);
    }
  }
  return out;
}

}  // namespace tuvo
