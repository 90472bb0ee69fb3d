#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace tuvo::formats {

class HtmlNode;

using CssDeclarations = QList<std::pair<QString, QString>>;  // property → value, in order

[[nodiscard]] CssDeclarations parseDeclarations(QStringView text);
[[nodiscard]] QString declarationValue(const CssDeclarations &declarations, QStringView property);

// Only class selectors ("tag.class" and ".class") of pasted style sheets are read: they
// carry the fonts, weights and hidden parts that pasted documents rely on.
class CssRules {
public:
  void addStylesheet(QStringView css);
  // The element's declarations: class rules, then tag.class rules, then its style attribute.
  [[nodiscard]] CssDeclarations styleOf(const HtmlNode *element);
  [[nodiscard]] bool isEmpty() const { return m_classRules.isEmpty() && m_tagClassRules.isEmpty(); }

private:
  QHash<QString, CssDeclarations> m_classRules;
  QHash<QString, CssDeclarations> m_tagClassRules;
  QHash<const HtmlNode *, CssDeclarations> m_cache;
};

}  // namespace tuvo::formats
