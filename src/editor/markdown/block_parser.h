#pragma once

#include "editor/markdown/parser_support.h"

#include <QStringList>

#include <memory>
#include <span>
#include <vector>

namespace tuvo::markdown {

class BlockParser {
public:
  struct Line {
    qsizetype start;
    qsizetype end;
    qsizetype eolEnd;
  };
  // Working arrays a long-lived parser lends to each run, so that their capacity is kept.
  struct ContentLine {
    qsizetype from = 0;
    qsizetype to = 0;
    int pad = 0;  // spaces standing for the rest of a partly consumed tab
    qsizetype padAt = 0;
    int lineNo = 0;
  };
  struct Block;
  // Blocks' parser state in chunks that stay where they are while more are added, kept
  // across parses by a long-lived parser: a parse reuses the chunks instead of allocating.
  class BlockPool {
  public:
    Block &add();
    Block &operator[](size_t i) { return m_chunks[i >> kShift][i & (kChunk - 1)]; }
    const Block &operator[](size_t i) const { return m_chunks[i >> kShift][i & (kChunk - 1)]; }
    [[nodiscard]] size_t size() const { return m_used; }
    // Forgets the blocks (their state is reset as they are taken again).
    void clear() { m_used = 0; }

  private:
    static constexpr size_t kShift = 6;
    static constexpr size_t kChunk = size_t{1} << kShift;
    std::vector<std::unique_ptr<Block[]>> m_chunks;
    size_t m_used = 0;
  };
  struct Scratch {
    std::vector<Line> lines;
    std::vector<ContentLine> content;
    std::vector<int> blockSlots;
    std::vector<NodeId> inlineLeaves;
    BlockPool blocks;
  };

  BlockParser(TreeBuilder &tree, const ParseOptions &options, Scratch *scratch = nullptr);
  ~BlockParser();
  BlockParser(const BlockParser &) = delete;
  BlockParser &operator=(const BlockParser &) = delete;
  void run();

private:
  // A block's content lines: a stretch of m_content. Only the tip takes lines, so the
  // lines of the block being filled are the last ones there.
  struct Lines {
    size_t from = 0;
    size_t count = 0;
  };
  struct Cell {
    qsizetype from;
    qsizetype to;
  };
public:
  // Parser state of one block node.
  struct Block {
    bool open = false;
    int startLine = 0;
    int endLine = 0;
    qsizetype endOffset = 0;
    Lines lines;
    bool ordered = false;
    char16_t bulletChar = 0;
    char16_t delimiter = 0;
    int listStart = 1;
    int markerOffset = 0;
    int padding = 0;
    bool tight = true;
    char16_t fenceChar = 0;
    int fenceLength = 0;
    int fenceOffset = 0;
    qsizetype infoFrom = 0;
    qsizetype infoTo = 0;
    int htmlType = 0;
    QStringList aligns;
    int delimiterLine = 0;
    qsizetype mathClose = -1;
    bool closed = false;
    bool inlinesBuilt = false;
    detail::InlineSource inlines;
  };

private:
  // Every block node's state, made on first use.
  Block &data(NodeId id) {
    const auto at = static_cast<size_t>(id);
    if (at < m_blockSlots.size() && m_blockSlots[at] >= 0) [[likely]]
      return m_blocks[static_cast<size_t>(m_blockSlots[at])];
    return newData(at);
  }
  Block &newData(size_t at);
  [[nodiscard]] std::span<const ContentLine> linesOf(const Block &b) const {
    return std::span<const ContentLine>(m_content).subspan(b.lines.from, b.lines.count);
  }
  void pushLine(Block &b, const ContentLine &line);
  void popLine(Block &b);
  [[nodiscard]] const Block &dataAt(NodeId id) const;
  void splitLines();
  void incorporateLine();
  void findNextNonspace();
  void advanceNextNonspace();
  void advanceOffset(int count, bool columns);
  [[nodiscard]] qsizetype abs(qsizetype lineOffset) const;
  [[nodiscard]] bool maybeSpecial() const;
  static bool acceptsLines(Kind kind);
  static bool canContain(Kind parent, Kind child);
  NodeId addChild(Kind kind, qsizetype start);
  void closeUnmatchedBlocks();
  void addLine();
  int continueBlock(NodeId id);
  int tryBlockStarts(NodeId container);
  int startBlockquote();
  int startAtxHeading();
  int startFencedCode();
  int startHtmlBlock(NodeId container);
  int startSetextHeading(NodeId container);
  int startThematicBreak();
  int startListItem(NodeId container);
  void matchTaskBox(NodeId item);
  int startIndentedCode();
  int startTable(NodeId container);
  int startDisplayMath(NodeId container);
  [[nodiscard]] qsizetype findDisplayMathClose(NodeId container, qsizetype from) const;
  [[nodiscard]] std::vector<Cell> splitRow(qsizetype from, qsizetype to) const;
  void finalize(NodeId id, int lineNumber);
  void buildParagraphInlines(NodeId id);
  void parseReferences(NodeId id);
  void finishInlineLeaf(NodeId id);
  void finishCode(NodeId id);
  void finishHtml(NodeId id);
  void finishList(NodeId id);
  void finishTable(NodeId id);
  void finishMath(NodeId id);

  TreeBuilder &m_tree;
  const ParseOptions &m_options;
  Scratch *m_scratch = nullptr;
  std::vector<Line> m_lines;
  std::vector<ContentLine> m_content;
  BlockPool m_blocks;  // references stay valid while it grows
  // Node id to its index in m_blocks: only blocks get parser state, not every node.
  std::vector<int> m_blockSlots;
  detail::ReferenceMap m_references;
  // Every text node's characters, code lines and inline texts alike.
  detail::TextArena m_texts;
  std::vector<NodeId> m_inlineLeaves;
  NodeId m_document = kNoNode;
  NodeId m_tip = kNoNode;
  NodeId m_oldTip = kNoNode;
  NodeId m_lastMatched = kNoNode;
  int m_lineNumber = 0;
  QStringView m_line;
  qsizetype m_offset = 0;
  int m_column = 0;
  qsizetype m_nextNonspace = 0;
  int m_nextNonspaceColumn = 0;
  int m_indent = 0;
  bool m_indented = false;
  bool m_blank = false;
  bool m_partiallyConsumedTab = false;
  bool m_allClosed = true;
  bool m_lineConsumed = false;
  bool m_nextNonspaceValid = false;
  int m_ruleFailLine = -1;
  qsizetype m_ruleFailAt = 0;
  QChar m_ruleFailChar;
};

}  // namespace tuvo::markdown
