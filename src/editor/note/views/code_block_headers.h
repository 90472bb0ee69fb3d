#pragma once

#include "editor/markdown/parsed_note_queries.h"

#include <QList>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <limits>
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

// The fenced blocks of a parse whose opening fence line lies wholly in one rendered range,
// of those whose fence starts in `fencesIn`.
[[nodiscard]] QList<CodeBlockRecord> headedCodeBlocks(
    const markdown::ParsedNote &parsed, const markdown::RangeList &rendered,
    markdown::TextRange fencesIn = {0, std::numeric_limits<qsizetype>::max()});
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

// The header bars over the code blocks of one editor, children of `host`. The parse is set on
// every build; place() finds the headed blocks on the field's laid-out lines (on scroll and
// after a build) and puts a bar over each, showing only the part inside `clip`. Bars exist
// for the blocks in view only: a long note has thousands of blocks.
class CodeBlockHeaders {
public:
  using CopyAction = std::function<void(const CodeBlockRecord &)>;

  CodeBlockHeaders(QWidget &host, CopyAction copy);
  ~CodeBlockHeaders();

  // No parse: no bars (the bars are made again, in the theme's colours, when next placed).
  void setSource(markdown::ParsedNotePtr parsed, markdown::RangeList rendered,
                 std::shared_ptr<const UiTheme> theme);
  void place(EditorTextField *field, double fieldTop, double sidePadding, double columnWidth, const QRectF &clip);
  // The headed blocks placed last, one per bar from the first.
  [[nodiscard]] const QList<CodeBlockRecord> &blocks() const { return m_blocks; }
  [[nodiscard]] QList<CodeBlockHeaderBar *> bars() const;

private:
  QWidget &m_host;
  CopyAction m_copy;
  markdown::ParsedNotePtr m_parsed;
  markdown::RangeList m_rendered;
  std::shared_ptr<const UiTheme> m_theme;
  QList<CodeBlockRecord> m_blocks;
  QList<QPointer<CodeBlockHeaderBar>> m_bars;
};

}  // namespace tuvo
