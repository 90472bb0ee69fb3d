/*
 * Carries out the editor's list, heading and find commands. The list and heading commands ask a
 * service for the changed text and set it as the editor's value, going through
 * applyFormattingResult when markdown is on. What the coming change should do to formats and
 * attachments is left in the m_next fields before setValue, because the change handling that
 * setValue sets off uses them up. The find commands share one state, made when find is first
 * opened, and rebuild the view after changing it.
 */
#include "editor/note/note_editor_core.h"

#include "core/text/text.h"
#include "editor/note/find_in_note_state.h"

namespace tuvo {
namespace {

enum class LineKind { checklist, bullet, other };

// Indentation is skipped, and a marker counts only with its space, so "-milk" is neither kind.
// Checklists are tested first because "- [ ] milk" also starts with "- " and would pass for a
// bullet.
LineKind lineKind(QStringView line) {
  qsizetype i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  const QStringView rest = line.sliced(i);
  if (rest.startsWith(u"☐ ") || rest.startsWith(u"☑ ") || rest.startsWith(u"- [ ] ") || rest.startsWith(u"- [x] ") ||
      rest.startsWith(u"- [X] ")) {
    return LineKind::checklist;
  }
  if (rest.startsWith(u"• ") || rest.startsWith(u"◦ ") || rest.startsWith(u"▪ ") || rest.startsWith(u"- ") ||
      rest.startsWith(u"* ") || rest.startsWith(u"+ ")) {
    return LineKind::bullet;
  }
  return LineKind::other;
}

// Every line the selection touches is of the kind.
bool allLinesAre(const EditorTextValue &value, LineKind kind) {
  // Without a valid selection the last line is the one that is judged.
  const EditorSelection s = value.selection.isValid() ? value.selection : EditorSelection::caret(value.text.size());
  const QString &text = value.text;
  for (qsizetype start = upkeep::lineStartBefore(text, s.start());;) {
    const qsizetype end = upkeep::lineEndAfter(text, start);
    if (lineKind(QStringView(text).sliced(start, end - start)) != kind) return false;
    // A selection that ends just after a line break also touches the next line: in "a\nb", 0 to 2
    // checks both lines and 0 to 1 only the first.
    if (end >= std::min(s.end(), text.size())) return true;
    start = end + 1;
  }
}

}  // namespace

void NoteEditorCore::applyFormattingResult(const EditResult &result) {
  if (!isEditable()) return;
  m_pendingToggles.clear();
  // With the text unchanged there are no offsets to carry over, so only the selection may move.
  if (!result.offsetMap || result.value.text == m_value.text) {
    if (result.value.selection != m_value.selection) {
      // Tells onTextChanged that a command moved the selection, so the pending emphasis and the
      // last automatic format survive the move. The flag has to fall on an exception too, or later
      // caret moves would count as the command's.
      m_selectingProgrammatically = true;
      try {
        setSelection(result.value.selection);
      } catch (...) {
        m_selectingProgrammatically = false;
        throw;
      }
      m_selectingProgrammatically = false;
    }
  } else {
    const markdown::OffsetMap &map = *result.offsetMap;
    m_nextFormats = QList<NoteFormat>{};
    QList<FormatSpan> spans;
    // Spans and attachments are carried through the edits' own map here, and textChanged then
    // takes the prepared spans instead of shifting the old ones.
    for (const FormatSpan &s : m_formatSpans) spans.append({map.map(s.start), map.map(s.end, true), s.format});
    m_nextFormatSpans = normalizeFormatSpans(spans, result.value.text.size());
    QList<Attachment> attachments;
    for (const Attachment &a : m_attachments) attachments.append(a.withOffset(map.map(a.offset())));
    m_nextAttachments = upkeep::matchToPlaceholders(attachments, result.value.text);
    // The edits say what changed: no need to compare two long texts to find it.
    if (const std::optional<ChangedRange> &known = map.changedRange()) {
      setValue(result.value, *known);
    } else {
      setValue(result.value);
    }
  }
  m_view.requestFocus();
}

void NoteEditorCore::toggleBulletList() {
  if (!isEditable()) return;
  if (!m_pane.markdownInNotes) {
    if (!m_services.toggleGlyphList) return;
    m_pendingToggles.clear();
    // An empty list, unlike an unset one, makes the inserted text take no bold, italic or heading
    // from its surroundings.
    m_nextFormats = QList<NoteFormat>{};
    setValue(m_services.toggleGlyphList(m_value, false));
    m_view.requestFocus();
    return;
  }
  if (m_services.toggleBullets) applyFormattingResult(m_services.toggleBullets(m_value, false));
}

void NoteEditorCore::toggleChecklist() {
  if (!isEditable()) return;
  if (!m_pane.markdownInNotes) {
    if (!m_services.toggleGlyphList) return;
    m_pendingToggles.clear();
    m_nextFormats = QList<NoteFormat>{};
    setValue(m_services.toggleGlyphList(m_value, true));
    m_view.requestFocus();
    return;
  }
  if (m_services.toggleBullets) applyFormattingResult(m_services.toggleBullets(m_value, true));
}

void NoteEditorCore::clearBlockFormat() {
  if (!isEditable()) return;
  if (allLinesAre(m_value, LineKind::checklist)) toggleChecklist();
  // Reads the value again after the checklist was toggled, so a bullet left over from it is taken
  // off as well.
  if (allLinesAre(m_value, LineKind::bullet)) toggleBulletList();
  if (!m_pane.markdownInNotes) {
    const QList<FormatSpan> spans =
        upkeep::formatSpansForLines(m_formatSpans, m_value.text, m_value.selection, NoteParagraphStyle::text);
    if (spans == m_formatSpans) return;
    // Only formats change, which setValue would ignore as an equal value, so the spans, the
    // rebuild and the report are done directly.
    m_doc.setFormatSpans(spans);
    m_stickyLineStyle = NoteParagraphStyle::text;
    m_view.rebuild();
    report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
  } else if (m_services.toggleHeading) {
    applyFormattingResult(m_services.toggleHeading(m_value, 0));
  }
}

bool NoteEditorCore::openFind(const QString &selectedText) {
  if (!m_find) m_find = std::make_unique<FindInNoteState>();
  const bool opened = m_find->open(selectedText);
  // The matches are brought up to date before the rebuild that draws them.
  refreshFind();
  m_view.rebuild();
  return opened;
}

bool NoteEditorCore::findOpen() const { return m_find && m_find->isOpen(); }

bool NoteEditorCore::refreshFind() {
  if (!findOpen()) return false;
  const QString &text = m_value.text;
  const EditorSelection s = m_value.selection;
  return m_find->refresh(*parsed(text), m_view.findHiddenRanges(text), s.isValid() ? s.start() : 0);
}

void NoteEditorCore::findNext(bool backwards) {
  if (!findOpen() || !m_find->step(backwards)) return;
  m_view.rebuild();
  if (const std::optional<TextRange> match = m_find->currentMatch()) m_view.revealMatch(*match);
}

void NoteEditorCore::closeFind() {
  if (!findOpen()) return;
  const std::optional<TextRange> match = m_find->close(m_value.text);
  m_view.rebuild();
  // The match that close hands back becomes the selection.
  if (match) setSelection(EditorSelection::range(match->start, match->end));
  m_view.requestFocus();
}

}  // namespace tuvo
