/*
 * Keeps a note's attachments in step with the placeholder characters in its text while the text is
 * edited, undone and redone. The editing methods work out the new text together with its
 * attachments, leave the lists in the m_next members and then call setValue, so those members have
 * to be filled first. attachmentUpkeep uses such a prepared list once, or else carries the present
 * attachments over the change. recordStep turns a change into history steps, and stepHistory plays
 * them back in either direction. A change of attachments that leaves the text equal goes through
 * applyAttachments instead of setValue.
 */
#include "editor/note/note_editor_core.h"

#include "core/time/clock.h"

#include <QHash>

namespace tuvo {
namespace {

// How many removed attachments are remembered, unless a single change removes more than that.
constexpr qsizetype kRemembered = 20;

}  // namespace

// Returns the attachments that belong to the new text. m_attachments must still hold the old list
// during the call, because both the carrying and the search for removed attachments compare
// against it.
QList<Attachment> NoteEditorCore::attachmentUpkeep(const EditorTextValue &previous, const EditorTextValue &next,
                                                   const markdown::TextChange &change) {
  // This has to come first, since a recognized undo fills m_nextAttachments, which is read just
  // below. The check is skipped for a prepared list and while stepHistory runs, where the step has
  // already been taken from the history.
  if (!m_nextAttachments && !m_restoring && recognizeUndo(previous, next, change)) m_restoring = true;
  QList<Attachment> list;
  if (m_nextAttachments) {
    list = *m_nextAttachments;
    // Cleared so that the list serves this one change and does not replace the attachments again
    // on the next.
    m_nextAttachments.reset();
  } else if (m_attachments.isEmpty()) {
    list = m_attachments;
  } else {
    list = upkeep::carryAttachments(m_attachments, previous.text, next.text, {change.start, change.oldEnd});
  }
  rememberRemoved(m_attachments, list, previous.text);
  return restoreRemoved(std::move(list), next.text);
}

// Remembers what a change dropped, along with the whole text before it, so that restoreRemoved can
// bring it back when exactly that text returns.
void NoteEditorCore::rememberRemoved(const QList<Attachment> &before, const QList<Attachment> &after,
                                     const QString &previousText) {
  // The lists are compared only when the count falls, so a swap of one attachment for another
  // remembers nothing.
  if (after.size() >= before.size()) return;
  // Counts per key, because the same attachment can occur twice. With A, A, B before and A after,
  // the first A uses up the count, and the second A and B are remembered.
  QHash<QByteArray, int> kept;
  for (const Attachment &a : after) ++kept[a.key()];
  qsizetype appended = 0;
  for (const Attachment &a : before) {
    auto it = kept.find(a.key());
    if (it != kept.end() && *it > 0) {
      --*it;
      continue;
    }
    m_removedAttachments.append({a, previousText});
    ++appended;
  }
  // A change that removes 25 at once keeps all 25, so that they can come back together. Otherwise
  // the oldest go first: 18 remembered and 5 added make 23, and the first 3 are dropped.
  const qsizetype keep = std::max(kRemembered, appended);
  if (m_removedAttachments.size() > keep) m_removedAttachments.remove(0, m_removedAttachments.size() - keep);
}

// Fills placeholders that have no attachment from the remembered ones. An entry fits only if its
// offset is the same and the whole text equals the one it was removed from.
QList<Attachment> NoteEditorCore::restoreRemoved(QList<Attachment> list, const QString &text) {
  if (m_removedAttachments.isEmpty()) return list;
  QSet<qsizetype> occupied;
  for (const Attachment &a : list) occupied.insert(a.offset());
  bool restored = false;
  for (qsizetype at = text.indexOf(kAttachmentChar); at >= 0; at = text.indexOf(kAttachmentChar, at + 1)) {
    if (occupied.contains(at)) continue;
    // Searches from the newest entry back, so the latest removal wins when several fit.
    for (qsizetype i = m_removedAttachments.size() - 1; i >= 0; --i) {
      const RemovedAttachment &entry = m_removedAttachments[i];
      if (entry.attachment.offset() == at && entry.textBefore == text) {
        list.append(entry.attachment);
        // The entry is a reference into this list, so it is copied before the removal and not
        // touched after it. Removing it also means that one entry fills one placeholder.
        m_removedAttachments.remove(i);
        restored = true;
        break;
      }
    }
  }
  // Restored attachments were appended behind the carried ones whatever their offsets, so the list
  // is matched to the text again.
  return restored ? upkeep::matchToPlaceholders(list, text) : list;
}

// Takes the places from the recorded list but the attachments themselves from the present one
// where key and kind agree. What else changed on an attachment since the step is thus not rolled
// back. One that is no longer present comes back as recorded.
QList<Attachment> NoteEditorCore::rebind(const QList<Attachment> &recorded, const QString &text) const {
  QList<Attachment> out;
  out.reserve(recorded.size());
  for (const Attachment &r : recorded) {
    const auto current = std::find_if(m_attachments.begin(), m_attachments.end(), [&](const Attachment &a) {
      return a.key() == r.key() && a.kind() == r.kind();
    });
    out.append(current != m_attachments.end() ? current->withOffset(r.offset()) : r);
  }
  return upkeep::matchToPlaceholders(out, text);
}

// A value from outside that takes the last step back (the input method's own undo) is
// that undo: the spans and attachments from before the step come back with it.
bool NoteEditorCore::recognizeUndo(const EditorTextValue &previous, const EditorTextValue &next,
                                   const markdown::TextChange &change) {
  const HistoryStep *s = m_history.nextUndo();
  // A step that changed only attachments leaves no trace in the text by which it could be
  // recognized.
  if (!s || (s->removed.isEmpty() && s->inserted.isEmpty())) return false;
  const qsizetype end = s->start + s->inserted.size();
  // The new length must be the old one without the inserted and with the removed text: 10
  // characters, 3 inserted and 1 removed make 8. This also keeps both slices below within their
  // texts.
  if (end > previous.text.size() || previous.text.size() - s->inserted.size() + s->removed.size() != next.text.size())
    return false;
  // The reported change may be smaller than the step, as when "cat" goes back to "cut" and only
  // the middle letter differs. It has to lie inside the step, and the comparison that follows then
  // checks the step's full text.
  if (change.start < s->start || change.oldEnd > end || change.newEnd() > s->start + s->removed.size()) return false;
  if (QStringView(previous.text).sliced(s->start, s->inserted.size()) != s->inserted ||
      QStringView(next.text).sliced(s->start, s->removed.size()) != s->removed)
    return false;
  const HistoryStep step = m_history.undone();
  m_nextAttachments = rebind(step.attachmentsBefore, next.text);
  m_nextFormatSpans = normalizeFormatSpans(step.spansBefore, next.text.size());
  m_nextListsAuthoritative = true;
  return true;
}

// Writes the change to the history, normally as one step. The lists from before are read from
// m_formatSpans and m_attachments, so this has to run before they take their new values.
void NoteEditorCore::recordStep(const EditorTextValue &previous, const EditorTextValue &next,
                                const markdown::TextChange &change, const QList<FormatSpan> &spans,
                                const QList<Attachment> &attachments) {
  const Instant now = m_tasks.clock().now();
  const bool typing = m_typing;
  const auto stepOf = [&](const QString &a, const QString &b, const ChangedRange &r, EditorSelection from,
                          EditorSelection to, const QList<FormatSpan> &spansAfter,
                          const QList<Attachment> &attachmentsAfter, bool typed) {
    HistoryStep step;
    step.start = r.start;
    // Just the differing part is stored. For "cat" to "cut" with the range 1 to 2 that is start 1,
    // removed "a" and inserted "u".
    step.removed = a.sliced(r.start, r.oldEnd - r.start);
    step.inserted = b.sliced(r.start, r.newEnd - r.start);
    step.selectionBefore = from;
    step.selectionAfter = to;
    step.spansBefore = m_formatSpans;
    step.spansAfter = spansAfter;
    step.attachmentsBefore = m_attachments;
    step.attachmentsAfter = attachmentsAfter;
    step.typing = typed;
    step.at = now;
    return step;
  };
  // The exchange empties the member even if the condition fails, so an old value cannot split a
  // later change. The typed text must differ from both ends, or one of the two steps would be
  // empty.
  if (std::optional<EditorTextValue> typed = std::exchange(m_typedBeforeRewrite, std::nullopt);
      typed && typed->text != previous.text && typed->text != next.text) {
    // The shortcut's rewrite undoes on its own, back to what was typed.
    m_history.record(stepOf(previous.text, typed->text, changedRange(previous.text, typed->text), previous.selection,
                            typed->selection, m_formatSpans, m_attachments, true));
    // Ends the typed step here, so that the rewrite stays separate from it.
    m_history.seal();
    m_history.record(stepOf(typed->text, next.text, changedRange(typed->text, next.text), typed->selection,
                            next.selection, spans, attachments, false));
    m_history.seal();
    return;
  }
  m_history.record(stepOf(previous.text, next.text, change.range(), previous.selection, next.selection, spans,
                          attachments, typing));
}

// Undo and redo share this code with the two sides of a step swapped: the text the step should
// find is replaced by the text from its other side. Returns false when the note is read-only or no
// step fits.
bool NoteEditorCore::stepHistory(bool redo) {
  if (!isEditable()) return false;
  for (;;) {
    const HistoryStep *next = redo ? m_history.nextRedo() : m_history.nextUndo();
    if (!next) return false;
    const QString &present = redo ? next->removed : next->inserted;
    // The length is checked first because sliced needs a range within the text.
    if (next->start + present.size() > m_value.text.size() ||
        QStringView(m_value.text).sliced(next->start, present.size()) != present) {
      // The text moved on without the history (a merge): nothing of it fits any more.
      m_history.clear();
      return false;
    }
    // Such a step has no text to compare and passes the check above at any time, so its
    // attachments are compared instead.
    const bool onlyAttachments = next->removed.isEmpty() && next->inserted.isEmpty();
    if (onlyAttachments &&
        !upkeep::sameAttachments(redo ? next->attachmentsBefore : next->attachmentsAfter, m_attachments)) {
      // The attachments were changed by other means since.
      redo ? m_history.dropRedo() : m_history.dropUndo();
      // Looks at the next step, so one call can pass over several outdated ones and still apply an
      // older one that fits.
      continue;
    }
    break;
  }
  // Kept as a copy, since the references below point into it and have to outlive later changes to
  // the history.
  const HistoryStep step = redo ? m_history.redone() : m_history.undone();
  const QString &from = redo ? step.removed : step.inserted;
  const QString &to = redo ? step.inserted : step.removed;
  const QList<FormatSpan> &spans = redo ? step.spansAfter : step.spansBefore;
  const QList<Attachment> &recorded = redo ? step.attachmentsAfter : step.attachmentsBefore;
  m_lastAutoFormat.reset();
  m_pendingToggles.clear();
  if (from.isEmpty() && to.isEmpty()) {
    // The text stays as it is, so the lists are applied directly and setValue is not involved.
    m_doc.setFormatSpans(normalizeFormatSpans(spans, m_value.text.size()));
    applyAttachments(rebind(recorded, m_value.text));
    return true;
  }
  QString text = m_value.text;
  // If a step at 5 replaced "a" with "bcd", undoing it puts "a" over the three characters from 5
  // on, and redoing it does the reverse.
  text.replace(step.start, from.size(), to);
  EditorSelection selection = redo ? step.selectionAfter : step.selectionBefore;
  // A recorded selection that is invalid or reaches past the text is replaced by a caret behind
  // the text just put back.
  if (!selection.isValid() || selection.end() > text.size()) selection = EditorSelection::caret(step.start + to.size());
  m_nextAttachments = rebind(recorded, text);
  m_nextFormatSpans = normalizeFormatSpans(spans, text.size());
  m_nextFormats = QList<NoteFormat>{};
  m_nextListsAuthoritative = true;
  m_restoring = true;
  try {
    // The exact range is passed along because comparing the texts may not reveal it: when "aaa"
    // loses one letter, any of the three could be the one.
    setValue({text, selection, {-1, -1}}, ChangedRange{step.start, step.start + from.size(), step.start + to.size()});
  } catch (...) {
    // The flag must be cleared on failure too, or attachmentUpkeep would stop recognizing undos
    // from outside.
    m_restoring = false;
    throw;
  }
  m_restoring = false;
  return true;
}

void NoteEditorCore::applyAttachments(const QList<Attachment> &attachments) {
  m_doc.setAttachments(attachments);
  m_view.rebuild();
  report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
}

// Moves a line holding nothing but an attachment to before line target, counted in the old text; a
// target equal to the line count means the end. The spans, attachments and selection move along
// with their lines.
void NoteEditorCore::moveAttachmentLine(qsizetype source, qsizetype target) {
  if (!isEditable()) return;
  const QString &text = m_value.text;
  const QStringList lines = text.split(u'\n');
  // For "a\n▣\n" the split yields three parts, the last one empty, but this counts two lines.
  const qsizetype lineCount = text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1);
  if (source < 0 || source >= lines.size() || lines[source] != QString(kAttachmentChar)) return;
  // Before itself or before the next line is where the line already stands.
  if (target < 0 || target > lineCount || target == source || target == source + 1) return;
  // The new order of the old lines, then where each old line starts in the new text.
  QList<qsizetype> order;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i != source) order.append(i);
  }
  order.insert(target > source ? target - 1 : target, source);
  QList<qsizetype> oldStart(lines.size());
  for (qsizetype i = 0, at = 0; i < lines.size(); at += lines[i].size() + 1, ++i) oldStart[i] = at;
  QList<qsizetype> newStart(lines.size());
  QStringList reordered;
  for (qsizetype k = 0, at = 0; k < order.size(); ++k) {
    newStart[order[k]] = at;
    at += lines[order[k]].size() + 1;
    reordered.append(lines[order[k]]);
  }
  const QString moved = reordered.join(u'\n');
  // An offset keeps its distance from the start of its line, and a line break belongs to the line
  // it ends. The attachment at 2 moves to 4 and "b" at 4 moves to 2.
  const auto map = [&](qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    qsizetype line = text.first(offset).count(u'\n');
    return std::min(newStart[line] + offset - oldStart[line], moved.size());
  };
  QList<Attachment> attachments;
  for (const Attachment &a : m_attachments) attachments.append(a.withOffset(map(a.offset())));
  attachments = upkeep::matchToPlaceholders(attachments, moved);
  QList<FormatSpan> spans;
  for (const FormatSpan &s : m_formatSpans) {
    // The end is exclusive and may already be the start of the next line, so the last covered
    // character is mapped instead. A span from 2 to 4 becomes 4 to 6, while mapping 4 itself would
    // give 2.
    spans.append({map(s.start), s.end > 0 ? map(s.end - 1) + 1 : 0, s.format});
  }
  spans = normalizeFormatSpans(spans, moved.size());
  if (moved == text) {
    // Two media lines swapped: only the attachments changed, which the history keeps too.
    HistoryStep step;
    // The removed and inserted texts stay empty, which is how stepHistory tells a step of
    // attachments alone. The old lists have to be copied before applyAttachments runs.
    step.selectionBefore = step.selectionAfter = m_value.selection;
    step.spansBefore = m_formatSpans;
    step.spansAfter = spans;
    step.attachmentsBefore = m_attachments;
    step.attachmentsAfter = attachments;
    step.at = m_tasks.clock().now();
    m_history.record(std::move(step));
    m_history.seal();
    applyAttachments(attachments);
  } else {
    // The store takes the line written at its new place, then its old copy removed: a device
    // moving it meanwhile leaves the lines between as they are.
    const QString line = lines[source];
    // Holds only when the text has no final break, so the new line must bring its break in front.
    // With a final break the end is the start of the empty last part, and the break goes behind as
    // usual.
    const bool atEnd = target >= lines.size();
    const qsizetype insertAt = atEnd ? text.size() : oldStart[target];
    const QString written = atEnd ? u'\n' + line : line + u'\n';
    QString middle = text;
    middle.insert(insertAt, written);
    qsizetype removeAt = oldStart[source] + (insertAt <= oldStart[source] ? written.size() : 0);
    if (source + 1 == lines.size()) --removeAt;  // the last line goes with the break before it
    QString after = middle;
    after.remove(removeAt, line.size() + 1);
    // The two edits are handed on only if together they give exactly the reordered text. The first
    // range counts in the old text, the second in the text that already holds both copies.
    if (after == moved) {
      m_nextTwoPlaces = TwoPlaceChange{text, middle, EditRange{insertAt, insertAt, insertAt + written.size()},
                                       EditRange{removeAt, removeAt + line.size() + 1, removeAt}};
    }
    m_nextAttachments = attachments;
    m_nextFormatSpans = spans;
    m_nextFormats = QList<NoteFormat>{};
    m_nextListsAuthoritative = true;
    EditorSelection selection = m_value.selection;
    if (selection.isValid()) {
      selection.base = map(selection.base);
      selection.extent = map(selection.extent);
    }
    setValue({moved, selection, {-1, -1}});
  }
  m_view.requestFocus();
}

// Takes out the placeholder alone, so its line break stays. The attachment at this offset matches
// neither condition in the loop and is dropped, while later ones move back by one.
void NoteEditorCore::removeAttachmentAt(qsizetype offset) {
  if (!isEditable() || offset < 0 || offset >= m_value.text.size() || m_value.text[offset] != kAttachmentChar) {
    return;
  }
  QString text = m_value.text;
  text.remove(offset, 1);
  QList<Attachment> attachments;
  for (const Attachment &a : m_attachments) {
    if (a.offset() < offset) attachments.append(a);
    if (a.offset() > offset) attachments.append(a.withOffset(a.offset() - 1));
  }
  m_nextAttachments = upkeep::matchToPlaceholders(attachments, text);
  m_nextFormats = QList<NoteFormat>{};
  setValue(EditorTextValue::withCaret(text, offset));
  m_view.requestFocus();
}

// Puts the attachment on a line of its own behind the selection, which stays in place, or at the
// end of the text without a valid selection.
void NoteEditorCore::insertAttachmentsAtCaret(const Attachment &attachment) {
  if (!isEditable()) return;
  const EditorTextValue value = m_inputFormatters->apply(m_value);
  const qsizetype offset =
      std::clamp<qsizetype>(value.selection.isValid() ? value.selection.end() : value.text.size(), 0, value.text.size());
  QString block;
  // With the caret in the middle of "abcd" the block is a break, the placeholder and a break: the
  // attachment lands at 3 and the caret at 5, before "cd". At the start of a line the first break
  // is left out.
  if (offset > 0 && value.text[offset - 1] != u'\n') block += u'\n';
  const qsizetype placeholderAt = offset + block.size();
  block += kAttachmentChar;
  block += u'\n';
  QString text = value.text;
  text.insert(offset, block);
  // The attachments as they sit in `value`, which the divider rule may have lengthened.
  const QList<Attachment> current = upkeep::carryAttachments(m_attachments, m_value.text, value.text,
                                                             {m_value.text.size(), m_value.text.size()});
  QList<Attachment> attachments;
  for (const Attachment &a : current) {
    // An attachment exactly at the insertion point moves too, since the block goes in front of it.
    attachments.append(a.offset() >= offset ? a.withOffset(a.offset() + block.size()) : a);
  }
  attachments.append(attachment.withOffset(placeholderAt));
  m_nextAttachments = upkeep::matchToPlaceholders(attachments, text);
  m_nextFormats.reset();
  setValue(EditorTextValue::withCaret(text, offset + block.size()));
}

// Replaces a range with text that brings its own spans and attachments, whose offsets count from
// the start of that text. A range outside the note is ignored.
void NoteEditorCore::replaceRich(qsizetype start, qsizetype end, const QString &text, const QList<FormatSpan> &spans,
                                 const QList<Attachment> &attachments) {
  if (!isEditable() || start < 0 || end < start || end > m_value.text.size()) return;
  QString next = m_value.text;
  next.replace(start, end - start, text);
  const ChangedRange change{start, end, start + text.size()};
  QList<Attachment> list;
  for (const Attachment &a : m_attachments) {
    // Attachments inside the replaced range fall through both conditions and are dropped. Those
    // behind it move by the difference in length: when 2 to 5 becomes one character, 7 turns into
    // 5.
    if (a.offset() < start) list.append(a);
    else if (a.offset() >= end) list.append(a.withOffset(a.offset() + change.shift()));
  }
  for (const Attachment &a : attachments) list.append(a.withOffset(a.offset() + start));
  QList<FormatSpan> nextSpans = upkeep::shiftSpans(m_formatSpans, {}, change, next.size());
  for (FormatSpan span : spans) {
    span.start += start;
    span.end += start;
    nextSpans.append(span);
  }
  m_nextAttachments = upkeep::matchToPlaceholders(list, next);
  m_nextFormatSpans = normalizeFormatSpans(nextSpans, next.size());
  m_nextFormats = QList<NoteFormat>{};
  m_nextListsAuthoritative = true;
  setValue(EditorTextValue::withCaret(next, change.newEnd));
  m_view.requestFocus();
}

bool NoteEditorCore::undo() { return stepHistory(false); }

bool NoteEditorCore::redo() { return stepHistory(true); }

}  // namespace tuvo
