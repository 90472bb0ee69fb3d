// Dated dividers of calculation notes before programmatic insertions.
#include "editor/markdown/editing/editor_input_formatters.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

#include <chrono>

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
namespace {

const QTimeZone kUtc = QTimeZone::utc();

Instant utc(int year, int month, int day, int hour, int minute) {
  return Instant::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), kUtc));
}

TEST(DatedDivider, Text) {
  EXPECT_EQ(dividerLineFor(utc(2026, 3, 5, 9, 7), kUtc), u"// ─ 5 Mar · 09:07 ─"_s);
  const QString d = u"// ─ 5 Mar · 09:07 ─"_s;
  // Both trailing newlines are cut and two are put back, so the gap stays one empty line.
  EXPECT_EQ(applyDividerLine(u"1+1\n\n"_s, d), u"1+1\n\n// ─ 5 Mar · 09:07 ─\n"_s);
  EXPECT_EQ(applyDividerLine(u"  \n"_s, d), u"  \n"_s);
  EXPECT_EQ(applyDividerLine(u"1+1"_s, u"not a divider"_s), u"1+1"_s);
  // The blank last line is skipped and the divider of 4 March is found, so only the missing final
  // newline is added.
  EXPECT_EQ(applyDividerLine(u"x\n// ─ 4 Mar · 10:00 ─\n  "_s, d), u"x\n// ─ 4 Mar · 10:00 ─\n  \n"_s);
  EXPECT_EQ(applyDividerLine(u"x\n// ─ 4 Mar · 10:00 ─\n"_s, d), u"x\n// ─ 4 Mar · 10:00 ─\n"_s);
}

TEST(DatedDivider, OnANewDay) {
  testing::FakeClock clock(utc(2026, 3, 5, 9, 7));
  EditorInputFormatters f(clock, [] { return kUtc; });
  f.datedDividers = true;
  const EditorTextValue atEnd = EditorTextValue::withCaret(u"1+1"_s, 3);
  EXPECT_EQ(f.apply(atEnd), atEnd);  // first edit: nothing to close
  clock.advance(1h);
  EXPECT_EQ(f.apply(atEnd), atEnd);  // same day
  clock.advance(24h);
  // The day has changed, but a caret at 1 is not at the end. The call still stores 6 March 10:07
  // as the last edit.
  const EditorTextValue notAtEnd = EditorTextValue::withCaret(u"1+1"_s, 1);
  EXPECT_EQ(f.apply(notAtEnd), notAtEnd);
  clock.advance(24h);
  const EditorTextValue out = f.apply(atEnd);
  // The clock now reads 7 March, while the divider carries the time of the previous call.
  EXPECT_EQ(out.text, u"1+1\n\n// ─ 6 Mar · 10:07 ─\n"_s);
  EXPECT_EQ(out.selection.base, out.text.size());

  // The clock has not moved, so the pending divider alone causes the insertion, with its own text.
  f.pendingDivider = u"// ─ 1 Jan · 00:00 ─"_s;
  EXPECT_EQ(f.apply(atEnd).text, u"1+1\n\n// ─ 1 Jan · 00:00 ─\n"_s);
  EXPECT_FALSE(f.pendingDivider);

  f.datedDividers = false;
  // Switched off, neither the pending divider nor the two days passed add anything, and the
  // pending one is dropped.
  f.pendingDivider = u"// ─ 1 Jan · 00:00 ─"_s;
  clock.advance(48h);
  EXPECT_EQ(f.apply(atEnd), atEnd);
  EXPECT_FALSE(f.pendingDivider);
}

}  // namespace
}  // namespace tuvo::markdown
