#pragma once

#include "core/json/json_value.h"
#include "model/doc_id.h"

#include <QString>

#include <optional>
#include <variant>

namespace tuvo {

// The parsed forms of the note document's operations (JSON arrays on the wire):
//   ["i", replica, counter, parent replica | null, parent counter | null, "L" | "R", text(, 1)]
//   ["d", replica, counter, count]
//   ["r", name, value, counter, replica]
struct DocInsertOp {
  QString replica;
  qint64 counter = 0;
  std::optional<DocId> parent;  // none for the root
  bool isLeft = false;
  QString text;
  bool deleted = false;
};

struct DocDeleteOp {
  QString replica;
  qint64 counter = 0;
  qint64 count = 1;
};

struct DocRegisterOp {
  QString name;
  json::Value value;
  qint64 counter = 0;
  QString replica;
};

using DocOp = std::variant<DocInsertOp, DocDeleteOp, DocRegisterOp>;

// None for anything that is not a well-formed operation: another type, an unknown kind,
// too few elements, a number that is not finite or outside 0 ... 2^53 - 1 (ids of every
// unit included), a count below 1, or a left child of the root.
[[nodiscard]] std::optional<DocOp> parseDocOp(const json::Value &value);

// A snapshot's run tuple [replica, counter, parent replica, parent counter, side, text,
// deleted] read as the insert it stands for; none where the insert would be ignored.
[[nodiscard]] std::optional<DocInsertOp> parseDocRunTuple(const json::Value &tuple);

[[nodiscard]] json::Array toJson(const DocInsertOp &op);
// The same array from its parts (parentReplica null for the root), for callers that hold
// them without a DocInsertOp.
[[nodiscard]] json::Array insertOpJson(const QString &replica, qint64 counter, const QString *parentReplica,
                                       qint64 parentCounter, bool isLeft, QString text, bool deleted = false);
[[nodiscard]] json::Array toJson(const DocDeleteOp &op);
[[nodiscard]] json::Array toJson(const DocRegisterOp &op);

// A wire integer: an integer, or a finite number truncated toward zero; none outside
// 0 ... 2^53 - 1.
[[nodiscard]] std::optional<qint64> readDocInteger(const json::Value &value);

}  // namespace tuvo
