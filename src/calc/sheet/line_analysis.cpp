/*
 * Works out from a line's expression tree and value how much the line adds to the total and what
 * it does to earlier amounts. analyseLine strips the assignments, then takes the first case that
 * fits: running state, values that are no amounts, restated names and conversions, sums, products.
 * sumAnalysis subtracts what already counts, and productRoles finds the amounts a product uses up.
 * The sheet is seen through the two probes and not changed here; CalcSheet::addLine applies the
 * result.
 */
#include "calc/sheet/calc_sheet.h"

#include <cmath>

namespace tuvo {
namespace {

using Kind = CalcNode::Kind;

// The node kinds whose children are looked into. A name below another kind goes unseen by refersTo
// and namesIn.
bool searched(const CalcNode &n) {
  switch (n.kind) {
    case Kind::Binary:
    case Kind::Unary:
    case Kind::Percent:
    case Kind::Unit:
    case Kind::ToUnit:
    case Kind::Assign:
    case Kind::Call:
      return true;
    default:
      return false;
  }
}

// Whether a name node (of `name`, or any when empty) occurs; notation and percentage
// question nodes are not looked into.
bool refersTo(const CalcNodePtr &node, const std::optional<QString> &name) {
  if (node->is(Kind::Name)) return !name || node->text == *name;
  if (!searched(*node)) return false;
  return std::any_of(node->children.cbegin(), node->children.cend(),
                     [&](const CalcNodePtr &c) { return refersTo(c, name); });
}

// Repeated names are listed as often as they occur. A nested assignment is not entered, unlike in
// refersTo.
void namesIn(const CalcNodePtr &node, QStringList &out) {
  if (node->is(Kind::Name)) {
    out.append(node->text);
    return;
  }
  if (!searched(*node) || node->is(Kind::Assign)) return;
  for (const CalcNodePtr &c : node->children) namesIn(c, out);
}

double numberOf(const CalcValue &v) {
  if (auto n = v.get<NumberValue>()) return n->value;
  if (auto n = v.get<NotationValue>()) return n->value;
  if (auto q = v.get<Quantity>()) return q->value;
  return 1;
}

bool isAmount(const CalcValue &v) {
  if (!v.is<NumberValue>() && !v.is<NotationValue>() && !v.is<Quantity>()) return false;
  // An infinite or NaN value would spoil each sum it entered.
  return std::isfinite(numberOf(v));
}

// Tests whether an expression is a plain enough product or quotient to give its names roles, and
// collects the names that have counted entries. It holds references to the probes, so it must not
// outlive them.
struct ProductWalk {
  const VariableProbe &hasVariable;
  const EntriesProbe &entriesFor;
  bool simple = true;
  bool seenTimes = false;
  QList<std::pair<QString, QList<SheetEntryPtr>>> remembered;

  void walk(const CalcNodePtr &node, bool denominator) {
    if (!simple) return;
    if (node->is(Kind::Binary) && node->text == u"*") {
      seenTimes = true;
      walk(node->a(), denominator);
      walk(node->b(), denominator);
    } else if (node->is(Kind::Binary) && node->text == u"/") {
      walk(node->a(), denominator);
      // The right side of a division switches places: in a / (b / c), c is back in the numerator.
      walk(node->b(), !denominator);
    } else if (node->is(Kind::Number)) {
    } else if (node->is(Kind::Name)) {
      const QList<SheetEntryPtr> entries = entriesFor(node->text);
      if (!entries.isEmpty()) {
        const bool seen =
            std::any_of(remembered.cbegin(), remembered.cend(), [&](const auto &r) { return r.first == node->text; });
        // An amount that is divided by or used twice has no clear role, so the walk gives up and
        // no amount is taken out.
        if (denominator || seen) simple = false;
        if (!seen) remembered.append({node->text, entries});
      } else if (hasVariable(node->text)) {
        // A variable without counted entries, such as one whose amount was used up earlier, also
        // rules out roles.
        simple = false;
      }
    } else {
      simple = false;
    }
  }
};

QList<std::pair<QString, QString>> productRoles(const CalcNodePtr &e, const VariableProbe &hasVariable,
                                                const EntriesProbe &entriesFor) {
  ProductWalk w{hasVariable, entriesFor, true, false, {}};
  w.walk(e, false);
  if (!w.simple || w.remembered.isEmpty()) return {};
  QStringList quantityNames;
  for (const auto &[name, entries] : w.remembered) {
    if (std::any_of(entries.cbegin(), entries.cend(), [](const SheetEntryPtr &x) { return x->value.is<Quantity>(); }))
      quantityNames.append(name);
  }
  if (quantityNames.size() >= 2) return {};
  // Two plain amounts, as in a * b, both stay in the total. A single one is the base: with salary
  // = 5000, salary / 12 replaces it.
  if (quantityNames.isEmpty()) {
    if (w.remembered.size() >= 2) return {};
    return {{w.remembered.front().first, u"base"_qs}};
  }
  QList<std::pair<QString, QString>> roles;
  for (const auto &[name, entries] : w.remembered) {
    if (name == quantityNames.front()) {
      // With one quantity name, a multiplication anywhere makes it a rate and the plain names
      // counts, as in hours * rate with 40 and 25 USD. Division alone makes it a base, as in
      // salary / 12.
      roles.append({name, w.seenTimes ? u"rate"_qs : u"base"_qs});
    } else {
      roles.append({name, u"count"_qs});
    }
  }
  return roles;
}

void sumAnalysis(const CalcNodePtr &e, const CalcValue &value, const EntriesProbe &entriesFor, LineAnalysis &out) {
  QList<std::pair<int, CalcNodePtr>> terms;
  CalcNodePtr node = e;
  // Unwinds the left side of the chain, so a - b + c gives +a, -b, +c. A sum on the right of an
  // operator stays one term and its names are not matched.
  while (node->is(Kind::Binary) && (node->text == u"+" || node->text == u"-")) {
    terms.prepend({node->text == u"+" ? 1 : -1, node->b()});
    node = node->a();
  }
  terms.prepend({1, node});
  CalcValue remaining = value;
  QStringList restated;
  try {
    for (const auto &[sign, term] : terms) {
      QString name;
      if (term->is(Kind::Name)) {
        name = term->text;
      } else if (term->is(Kind::ToUnit) && term->a()->is(Kind::Name)) {
        name = term->a()->text;
      } else {
        continue;
      }
      const QList<SheetEntryPtr> entries = entriesFor(name);
      if (entries.isEmpty()) continue;
      // The opposite sign cancels the entry's share. With 1200 and 300, rent - food is 900, then
      // -300, then 0, so nothing new remains.
      for (const SheetEntryPtr &entry : entries) remaining = addValues(remaining, entry->value, -sign);
      restated.append(name);
    }
  } catch (const CalcError &) {
    // Units that can't be added make the whole value count. out.restates is filled after the loop,
    // so it is still empty here.
    out.amount = value;
    return;
  }
  if (restated.isEmpty()) {
    out.amount = value;
    return;
  }
  out.restates = restated;
  // Rounding can leave a trace, so the tolerance grows with the value: 1.5e-6 for 1500, and 1e-9
  // at the least.
  if (std::fabs(numberOf(remaining)) <= 1e-9 * std::max(1.0, std::fabs(numberOf(value)))) {
    out.note = u"Not added again: restates "_qs + restated.join(u" and "_qs);
    return;
  }
  out.amount = remaining;
}

}  // namespace

LineAnalysis analyseLine(const CalcNodePtr &tree, const CalcValue &value, const VariableProbe &hasVariable,
                         const EntriesProbe &entriesFor, bool usesRunningState) {
  LineAnalysis out;
  CalcNodePtr e = tree;
  while (e && e->is(Kind::Assign)) {
    // In a chain such as a = b = 5 the outermost name, a, is kept.
    if (!out.name) out.name = e->text;
    e = e->a();
  }
  // Set before the early returns, so a line that adds no amount can still replace the earlier
  // entries of its name. x = x + 1 mentions x and therefore replaces nothing.
  out.replaces = out.name && e && !refersTo(e, out.name);
  if (usesRunningState) {
    out.note = u"Not added: it is worked out from the total"_qs;
    return out;
  }
  if (!isAmount(value)) return out;
  // A conversion restates something only if it contains a name; 5 kg in lb is a new amount and
  // falls through to the end.
  if (e && e->is(Kind::ToUnit) && refersTo(e->a(), std::nullopt)) {
    if (e->a()->is(Kind::Name)) {
      out.restates = {e->a()->text};
      out.note = u"Not added again: restates "_qs + e->a()->text;
    } else {
      out.note = u"Not added again: a conversion restates its amount"_qs;
    }
    return out;
  }
  if (e && e->is(Kind::Name) && hasVariable(e->text)) {
    out.restates = {e->text};
    out.note = u"Not added again: restates "_qs + e->text;
    return out;
  }
  if (e && e->is(Kind::Binary) && (e->text == u"+" || e->text == u"-")) {
    sumAnalysis(e, value, entriesFor, out);
    return out;
  }
  if (e && e->is(Kind::Binary) && (e->text == u"*" || e->text == u"/")) {
    out.amount = value;
    // The product counts in full. The amounts it uses leave the total through roles or, where no
    // role fits, stay in it and plain ones become loose through factors.
    out.roles = productRoles(e, hasVariable, entriesFor);
    namesIn(e, out.factors);
    return out;
  }
  out.amount = value;
  return out;
}

}  // namespace tuvo
