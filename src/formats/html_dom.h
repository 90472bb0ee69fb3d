#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

namespace tuvo::formats {

class HtmlDocument;

enum class HtmlNodeType { Document, Element, Text, Comment };

// One node of a parsed HTML document. Nodes belong to their document and stay valid
// (detached) after removal until the document goes.
class HtmlNode {
public:
  [[nodiscard]] HtmlNodeType type() const { return m_type; }
  [[nodiscard]] bool isElement() const { return m_type == HtmlNodeType::Element; }
  // Lower-case tag name of an element; empty for other nodes.
  [[nodiscard]] const QString &tagName() const { return m_name; }
  // The data of a text or comment node.
  [[nodiscard]] const QString &data() const { return m_data; }
  // Concatenated text of every text node below (the node's own data for a text node).
  [[nodiscard]] QString textContent() const;

  [[nodiscard]] bool hasAttribute(QStringView name) const;
  // The attribute's value; a null QString when absent.
  [[nodiscard]] QString attribute(QStringView name) const;
  [[nodiscard]] const QList<std::pair<QString, QString>> &attributes() const { return m_attributes; }
  void setAttribute(const QString &name, const QString &value);
  void removeAttribute(QStringView name);
  [[nodiscard]] QStringList classList() const;
  [[nodiscard]] bool hasClass(QStringView name) const;

  [[nodiscard]] HtmlNode *parent() const { return m_parent; }
  [[nodiscard]] const std::vector<HtmlNode *> &children() const { return m_children; }
  [[nodiscard]] QList<HtmlNode *> childElements() const;
  [[nodiscard]] HtmlNode *nextElementSibling() const;

  // Descendants (not the node itself) matching a selector list, in document order.
  // Supported: type, "*", ".class", "#id", "[attr]", "[attr=value]" with the value bare
  // or quoted, compounds of these, the descendant and child (">") combinators, and
  // lists separated by ",". An unsupported selector matches nothing.
  [[nodiscard]] QList<HtmlNode *> querySelectorAll(QStringView selectors) const;
  [[nodiscard]] HtmlNode *querySelector(QStringView selectors) const;
  [[nodiscard]] bool matches(QStringView selectors) const;
  [[nodiscard]] bool isDescendantOf(const HtmlNode *ancestor) const;

  // Detaches the node (with its subtree) from its parent.
  void remove();
  // Inserts `child` (detached first) before `reference`, or at the end when null.
  void insertBefore(HtmlNode *child, HtmlNode *reference);
  void appendChild(HtmlNode *child) { insertBefore(child, nullptr); }

private:
  friend class HtmlDocument;
  HtmlNodeType m_type = HtmlNodeType::Element;
  QString m_name;
  QString m_data;
  QList<std::pair<QString, QString>> m_attributes;
  HtmlNode *m_parent = nullptr;
  std::vector<HtmlNode *> m_children;
};

// An HTML document parsed by the HTML5 algorithm (gumbo), copied into nodes that can be
// changed.
class HtmlDocument {
public:
  // Attributes of one element past this are dropped before parsing: the parser compares
  // each new attribute with all before it.
  static constexpr qsizetype kMaxAttributesPerElement = 64;

  HtmlDocument();
  HtmlDocument(HtmlDocument &&) noexcept = default;
  HtmlDocument &operator=(HtmlDocument &&) noexcept = default;
  HtmlDocument(const HtmlDocument &) = delete;
  HtmlDocument &operator=(const HtmlDocument &) = delete;

  [[nodiscard]] static HtmlDocument parse(QStringView html);

  [[nodiscard]] HtmlNode *document() const { return &m_chunks.front()[0]; }
  [[nodiscard]] HtmlNode *documentElement() const;
  [[nodiscard]] HtmlNode *body() const;
  [[nodiscard]] HtmlNode *head() const;
  HtmlNode *createElement(const QString &tagName);
  HtmlNode *createText(const QString &text);
  // Building a document in order without parsing: `tagName` is taken as given (lower
  // case), and no check for cycles is made.
  HtmlNode *appendElement(HtmlNode *parent, const QString &tagName);
  HtmlNode *appendText(HtmlNode *parent, QString text);
  static void appendAttribute(HtmlNode *element, const QString &name, QString value);

private:
  HtmlNode *make(HtmlNodeType type);
  // Nodes are made in chunks (growing up to a cap): a long document needs thousands of
  // them, and one allocation each dominated parsing.
  std::vector<std::unique_ptr<HtmlNode[]>> m_chunks;
  size_t m_chunkUsed = 0;
  size_t m_chunkSize = 0;
};

}  // namespace tuvo::formats
