#pragma once

#include "editor/markdown/markdown_tree.h"

#include <QString>
#include <QStringView>

#include <span>

namespace tuvo::markdown {

// The elements the HTML of a tree is made of. Block tags come first.
enum class HtmlTag : quint8 {
  P,
  H1,
  H2,
  H3,
  H4,
  H5,
  H6,
  Pre,
  Hr,
  Blockquote,
  Ul,
  Ol,
  Li,
  Table,
  Thead,
  Tbody,
  Tr,
  Th,
  Td,
  Code,
  Input,
  Em,
  Strong,
  Del,
  A,
  Br,
};
inline constexpr int kHtmlTagCount = int(HtmlTag::Br) + 1;

enum class HtmlAttr : quint8 { Class, Start, Type, Checked, Disabled, Align, Href, Title };
inline constexpr int kHtmlAttrCount = int(HtmlAttr::Title) + 1;

[[nodiscard]] QStringView htmlTagName(HtmlTag tag);
[[nodiscard]] QStringView htmlAttrName(HtmlAttr attr);
[[nodiscard]] inline bool isBlockTag(HtmlTag tag) {
  return tag < HtmlTag::Code;
}

// An attribute as the HTML parser would read it back: not escaped.
struct HtmlAttribute {
  HtmlAttr name;
  const QString &value;
};

// What the HTML rendering of a tree says, event by event, for whoever turns it into text or
// into a document. Tags inside an image's alt text are left out; its text and line ends
// come through.
class HtmlSink {
public:
  virtual ~HtmlSink() = default;

  virtual void startTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) = 0;
  virtual void endTag(HtmlTag tag) = 0;
  virtual void voidTag(HtmlTag tag, std::span<const HtmlAttribute> attributes) = 0;
  virtual void text(QStringView text) = 0;
  // A line end unless the output already ends with one (or is empty).
  virtual void cr() = 0;
  virtual void rawHtml(QStringView html) = 0;
  // `src` is already percent-encoded; the alt text comes between the two calls.
  virtual void imageStart(const QString &src) = 0;
  virtual void imageEnd(const QString &src, const QString *title) = 0;

  // A sink that cannot follow the rest stops the walk.
  [[nodiscard]] bool stopped() const { return m_stopped; }

protected:
  void stop() { m_stopped = true; }

private:
  bool m_stopped = false;
};

// Sends the HTML rendering of the subtree at `root` to `sink`, in document order.
void walkHtml(const Document &document, NodeId root, HtmlSink &sink);

}  // namespace tuvo::markdown
