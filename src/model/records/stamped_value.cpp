/*
 * Settles conflicts between copies of a record by stamp and, where stamps cannot decide, by
 * comparing encoded JSON text. Fields a reader does not know go through the same text comparison
 * in a merge and are written back ahead of the known ones.
 */
#include "model/records/stamped_value.h"

#include "core/json/json.h"

namespace tuvo {

QString jsonText(const json::Value &value) {
  try {
    return json::encode(value);
  } catch (const json::EncodeError &) {
    // Values here come from parsed JSON or our own records, so this cannot happen; an
    // empty text simply loses every tie.
    return {};
  }
}

bool jsonTextGreater(const json::Value &b, const json::Value &a) {
  // Both temporary strings live until the end of the full expression, so the views over them stay
  // valid during the compare.
  return QStringView(jsonText(b)).compare(QStringView(jsonText(a)), Qt::CaseSensitive) > 0;
}

json::Value JsonCodec<QStringList>::encode(const QStringList &v) {
  json::Array out;
  out.reserve(v.size());
  for (const QString &s : v) out.append(s);
  return out;
}

std::optional<QStringList> JsonCodec<QStringList>::decode(const json::Value &j) {
  if (!j.isArray()) return std::nullopt;
  QStringList out;
  out.reserve(j.toArray().size());
  for (const json::Value &item : j.toArray()) {
    if (!item.isString()) return std::nullopt;
    out.append(item.toString());
  }
  return out;
}

qint64 stampAfter(std::optional<qint64> previous, qint64 now) {
  if (!previous || *previous < now) return now;
  // Testing the cap before adding keeps the sum from overflowing: previous 100 with now 50 gives
  // 101.
  return *previous >= kMaxStamp ? kMaxStamp : *previous + 1;
}

json::Object unknownFields(const json::Object &object, std::initializer_list<QStringView> known) {
  json::Object out;
  for (const auto &[key, value] : object) {
    if (std::find(known.begin(), known.end(), QStringView(key)) == known.end()) out.insert(key, value);
  }
  return out;
}

json::Object mergeUnknownFields(const json::Object &first, const json::Object &second) {
  json::Object out = first;
  for (const auto &[key, value] : second) {
    const json::Value *mine = first.find(key);
    // The order is textual, not numeric: 9 beats 10, because "9" sorts after "1".
    if (!mine || jsonTextGreater(value, *mine)) out.insert(key, value);
  }
  return out;
}

json::Object withUnknownFields(const json::Object &unknown,
                               std::initializer_list<std::pair<QString, json::Value>> known) {
  // Most records carry no fields of a newer version: one object of the right size.
  if (unknown.size() == 0) return json::Object(known);
  json::Object out = unknown;
  for (const auto &[key, value] : known) {
    // Inserting over a present key keeps its old place; removing it first moves the known field to
    // the end.
    out.remove(key);
    out.insert(key, value);
  }
  return out;
}

}  // namespace tuvo
