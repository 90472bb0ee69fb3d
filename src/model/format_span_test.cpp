/*
 * Runs normalisation over a table of input and expected lists, then checks the JSON reading and
 * writing of spans one expectation at a time. Spans are compared with their defaulted equality, so
 * the order within a list counts as much as its contents.
 */
#include "model/format_span.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the span's own namespace
// and outside the unnamed one. A failed comparison then shows "bold 0-5" instead of raw bytes.
void PrintTo(const FormatSpan &s, std::ostream *os) {
  *os << noteFormatName(s.format).toStdString() << ' ' << s.start << '-' << s.end;
}

namespace {

constexpr auto B = NoteFormat::bold;
constexpr auto I = NoteFormat::italic;
constexpr auto H = NoteFormat::heading;

TEST(FormatSpans, NormalisingMergesClampsAndSorts) {
  const struct {
    const char *what;
    QList<FormatSpan> in;
    qsizetype length;
    QList<FormatSpan> out;
  } cases[] = {
      {"touching", {{0, 5, B}, {5, 9, B}}, 20, {{0, 9, B}}},
      {"other formats stay apart", {{0, 5, B}, {3, 8, I}}, 20, {{0, 5, B}, {3, 8, I}}},
      {"sorted by start", {{4, 6, I}, {0, 10, B}}, 20, {{0, 10, B}, {4, 6, I}}},
      {"clamped", {{3, 20, B}}, 10, {{3, 10, B}}},
      {"outside dropped", {{12, 20, B}}, 10, {}},
      {"empty dropped", {{5, 5, B}}, 10, {}},
      {"overlap and duplicates", {{2, 6, H}, {0, 3, H}, {2, 6, H}, {8, 9, H}}, 10, {{0, 6, H}, {8, 9, H}}},
      {"same range, format order", {{1, 4, I}, {1, 4, B}}, 10, {{1, 4, B}, {1, 4, I}}},
      {"negative start", {{-3, 2, B}}, 10, {{0, 2, B}}},
  };
  // All rows fail at this same line; the streamed name tells which one did.
  for (const auto &c : cases) EXPECT_EQ(normalizeFormatSpans(c.in, c.length), c.out) << c.what;
}

TEST(FormatSpans, ReadingOnlyTakesIntegersAndKnownFormats) {
  const auto read = [](const QString &text, qsizetype length) {
    return FormatSpan::fromJson(json::parse(text), length);
  };
  // 1.0 has a whole value but is not written as an integer, so it is refused and not rounded.
  EXPECT_FALSE(read(uR"({"start":1.0,"end":4,"format":"bold"})"_s, 10));
  EXPECT_FALSE(read(uR"({"start":1,"end":4,"format":"underline"})"_s, 10));
  EXPECT_FALSE(read(uR"({"start":"1","end":4,"format":"bold"})"_s, 10));
  // The end 9 is cut to the text length 3, leaving [1, 3).
  EXPECT_EQ(read(uR"({"start":1,"end":9,"format":"italic"})"_s, 3), (FormatSpan{1, 3, I}));
  // Start 5 and end 9 both clamp to 3, which leaves an empty span and so no result.
  EXPECT_FALSE(read(uR"({"start":5,"end":9,"format":"italic"})"_s, 3));
  EXPECT_TRUE(FormatSpan::listFromJson(json::Value(u"x"_s), 5).isEmpty());
  // The stray 7 is skipped without spoiling the list, and the spans 0-2 and 2-4 around it touch,
  // so they come back as 0-4.
  EXPECT_EQ(FormatSpan::listFromJson(
                json::parse(uR"([{"start":0,"end":2,"format":"bold"},7,{"start":2,"end":4,"format":"bold"}])"_s), 10),
            (QList<FormatSpan>{{0, 4, B}}));
  EXPECT_EQ(json::encode(FormatSpan{1, 2, NoteFormat::subtitle}.toJson()),
            uR"({"start":1,"end":2,"format":"subtitle"})"_s);
  EXPECT_EQ(noteFormatText(H), u"NoteFormat.heading"_s);
  EXPECT_TRUE(isParagraphFormat(NoteFormat::subtitle));
  EXPECT_FALSE(isParagraphFormat(I));
}

}  // namespace
}  // namespace tuvo
