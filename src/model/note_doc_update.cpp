// NoteDoc::update and the register readers: the bridge between the note's fields and its
// document.
#include "model/note_doc.h"

#include "core/json/json.h"
#include "core/json/json_read.h"
#include "core/text/attachment_char.h"
#include "model/text_diff.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// Formats and attachments each sit whole in one register, so a change to either rewrites the full
// list. Each drawing element has its own register, named by this prefix plus its id, so one
// element can change without touching the rest.
const QString kFormats = QStringLiteral("fmt");
const QString kAttachments = QStringLiteral("att");
const QString kDrawing = QStringLiteral("draw");
const QString kElementPrefix = QStringLiteral("e:");

// An unset time becomes null, so clearing a time is a write of null, which timeRegister() reads
// back as no value.
json::Value timeValue(const std::optional<qint64> &ms) { return ms ? json::Value(*ms) : json::Value(); }

// A node named by two elements of a register entry, or kNone.
FugueTree::Node nodeAt(FugueTree &tree, const json::Array &entry, qsizetype at) {
  // Reads two elements without checking the size of the entry; formats() and the attachment
  // readers check it before they call.
  if (!entry[at].isString()) return FugueTree::kNone;
  const auto counter = readDocInteger(entry[at + 1]);
  return counter ? tree.nodeById(entry[at].stringView(), *counter) : FugueTree::kNone;
}


// Whether the places take oldText to newText: sizes add up and the units between them agree.
bool placesFit(QStringView oldText, QStringView newText, const QList<ChangedRange> &places) {
  // All three offsets of a place count in the new text: oldEnd is start plus the length removed.
  // Old "abcd" to new "aXXcdY" is {1,2,3} and {5,5,6}: the first place makes shift 1, so "cd" at 3
  // is compared with old offset 2, and the second makes it 2, which matches 6 - 2 = 4.
  qsizetype shift = 0;  // new offset minus old offset before the current place
  qsizetype from = 0;   // in the new text, where the agreeing stretch starts
  for (const ChangedRange &p : places) {
    if (p.start < from || p.oldEnd < p.start || p.newEnd < p.start || p.newEnd > newText.size()) return false;
    // Has to pass before the next line slices the old text, or that slice could run past its end.
    if (p.start - shift + (p.oldEnd - p.start) > oldText.size()) return false;
    if (newText.sliced(from, p.start - from) != oldText.sliced(from - shift, p.start - from)) return false;
    shift += (p.newEnd - p.start) - (p.oldEnd - p.start);
    from = p.newEnd;
  }
  // With the sizes matched, the two tails below have the same length and the old slice stays in
  // range.
  if (newText.size() - shift != oldText.size()) return false;
  return newText.sliced(from) == oldText.sliced(from - shift);
}

// The places of a change found by comparing the texts whole, line by line where the diff
// allows: a moved attachment's line is deleted and written anew as the move made it, so that
// another replica's move of the same line merges with it instead of doubling lines around it.
QList<ChangedRange> wholeTextPlaces(QStringView oldText, QStringView newText) {
  const std::optional<QList<TextEdit>> edits = TextDiff::lineEditsBetween(oldText, newText);
  QList<ChangedRange> places;
  qsizetype shift = 0;
  for (const TextEdit &e : edits.value_or(QList<TextEdit>{})) {
    // Edits carry old offsets, so the growth so far is added. Deleting 4 to 6 gives {4,6,4} and
    // shift -2; an insertion of three units at old offset 10 then gives {8,8,11}.
    const qsizetype start = e.start + shift;
    places.append({start, start + (e.end - e.start), start + e.text.size()});
    shift += e.text.size() - (e.end - e.start);
  }
  // Without a usable line diff, one range over the whole change stands in.
  if (!edits || !placesFit(oldText, newText, places)) return {changedRange(oldText, newText)};
  return places;
}

}  // namespace

// A hint is only taken as it stands when it really turns the document's text into the note's.
// Without a hint the empty list makes the other overload compare the texts, and a hint that does
// not fit is passed to changedRange() to get a single range.
json::Array NoteDoc::update(const NoteDocFields &note, std::optional<ChangedRange> hint, qint64 nowMs) {
  if (hint && placesFit(text(), note.text, {*hint})) return update(note, QList<ChangedRange>{*hint}, nowMs);
  if (!hint) return update(note, QList<ChangedRange>{}, nowMs);
  return update(note, QList<ChangedRange>{changedRange(text(), note.text, hint)}, nowMs);
}

// Brings the document to the note's state and returns the operations made, text edits before
// register writes. The order matters: formats and attachments are stored by the identity of
// characters, which must already be in the text when their registers are built.
json::Array NoteDoc::update(const NoteDocFields &note, const QList<ChangedRange> &placesIn, qint64 nowMs) {
  // The note never showed the second copies of a moved attachment's line: they go for good
  // first, so that the note's text and the document's agree and its edits keep their places.
  // Only while every attachment sits on its own character (one whose character is not here
  // yet keeps the copies), and when the note's text does not hold them after all.
  bool allHeld = false;
  const QString raw = text();
  const QList<std::pair<qsizetype, qsizetype>> hidden = hiddenStrays(raw, &allHeld);
  // With three attachment characters in the document and one hidden, the note may hold at most
  // two. A third means that its text does contain the copy, and nothing is dropped.
  const bool drop = allHeld && !hidden.isEmpty() &&
                    note.text.count(kAttachmentChar) <= raw.count(kAttachmentChar) - hidden.size();
  DocOpList edits;
  // Last to first, so that a removal leaves the offsets of the remaining runs valid; without a
  // drop the loop starts at -1 and does nothing.
  for (qsizetype i = drop ? hidden.size() - 1 : -1; i >= 0; --i) localReplace(hidden[i].first, hidden[i].second, {}, edits);
  // Read again because the removals above may have changed the text; the given places are tested
  // against this one.
  const QString oldText = text();
  QList<ChangedRange> places = placesIn;
  if (places.isEmpty() || !placesFit(oldText, note.text, places)) places = wholeTextPlaces(oldText, note.text);
  // Ascending: the text before each place already has its new offsets.
  qsizetype shift = 0;
  for (const ChangedRange &p : places) {
    const QStringView before = QStringView(oldText).sliced(p.start - shift, p.oldEnd - p.start);
    const QStringView after = QStringView(note.text).sliced(p.start, p.newEnd - p.start);
    // Narrows the place to the units that differ. Those outside stay untouched and keep the nodes
    // that formats and attachments refer to.
    const ChangedRange inner = changedRange(before, after);
    if (inner.oldEnd > inner.start || inner.newEnd > inner.start) {
      localReplace(p.start + inner.start, inner.oldEnd - inner.start,
                   after.sliced(inner.start, inner.newEnd - inner.start), edits);
    }
    shift += (p.newEnd - p.oldEnd);
  }
  json::Array made = edits.toJson();
  const auto write = [&](const QString &name, const json::Value &value) {
    made.append(json::Value(writeRegister(name, value, nowMs)));
  };

  const QList<DocFormatSpan> spans = normalizeDocFormats(note.formats, note.text.size());
  // formats() runs after the text edits, so spans that merely moved compare equal. Three units
  // typed at the start turn a stored 5 to 9 into 8 to 12, and no write is needed if the note says
  // the same.
  if (spans != formats()) {
    json::Array encoded;
    for (const DocFormatSpan &span : spans) {
      const FugueTree::Node start = body().visibleAt(span.start);
      // The end of a span is exclusive, so the last unit covered is named: 2 to 5 stores the
      // characters at 2 and 4, and formats() adds the one back.
      const FugueTree::Node end = body().visibleAt(span.end - 1);
      encoded.append(json::Value(json::Array{body().replicaOf(start), body().counterOf(start),
                                             body().replicaOf(end), body().counterOf(end), span.format}));
    }
    write(kFormats, encoded);
  }

  // Once the register exists an empty list is compared too, so removing the last attachment is
  // written; a note that never had one gets no register.
  if (!note.attachments.isEmpty() || reg(kAttachments)) {
    const QList<json::Object> wanted = docAttachmentOffsets(note.attachments, note.text);
    const QList<json::Object> held = attachments();
    const bool same = wanted.size() == held.size() &&
                      std::equal(wanted.begin(), wanted.end(), held.begin(), sameJsonObject);
    if (!same) {
      json::Array encoded;
      for (const json::Object &attachment : wanted) {
        const FugueTree::Node node = body().visibleAt(json::readOptionalInt(attachment, u"offset").value_or(0));
        json::Object withoutOffset = attachment;
        // The character's identity replaces the offset, which later edits would make stale;
        // attachments() works it out again on reading.
        withoutOffset.remove(u"offset");
        encoded.append(json::Value(json::Array{body().replicaOf(node), body().counterOf(node),
                                               std::move(withoutOffset)}));
      }
      write(kAttachments, encoded);
    }
  }

  const DocRegister *draw = reg(kDrawing);
  json::Value wantedDraw;
  // A drawing already present keeps its register's value, so nothing is rewritten; null stands for
  // no drawing and is only written over an existing register.
  if (note.drawing) wantedDraw = draw && !draw->value.isNull() ? draw->value : json::Value(1);
  if ((!wantedDraw.isNull() || draw) && !(draw && draw->value == wantedDraw)) write(kDrawing, wantedDraw);

  if (note.drawing || reg(kDrawing)) {
    std::vector<DocDrawingElement> held;
    const QList<DocDrawingElement> elements = drawingElements();
    held.assign(elements.begin(), elements.end());
    // Elements whose registers hold null are absent from drawing(); they need no null write.
    if (note.drawing) {
      for (const DocDrawingElement &element : *note.drawing) {
        const auto it = std::find_if(held.begin(), held.end(), [&](const auto &h) { return h.id == element.id; });
        const bool same = it != held.end() && sameJsonObject(it->json, element.json);
        // Elements found in the note leave the held list, so what remains at the end was deleted
        // and gets null. A note without a drawing matches none, so all its held elements are
        // cleared.
        if (it != held.end()) held.erase(it);
        if (!same) write(kElementPrefix + element.id, element.json);
      }
    }
    for (const DocDrawingElement &gone : held) write(kElementPrefix + gone.id, json::Value());
  }

  const json::Value created = timeValue(note.createdMs);
  // Unlike the times below, this one is written even when null if the register does not exist yet.
  if (const DocRegister *r = reg(u"created"); !r || !(r->value == created)) write(QStringLiteral("created"), created);
  const std::pair<QString, const std::optional<qint64> *> times[] = {
      {QStringLiteral("archived"), &note.archivedMs},
      {QStringLiteral("hidden"), &note.hiddenMs},
      {QStringLiteral("trashed"), &note.trashedMs}};
  for (const auto &[name, ms] : times) {
    const json::Value value = timeValue(*ms);
    const DocRegister *r = reg(name);
    if ((!value.isNull() || r) && !(r && r->value == value)) write(name, value);
  }
  flushPending();
  return made;
}

// Turns the stored pairs of characters into offsets in the current text. A deleted end moves
// inward: with "bcd" of "abcde" formatted, deleting b and d leaves the span 1 to 2 over "c" in
// "ace"; deleting all three gives from 1 and to 1, and the span is skipped.
QList<DocFormatSpan> NoteDoc::formats() {
  QList<DocFormatSpan> spans;
  const DocRegister *r = reg(kFormats);
  if (!r || !r->value.isArray()) return spans;
  for (const json::Value &item : r->value.toArray()) {
    if (!item.isArray() || item.toArray().size() < 5) continue;
    const json::Array &entry = item.toArray();
    FugueTree::Node start = nodeAt(body(), entry, 0);
    FugueTree::Node end = nodeAt(body(), entry, 2);
    if (start == FugueTree::kNone || end == FugueTree::kNone || !entry[4].isString() ||
        docFormatIndex(entry[4].stringView()) < 0) {
      continue;
    }
    if (body().isDeleted(start)) start = body().nextVisible(start);
    if (start == FugueTree::kNone) continue;
    if (body().isDeleted(end)) end = body().previousVisible(end);
    const qsizetype from = body().indexOf(start);
    // No visible character at or before the end gives 0, which the next check always rejects.
    const qsizetype to = end == FugueTree::kNone ? 0 : body().indexOf(end) + 1;
    if (from >= to) continue;
    spans.append({from, to, entry[4].toString()});
  }
  return normalizeDocFormats(spans, body().visibleLength());
}

QList<json::Object> NoteDoc::attachments() {
  QList<json::Object> out;
  const DocRegister *r = reg(kAttachments);
  if (!r || !r->value.isArray()) return out;
  for (const json::Value &item : r->value.toArray()) {
    if (!item.isArray() || item.toArray().size() < 3) continue;
    const json::Array &entry = item.toArray();
    const FugueTree::Node node = nodeAt(body(), entry, 0);
    if (node == FugueTree::kNone || body().isDeleted(node) || body().unitOf(node) != kAttachmentChar ||
        !entry[2].isObject()) {
      continue;
    }
    json::Object attachment = entry[2].toObject();
    // Set before the reader runs, so the reader gets the attachment with its current offset; one
    // it refuses is left out.
    attachment.insert(QStringLiteral("offset"), body().indexOf(node));
    if (m_readers.attachment) {
      auto read = m_readers.attachment(attachment);
      if (!read) continue;
      attachment = std::move(*read);
    }
    out.append(std::move(attachment));
  }
  return docAttachmentOffsets(out, text());
}

// No value means no drawing, while an empty list means a drawing without elements.
std::optional<QList<DocDrawingElement>> NoteDoc::drawing() const {
  const DocRegister *draw = reg(kDrawing);
  if (!draw || draw->value.isNull()) return std::nullopt;
  return drawingElements();
}

QList<DocDrawingElement> NoteDoc::drawingElements() const {
  QList<DocDrawingElement> elements;
  for (const auto &[name, r] : m_registers) {
    if (!name.startsWith(kElementPrefix) || r.value.isNull()) continue;
    const QString id = name.sliced(kElementPrefix.size());
    if (m_readers.drawingElement) {
      if (auto read = m_readers.drawingElement(id, r.value)) elements.append({id, std::move(*read)});
    } else if (r.value.isObject()) {
      elements.append({id, r.value.toObject()});
    }
  }
  return elements;
}

std::optional<qint64> NoteDoc::timeRegister(QStringView name) const {
  const DocRegister *r = reg(name);
  if (!r) return std::nullopt;
  if (r->value.isInt()) return r->value.toInt();
  if (!r->value.isDouble()) return std::nullopt;
  const double d = r->value.toDouble();
  // The range is checked before the conversion, since casting a double that does not fit an
  // integer is undefined. A fraction is cut toward zero: 1712.9 reads as 1712.
  if (!std::isfinite(d) || std::abs(d) > double(kMaxDocInteger)) return std::nullopt;
  return qint64(std::trunc(d));
}

// Offsets, ascending, of attachment characters that no register entry names. Without a register
// array it returns none and leaves allHeld as the caller set it, so update() starts it at false.
QList<qsizetype> NoteDoc::strayAttachmentChars(bool *allHeld) {
  QList<qsizetype> stray;
  const DocRegister *r = reg(kAttachments);
  if (!r || !r->value.isArray()) return stray;
  QSet<qsizetype> held;
  bool every = true;
  for (const json::Value &item : r->value.toArray()) {
    if (!item.isArray() || item.toArray().size() < 3) continue;
    const FugueTree::Node node = nodeAt(body(), item.toArray(), 0);
    if (node != FugueTree::kNone && !body().isDeleted(node))
      held.insert(body().indexOf(node));
    else
      every = false;
  }
  if (allHeld) *allHeld = every;
  const QString t = text();
  for (qsizetype at = t.indexOf(kAttachmentChar); at >= 0; at = t.indexOf(kAttachmentChar, at + 1))
    if (!held.contains(at)) stray.append(at);
  return stray;
}

// Expects the document's current text, since the offsets come from text(). A character alone on
// its line takes its line break along: in "a\n", the character, "\nb" the run is {2, 2}, leaving
// "a\nb". On a last line with no break after it, only the character goes.
QList<std::pair<qsizetype, qsizetype>> NoteDoc::hiddenStrays(const QString &t, bool *allHeld) {
  QList<std::pair<qsizetype, qsizetype>> runs;
  for (const qsizetype at : strayAttachmentChars(allHeld)) {
    const bool ownLine = (at == 0 || t[at - 1] == u'\n') && at + 1 < t.size() && t[at + 1] == u'\n';
    runs.append({at, ownLine ? 2 : 1});
  }
  return runs;
}

NoteDocFields NoteDoc::fields() {
  NoteDocFields f;
  f.text = text();
  f.formats = formats();
  f.attachments = attachments();
  // An attachment moved on two devices at once leaves its character twice; the register names
  // the one that stays, and the other copy is not shown, nor the line break of its own line.
  const QList<std::pair<qsizetype, qsizetype>> hidden = hiddenStrays(f.text);
  // Back to front, so each run's offset still holds in the partly cut text, and spans and
  // attachments are shifted by one run at a time.
  for (qsizetype i = hidden.size() - 1; i >= 0; --i) {
    const auto [at, n] = hidden[i];
    f.text.remove(at, n);
    QList<DocFormatSpan> spans;
    for (DocFormatSpan span : std::as_const(f.formats)) {
      // An end inside the run moves to its start, one beyond it moves by the whole length. For a
      // run of 2 at 4, span 5 to 9 becomes 4 to 7, and 4 to 6 becomes empty and is dropped.
      span.start -= std::clamp<qsizetype>(span.start - at, 0, n);
      span.end -= std::clamp<qsizetype>(span.end - at, 0, n);
      if (span.end > span.start) spans.append(span);
    }
    f.formats = spans;
    for (json::Object &attachment : f.attachments) {
      const qint64 offset = json::readOptionalInt(attachment, u"offset").value_or(0);
      if (offset > at) attachment.insert(QStringLiteral("offset"), offset - std::min<qint64>(offset - at, n));
    }
  }
  f.drawing = drawing();
  f.createdMs = createdAt();
  f.archivedMs = archivedAt();
  f.hiddenMs = hiddenAt();
  // A trashed time is reported only together with an archived one, even if its register holds a
  // value.
  if (f.archivedMs) f.trashedMs = trashedAt();
  return f;
}

}  // namespace tuvo
