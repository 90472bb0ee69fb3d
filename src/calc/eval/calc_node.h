#pragma once

#include "calc/eval/calc_value.h"

#include <QList>
#include <QString>

#include <memory>

namespace tuvo {

struct CalcNode;
using CalcNodePtr = std::shared_ptr<const CalcNode>;

// One node of a line's syntax tree. An immutable record told apart by kind; which
// fields a kind uses is listed beside each kind.
struct CalcNode {
  enum class Kind {
    Number,        // value, decimals
    Name,          // text: the name as written
    Unit,          // a(): operand, unit
    Percent,       // a(): operand
    Unary,         // text: "-" or "not", a(): operand
    Binary,        // text: operator, a(): left, b(): right
    Call,          // text: lower-case name, children: arguments
    Assign,        // text: name as written, a(): value
    ToUnit,        // a(): operand, unit
    ToNotation,    // a(): operand, notation
    AsPercent,     // a(): part, b(): whole, text: "of" | "on" | "off"
    PercentOfWhat  // a(): percent, b(): result, text: "of" | "off" | "on"
  };

  Kind kind = Kind::Number;
  double value = 0;
  int decimals = 0;
  QString text;
  CompoundUnit unit;
  NumericNotation notation = NumericNotation::Decimal;
  QList<CalcNodePtr> children;
  int depth = 1;  // of the subtree, bounded by the parser

  [[nodiscard]] const CalcNodePtr &a() const { return children.at(0); }
  [[nodiscard]] const CalcNodePtr &b() const { return children.at(1); }
  [[nodiscard]] bool is(Kind k) const { return kind == k; }
};

// Builders that keep `depth` right.
[[nodiscard]] CalcNodePtr numberNode(double value, int decimals);
[[nodiscard]] CalcNodePtr nameNode(const QString &name);
[[nodiscard]] CalcNodePtr makeNode(CalcNode::Kind kind, QString text, QList<CalcNodePtr> children,
                                   CompoundUnit unit = {});
[[nodiscard]] CalcNodePtr notationNode(CalcNodePtr operand, NumericNotation notation);

// A readable dump for tests: (+ 3 (* 4 2)), (unit 5 km), …
[[nodiscard]] QString dumpNode(const CalcNodePtr &node);

}  // namespace tuvo
