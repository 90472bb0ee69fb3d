#pragma once

#include "model/records/stamped_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tuvo {

// One tag: name, colour value name ("none" or a TagColour name; unknown names are kept) and
// its place among all tags, each a register.
struct Tag {
  static constexpr qsizetype kMaxNameCodePoints = 32;

  QString id;
  StampedValue<QString> name;
  StampedValue<QString> colour;
  StampedValue<qint64> order;
  qint64 createdAt = 0;
  json::Object unknown;

  [[nodiscard]] json::Object toJson() const;
  // Only a record whose "id" is `key`; the name is cut to 32 code points, nothing more.
  [[nodiscard]] static std::optional<Tag> fromJson(const json::Value &value, const QString &key);
  [[nodiscard]] static Tag merge(const Tag &first, const Tag &second);
};

// The tags of one note: a register per tag id (false: taken off) and the note's own order.
struct NoteTags {
  using TagRegister = std::pair<QString, StampedValue<bool>>;

  QString noteId;
  QList<TagRegister> tags;  // in the record's order
  StampedValue<QStringList> order;
  json::Object unknown;

  [[nodiscard]] const StampedValue<bool> *tag(const QString &tagId) const;
  // Keeps the tag's place when it has one.
  void setTag(const QString &tagId, StampedValue<bool> value);
  // The ids set true: those in the order list first, then the rest by stamp, then id.
  [[nodiscard]] QStringList orderedTagIds() const;

  [[nodiscard]] json::Object toJson() const;
  [[nodiscard]] static std::optional<NoteTags> fromJson(const json::Value &value);
  [[nodiscard]] static NoteTags merge(const NoteTags &first, const NoteTags &second);
};

// The name trimmed, when it then has 1 to 32 code points.
[[nodiscard]] std::optional<QString> validTagName(QStringView name);

}  // namespace tuvo
