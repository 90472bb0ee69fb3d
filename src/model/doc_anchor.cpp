/*
 * Converts anchors to and from JSON, where null stands for an anchor without an id, and reads them
 * from "replica:counter" keys.
 */
#include "model/doc_anchor.h"

#include "model/doc_op.h"

namespace tuvo {

json::Value DocAnchor::toJson() const {
  if (!id) return nullptr;
  return json::Array{id->replica, id->counter};
}

std::optional<DocAnchor> DocAnchor::parse(const json::Value &value) {
  if (value.isNull()) return DocAnchor{};
  if (!value.isArray()) return std::nullopt;
  const json::Array &a = value.toArray();
  if (a.size() != 2 || !a[0].isString()) return std::nullopt;
  const qsizetype length = a[0].stringView().size();
  const auto counter = readDocInteger(a[1]);
  if (length < 1 || length > 64 || !counter) return std::nullopt;
  return DocAnchor{DocId{a[0].toString(), *counter}};
}

std::optional<DocAnchor> DocAnchor::parseKey(QStringView key) {
  // Splitting at the last colon lets the replica contain colons: "a:b:7" gives "a:b" and 7.
  const qsizetype colon = key.lastIndexOf(u':');
  if (colon < 1) return std::nullopt;
  const QStringView digits = key.sliced(colon + 1);
  bool ok = false;
  const qint64 counter = digits.toLongLong(&ok);
  // toLongLong accepts a sign or leading blanks, so the first character must be a digit.
  if (!ok || digits.isEmpty() || !digits.front().isDigit() || counter > kMaxDocInteger) return std::nullopt;
  return DocAnchor{DocId{key.first(colon).toString(), counter}};
}

}  // namespace tuvo
