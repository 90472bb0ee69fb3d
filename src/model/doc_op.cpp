#include "model/doc_op.h"

#include <cmath>

namespace tuvo {

namespace {

// Any finite number truncated, kept within the range a double holds exactly.
std::optional<qint64> truncated(const json::Value &value) {
  if (value.isInt()) {
    const qint64 i = value.toInt();
    if (i < -kMaxDocInteger || i > kMaxDocInteger) return std::nullopt;
    return i;
  }
  if (!value.isDouble()) return std::nullopt;
  const double d = value.toDouble();
  if (!std::isfinite(d) || std::abs(d) > double(kMaxDocInteger)) return std::nullopt;
  return qint64(std::trunc(d));
}

std::optional<DocOp> parseInsert(const json::Array &a) {
  if (a.size() < 7 || !a[1].isString() || !a[6].isString()) return std::nullopt;
  const auto counter = readDocInteger(a[2]);
  const QStringView side = a[5].stringView();
  if (!counter || !a[5].isString() || (side != u"L" && side != u"R")) return std::nullopt;
  DocInsertOp op;
  op.replica = a[1].toString();
  op.counter = *counter;
  op.isLeft = side == u"L";
  op.text = a[6].toString();
  if (a[3].isNull() && !a[4].isNumber()) {
    if (op.isLeft) return std::nullopt;  // never made here; its place in the order is undefined
  } else {
    const auto parentCounter = readDocInteger(a[4]);
    if (!a[3].isString() || !parentCounter) return std::nullopt;
    op.parent = DocId{a[3].toString(), *parentCounter};
  }
  if (op.counter + std::max<qint64>(op.text.size(), 1) - 1 > kMaxDocInteger) return std::nullopt;
  op.deleted = a.size() >= 8 && truncated(a[7]) == 1;
  return op;
}

std::optional<DocOp> parseDelete(const json::Array &a) {
  if (a.size() < 4 || !a[1].isString()) return std::nullopt;
  const auto counter = readDocInteger(a[2]);
  const auto count = readDocInteger(a[3]);
  if (!counter || !count || *count < 1 || *counter + *count - 1 > kMaxDocInteger) return std::nullopt;
  return DocDeleteOp{a[1].toString(), *counter, *count};
}

std::optional<DocOp> parseRegister(const json::Array &a) {
  if (a.size() < 5 || !a[1].isString() || !a[4].isString()) return std::nullopt;
  const auto counter = readDocInteger(a[3]);
  if (!counter) return std::nullopt;
  return DocRegisterOp{a[1].toString(), a[2], *counter, a[4].toString()};
}

}  // namespace

std::optional<qint64> readDocInteger(const json::Value &value) {
  const auto i = truncated(value);
  if (!i || *i < 0) return std::nullopt;
  return i;
}

std::optional<DocOp> parseDocOp(const json::Value &value) {
  if (!value.isArray()) return std::nullopt;
  const json::Array &a = value.toArray();
  if (a.isEmpty() || !a[0].isString()) return std::nullopt;
  const QStringView kind = a[0].stringView();
  if (kind == u"i") return parseInsert(a);
  if (kind == u"d") return parseDelete(a);
  if (kind == u"r") return parseRegister(a);
  return std::nullopt;
}

// Shared texts, so that making an operation allocates only its list.
const QString kInsert = QStringLiteral("i");
const QString kDelete = QStringLiteral("d");
const QString kRegister = QStringLiteral("r");
const QString kLeft = QStringLiteral("L");
const QString kRight = QStringLiteral("R");

json::Array toJson(const DocInsertOp &op) {
  json::Array a;
  a.reserve(8);
  a.append(kInsert);
  a.append(op.replica);
  a.append(op.counter);
  if (op.parent) {
    a.append(op.parent->replica);
    a.append(op.parent->counter);
  } else {
    a.append(nullptr);
    a.append(nullptr);
  }
  a.append(op.isLeft ? kLeft : kRight);
  a.append(op.text);
  if (op.deleted) a.append(1);
  return a;
}

json::Array toJson(const DocDeleteOp &op) { return {kDelete, op.replica, op.counter, op.count}; }

json::Array toJson(const DocRegisterOp &op) {
  return {kRegister, op.name, op.value, op.counter, op.replica};
}

}  // namespace tuvo
