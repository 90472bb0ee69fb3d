#pragma once

#include "formats/blocks/block.h"

namespace tuvo {

// Reads a body of the rich form (text with glyph lists, pipe tables and format spans)
// into blocks. Made for one body, used once.
class BlockBuilder {
public:
  BlockBuilder(QString text, const QList<FormatSpan> &spans);
  [[nodiscard]] Blocks build();

private:
  struct Line {
    qsizetype start;
    qsizetype end;
  };
  struct OpenList {
    int level;
    bool ordered;
    qint64 start;
    QList<ListItem> items;
  };

  [[nodiscard]] std::optional<NoteFormat> paragraphFormatAt(qsizetype s, qsizetype e) const;
  [[nodiscard]] InlineRuns inlineRuns(qsizetype s, qsizetype e) const;
  bool tryListItem(qsizetype s, qsizetype e);
  std::optional<std::pair<Block, qsizetype>> tryTable(qsizetype i) const;
  [[nodiscard]] bool isTableLine(qsizetype i) const;
  void flushParagraph();
  void closeList();
  void closeAllLists();

  QString m_text;
  QList<FormatSpan> m_inlineSpans;
  QList<FormatSpan> m_paragraphSpans;
  QList<Line> m_lines;
  Blocks m_blocks;
  QList<OpenList> m_openLists;
  std::optional<InlineRuns> m_pendingRuns;
};

// Markdown bodies go through the markdown reader (spans ignored), rich ones through
// BlockBuilder.
[[nodiscard]] Blocks blocksFromNote(const QString &text, const QList<FormatSpan> &spans, bool isMarkdown);

}  // namespace tuvo
