/*
 * Reads, writes and merges tags and the tag assignments of notes. Each register is settled by its
 * own stamp, so a rename on one device and a new colour on another both survive a merge. A note
 * keeps one on/off register per tag and a separate register for the order; orderedTagIds brings
 * the two together when asked.
 */
#include "model/records/tag.h"

#include "core/text/text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

json::Object Tag::toJson() const {
  return withUnknownFields(unknown, {{u"id"_s, id},
                                     {u"kind"_s, u"tag"_s},
                                     {u"name"_s, name.toJson()},
                                     {u"colour"_s, colour.toJson()},
                                     {u"order"_s, order.toJson()},
                                     {u"createdAt"_s, createdAt}});
}

std::optional<Tag> Tag::fromJson(const json::Value &value, const QString &key) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  // The id inside the record must equal the key it is stored under; a missing id is rejected too.
  if (o.value(u"id") != json::Value(key)) return std::nullopt;
  auto name = StampedValue<QString>::fromJson(o.value(u"name"));
  auto colour = StampedValue<QString>::fromJson(o.value(u"colour"));
  auto order = StampedValue<qint64>::fromJson(o.value(u"order"));
  const json::Value createdAt = o.value(u"createdAt");
  if (!name || !colour || !order || !createdAt.isInt()) return std::nullopt;
  // An overlong name is cut instead of losing the whole tag, and its register keeps its stamp.
  name->v = text::cutCodePoints(name->v, kMaxNameCodePoints).toString();
  return Tag{key,
             std::move(*name),
             std::move(*colour),
             *order,
             createdAt.toInt(),
             unknownFields(o, {u"id", u"kind", u"name", u"colour", u"order", u"createdAt"})};
}

Tag Tag::merge(const Tag &first, const Tag &second) {
  // Both copies must belong to the same tag, as only the first id is used. The earlier creation
  // time wins: 100 and 80 give 80 in either order.
  return Tag{first.id,
             StampedValue<QString>::newer(first.name, second.name),
             StampedValue<QString>::newer(first.colour, second.colour),
             StampedValue<qint64>::newer(first.order, second.order),
             std::min(first.createdAt, second.createdAt),
             mergeUnknownFields(first.unknown, second.unknown)};
}

const StampedValue<bool> *NoteTags::tag(const QString &tagId) const {
  for (const auto &[id, reg] : tags) {
    if (id == tagId) return &reg;
  }
  return nullptr;
}

void NoteTags::setTag(const QString &tagId, StampedValue<bool> value) {
  for (auto &[id, reg] : tags) {
    if (id == tagId) {
      // Replaces the register without comparing stamps, so the caller must bring one later than
      // the old stamp if the change is to win later merges.
      reg = value;
      return;
    }
  }
  tags.append({tagId, value});
}

QStringList NoteTags::orderedTagIds() const {
  QHash<QString, qint64> set;
  for (const auto &[id, reg] : tags) {
    if (reg.v) set.insert(id, reg.at);
  }
  QStringList out;
  for (const QString &id : order.v) {
    // Removing each id as it is placed skips repeats and tags that are off. With a on at 3, b at
    // 1, c at 9 and d at 5, the order [b, a, b] gives b, a and leaves c and d.
    if (set.remove(id)) out.append(id);
  }
  QList<std::pair<qint64, QString>> rest;
  for (auto it = set.cbegin(); it != set.cend(); ++it) rest.append({it.value(), it.key()});
  // Hash iteration has no fixed order, so the leftovers are sorted by stamp, then id: d at 5 comes
  // before c at 9.
  std::sort(rest.begin(), rest.end());
  for (const auto &[at, id] : rest) out.append(id);
  return out;
}

json::Object NoteTags::toJson() const {
  json::Object registers;
  // Registers that are off are written too; without them a removal could not win against another
  // copy's older "on".
  for (const auto &[id, reg] : tags) registers.insert(id, reg.toJson());
  return withUnknownFields(
      unknown, {{u"kind"_s, u"noteTags"_s}, {u"noteId"_s, noteId}, {u"tags"_s, registers}, {u"order"_s, order.toJson()}});
}

std::optional<NoteTags> NoteTags::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const json::Value noteId = o.value(u"noteId");
  const json::Value registers = o.value(u"tags");
  if (!noteId.isString() || !registers.isObject()) return std::nullopt;
  auto order = StampedValue<QStringList>::fromJson(o.value(u"order"));
  if (!order) return std::nullopt;
  NoteTags out{noteId.toString(), {}, std::move(*order), unknownFields(o, {u"kind", u"noteId", u"tags", u"order"})};
  out.tags.reserve(registers.toObject().size());
  // Keys of a parsed object are unique, so appending keeps one register per tag.
  for (const auto &[id, item] : registers.toObject()) {
    auto reg = StampedValue<bool>::fromJson(item);
    // One unreadable register rejects the whole record, not just that tag.
    if (!reg) return std::nullopt;
    out.tags.append({id, *reg});
  }
  return out;
}

NoteTags NoteTags::merge(const NoteTags &first, const NoteTags &second) {
  NoteTags out{first.noteId, first.tags, StampedValue<QStringList>::newer(first.order, second.order),
               mergeUnknownFields(first.unknown, second.unknown)};
  QHash<QString, qsizetype> index;
  for (qsizetype i = 0; i < out.tags.size(); ++i) index.insert(out.tags[i].first, i);
  for (const auto &[id, reg] : second.tags) {
    const auto it = index.constFind(id);
    if (it == index.cend()) {
      // The size before the append is the position the new register will take.
      index.insert(id, out.tags.size());
      out.tags.append({id, reg});
    } else {
      auto &mine = out.tags[*it].second;
      // An "off" at 7 beats an "on" at 5; at equal stamps "on" wins, since "true" sorts after
      // "false".
      mine = StampedValue<bool>::newer(mine, reg);
    }
  }
  return out;
}

std::optional<QString> validTagName(QStringView name) {
  QString trimmed = text::trim(name);
  // Counted after trimming and in code points, so a character stored as two UTF-16 units counts
  // once.
  const qsizetype n = text::codePointCount(trimmed);
  if (n < 1 || n > Tag::kMaxNameCodePoints) return std::nullopt;
  return trimmed;
}

}  // namespace tuvo
