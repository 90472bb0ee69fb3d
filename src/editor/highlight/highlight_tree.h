#pragma once

#include <QList>
#include <QString>

// The highlighter's result: a tree of text leaves and class-named nodes, kept as the
// sequence of its walk (open, text, close) so that deep nesting needs no recursion.
namespace tuvo::highlight {

struct HighlightEvent {
  enum class Kind : quint8 { open, text, close };
  Kind kind = Kind::text;
  QString value;  // the text of a leaf, or the class name of a node (null for none)
  friend bool operator==(const HighlightEvent &, const HighlightEvent &) = default;
};

class HighlightTree {
public:
  void addText(const QString &text);
  void openNode(const QString &scope);
  void closeNode();  // the root itself is never closed
  void closeAllNodes();
  // Adds the whole of a finished tree as one node (scope null for none).
  void addSubtree(const QString &scope, const HighlightTree &tree);

  [[nodiscard]] const QList<HighlightEvent> &events() const { return m_events; }
  [[nodiscard]] int openDepth() const { return m_depth; }
  // The leaves joined in order.
  [[nodiscard]] QString text() const;
  // A compact dump, also written by the node oracle: (scope child child) with text leaves
  // as JSON strings, neighbouring leaves joined, a node without class as (null ...).
  [[nodiscard]] QString dump() const;

private:
  QList<HighlightEvent> m_events;
  int m_depth = 0;
};

}  // namespace tuvo::highlight
