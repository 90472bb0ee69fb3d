/*
 * Builds the nodes of a line's syntax tree and prints a tree as bracketed text. Composite nodes go
 * through finish(), which derives the depth from the children and hands the node out as const, so
 * children must be complete before their parent is built. Leaves skip that step and keep the
 * default depth of 1.
 */
#include "calc/eval/calc_node.h"

#include "calc/eval/result_format.h"

namespace tuvo {
namespace {

// Deeper trees only come from pathological lines; every walk over a tree recurses.
constexpr int kMaxDepth = 600;

// Reads the direct children only, which must not be null, since each already knows its own depth.
// A node at depth 600 passes, and a parent built on it throws.
CalcNodePtr finish(std::shared_ptr<CalcNode> node) {
  int depth = 0;
  for (const CalcNodePtr &c : node->children) depth = std::max(depth, c->depth);
  node->depth = depth + 1;
  if (node->depth > kMaxDepth) throw CalcError(u"expression too deep"_qs);
  return node;
}

}  // namespace

CalcNodePtr numberNode(double value, int decimals) {
  auto n = std::make_shared<CalcNode>();
  n->kind = CalcNode::Kind::Number;
  n->value = value;
  n->decimals = decimals;
  return n;
}

CalcNodePtr nameNode(const QString &name) {
  auto n = std::make_shared<CalcNode>();
  n->kind = CalcNode::Kind::Name;
  n->text = name;
  return n;
}

CalcNodePtr makeNode(CalcNode::Kind kind, QString text, QList<CalcNodePtr> children, CompoundUnit unit) {
  auto n = std::make_shared<CalcNode>();
  n->kind = kind;
  n->text = std::move(text);
  n->children = std::move(children);
  n->unit = std::move(unit);
  return finish(std::move(n));
}

CalcNodePtr notationNode(CalcNodePtr operand, NumericNotation notation) {
  auto n = std::make_shared<CalcNode>();
  n->kind = CalcNode::Kind::ToNotation;
  n->notation = notation;
  n->children = {std::move(operand)};
  return finish(std::move(n));
}

QString dumpNode(const CalcNodePtr &node) {
  using Kind = CalcNode::Kind;
  // Leaves the bracket open so that a caller can add fields after the children: a Unit node over 5
  // gives "(unit 5", then its unit and the closing bracket.
  auto kids = [&](const QString &head) {
    QString out = u'(' + head;
    for (const CalcNodePtr &c : node->children) out += u' ' + dumpNode(c);
    return out;
  };
  switch (node->kind) {
    case Kind::Number:
      // Fifteen significant digits hide binary rounding, so the sum of 0.1 and 0.2 prints as 0.3.
      return QString::number(node->value, 'g', 15);
    case Kind::Name:
      return node->text;
    case Kind::Unit:
      return kids(u"unit"_qs) + u' ' + unitText(node->unit) + u')';
    case Kind::Percent:
      return kids(u"%"_qs) + u')';
    case Kind::Unary:
    case Kind::Binary:
      return kids(node->text) + u')';
    case Kind::Call:
      return kids(u"call "_qs + node->text) + u')';
    case Kind::Assign:
      return kids(u"= "_qs + node->text) + u')';
    case Kind::ToUnit:
      return kids(u"to"_qs) + u' ' + unitText(node->unit) + u')';
    case Kind::ToNotation:
      // Prints the enumerator's number, so reordering NumericNotation changes the dump.
      return kids(u"notation"_qs) + u' ' + QString::number(static_cast<int>(node->notation)) + u')';
    case Kind::AsPercent:
      return kids(u"as% "_qs + node->text) + u')';
    case Kind::PercentOfWhat:
      return kids(u"what "_qs + node->text) + u')';
  }
  return {};
}

}  // namespace tuvo
