#include "editor/note/note_editor_core.h"

#include <QHash>

namespace tuvo {
namespace {

constexpr qsizetype kRemembered = 20;
constexpr qsizetype kAttachmentUndoLimit = 20;

}  // namespace

QList<Attachment> NoteEditorCore::attachmentUpkeep(const EditorTextValue &previous, const EditorTextValue &next) {
  if (!m_nextAttachments) recognizeUndo(previous.text, next.text);
  QList<Attachment> list;
  if (m_nextAttachments) {
    list = *m_nextAttachments;
    m_nextAttachments.reset();
  } else if (m_attachments.isEmpty() || previous.text == next.text) {
    list = m_attachments;
  } else {
    list = upkeep::carryAttachments(m_attachments, previous.text, next.text,
                                    upkeep::removedRange(previous.text, next.text, previous.selection));
  }
  rememberRemoved(m_attachments, list, previous.text);
  return restoreRemoved(std::move(list), next.text);
}

void NoteEditorCore::rememberRemoved(const QList<Attachment> &before, const QList<Attachment> &after,
                                     const QString &previousText) {
  if (after.size() >= before.size()) return;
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
  const qsizetype keep = std::max(kRemembered, appended);
  if (m_removedAttachments.size() > keep) m_removedAttachments.remove(0, m_removedAttachments.size() - keep);
}

QList<Attachment> NoteEditorCore::restoreRemoved(QList<Attachment> list, const QString &text) {
  if (m_removedAttachments.isEmpty()) return list;
  QSet<qsizetype> occupied;
  for (const Attachment &a : list) occupied.insert(a.offset());
  bool restored = false;
  for (qsizetype at = text.indexOf(kAttachmentChar); at >= 0; at = text.indexOf(kAttachmentChar, at + 1)) {
    if (occupied.contains(at)) continue;
    for (qsizetype i = m_removedAttachments.size() - 1; i >= 0; --i) {
      const RemovedAttachment &entry = m_removedAttachments[i];
      if (entry.attachment.offset() == at && entry.textBefore == text) {
        list.append(entry.attachment);
        m_removedAttachments.remove(i);
        restored = true;
        break;
      }
    }
  }
  return restored ? upkeep::matchToPlaceholders(list, text) : list;
}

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

void NoteEditorCore::recognizeUndo(const QString &previousText, const QString &newText) {
  for (qsizetype i = m_attachmentUndo.size() - 1; i >= 0; --i) {
    const AttachmentEditRecord &r = m_attachmentUndo[i];
    const bool undone = previousText == r.textAfter && newText == r.textBefore;
    const bool redone = previousText == r.textBefore && newText == r.textAfter;
    if (!undone && !redone) continue;
    m_nextAttachments = rebind(undone ? r.attachmentsBefore : r.attachmentsAfter, newText);
    m_nextFormatSpans = undone ? r.spansBefore : r.spansAfter;
    m_nextListsAuthoritative = true;
    return;
  }
}

void NoteEditorCore::pushAttachmentRecord(AttachmentEditRecord record) {
  if (m_attachmentUndo.size() >= kAttachmentUndoLimit) m_attachmentUndo.removeFirst();
  m_attachmentUndo.append(std::move(record));
  m_attachmentRedo.clear();
}

void NoteEditorCore::applyAttachments(const QList<Attachment> &attachments) {
  m_attachments = attachments;
  m_view.rebuild();
  report(m_value.text, m_formatSpans, m_attachments, std::nullopt);
}

void NoteEditorCore::moveAttachmentLine(qsizetype source, qsizetype target) {
  if (!isEditable()) return;
  const QString &text = m_value.text;
  const QStringList lines = text.split(u'\n');
  const qsizetype lineCount = text.count(u'\n') + (text.endsWith(u'\n') ? 0 : 1);
  if (source < 0 || source >= lines.size() || lines[source] != QString(kAttachmentChar)) return;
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
    spans.append({map(s.start), s.end > 0 ? map(s.end - 1) + 1 : 0, s.format});
  }
  spans = normalizeFormatSpans(spans, moved.size());
  pushAttachmentRecord({moved, text, spans, m_formatSpans, moved == text || !m_value.selection.isValid(), attachments,
                        m_attachments});
  if (moved == text) {
    applyAttachments(attachments);
  } else {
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

void NoteEditorCore::insertAttachmentsAtCaret(const Attachment &attachment) {
  if (!isEditable()) return;
  const EditorTextValue value = m_inputFormatters->apply(m_value);
  const qsizetype offset =
      std::clamp<qsizetype>(value.selection.isValid() ? value.selection.end() : value.text.size(), 0, value.text.size());
  QString block;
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
    attachments.append(a.offset() >= offset ? a.withOffset(a.offset() + block.size()) : a);
  }
  attachments.append(attachment.withOffset(placeholderAt));
  m_nextAttachments = upkeep::matchToPlaceholders(attachments, text);
  m_nextFormats.reset();
  setValue(EditorTextValue::withCaret(text, offset + block.size()));
}

bool NoteEditorCore::stepAttachmentHistory(bool redo) {
  if (!isEditable()) return false;
  QList<AttachmentEditRecord> &source = redo ? m_attachmentRedo : m_attachmentUndo;
  QList<AttachmentEditRecord> &other = redo ? m_attachmentUndo : m_attachmentRedo;
  for (qsizetype i = source.size() - 1; i >= 0; --i) {
    const AttachmentEditRecord &r = source[i];
    const QString &sideText = redo ? r.textBefore : r.textAfter;
    const QList<Attachment> &sideAttachments = redo ? r.attachmentsBefore : r.attachmentsAfter;
    if (!r.ownUndo || sideText != m_value.text || !upkeep::sameAttachments(sideAttachments, m_attachments)) continue;
    const AttachmentEditRecord record = source.takeAt(i);
    other.append(record);
    const QString &targetText = redo ? record.textAfter : record.textBefore;
    const QList<Attachment> bound = rebind(redo ? record.attachmentsAfter : record.attachmentsBefore, targetText);
    if (targetText == m_value.text) {
      applyAttachments(bound);
    } else {
      m_nextAttachments = bound;
      m_nextFormatSpans = redo ? record.spansAfter : record.spansBefore;
      m_nextFormats = QList<NoteFormat>{};
      m_nextListsAuthoritative = true;
      setValue({targetText, EditorSelection{}, {-1, -1}});
    }
    return true;
  }
  return false;
}

bool NoteEditorCore::undo() {
  if (m_lastAutoFormat && m_value.text == m_lastAutoFormat->after.text && m_value.selection.isValid() &&
      m_value.selection.isCollapsed() && m_value.selection.base == m_lastAutoFormat->after.selection.extent &&
      isEditable() && m_pane.markdownInNotes) {
    const EditorTextValue before = m_lastAutoFormat->before;
    m_lastAutoFormat.reset();
    setValue(before);
    return true;
  }
  return stepAttachmentHistory(false);
}

bool NoteEditorCore::redo() { return stepAttachmentHistory(true); }

}  // namespace tuvo
