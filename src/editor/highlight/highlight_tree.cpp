/*
 * Builds the tree as one flat list of open, text and close events and reads it back as plain text
 * or as a dump. m_depth counts the nodes opened and not yet closed, and closeNode does nothing at
 * zero, so closes never outnumber opens. addSubtree adds its own closing events and leaves m_depth
 * as it was.
 */
#include "editor/highlight/highlight_tree.h"

namespace tuvo::highlight {

using namespace Qt::StringLiterals;

void HighlightTree::addText(const QString &text) {
  if (text.isEmpty()) return;
  // Text after text grows the last event: "a" then "b" gives one leaf "ab", not two.
  if (!m_events.isEmpty() && m_events.last().kind == HighlightEvent::Kind::text) {
    m_events.last().value += text;
    return;
  }
  m_events.append({HighlightEvent::Kind::text, text});
}

void HighlightTree::openNode(const QString &scope) {
  m_events.append({HighlightEvent::Kind::open, scope});
  ++m_depth;
}

void HighlightTree::closeNode() {
  if (m_depth == 0) return;
  m_events.append({HighlightEvent::Kind::close, {}});
  --m_depth;
}

void HighlightTree::closeAllNodes() {
  while (m_depth > 0) closeNode();
}

void HighlightTree::addSubtree(const QString &scope, const HighlightTree &tree) {
  m_events.append({HighlightEvent::Kind::open, scope});
  m_events.append(tree.m_events);
  // A tree with two nodes still open gets two closes here, before the one for the wrapping node.
  for (int i = 0; i < tree.m_depth; ++i) m_events.append({HighlightEvent::Kind::close, {}});
  m_events.append({HighlightEvent::Kind::close, {}});
}

QString HighlightTree::text() const {
  QString out;
  for (const auto &e : m_events)
    if (e.kind == HighlightEvent::Kind::text) out += e.value;
  return out;
}

namespace {

void appendJsonString(QString &out, const QString &s) {
  out += u'"';
  for (const QChar c : s) {
    switch (c.unicode()) {
    case u'"': out += u"\\\""; break;
    case u'\\': out += u"\\\\"; break;
    case u'\n': out += u"\\n"; break;
    case u'\r': out += u"\\r"; break;
    case u'\t': out += u"\\t"; break;
    default:
      if (c.unicode() < 0x20)
        out += u"\\u"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
      else
        out += c;
    }
  }
  out += u'"';
}

}  // namespace

QString HighlightTree::dump() const {
  QString out;
  QString pending;  // neighbouring leaves, also across empty nodes' absence
  bool needSpace = false;
  auto flush = [&] {
    // An empty leaf writes neither quotes nor a space.
    if (pending.isEmpty()) return;
    if (needSpace) out += u' ';
    appendJsonString(out, pending);
    pending.clear();
    needSpace = true;
  };
  for (const auto &e : m_events) {
    switch (e.kind) {
    case HighlightEvent::Kind::text: pending += e.value; break;
    case HighlightEvent::Kind::open:
      flush();
      if (needSpace) out += u' ';
      // Only a null scope is written as null; an empty but non-null one leaves a bare parenthesis.
      out += u'(' + (e.value.isNull() ? u"null"_s : e.value);
      needSpace = true;
      break;
    case HighlightEvent::Kind::close:
      flush();
      out += u')';
      needSpace = true;
      break;
    }
  }
  flush();
  return out;
}

}  // namespace tuvo::highlight
