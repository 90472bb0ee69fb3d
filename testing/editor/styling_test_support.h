#pragma once

#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/text_measurer.h"
#include "kit/theme/theme_palettes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace tuvo::markdown {

inline void PrintTo(const TextRange &r, std::ostream *os) {
  *os << '[' << r.start << ',' << r.end << ')';
}

namespace testsupport {

// A body style of 15 px on 24 px lines, as the editor gives it at zoom 1.
inline RunStyle bodyStyle(const UiTheme &theme) {
  RunStyle s;
  s.text.colour = theme.text;
  s.text.fontSize = 15;
  s.text.height = 1.6;
  return s;
}

// A controller on the fixed-width measurer (8 px a unit), caret placed, editing.
inline std::unique_ptr<NoteTextController> makeController(const QString &text, qsizetype caret = 0,
                                                          bool markdown = true,
                                                          std::shared_ptr<CodeHighlighter> highlighter = nullptr) {
  StylingServices services;
  services.measurer = std::make_shared<FixedWidthMeasurer>(8);
  services.highlighter = std::move(highlighter);
  auto c = std::make_unique<NoteTextController>(text, QList<FormatSpan>{}, nullptr, markdown,
                                                ThemePalettes::riverbankDark(), WritingFont::clean, services);
  c->setRevealFlags({true, true});
  c->setValue({text, {caret, caret}, {-1, -1}});
  return c;
}

// A note of `blocks` in turn, each followed by a blank line, until it is `size` long.
inline QString noteOfBlocks(const QStringList &blocks, qsizetype size) {
  QString text = QStringLiteral("Title\n\n");
  for (qsizetype i = 0; text.size() < size; ++i) text += blocks[i % blocks.size()] + QStringLiteral("\n\n");
  return text;
}

// A note of every kind of block the styling reads, `size` long: headings, inline marks,
// links and addresses, lists and boxes, quotes, code, tables, formulas, rules.
inline QString richNote(qsizetype size) {
  static const QStringList kBlocks = {
      QStringLiteral("# A heading with `code`"),
      QStringLiteral("A setext heading\n---"),
      QStringLiteral("A paragraph with **bold**, *italic*, ~~struck~~, `code`, a [link](https://example.org), "
                     "www.example.com and $x^2$ in it."),
      QStringLiteral("- item one\n- [ ] a box\n- [x] done\n  - nested `x` item\n1. first\n10. tenth"),
      QStringLiteral("> a quote\n> > nested, see https://example.net"),
      QStringLiteral("```js\nconst a = 1;\nlet b = a;\n```"),
      QStringLiteral("| a | b |\n| - | :-: |\n| 1 | **2** |"),
      QStringLiteral("\u2610 plain box\n  \u2611 done box"),
      QStringLiteral("$$\nx = \\frac{1}{2}\n$$"),
      QStringLiteral("***"),
      QStringLiteral("A code span `that runs\nover a line` and $bad$ source."),
  };
  return noteOfBlocks(kBlocks, size);
}

// Colours the first word of every code line as a keyword.
inline QList<CodeRun> firstWordRuns(const QString &text, const QList<CodeBlockSpan> &blocks) {
  QList<CodeRun> runs;
  for (const CodeBlockSpan &b : blocks)
    for (const TextRange &line : b.lines) {
      qsizetype end = line.start;
      while (end < line.end && text[end].isLetter()) ++end;
      if (end > line.start) runs.append({SpanOffset(line.start), SpanOffset(end), CodeTokenKind::keyword});
    }
  return runs;
}

class FirstWordColours final : public CodeHighlighter {
public:
  QList<CodeRun> colourBlocks(const QString &text, const QList<CodeBlockSpan> &blocks) override {
    return firstWordRuns(text, blocks);
  }
};

}  // namespace testsupport
}  // namespace tuvo::markdown
