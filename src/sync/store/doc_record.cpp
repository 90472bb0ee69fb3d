/*
 * Moves a note's sync record between stored JSON, frozen snapshot text and a live document.
 * Loading keeps the document as text, and the first call to document() builds the NoteDoc from it;
 * freeze() turns it back into text. Serializing uses whichever form is present, so a frozen record
 * can be saved without being thawed. The touch callback reports each use of the document to the
 * record's owner, which can then freeze others.
 */
#include "sync/store/doc_record.h"

#include "core/json/json.h"
#include "core/log.h"
#include "model/note_doc.h"

#include <QCryptographicHash>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

json::Object thawedSnapshot(const QString &text) {
  const json::Value value = json::parse(text);
  if (!value.isObject()) throw std::runtime_error("snapshot is not a map");
  return value.toObject();
}

// Without a usable hash the entry is dropped, as nothing could be matched against it. Formats and
// attachments are read only beside a text, the same condition toJson() writes them under.
std::optional<NoteBase> noteBaseFromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &obj = value.toObject();
  const json::Value hash = obj.value(u"h");
  if (!hash.isString() || hash.toString().isEmpty() || hash.toString().size() > 64) return std::nullopt;
  NoteBase base;
  base.hash = hash.toString();
  if (const json::Value text = obj.value(u"t"); text.isString()) base.text = text.toString();
  if (base.text) {
    if (const json::Value formats = obj.value(u"f"); formats.isArray()) base.formats = formats.toArray();
    if (const json::Value files = obj.value(u"a"); files.isArray()) base.attachments = files.toArray();
  }
  base.staged = obj.value(u"s").isBool() && obj.value(u"s").toBool();
  return base;
}

}  // namespace

// Hashes the UTF-16 code units as they lie in memory, so "ab" feeds 4 bytes. The first 16 of
// SHA-256's 32 bytes are kept, which gives 32 hex characters.
QString noteTextHash(QStringView text) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t))));
  return QString::fromLatin1(hash.result().left(16).toHex());
}

// Compares against ASCII ranges only, so accented letters fail, as do dots, slashes and spaces.
// With neither dot nor slash, an id can't climb out of its folder.
bool isStorableNoteId(QStringView noteId) {
  if (noteId.isEmpty() || noteId.size() > 64) return false;
  for (const QChar c : noteId) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
    if (!ok) return false;
  }
  return true;
}

DocRecord::DocRecord(QString id, QString replica) : noteId(std::move(id)), replicaId(std::move(replica)) {}

DocRecord::~DocRecord() = default;

std::unique_ptr<DocRecord> DocRecord::fromJson(const QString &noteId, const json::Object &obj,
                                               const QString &replicaId) {
  const json::Value space = obj.value(u"spaceId");
  const json::Value doc = obj.value(u"doc");
  if (!space.isString() || !doc.isObject()) return nullptr;
  try {
    auto record = std::make_unique<DocRecord>(noteId, replicaId);
    record->spaceId = space.toString();
    // Encoded back to text instead of built into a NoteDoc, so loading many records stays cheap;
    // document() pays for the parsing when a note is first used.
    record->snapshotText = json::encode(doc);
    record->deviceSeq = obj.value(u"deviceSeq").toInt(0);
    record->opsSinceSnapshot = obj.value(u"opsSinceSnapshot").toInt(0);
    record->ownOpsSinceSnapshot = obj.value(u"ownOpsSinceSnapshot").toInt(0);
    record->serverEpoch = obj.value(u"serverEpoch").toInt(0);
    record->seeded = obj.value(u"seeded").isBool() && obj.value(u"seeded").toBool();
    record->offline = obj.value(u"offline").isBool() && obj.value(u"offline").toBool();
    if (const json::Value outbox = obj.value(u"outbox"); outbox.isArray()) {
      for (const json::Value &item : outbox.toArray()) {
        // An entry that can't be read is left out on its own; the rest of the outbox and the
        // record survive.
        if (std::optional<OutboxEntry> entry = OutboxEntry::fromJson(item)) record->outbox.append(std::move(*entry));
      }
    }
    const json::Value unreadSpace = obj.value(u"unreadSpaceId");
    const json::Value unreadSeq = obj.value(u"unreadSeq");
    // The two values mean something only together, so half a pair is ignored.
    if (unreadSpace.isString() && unreadSeq.isInt()) {
      record->unreadSpaceId = unreadSpace.toString();
      record->unreadSeq = unreadSeq.toInt();
    }
    if (const json::Value bases = obj.value(u"noteBases"); bases.isArray()) {
      for (const json::Value &item : bases.toArray()) {
        if (std::optional<NoteBase> base = noteBaseFromJson(item)) record->noteBases.append(std::move(*base));
      }
      // The list is oldest first, so the surplus is cut from the front: 70 stored bases lose the
      // first 6 and keep 64.
      if (record->noteBases.size() > DocRecord::kMaxNoteBases)
        record->noteBases.remove(0, record->noteBases.size() - DocRecord::kMaxNoteBases);
    }
    return record;
  } catch (const std::exception &error) {
    logFailure(u"doc record for "_s + noteId + u" unreadable: "_s, error);
    return nullptr;
  }
}

json::Object DocRecord::toJson() const {
  json::Object obj{{u"v"_s, 1},
                   {u"spaceId"_s, spaceId},
                   {u"deviceSeq"_s, deviceSeq},
                   {u"opsSinceSnapshot"_s, opsSinceSnapshot},
                   {u"ownOpsSinceSnapshot"_s, ownOpsSinceSnapshot},
                   {u"seeded"_s, seeded}};
  // Written only when true; fromJson() reads a missing key as false.
  if (offline) obj.insert(u"offline"_s, true);
  obj.insert(u"serverEpoch"_s, serverEpoch);
  if (unreadSpaceId && unreadSeq) {
    obj.insert(u"unreadSpaceId"_s, *unreadSpaceId);
    obj.insert(u"unreadSeq"_s, *unreadSeq);
  }
  if (!noteBases.isEmpty()) {
    json::Array bases;
    for (const NoteBase &base : noteBases) {
      json::Object item{{u"h"_s, base.hash}};
      if (base.text) item.insert(u"t"_s, *base.text);
      if (base.text && base.formats) item.insert(u"f"_s, *base.formats);
      if (base.text && base.attachments) item.insert(u"a"_s, *base.attachments);
      if (base.staged) item.insert(u"s"_s, true);
      bases.append(item);
    }
    obj.insert(u"noteBases"_s, bases);
  }
  // A live document wins, since it may hold edits no text has. Frozen text is parsed first so that
  // it lands as a nested object, not as a quoted string.
  obj.insert(u"doc"_s, m_document ? m_document->toSnapshot() : thawedSnapshot(snapshotText.value_or(QString())));
  json::Array entries;
  entries.reserve(outbox.size());
  for (const OutboxEntry &entry : outbox) entries.append(entry.toJson());
  obj.insert(u"outbox"_s, entries);
  return obj;
}

// The reference returned is good only until the record is frozen or given another document, so
// fetch it again rather than keep it.
NoteDoc &DocRecord::document() {
  if (!m_document) {
    try {
      m_document = std::make_unique<NoteDoc>(NoteDoc::createFromText(snapshotText.value_or(QString()), replicaId));
    } catch (const std::exception &error) {
      // The outbox and counters stay; only the document starts over.
      logFailure(u"doc record for "_s + noteId + u" unreadable: "_s, error);
      m_document = std::make_unique<NoteDoc>(replicaId);
    }
    snapshotText.reset();
  }
  // Called on live documents too, so the owner's order follows use and not just thawing.
  if (touch) touch(*this);
  return *m_document;
}

// The text is complete before the document is released, so an exception while encoding leaves the
// record live. The content is the same, hence the revision stays.
void DocRecord::freeze() {
  if (!m_document) return;
  snapshotText = m_document->toSnapshotText();
  m_document.reset();
}

// Old snapshot text belongs to the replaced document and must go with it. The raised revision
// makes isWritten() false for the new state, but marking the record dirty is left to the caller.
void DocRecord::setDocument(std::unique_ptr<NoteDoc> document) {
  m_document = std::move(document);
  snapshotText.reset();
  ++revision;
}

}  // namespace tuvo
