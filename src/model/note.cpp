/*
 * Turns JSON records into immutable Note and NoteTombstone values and back, and works out what the
 * rest of the program asks of a note, such as its title, its kinds of media and whether it needs
 * syncing. Reading is strict about the id, the body and the range of times, and lenient about a
 * bad space id or content key, which is dropped. A change copies the NoteData, edits the copy and
 * wraps it in a new Note, so handles already given out keep their old content. The title is the
 * one value filled in later, once per record, under a once_flag.
 */
#include "model/note.h"

#include "attachments/attachment_offsets.h"
#include "core/json/json_read.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "core/time/zones.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A value of another type counts as missing too; callers tell it apart from a time that is present
// but too large to hold.
enum class TimeRead { missing, ok, outOfRange };

// Writes out only on ok, so a field keeps what it held on the other two results. The limits
// themselves are accepted: kMaxNoteMillis passes, one more is outOfRange.
TimeRead readTime(const json::Object &o, QStringView key, std::optional<Instant> &out) {
  const json::Value v = o.value(key);
  if (!v.isInt()) return TimeRead::missing;
  if (v.toInt() > kMaxNoteMillis || v.toInt() < -kMaxNoteMillis) return TimeRead::outOfRange;
  out = Instant::fromMillis(v.toInt());
  return TimeRead::ok;
}

std::optional<QString> readSpaceId(const json::Object &o) {
  const json::Value v = o.value(u"spaceId");
  if (!v.isString() || v.stringView().isEmpty()) return std::nullopt;
  return v.toString();
}

// An absent time leaves its key out, which readTime later reports as missing, so none survives a
// round trip.
void putTime(json::Object &o, const QString &key, const std::optional<Instant> &t) {
  if (t) o.insert(key, t->toMillis());
}

// Missing, zero and negative numbers all become 1, the same start value NoteData gives its epoch
// and generation.
qint64 atLeastOne(const json::Object &o, QStringView key) {
  const auto v = json::readOptionalInt(o, key);
  return (v && *v >= 1) ? *v : 1;
}

}  // namespace

QString noteMediaText(NoteMedia media) {
  // Indexed by the enum's number, so the names must stay in the order of NoteMedia.
  static const char16_t *const kNames[] = {u"image", u"video", u"voice"};
  return u"NoteMedia."_s + QString::fromUtf16(kNames[int(media)]);
}

std::optional<Note> Note::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value id = o.value(u"id");
  const json::Value body = o.value(u"body");
  if (!id.isString() || !body.isString()) return std::nullopt;
  NoteData n;
  n.id = id.toString();
  n.body = body.toString();
  // The body has to be set before this: formats are read against its length and attachments
  // against its text.
  n.formats = FormatSpan::listFromJson(o.value(u"formats"), n.body.size());
  n.attachments = readAttachmentList(o.value(u"attachments"), n.body);
  if (o.contains(u"drawing")) n.drawing = Drawing::fromJson(o.value(u"drawing"));
  std::optional<Instant> created, updated;
  // Joined with |=, which does not stop early, so all six times are read before the verdict. One
  // time out of range rejects the whole note, while a missing one does not.
  bool outOfRange = readTime(o, u"createdAt", created) == TimeRead::outOfRange;
  outOfRange |= readTime(o, u"updatedAt", updated) == TimeRead::outOfRange;
  outOfRange |= readTime(o, u"archivedAt", n.archivedAt) == TimeRead::outOfRange;
  outOfRange |= readTime(o, u"hiddenAt", n.hiddenAt) == TimeRead::outOfRange;
  outOfRange |= readTime(o, u"trashedAt", n.trashedAt) == TimeRead::outOfRange;
  outOfRange |= readTime(o, u"syncedAt", n.syncedAt) == TimeRead::outOfRange;
  if (outOfRange) return std::nullopt;
  n.createdAt = created.value_or(Instant());
  n.updatedAt = updated.value_or(Instant());
  n.spaceId = readSpaceId(o);
  const json::Value key = o.value(u"contentKey");
  if (key.isString()) {
    // Bad base64 or a length other than 32 bytes leaves the note without a key; the note itself is
    // still read.
    auto decoded = QByteArray::fromBase64Encoding(key.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && decoded.decoded.size() == 32) n.contentKey = decoded.decoded;
  }
  n.contentKeyEpoch = atLeastOne(o, u"contentKeyEpoch");
  n.contentKeyGeneration = atLeastOne(o, u"contentKeyGeneration");
  return Note(std::move(n));
}

// Empty lists and absent values are left out rather than written as null. The two required times
// are written even when they came from a default.
json::Object Note::toJson() const {
  json::Object o{{u"id"_s, d->id}, {u"body"_s, d->body}};
  if (!d->formats.isEmpty()) {
    json::Array spans;
    spans.reserve(d->formats.size());
    for (const auto &s : d->formats) spans.append(s.toJson());
    o.insert(u"formats"_s, spans);
  }
  if (!d->attachments.isEmpty()) {
    json::Array list;
    list.reserve(d->attachments.size());
    for (const auto &a : d->attachments) list.append(a.toJson());
    o.insert(u"attachments"_s, list);
  }
  if (d->drawing) o.insert(u"drawing"_s, d->drawing->toJson());
  o.insert(u"createdAt"_s, d->createdAt.toMillis());
  o.insert(u"updatedAt"_s, d->updatedAt.toMillis());
  putTime(o, u"archivedAt"_s, d->archivedAt);
  putTime(o, u"hiddenAt"_s, d->hiddenAt);
  putTime(o, u"trashedAt"_s, d->trashedAt);
  putTime(o, u"syncedAt"_s, d->syncedAt);
  if (d->spaceId) o.insert(u"spaceId"_s, *d->spaceId);
  // The epoch and generation go out only beside a key; without one they read back as 1.
  if (d->contentKey) {
    o.insert(u"contentKey"_s, QString::fromLatin1(d->contentKey->toBase64()));
    o.insert(u"contentKeyEpoch"_s, d->contentKeyEpoch);
    o.insert(u"contentKeyGeneration"_s, d->contentKeyGeneration);
  }
  return o;
}

// The fields are replaced independently: a new body does not adjust formats or attachments, so
// pass them together when their positions move. syncedAt stays as it was, and a new updatedAt is
// what makes needsSync true.
Note Note::copyWith(const NoteChanges &c) const {
  NoteData n = *d;
  if (c.body) n.body = *c.body;
  if (c.formats) n.formats = *c.formats;
  if (c.attachments) n.attachments = *c.attachments;
  if (c.drawing) n.drawing = *c.drawing;
  if (c.updatedAt) n.updatedAt = *c.updatedAt;
  if (c.archivedAt) n.archivedAt = *c.archivedAt;
  if (c.hiddenAt) n.hiddenAt = *c.hiddenAt;
  if (c.trashedAt) n.trashedAt = *c.trashedAt;
  return Note(std::move(n));
}

// Leaves updatedAt alone. Passing a time equal to updatedAt in milliseconds marks the note as
// synced; passing none marks it unsynced.
Note Note::withSyncedAt(std::optional<Instant> syncedAt) const {
  NoteData n = *d;
  n.syncedAt = syncedAt;
  return Note(std::move(n));
}

namespace {

std::optional<QByteArray> validKey(std::optional<QByteArray> key) {
  if (key && key->size() != 32) key.reset();
  return key;
}

}  // namespace

Note Note::withSpaceKey(Instant updatedAt, std::optional<QString> spaceId, std::optional<QByteArray> contentKey,
                        qint64 generation) const {
  NoteData n = *d;
  n.updatedAt = updatedAt;
  // An empty id is stored as none, as readSpaceId does, so isTasksNote can test for presence
  // alone.
  n.spaceId = spaceId && !spaceId->isEmpty() ? std::move(spaceId) : std::nullopt;
  n.contentKey = validKey(std::move(contentKey));
  n.contentKeyGeneration = generation;
  n.contentKeyEpoch = 1;
  // Without this, an updatedAt equal to the old syncedAt would make the moved note look synced.
  n.syncedAt.reset();
  return Note(std::move(n));
}

// Unlike withSpaceKey, this keeps updatedAt and syncedAt, so changing the key does not alter what
// needsSync answers.
Note Note::withContentKey(std::optional<QByteArray> contentKey, qint64 epoch, qint64 generation) const {
  NoteData n = *d;
  n.contentKey = validKey(std::move(contentKey));
  n.contentKeyEpoch = epoch;
  n.contentKeyGeneration = generation;
  return Note(std::move(n));
}

// Tests for difference, not order: synced at 2000 and updated at 1000 still needs a sync.
bool Note::needsSync() const {
  return !d->syncedAt || d->syncedAt->toMillis() != d->updatedAt.toMillis();
}

bool Note::isBlank() const {
  // Looks only at the white space around the text, never copies the body.
  const QStringView body(d->body);
  // Both scans stop where they meet, so a body of white space alone gives an empty slice. "  New
  // Note\n" trims to "New Note" and counts as blank if there is no drawing content.
  qsizetype start = 0;
  qsizetype end = body.size();
  while (start < end && text::isWhiteSpace(body[start].unicode())) ++start;
  while (end > start && text::isWhiteSpace(body[end - 1].unicode())) --end;
  const QStringView t = body.sliced(start, end - start);
  if (!t.isEmpty() && t != u"New Note") return false;
  return !d->drawing || d->drawing->isEmpty();
}

// An exact match, line break included, and stricter than isBlank: a drawing without elements
// already counts as touched here.
bool Note::isUntouchedPlaceholder() const {
  return d->body == kPlaceholderBody && d->attachments.isEmpty() && !d->drawing;
}

QString Note::firstLine() const {
  const qsizetype nl = d->body.indexOf(u'\n');
  return nl < 0 ? d->body : d->body.left(nl);
}

QString Note::displayTitle() const {
  // The handles of one record share this flag, so threads asking at the same time wait for one
  // computation.
  std::call_once(d->title.once, [this] { d->title.value = workOutTitle(); });
  return d->title.value;
}

QString Note::workOutTitle() const {
  const QString fallback = d->drawing ? u"Drawing"_s : u"New Note"_s;
  std::optional<QString> source;
  // Line by line up to the first with text: a long body is never split whole.
  const QStringView body(d->body);
  // The bound is <= so that an empty body or an empty last line is still looked at. At the last
  // line nl is the body's size, and from moves one past it, which ends the loop.
  for (qsizetype from = 0; from <= body.size();) {
    qsizetype nl = body.indexOf(u'\n', from);
    if (nl < 0) nl = body.size();
    const QStringView line = body.sliced(from, nl - from);
    from = nl + 1;
    bool hasText = false;
    for (const QChar c : line) {
      if (c != QChar(kAttachmentChar) && !text::isWhiteSpace(c.unicode())) {
        hasText = true;
        break;
      }
    }
    if (hasText) {
      QString cleaned = line.toString();
      cleaned.remove(QChar(kAttachmentChar));
      source = cleaned;
      break;
    }
  }
  // Reached only when no line has text beyond white space and attachment characters.
  if (!source) source = voiceSummaryText(*this);
  if (!source) return fallback;
  QString t = text::trimStart(*source);
  // At most six marks are dropped, with or without a space after them: "## Plan:" becomes "Plan",
  // and a seventh # stays in the title.
  qsizetype hashes = 0;
  while (hashes < t.size() && hashes < 6 && t[hashes] == u'#') ++hashes;
  if (hashes > 0) t = text::trimStart(QStringView(t).mid(hashes));
  t = text::trimEnd(t);
  if (t.endsWith(u':')) t = text::trimEnd(QStringView(t).chopped(1));
  // A first line such as "###" ends here with the fallback; later lines are not tried.
  if (t.isEmpty()) return fallback;
  // Cut where a character ends: a title is shown, sent and stored as whole text.
  if (t.size() > 60) return text::trimEnd(text::cutUnits(t, 60)) + QChar(0x2026);
  return t;
}

// The title is compared last, after the cheap tests. It is the cleaned title, so "# Tasks:"
// matches as well.
bool Note::isTasksNote() const {
  return !d->spaceId && !d->drawing && isLive() && displayTitle() == u"Tasks";
}

QSet<NoteMedia> Note::attachmentKinds() const {
  QSet<NoteMedia> kinds;
  for (const auto &a : d->attachments) {
    switch (a.kind()) {
      case AttachmentKind::voice:
        kinds.insert(NoteMedia::voice);
        break;
      case AttachmentKind::video:
        kinds.insert(NoteMedia::video);
        break;
      case AttachmentKind::image:
        kinds.insert(NoteMedia::image);
        break;
      default:
        break;
    }
  }
  return kinds;
}

QDate Note::day(const QTimeZone &zone, std::optional<QDate> given) const {
  return given ? *given : zones::dateAt(d->updatedAt, zone);
}

// Two passes, so a summary title on a later attachment wins over a transcript on an earlier one.
// Titles and transcripts that trim to nothing are passed over.
std::optional<QString> voiceSummaryText(const Note &note) {
  for (const auto &a : note->attachments) {
    const auto *v = a.voice();
    if (v && v->summary) {
      QString t = text::trim(v->summary->title);
      if (!t.isEmpty()) return t;
    }
  }
  for (const auto &a : note->attachments) {
    const auto *v = a.voice();
    if (!v || !v->transcript) continue;
    QStringList parts;
    for (const auto &s : v->transcript->segments) parts.append(s.t);
    QString t = text::trim(parts.join(u' '));
    if (!t.isEmpty()) return t;
  }
  return std::nullopt;
}

std::optional<NoteTombstone> NoteTombstone::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value id = o.value(u"id");
  std::optional<Instant> deleted;
  // deletedAt is required, so a missing one rejects the record here, while the times below reject
  // it only when out of range.
  if (!id.isString() || readTime(o, u"deletedAt", deleted) != TimeRead::ok) return std::nullopt;
  NoteTombstone t{id.toString(), *deleted, std::nullopt, readSpaceId(o), std::nullopt};
  if (readTime(o, u"syncedAt", t.syncedAt) == TimeRead::outOfRange) return std::nullopt;
  if (readTime(o, u"editedAt", t.editedAt) == TimeRead::outOfRange) return std::nullopt;
  return t;
}

json::Object NoteTombstone::toJson() const {
  json::Object o{{u"id"_s, id}, {u"deletedAt"_s, deletedAt.toMillis()}};
  putTime(o, u"syncedAt"_s, syncedAt);
  if (spaceId) o.insert(u"spaceId"_s, *spaceId);
  putTime(o, u"editedAt"_s, editedAt);
  return o;
}

// Measured against deletedAt; a change to editedAt alone does not ask for a sync.
bool NoteTombstone::needsSync() const {
  return !syncedAt || syncedAt->toMillis() != deletedAt.toMillis();
}

}  // namespace tuvo
