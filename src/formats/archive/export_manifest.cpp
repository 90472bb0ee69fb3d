/*
 * Turns the manifest structs into JSON text and back. Writing goes from ExportManifest::toJson
 * down through the notes, attachments, folders and tags, and encodeManifest lays the resulting
 * tree out as indented UTF-8. Reading runs through parseManifest, which settles the schema first
 * and then hands each entry to its own fromJson. A fromJson returns none when a required field is
 * missing or malformed, while a bad optional field falls back to absent or a default, so one
 * damaged entry costs only itself. The path and time checks here are shared by the readers, and no
 * state is kept between calls.
 */
#include "formats/archive/export_manifest.h"

#include "attachments/attachment.h"
#include "core/json/json.h"
#include "core/text/text.h"
#include "model/note.h"
#include "model/records/folder.h"
#include "model/records/tag.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Recurses with one more level per nested container and appends to the one string passed down. The
// caller has already placed the cursor, so the opening bracket is never padded; only items and the
// closing bracket are. An item of a container at depth 1 gets 4 spaces, its closing bracket 2.
void writeIndented(const json::Value &value, int depth, QString &out) {
  const auto pad = [&out](int level) { out += QString(level * 2, u' '); };
  if (value.isObject() && !value.toObject().isEmpty()) {
    out += u"{\n";
    bool first = true;
    // The comma goes before every item but the first, so the last item is not followed by one,
    // which JSON would not allow.
    for (const auto &[key, item] : value.toObject()) {
      if (!first) out += u",\n";
      first = false;
      pad(depth + 1);
      out += json::encode(json::Value(key));
      out += u": ";
      writeIndented(item, depth + 1, out);
    }
    out += u'\n';
    pad(depth);
    out += u'}';
  } else if (value.isArray() && !value.toArray().isEmpty()) {
    out += u"[\n";
    bool first = true;
    for (const json::Value &item : value.toArray()) {
      if (!first) out += u",\n";
      first = false;
      pad(depth + 1);
      writeIndented(item, depth + 1, out);
    }
    out += u'\n';
    pad(depth);
    out += u']';
  } else {
    // Scalars end here, and so do empty objects and arrays, which therefore take no line breaks of
    // their own.
    out += json::encode(value);
  }
}

// A value of another type counts as absent, so callers handle one missing case instead of two.
std::optional<qint64> intOf(const json::Object &o, QStringView key) {
  const json::Value *v = o.find(key);
  return v && v->isInt() ? std::optional<qint64>(v->toInt()) : std::nullopt;
}

// None for a missing key, a value that is not a string, and text instantFromIso refuses alike.
std::optional<Instant> optionalTime(const json::Object &o, QStringView key) {
  const json::Value *v = o.find(key);
  return v && v->isString() ? instantFromIso(v->stringView()) : std::nullopt;
}

// Ids are the stores' own keys: bounded, and plain text without control characters.
constexpr qsizetype kMaxRecordId = 128;
// These caps count accepted records: entries that fail to parse do not use up the room.
constexpr qsizetype kMaxListedFolders = 25000;
constexpr qsizetype kMaxListedTags = 25000;
constexpr qsizetype kMaxNoteTags = 20;

// Takes the result of find directly, null included. An overlong id is refused rather than cut,
// because two long ids cut to the same start would become one.
std::optional<QString> recordId(const json::Value *v) {
  if (!v || !v->isString()) return std::nullopt;
  const QString id = v->toString();
  if (id.isEmpty() || id.size() > kMaxRecordId) return std::nullopt;
  for (const QChar c : id)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return std::nullopt;
  return id;
}

// None means the key is missing or not an array, which stays distinct from a list that is present
// but empty. Unreadable items are dropped silently, and reading stops once `limit` records were
// accepted.
template <typename Record>
std::optional<QList<Record>> listOf(const json::Object &o, QStringView key, qsizetype limit) {
  const json::Value *list = o.find(key);
  if (!list || !list->isArray()) return std::nullopt;
  QList<Record> out;
  for (const json::Value &item : list->toArray()) {
    if (out.size() >= limit) break;
    if (std::optional<Record> r = Record::fromJson(item)) out.append(std::move(*r));
  }
  return out;
}

// Accepts null from find, so a missing path fails the same way as an unsafe one.
bool isSafeText(const json::Value *v) {
  return v && v->isString() && isSafeArchivePath(v->stringView());
}

}  // namespace

QString isoUtcText(Instant at) {
  return at.toDateTime().toUTC().toString(Qt::ISODateWithMs);
}

// The length is checked before the date parser runs. The range is symmetric, so dates before 1970
// pass as negative milliseconds as long as they stay within the limit.
std::optional<Instant> instantFromIso(QStringView text) {
  if (text.isEmpty() || text.size() > 64) return std::nullopt;
  const QDateTime at = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
  if (!at.isValid()) return std::nullopt;
  const qint64 ms = at.toMSecsSinceEpoch();
  if (ms > kMaxNoteMillis || ms < -kMaxNoteMillis) return std::nullopt;
  return Instant::fromMillis(ms);
}

// Both slash kinds separate segments, whatever the platform, so "notes\..\x" is refused just like
// "notes/../x".
bool isSafeArchivePath(QStringView path) {
  if (path.isEmpty() || path.size() > 240) return false;
  if (path.contains(QChar(u'\0'))) return false;
  if (path.startsWith(u'/') || path.startsWith(u'\\')) return false;
  // Refuses any path whose second character is a colon, as in "C:x", without looking at the first.
  if (path.size() > 1 && path[1] == u':') return false;
  qsizetype start = 0;
  // The loop runs one step past the last character so that the final segment is checked too. For
  // "a/" the step at 1 passes "a" and the step at 2 finds an empty segment, so a trailing slash is
  // refused.
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'/' && path[i] != u'\\') continue;
    const QStringView segment = path.sliced(start, i - start);
    if (segment.isEmpty() || segment == u"." || segment == u"..") return false;
    start = i + 1;
  }
  return true;
}

// noteFromArchive compares the whole string with the stored one, prefix included. Changing the
// prefix or the encoding would make the untouched notes of existing archives count as edited.
QString hashNoteBody(const QString &text) {
  return u"sha256:"_s +
         QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Absent optionals leave no key at all. The kind is left out for images because fromJson starts
// from "image" when the key is missing.
json::Object ManifestAttachment::toJson() const {
  json::Object o{{u"hash"_s, hash}, {u"path"_s, path}, {u"mime"_s, mime}};
  if (kind != u"image") o.insert(u"kind"_s, kind);
  if (width) o.insert(u"width"_s, *width);
  if (height) o.insert(u"height"_s, *height);
  // A factor of 1 needs no key, since detailsOf fills in 1.0 when none was read.
  if (widthFactor && *widthFactor < 1) o.insert(u"widthFactor"_s, *widthFactor);
  if (durationMs) o.insert(u"durationMs"_s, *durationMs);
  if (transcript) o.insert(u"transcript"_s, *transcript);
  if (summary) o.insert(u"summary"_s, *summary);
  if (name) o.insert(u"name"_s, *name);
  if (bytes) o.insert(u"bytes"_s, *bytes);
  return o;
}

// Reads the fields first and then tests them by kind, because the measurements a kind needs can
// only be judged once both are known.
std::optional<ManifestAttachment> ManifestAttachment::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value *hash = o.find(u"hash");
  const json::Value *mime = o.find(u"mime");
  if (!hash || !hash->isString() || hash->toString().isEmpty() || !isSafeText(o.find(u"path")) || !mime ||
      !mime->isString())
    return std::nullopt;
  ManifestAttachment a;
  a.hash = hash->toString();
  a.path = o.value(u"path").toString();
  a.mime = mime->toString();
  // A kind that is not a string leaves "image" in place, so the image rule below then applies to
  // the entry.
  if (const json::Value *kind = o.find(u"kind"); kind && kind->isString()) a.kind = kind->toString();
  a.width = intOf(o, u"width");
  a.height = intOf(o, u"height");
  a.durationMs = intOf(o, u"durationMs");
  const auto positive = [](const std::optional<qint64> &v) { return v && *v > 0; };
  // Required measurements differ by kind: an image needs both sides present, a voice note a
  // duration above zero, a video all three above zero. A kind outside the known ones passes
  // without any.
  if (a.kind == u"image" && (!a.width || !a.height)) return std::nullopt;
  if (a.kind == u"voice" && !positive(a.durationMs)) return std::nullopt;
  if (a.kind == u"video" && !(positive(a.width) && positive(a.height) && positive(a.durationMs))) return std::nullopt;
  // A factor outside 0.25 to 2 is dropped but the attachment stays: 3 reads as none, 0.25 is kept.
  if (const json::Value *f = o.find(u"widthFactor"); f && f->isNumber()) {
    const double factor = f->toDouble();
    if (factor >= 0.25 && factor <= 2) a.widthFactor = factor;
  }
  if (const json::Value *t = o.find(u"transcript"); t && t->isObject()) a.transcript = t->toObject();
  if (const json::Value *s = o.find(u"summary"); s && s->isObject()) a.summary = s->toObject();
  if (const json::Value *n = o.find(u"name"); n && n->isString()) a.name = sanitizeFileName(n->toString());
  if (a.kind == u"file" && (!o.value(u"name").isString() || o.value(u"name").toString().isEmpty())) return std::nullopt;
  // A negative size is treated as not given.
  if (const std::optional<qint64> b = intOf(o, u"bytes"); b && *b >= 0) a.bytes = b;
  return a;
}

json::Object ManifestNote::toJson() const {
  // createdAt is written as a plain number of milliseconds while the other times are ISO text;
  // fromJson expects exactly this split.
  json::Object o{{u"id"_s, id}, {u"path"_s, path}, {u"updatedAt"_s, isoUtcText(updatedAt)}, {u"createdAt"_s, createdAt}};
  if (archivedAt) o.insert(u"archivedAt"_s, isoUtcText(*archivedAt));
  if (hiddenAt) o.insert(u"hiddenAt"_s, isoUtcText(*hiddenAt));
  o.insert(u"bodyHash"_s, bodyHash);
  // Empty lists are left out, and fromJson reads a missing key as an empty list.
  if (!formats.isEmpty()) {
    json::Array list;
    for (const FormatSpan &span : formats) list.append(span.toJson());
    o.insert(u"formats"_s, list);
  }
  if (!images.isEmpty()) {
    json::Array list;
    for (const ManifestAttachment &a : images) list.append(a.toJson());
    o.insert(u"images"_s, list);
  }
  if (drawing) o.insert(u"drawing"_s, *drawing);
  if (folder) o.insert(u"folder"_s, *folder);
  if (!tags.isEmpty()) {
    json::Array list;
    for (const QString &tag : tags) list.append(tag);
    o.insert(u"tags"_s, list);
  }
  return o;
}

// Only id, path, bodyHash and updatedAt decide whether the note is read. Everything after them can
// be wrong without losing the note.
std::optional<ManifestNote> ManifestNote::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value *id = o.find(u"id");
  const json::Value *bodyHash = o.find(u"bodyHash");
  if (!id || !id->isString() || id->toString().isEmpty() || !isSafeText(o.find(u"path")) || !bodyHash ||
      !bodyHash->isString())
    return std::nullopt;
  // Required because planImport compares this time with deletions and with the stored note.
  const std::optional<Instant> updated = optionalTime(o, u"updatedAt");
  if (!updated) return std::nullopt;
  ManifestNote n;
  n.id = id->toString();
  n.path = o.value(u"path").toString();
  n.bodyHash = bodyHash->toString();
  n.updatedAt = *updated;
  n.archivedAt = optionalTime(o, u"archivedAt");
  n.hiddenAt = optionalTime(o, u"hiddenAt");
  // A creation time that is negative or beyond the limit leaves the field at 0, the epoch.
  if (const std::optional<qint64> created = intOf(o, u"createdAt"); created && *created >= 0 && *created <= kMaxNoteMillis)
    n.createdAt = *created;
  if (const json::Value *images = o.find(u"images"); images && images->isArray()) {
    for (const json::Value &item : images->toArray())
      if (std::optional<ManifestAttachment> a = ManifestAttachment::fromJson(item)) n.images.append(*a);
  }
  // The body is not at hand here, so spans are read without an upper bound; noteFromArchive later
  // normalizes them against the real length.
  if (const json::Value *formats = o.find(u"formats"); formats && formats->isArray()) {
    for (const json::Value &item : formats->toArray())
      if (std::optional<FormatSpan> span = FormatSpan::fromJson(item, std::numeric_limits<qsizetype>::max()))
        n.formats.append(*span);
  }
  // Kept as raw JSON; it is decoded only when the note is rebuilt.
  if (const json::Value *drawing = o.find(u"drawing"); drawing && drawing->isObject()) n.drawing = drawing->toObject();
  // Checks only the form of the id, not whether the manifest lists such a folder.
  n.folder = recordId(o.find(u"folder"));
  if (const json::Value *tags = o.find(u"tags"); tags && tags->isArray()) {
    for (const json::Value &item : tags->toArray()) {
      // The cap counts distinct valid ids: "a", "a", "b" uses two of the twenty places.
      if (n.tags.size() >= kMaxNoteTags) break;
      if (const std::optional<QString> tag = recordId(&item); tag && !n.tags.contains(*tag)) n.tags.append(*tag);
    }
  }
  return n;
}

json::Object ManifestFolder::toJson() const {
  json::Object o{{u"id"_s, id}, {u"name"_s, name}};
  if (parent) o.insert(u"parent"_s, *parent);
  return o;
}

std::optional<ManifestFolder> ManifestFolder::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const std::optional<QString> id = recordId(o.find(u"id"));
  const json::Value *name = o.find(u"name");
  if (!id || !name || !name->isString()) return std::nullopt;
  // Trimming comes last because a cut can end right after a space. A name with nothing left
  // refuses the folder.
  const QString cleaned = text::trim(text::cutCodePoints(cleanName(name->stringView()), Folder::kMaxNameCodePoints));
  if (cleaned.isEmpty()) return std::nullopt;
  std::optional<QString> parent = recordId(o.find(u"parent"));
  // A folder that names itself as parent becomes a top-level one, which avoids a loop of one.
  // Longer loops are not looked for here.
  if (parent == id) parent.reset();
  return ManifestFolder{*id, cleaned, parent};
}

json::Object ManifestTag::toJson() const {
  return json::Object{{u"id"_s, id}, {u"name"_s, name}, {u"colour"_s, colour}};
}

std::optional<ManifestTag> ManifestTag::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const std::optional<QString> id = recordId(o.find(u"id"));
  const json::Value *name = o.find(u"name");
  if (!id || !name || !name->isString()) return std::nullopt;
  const std::optional<QString> valid = validTagName(name->stringView());
  if (!valid) return std::nullopt;
  const json::Value *colour = o.find(u"colour");
  // The colour is cut to 32 characters and not compared with known names; a missing one or another
  // type becomes "none".
  return ManifestTag{*id, *valid, colour && colour->isString() ? colour->toString().left(32) : u"none"_s};
}

json::Object ExportManifest::toJson() const {
  json::Array list;
  for (const ManifestNote &n : notes) list.append(n.toJson());
  json::Object o{{u"schema"_s, schema},
                 {u"app"_s, u"VeveRized"_s},
                 {u"appVersion"_s, appVersion},
                 {u"exportedAt"_s, isoUtcText(exportedAt)},
                 {u"notes"_s, list}};
  // A present but empty list is still written, so a reader can tell it from an archive that
  // carries no folders key.
  if (folders) {
    json::Array items;
    for (const ManifestFolder &f : *folders) items.append(f.toJson());
    o.insert(u"folders"_s, items);
  }
  if (tags) {
    json::Array items;
    for (const ManifestTag &t : *tags) items.append(t.toJson());
    o.insert(u"tags"_s, items);
  }
  return o;
}

QByteArray encodeManifest(const ExportManifest &manifest) {
  QString out;
  writeIndented(manifest.toJson(), 0, out);
  return out.toUtf8();
}

// On a fault the manifest stays none and the fault is set; otherwise the manifest is set, even
// when some or all of its notes were skipped.
ManifestReadResult parseManifest(QStringView text, Instant now) {
  ManifestReadResult result;
  json::Value root;
  try {
    root = json::parse(text);
  } catch (const json::ParseError &) {
    result.fault = ManifestFault::unreadable;
    return result;
  }
  if (!root.isObject() || !root.toObject().value(u"schema").isInt()) {
    result.fault = ManifestFault::unreadable;
    return result;
  }
  const json::Object &o = root.toObject();
  const qint64 schema = o.value(u"schema").toInt();
  // Tested before the notes, so an archive of a later schema is reported as such even if its notes
  // have another shape. Schema 4 still passes, 5 does not.
  if (schema > kManifestSchemaWithFiles) {
    result.fault = ManifestFault::futureSchema;
    result.schema = schema;
    return result;
  }
  const json::Value *notes = o.find(u"notes");
  if (!notes || !notes->isArray()) {
    result.fault = ManifestFault::unreadable;
    return result;
  }
  ExportManifest manifest;
  manifest.schema = schema;
  // Only note entries add to `skipped`; dropped folders, tags and attachments are not counted.
  for (const json::Value &item : notes->toArray()) {
    if (std::optional<ManifestNote> note = ManifestNote::fromJson(item))
      manifest.notes.append(*note);
    else
      ++result.skipped;
  }
  manifest.appVersion = o.value(u"appVersion").toString();
  manifest.folders = listOf<ManifestFolder>(o, u"folders", kMaxListedFolders);
  manifest.tags = listOf<ManifestTag>(o, u"tags", kMaxListedTags);
  manifest.exportedAt = optionalTime(o, u"exportedAt").value_or(now);
  result.manifest = std::move(manifest);
  return result;
}

}  // namespace tuvo
