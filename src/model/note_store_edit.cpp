// The person's own edits of notes: create, change text, placeholder, attachments, drawing.
#include "model/note_store.h"

#include "attachments/attachment_offsets.h"
#include "core/ids.h"
#include "store/json_file_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Whether two bodies are one stored text (or both empty). Equal units copied elsewhere don't
// count: a long note is never compared whole here to keep its places. The units one string
// holds can't change under it, so the same units at the same address are the same text
// (literals share no header, hence the address).
bool sameText(const QString &a, const QString &b) {
  // An empty body may or may not have a buffer behind it, so emptiness is settled here before any
  // address is compared.
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  return a.constData() == b.constData() && a.size() == b.size();
}

// Whether the range can take a text of `before` units to one of `after` units.
bool fits(const EditRange &r, qsizetype before, qsizetype after) {
  // The last condition asks for an equally long unchanged tail. Taking 10 units to 12 with {3, 5,
  // 7} fits, as 10 - 5 and 12 - 7 are both 5; {0, 1, 1} between the same sizes leaves tails of 9
  // and 11 and is refused.
  return r.start >= 0 && r.oldEnd >= r.start && r.newEnd >= r.start && r.oldEnd <= before && r.newEnd <= after &&
         before - r.oldEnd == after - r.newEnd;
}

}  // namespace

Note NoteStore::createNote(const QString &body, bool withDrawing, bool hidden, bool recordWritingDay) {
  const Instant now = m_clock.now();
  NoteData data;
  data.id = newUuidV4();
  data.body = body;
  if (withDrawing) data.drawing = Drawing::empty();
  data.createdAt = now;
  data.updatedAt = now;
  if (hidden) data.hiddenAt = now;
  const Note note(std::move(data));
  m_notes.prepend(note);
  startEdits(note);
  // A note created blank marks no writing day; its first recorded edit does.
  if (recordWritingDay && !note.isBlank()) recordWritingDays({dayNumberOf(now)});
  save();
  m_nameHereIds.append(note->id);
  // Ids are appended at the back, so the 201st pushes out the oldest one at the front.
  if (m_nameHereIds.size() > kMaxNameHereIds) m_nameHereIds.removeFirst();
  json::Array ids;
  for (const auto &id : m_nameHereIds) ids.append(id);
  m_fileStore.put(u"nameHereNoteIds.v1"_s, ids);
  return note;
}

void NoteStore::startEdits(const Note &note) {
  // Replaces any earlier entry, so a note whose places were lost is followed again from here. The
  // counter is shared by all notes and raised before it is stored, which gives each entry a number
  // of its own.
  m_editRanges.insert(note->id, PendingEdits{{}, note->body, ++m_editTakes});
}

void NoteStore::mergeRange(const QString &id, const EditRange &range, const QString &before, const QString &after) {
  const auto it = m_editRanges.find(id);
  // No entry means an earlier change went undescribed; it stays that way until startEdits() runs
  // for the note.
  if (it == m_editRanges.end()) return;
  // Once one change went undescribed, later ones can't make the places whole again.
  if (!sameText(it->text, before) || !fits(range, before.size(), after.size())) {
    m_editRanges.erase(it);
    return;
  }
  it->ranges = addEditRange(it->ranges, range);
  // Keeps a share of the caller's string. The caller must store this very string in the note,
  // because sameText() compares addresses and an equal copy would lose the places.
  it->text = after;
}

void NoteStore::followEdit(const Note &before, const Note &after) {
  if (before->id != after->id) {
    // Places recorded under one id say nothing about another note's text, so neither entry
    // survives.
    forgetEdits(before->id);
    forgetEdits(after->id);
    return;
  }
  const auto it = m_editRanges.find(after->id);
  // Either mergeRange() has already described this change, or the body string was left alone, as
  // when only the time or an attachment changed.
  if (it == m_editRanges.end() || sameText(it->text, after->body)) return;
  if (sameText(it->text, before->body) && before->body == after->body) {
    // Equal text in a new buffer: the entry moves to that buffer, or the next edit's address check
    // would fail and drop good places.
    it->text = after->body;
    return;
  }
  m_editRanges.erase(it);
}

std::optional<EditRanges> NoteStore::takeEditRanges(const Note &note, quint64 *mark) {
  std::optional<EditRanges> ranges;
  const auto it = m_editRanges.find(note->id);
  if (it != m_editRanges.end() && sameText(it->text, note->body) && !it->ranges.isEmpty() &&
      (!mark || it->since == *mark))
    ranges = std::move(it->ranges);
  // Counting restarts even when nothing was handed out, so an undescribed change costs one whole
  // comparison and not every later one. It comes after the ranges are moved out because it
  // overwrites their entry.
  startEdits(note);
  // The number startEdits() just gave the entry. If a taker holds 7 and another take of the note
  // sets 8, the first taker's next call finds 8, gets none and leaves with 9.
  if (mark) *mark = m_editTakes;
  return ranges;
}

std::optional<EditRanges> NoteStore::takeEditRanges(const QString &id) {
  const qsizetype index = indexOf(id);
  if (index < 0) {
    forgetEdits(id);
    return std::nullopt;
  }
  return takeEditRanges(m_notes[index]);
}

QHash<QString, EditRanges> NoteStore::editRanges() const {
  QHash<QString, EditRanges> out;
  for (auto it = m_editRanges.cbegin(); it != m_editRanges.cend(); ++it) {
    if (it->ranges.isEmpty()) continue;
    const std::optional<Note> note = findNote(it.key());
    if (note && sameText(it->text, (*note)->body)) out.insert(it.key(), it->ranges);
  }
  return out;
}

void NoteStore::updateContent(const QString &id, const QString &body, const QList<FormatSpan> &formats,
                              const std::optional<QList<Attachment>> &attachments, std::optional<EditRange> range,
                              bool recordWritingDay) {
  const qsizetype index = indexOf(id);
  if (index < 0) return;
  const Note note = m_notes[index];
  // Must come before replaceAt(): followEdit() there keeps the entry only if its text is already
  // the new body.
  if (body != note->body) {
    if (range)
      mergeRange(id, *range, note->body, body);
    else
      forgetEdits(id);
  }
  const QList<FormatSpan> spans = normalizeFormatSpans(formats, body.size());
  const QList<Attachment> placed = attachmentOffsets(attachments.value_or(note->attachments), body);
  // Compared after spans and offsets are normalized, so input that comes to the same content
  // neither changes the time nor moves the note to the front.
  if (body == note->body && spans == note->formats && placed == note->attachments) return;
  const Instant now = changeTime(note);
  const Note updated = note.copyWith({.body = body, .formats = spans, .attachments = placed, .updatedAt = now});
  if (recordWritingDay) recordWritingDays({dayNumberOf(now)});
  replaceAt(index, updated, true);
}

bool NoteStore::replaceTitleLine(const QString &id, const QString &title) {
  const qsizetype index = indexOf(id);
  if (index < 0) return false;
  const Note note = m_notes[index];
  const QString &body = note->body;
  const qsizetype lineEnd = body.indexOf(u'\n') < 0 ? body.size() : body.indexOf(u'\n');
  if (QStringView(body).left(lineEnd) == title) return false;
  // For "alpha\nbeta" and the title "Omega!", lineEnd is 5 and delta 1: a span 6..10 becomes
  // 7..11, one across the break at 3..8 becomes 0..9, and one ending at 5 or before is dropped.
  const qsizetype delta = title.size() - lineEnd;
  QList<FormatSpan> spans;
  for (FormatSpan s : note->formats) {
    if (s.end <= lineEnd) continue;
    s.start = s.start < lineEnd ? 0 : s.start + delta;
    s.end += delta;
    spans.append(s);
  }
  QList<Attachment> attachments;
  for (const Attachment &a : note->attachments) {
    // Attachments follow the same shift; those placed before the end of the old line are left out
    // of the new list.
    if (a.offset() >= lineEnd) attachments.append(a.withOffset(a.offset() + delta));
  }
  // The line break stays outside the range, so the unchanged tail begins with it.
  updateContent(id, title + body.sliced(lineEnd), spans, attachments, EditRange{0, lineEnd, title.size()},
                false);
  return true;
}

void NoteStore::updateContentFromEditor(const QString &id, const QString &body, const QList<FormatSpan> &formats,
                                        const std::optional<QList<Attachment>> &attachments,
                                        std::optional<EditRange> range) {
  updateContent(id, body, formats, attachments, range, true);
}

void NoteStore::clearPlaceholderBody(const QString &id) {
  const qsizetype index = indexOf(id);
  if (index < 0) return;
  const Note note = m_notes[index];
  // The exact text is required as well as blankness, so a body holding anything else is left
  // alone.
  if (note->body != kPlaceholderBody || !note.isBlank()) return;
  const QString body;
  mergeRange(id, EditRange{0, kPlaceholderBody.size(), 0}, note->body, body);
  replaceAt(index, note.copyWith({.body = body, .formats = QList<FormatSpan>(), .updatedAt = changeTime(note)}), true);
}

void NoteStore::restorePlaceholderBody(const QString &id) {
  const qsizetype index = indexOf(id);
  if (index < 0) return;
  const Note note = m_notes[index];
  if (note->body == kPlaceholderBody || !note.isBlank()) return;
  // One string serves both the recorded places and the note; a second toString() would give equal
  // text at another address, and followEdit() would drop the entry.
  const QString body = kPlaceholderBody.toString();
  mergeRange(id, EditRange{0, note->body.size(), body.size()}, note->body, body);
  replaceAt(index, note.copyWith({.body = body, .formats = QList<FormatSpan>(), .updatedAt = changeTime(note)}), true);
}

bool NoteStore::updateAttachment(const QString &id, const QString &hash,
                                 const std::function<Attachment(const Attachment &)> &transform, bool touch,
                                 const std::optional<QByteArray> &key) {
  const qsizetype index = indexOf(id);
  if (index < 0) return false;
  const Note note = m_notes[index];
  QList<Attachment> changed = note->attachments;
  bool matched = false;
  for (auto &a : changed) {
    if (a.hash() == hash && (!key || a.key() == *key)) {
      a = transform(a);
      matched = true;
      // Only the first match is transformed, even if the same hash occurs again. Without a key,
      // the hash alone decides.
      break;
    }
  }
  if (!matched) return false;
  const QList<Attachment> list = attachmentOffsets(changed, note->body);
  // The result tells whether the attachment was found, so a transform that changes nothing still
  // returns true, without a save.
  if (list == note->attachments) return true;
  // Without `touch` the note keeps its time, and in either case its position.
  const Instant updatedAt = touch ? changeTime(note) : note->updatedAt;
  replaceAt(index, note.copyWith({.attachments = list, .updatedAt = updatedAt}));
  return true;
}

void NoteStore::replaceAt(qsizetype index, const Note &note, bool moveToFront) {
  // Copied before the list changes, as both followEdit() and the record for save() need the old
  // version.
  const Note before = m_notes[index];
  followEdit(before, note);
  if (moveToFront) {
    m_notes.removeAt(index);
    m_notes.prepend(note);
  } else {
    m_notes[index] = note;
  }
  // Set before save(), which takes it from there. `index` is the old position: a note moved from 3
  // to the front is recorded with 3, while the notes from 0 to 2 have each shifted one place back.
  m_replaced = Replaced{index, before, note, moveToFront};
  save();
}

void NoteStore::updateDrawing(const QString &id, const Drawing &drawing, const std::optional<QString> &body,
                              bool recordWritingDay) {
  const qsizetype index = indexOf(id);
  if (index < 0) return;
  const Note note = m_notes[index];
  // A note created without a drawing doesn't gain one here.
  if (!note->drawing) return;
  const QString newBody = body.value_or(note->body);
  if (drawing == *note->drawing && newBody == note->body) return;
  const Instant now = changeTime(note);
  if (recordWritingDay) recordWritingDays({dayNumberOf(now)});
  // A new body comes here without a range, so followEdit() drops the note's places and the next
  // take gets none.
  replaceAt(index, note.copyWith({.body = newBody, .drawing = std::optional<Drawing>(drawing), .updatedAt = now}),
            true);
}

void NoteStore::touchNote(const QString &id) {
  const qsizetype index = indexOf(id);
  if (index < 0) return;
  // The body is kept, so recorded places survive; the note gets a new time but stays where it is
  // in the list.
  replaceAt(index, m_notes[index].copyWith({.updatedAt = changeTime(m_notes[index])}));
}

Instant NoteStore::changeTime(const Note &before) const {
  const Instant now = m_clock.now();
  // Compared in whole milliseconds: synced at 5000 and changed at 5000 gives 5001, while a change
  // at 5003 keeps 5003. A note never synced takes the clock's time as it is.
  if (before->syncedAt && before->syncedAt->toMillis() == now.toMillis()) return now + std::chrono::milliseconds(1);
  return now;
}

}  // namespace tuvo
