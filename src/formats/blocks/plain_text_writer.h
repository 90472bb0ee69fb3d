#pragma once

#include "formats/blocks/block.h"

namespace tuvo {

// A line of text runs, or a run of images that stand on lines of their own.
struct RunGroup {
  QList<ImageRef> images;  // an image group when not empty
  InlineRuns runs;
  [[nodiscard]] bool isImages() const { return !images.isEmpty(); }
};

[[nodiscard]] QList<RunGroup> groupRuns(const InlineRuns &runs, bool joinLines = false);
[[nodiscard]] bool hasContent(const InlineRuns &runs);
// The delimiter-row cell of a pipe table column.
[[nodiscard]] QString tableAlignMarker(PasteAlign a);
// Superscript and subscript as Unicode script characters when every character has one.
struct ScriptedText {
  QString text;
  PasteStyles styles;
};
[[nodiscard]] ScriptedText mapScripts(const QString &text, PasteStyles styles);

// Blocks into a body of the rich form: glyph lists, pipe tables, format spans.
class PlainTextWriter {
public:
  [[nodiscard]] ConvertedBody write(const Blocks &blocks);

private:
  void newLine();
  void writeBlock(const Block &block, int depth, const QString &prefix);
  void writeRuns(const InlineRuns &runs, const QString &prefix, const QString &lead = {}, bool joinLines = false,
                 std::optional<NoteFormat> format = {});
  void writeInline(const InlineRuns &runs);
  void writeTable(const Block &table, const QString &prefix);

  QString m_out;
  QList<FormatSpan> m_formats;
  QList<ImageRef> m_images;
  bool m_gap = false;
};

}  // namespace tuvo
