/*
 * Converts folder and note-filing records to and from JSON and merges two copies of the same
 * record. Reading gives back nothing unless each field it needs can be read, while keys it does
 * not know travel in `unknown` and are written out again by toJson. Merging chooses each stamped
 * field on its own, so a rename in one copy and a move in the other both survive.
 */
#include "model/records/folder.h"

#include "core/text/text.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

bool isNameControl(char16_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString cleanName(QStringView name) {
  QString out = name.toString();
  for (QChar &c : out) {
    // One space per control keeps words apart: "a\nb" becomes "a b". Trimming has to come
    // afterwards, because a control at either end has only now become a space.
    if (isNameControl(c.unicode())) c = u' ';
  }
  return text::trim(out);
}

json::Object Folder::toJson() const {
  return withUnknownFields(unknown, {{u"id"_s, id},
                                     {u"kind"_s, u"folder"_s},
                                     {u"name"_s, name.toJson()},
                                     {u"parent"_s, parent.toJson()},
                                     {u"deleted"_s, deleted.toJson()},
                                     {u"createdAt"_s, createdAt}});
}

std::optional<Folder> Folder::fromJson(const json::Value &value, const QString &key) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  // FolderStore writes a folder back under its own id, so a record whose id differs from its key
  // would end up under two keys.
  if (o.value(u"id") != json::Value(key)) return std::nullopt;
  auto name = stampedField<QString>(o.value(u"name"));
  auto parent = stampedField<std::optional<QString>>(o.value(u"parent"));
  auto deleted = stampedField<bool>(o.value(u"deleted"));
  const json::Value createdAt = o.value(u"createdAt");
  if (!name || !parent || !deleted || !createdAt.isInt()) return std::nullopt;
  // The cut can leave a space at the end, hence the second trim: 63 letters, a space and more text
  // are cut to 64 code points and then trimmed to 63. The stamp stays as it was, so cleaning does
  // not make the name look newly edited.
  name->v = text::trim(text::cutCodePoints(cleanName(name->v), kMaxNameCodePoints));
  if (name->v.isEmpty()) return std::nullopt;
  return Folder{key,
                std::move(*name),
                std::move(*parent),
                *deleted,
                createdAt.toInt(),
                unknownFields(o, {u"id", u"kind", u"name", u"parent", u"deleted", u"createdAt"})};
}

// Both copies must have the same id, as only the first one's is kept. The earlier creation time
// wins whichever copy comes first: 500 and 300 give 300.
Folder Folder::merge(const Folder &first, const Folder &second) {
  return Folder{first.id,
                StampedValue<QString>::newer(first.name, second.name),
                StampedValue<std::optional<QString>>::newer(first.parent, second.parent),
                StampedValue<bool>::newer(first.deleted, second.deleted),
                std::min(first.createdAt, second.createdAt),
                mergeUnknownFields(first.unknown, second.unknown)};
}

json::Object NoteFolderEntry::toJson() const {
  return withUnknownFields(unknown,
                           {{u"kind"_s, u"noteFolder"_s}, {u"noteId"_s, noteId}, {u"folder"_s, folder.toJson()}});
}

// The key is not known here; FolderStore compares it with `noteId` when it loads entries.
std::optional<NoteFolderEntry> NoteFolderEntry::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value noteId = o.value(u"noteId");
  auto folder = stampedField<QString>(o.value(u"folder"));
  if (!noteId.isString() || !folder) return std::nullopt;
  return NoteFolderEntry{noteId.toString(), std::move(*folder), unknownFields(o, {u"kind", u"noteId", u"folder"})};
}

NoteFolderEntry NoteFolderEntry::merge(const NoteFolderEntry &first, const NoteFolderEntry &second) {
  return NoteFolderEntry{first.noteId, StampedValue<QString>::newer(first.folder, second.folder),
                         mergeUnknownFields(first.unknown, second.unknown)};
}

}  // namespace tuvo
