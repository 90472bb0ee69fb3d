#pragma once

#include "editor/markdown/parsed_note_queries.h"

#include <QList>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class QWidget;

namespace tuvo {

class CodeBlockHeaderBar;
class EditorTextField;
class UiTheme;

// A fenced code block whose opening fence is rendered, so that it shows a header bar.
struct CodeBlockRecord {
  qsizetype fenceStart = 0;
  markdown::BlockDecorationSpan span;
  markdown::CodeFences fences;
  friend bool operator==(const CodeBlockRecord &, const CodeBlockRecord &) = default;
};

// The fenced blocks of a parse whose opening fence line lies wholly in one rendered range.
[[nodiscard]] QList<CodeBlockRecord> headedCodeBlocks(const markdown::ParsedNote &parsed,
                                                      const QList<markdown::TextRange> &rendered);
// What "Copy" puts on the clipboard: the lines between the fences (to the block's end when
// unclosed), less one trailing line break.
[[nodiscard]] QString codeBlockCopyText(const QString &text, const CodeBlockRecord &block);

// Where a header goes from the top and the height of its fence line in the body: the bar
// sits inside the fence line's room, scaled from a 44-pixel line.
struct CodeHeaderPlace {
  QRectF rect;
  double inset = 0;
};
[[nodiscard]] CodeHeaderPlace codeHeaderPlace(double fenceTop, double fenceHeight, double sidePadding,
                                              double columnWidth);

// The header bars over the code blocks of one editor, children of `host`. Blocks are set on
// every build; place() re-places the bars from the field's lines (on scroll and after a
// build), showing only the part inside `clip`. A block's bar is made when its fence line is
// first laid out: a long note has thousands of blocks that are never shown.
class CodeBlockHeaders {
public:
  using CopyAction = std::function<void(const CodeBlockRecord &)>;

  CodeBlockHeaders(QWidget &host, CopyAction copy);
  ~CodeBlockHeaders();

  void setBlocks(QList<CodeBlockRecord> blocks, std::shared_ptr<const UiTheme> theme);
  void place(EditorTextField *field, double fieldTop, double sidePadding, double columnWidth, const QRectF &clip);
  [[nodiscard]] const QList<CodeBlockRecord> &blocks() const { return m_blocks; }
  [[nodiscard]] QList<CodeBlockHeaderBar *> bars() const;

private:
  CodeBlockHeaderBar *barFor(qsizetype i);

  QWidget &m_host;
  CopyAction m_copy;
  QList<CodeBlockRecord> m_blocks;
  std::shared_ptr<const UiTheme> m_theme;
  // One per block, null until the block is first shown.
  QList<QPointer<CodeBlockHeaderBar>> m_bars;
};

}  // namespace tuvo
