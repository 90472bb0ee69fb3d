// Small rules of other screens that this issue holds: the dated divider line of continued
// writing, checked by the one divider check, and the line prefix of the markdown writer.
#include "editor/note/input_formatters.h"
#include "formats/blocks/span_line_markdown.h"
#include "model/edit_range.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace tuvo;

namespace {

TEST(DividerLine, OneCheckForEveryWriterAndReader) {
  const struct {
    const char16_t *line;
    bool divider;
  } cases[] = {
      {u"// ─ 5 Mar · 09:07 ─", true},
      {u"// ───── 5 Mar · 09:07 ─────", true},
      {u"   // ─ 5 Mar · 09:07 ─  \t", true},
      {u"// ─ x ─", true},
      {u"//─ 5 Mar · 09:07 ─", false},    // no blank after "//"
      {u"// ─5 Mar · 09:07 ─", false},    // no blank after the first run
      {u"// ─ 5 Mar · 09:07─", false},    // no blank before the last run
      {u"// ─  ─", false},                // nothing between the runs
      {u"// ─ ─", false},
      {u"// - 5 Mar - ", false},
      {u"", false},
      {u"# ─ 5 Mar ─", false},
  };
  for (const auto &c : cases) EXPECT_EQ(isDividerLine(QString::fromUtf16(c.line)), c.divider) << QString::fromUtf16(c.line).toStdString();
  // What the writer writes, the check recognises.
  EXPECT_TRUE(isDividerLine(dividerLine(QDateTime(QDate(2026, 3, 5), QTime(9, 7)))));
}

TEST(DividerLine, AppendingKeepsOneDividerAndTheBlankLines) {
  const struct {
    const char16_t *body;
    const char16_t *divider;
    const char16_t *after;
  } cases[] = {
      {u"", u"// ─ 5 Mar · 09:07 ─", u""},                                  // blank body stays
      {u"  \n\t", u"// ─ 5 Mar · 09:07 ─", u"  \n\t"},
      {u"Note", u"not a divider", u"Note"},                                 // a rejected divider is not added
      {u"Note\n\n\n", u"  // ─ 5 Mar · 09:07 ─ ", u"Note\n\n// ─ 5 Mar · 09:07 ─\n"},
      {u"Note\n// ─ 4 Mar · 18:00 ─\n\n\n", u"// ─ 5 Mar · 09:07 ─", u"Note\n// ─ 4 Mar · 18:00 ─\n\n\n"},
      {u"Note\n// ─ 4 Mar · 18:00 ─", u"// ─ 5 Mar · 09:07 ─", u"Note\n// ─ 4 Mar · 18:00 ─\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(appendDivider(QString::fromUtf16(c.body), QString::fromUtf16(c.divider)), QString::fromUtf16(c.after))
        << QString::fromUtf16(c.body).toStdString();
  EXPECT_EQ(dropTrailingDivider(u"Note\n\n// ─ 5 Mar · 09:07 ─\n\n"_qs), u"Note");
}

TEST(MarkdownWriter, LinePrefixFromOverlappingSpansOnly) {
  const QString line = u"Title line"_qs;
  const struct {
    QList<FormatSpan> spans;
    qsizetype start, end;
    const char16_t *markdown;
  } cases[] = {
      {{{0, 10, NoteFormat::heading}, {0, 10, NoteFormat::subtitle}}, 0, 10, u"# Title line"},  // heading first
      {{{0, 10, NoteFormat::subtitle}}, 0, 10, u"## Title line"},
      {{{0, 6, NoteFormat::heading}}, 6, 10, u"line"},   // ends where the range begins: touches only
      {{{10, 12, NoteFormat::heading}}, 0, 10, u"Title line"},  // begins where the range ends
      {{{5, 7, NoteFormat::subtitle}}, 6, 10, u"## line"},
      {{}, 0, 10, u"Title line"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(formatSpansToMarkdown(line, c.start, c.end, c.spans), QString::fromUtf16(c.markdown))
        << QString::fromUtf16(c.markdown).toStdString();
}

}  // namespace
