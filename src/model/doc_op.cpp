/*
 * Converts operations between their JSON arrays and their structs, in both directions. Parsing
 * picks a reader by the first element; the reader checks the element count before indexing, passes
 * counters and counts through readDocInteger, and gives none at the first misfit instead of a
 * partly filled operation. Elements beyond those a reader knows are ignored. Writing puts the
 * elements at the same positions, so both halves must change together.
 */
#include "model/doc_op.h"

#include <algorithm>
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
  // The range is checked before the cast, since converting a double that does not fit in qint64 is
  // undefined.
  if (!std::isfinite(d) || std::abs(d) > double(kMaxDocInteger)) return std::nullopt;
  return qint64(std::trunc(d));
}

// The elements from `at` on: replica, counter, parent replica, parent counter, side, text,
// deleted; an insert operation has them from 1, a snapshot's run tuple from 0.
std::optional<DocInsertOp> parseInsertAt(const json::Array &a, qsizetype at) {
  if (a.size() < at + 6 || !a[at].isString() || !a[at + 5].isString()) return std::nullopt;
  const auto counter = readDocInteger(a[at + 1]);
  const QStringView side = a[at + 4].stringView();
  if (!counter || !a[at + 4].isString() || (side != u"L" && side != u"R")) return std::nullopt;
  DocInsertOp op;
  op.replica = a[at].toString();
  op.counter = *counter;
  op.isLeft = side == u"L";
  op.text = a[at + 5].toString();
  // A null replica means the root only when the parent counter is not a number either; [null, 5]
  // goes to the other branch and is refused there for its replica.
  if (a[at + 2].isNull() && !a[at + 3].isNumber()) {
    if (op.isLeft) return std::nullopt;  // never made here; its place in the order is undefined
  } else {
    const auto parentCounter = readDocInteger(a[at + 3]);
    if (!a[at + 2].isString() || !parentCounter) return std::nullopt;
    op.parent = DocId{a[at + 2].toString(), *parentCounter};
  }
  // The id of the last unit must fit as well: from counter 9007199254740990, two units end exactly
  // on the limit and three are refused. Empty text counts as one unit.
  if (op.counter + std::max<qint64>(op.text.size(), 1) - 1 > kMaxDocInteger) return std::nullopt;
  // A flag that is absent, not a number or not 1 after truncation leaves the insert undeleted; it
  // does not refuse the operation.
  op.deleted = a.size() >= at + 7 && truncated(a[at + 6]) == 1;
  return op;
}

std::optional<DocOp> parseInsert(const json::Array &a) {
  if (auto op = parseInsertAt(a, 1)) return DocOp(std::move(*op));
  return std::nullopt;
}

std::optional<DocOp> parseDelete(const json::Array &a) {
  if (a.size() < 4 || !a[1].isString()) return std::nullopt;
  const auto counter = readDocInteger(a[2]);
  const auto count = readDocInteger(a[3]);
  // Both numbers are at most 2^53 - 1 by now, so their sum cannot overflow 64 bits. A count of 1
  // covers the unit at counter alone, hence the - 1.
  if (!counter || !count || *count < 1 || *counter + *count - 1 > kMaxDocInteger) return std::nullopt;
  return DocDeleteOp{a[1].toString(), *counter, *count};
}

std::optional<DocOp> parseRegister(const json::Array &a) {
  if (a.size() < 5 || !a[1].isString() || !a[4].isString()) return std::nullopt;
  // The value at index 2 is taken as it is, whatever its JSON type; only the name, counter and
  // replica are checked.
  const auto counter = readDocInteger(a[3]);
  if (!counter) return std::nullopt;
  return DocRegisterOp{a[1].toString(), a[2], *counter, a[4].toString()};
}

}  // namespace

std::optional<DocInsertOp> parseDocRunTuple(const json::Value &tuple) {
  if (!tuple.isArray()) return std::nullopt;
  return parseInsertAt(tuple.toArray(), 0);
}

std::optional<qint64> readDocInteger(const json::Value &value) {
  const auto i = truncated(value);
  // The sign is tested after truncation, so -0.5 reads as 0 while -1 gives none.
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

json::Array insertOpJson(const QString &replica, qint64 counter, const QString *parentReplica, qint64 parentCounter,
                         bool isLeft, QString text, bool deleted) {
  json::Array a;
  // Kept by the caller for every keystroke: no room beyond the elements.
  a.reserve(deleted ? 8 : 7);
  a.append(kInsert);
  a.append(replica);
  a.append(counter);
  if (parentReplica) {
    a.append(*parentReplica);
    a.append(parentCounter);
  } else {
    // The root fills both places too, so that side and text stay at indices 5 and 6, where
    // parseInsertAt looks for them.
    a.append(nullptr);
    a.append(nullptr);
  }
  a.append(isLeft ? kLeft : kRight);
  a.append(std::move(text));
  // Written only when set, because the parser takes a missing eighth element as not deleted.
  if (deleted) a.append(1);
  return a;
}

json::Array toJson(const DocInsertOp &op) {
  return insertOpJson(op.replica, op.counter, op.parent ? &op.parent->replica : nullptr,
                      op.parent ? op.parent->counter : 0, op.isLeft, op.text, op.deleted);
}

json::Array toJson(const DocDeleteOp &op) { return {kDelete, op.replica, op.counter, op.count}; }

json::Array toJson(const DocRegisterOp &op) {
  return {kRegister, op.name, op.value, op.counter, op.replica};
}

}  // namespace tuvo
