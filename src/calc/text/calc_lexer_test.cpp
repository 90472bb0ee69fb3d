/*
 * Checks the lexer through tokenize() from three sides. A table of inputs is compared with a
 * compact dump of the tokens, one text is checked for offsets that join up and a closing Eof, and
 * long based literals are checked for exact rounding. The table holds edge cases of separators,
 * exponents, suffixes and comments, so a changed lexer rule shows up as a differing dump string.
 */
#include "calc/text/calc_lexer.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// N<value> I"x" C"x" O"x" P L R K M"x" W U"x"; eof is left out.
QString dump(const QString &text) {
  QStringList parts;
  for (const CalcToken &t : tokenize(text)) {
    switch (t.type) {
      case TokenType::Number:
        // Seventeen significant digits tell any two different doubles apart, so even a one-bit
        // error changes the dump. "?" marks a number token without a value.
        parts << u"N"_qs + (t.value ? QString::number(*t.value, 'g', 17) : u"?"_qs);
        break;
      case TokenType::Identifier:
        parts << u"I\""_qs + t.text + u'"';
        break;
      case TokenType::CurrencySymbol:
        parts << u"C\""_qs + t.text + u'"';
        break;
      case TokenType::Operator:
        parts << u"O\""_qs + t.text + u'"';
        break;
      case TokenType::Percent:
        parts << u"P"_qs;
        break;
      case TokenType::LParen:
        parts << u"L"_qs;
        break;
      case TokenType::RParen:
        parts << u"R"_qs;
        break;
      case TokenType::Comma:
        parts << u"K"_qs;
        break;
      case TokenType::Comment:
        parts << u"M\""_qs + t.text + u'"';
        break;
      case TokenType::Whitespace:
        parts << u"W"_qs;
        break;
      case TokenType::Unknown:
        parts << u"U\""_qs + t.text + u'"';
        break;
      case TokenType::Eof:
        break;
    }
  }
  return parts.join(u' ');
}

// UTF-16 literals let signs such as € and − reach the lexer as single code units.
struct LexRow {
  const char16_t *input;
  const char16_t *tokens;
};

// Group A of the acceptance corpus.
const LexRow kLexRows[] = {
    {u"", u""},
    {u"  12 ", u"W N12 W"},
    {u"1,234.50", u"N1234.5"},
    {u"12,34,567", u"N1234567"},
    {u"1,234,567", u"N1234567"},
    {u"1,23", u"N1 K N23"},
    {u"1,2345", u"N1 K N2345"},
    {u",5", u"K N5"},
    {u"a,123", u"I\"a\" K N123"},
    {u"1_000", u"N1000"},
    {u"1__000", u"N1 I\"__000\""},
    {u"1_", u"N1 I\"_\""},
    {u".5", u"N0.5"},
    {u"5.", u"N5 U\".\""},
    {u".", u"U\".\""},
    {u"2e3", u"N2000"},
    {u"2E+3", u"N2000"},
    {u"2e-3", u"N0.002"},
    {u"2e", u"N2 I\"e\""},
    {u"2em", u"N2 I\"em\""},
    {u"2e+", u"N2 I\"e\" O\"+\""},
    {u"5k", u"N5000"},
    {u"1.5M", u"N1500000"},
    {u"1.5m", u"N1500000"},
    {u"5km", u"N5 I\"km\""},
    {u"5kg", u"N5 I\"kg\""},
    {u"5K", u"N5 I\"K\""},
    {u"5k)", u"N5000 R"},
    {u"0x1F", u"N31"},
    {u"0b1010", u"N10"},
    {u"0o17", u"N15"},
    {u"0xF_F", u"N255"},
    {u"0X_FF", u"N0 I\"X_FF\""},
    {u"0b102", u"N2 N2"},
    {u"0x", u"N0 I\"x\""},
    {u"$5", u"C\"$\" N5"},
    {u"5€", u"N5 C\"€\""},
    {u"°C", u"I\"°C\""},
    {u"km²", u"I\"km²\""},
    {u"a−b", u"I\"a\" O\"−\" I\"b\""},
    {u"2×3", u"N2 O\"×\" N3"},
    {u"x3", u"I\"x3\""},
    {u"a // b", u"I\"a\" W M\"// b\""},
    {u"2 # note", u"N2 W M\"# note\""},
    {u"a#b", u"I\"a\" U\"#\" I\"b\""},
    {u"#12", u"U\"#\" N12"},
    {u"#note", u"M\"#note\""},
    {u"\"word\" 5", u"M\"\"word\"\" W N5"},
    {u"\"", u"M\"\"\""},
    {u"3 ** 2 -> x", u"N3 W O\"**\" W N2 W O\"->\" W I\"x\""},
    {u"<=>", u"O\"<=\" O\">\""},
    {u"1\u2009000", u"N1 W N0"},
    {u"1e400", u"Ninf"},
    {u"[2];", u"L N2 R K"},
    {u"a\u202Fb", u"I\"a\u202Fb\""},  // the narrow no-break space is no blank
    {u"\n", u"U\"\n\""},
};

TEST(CalcLexer, GroupACorpus) {
  for (const LexRow &row : kLexRows) {
    const QString input = QString::fromUtf16(row.input);
    // All rows run under one test name, so the input is printed to show which row failed.
    EXPECT_EQ(dump(input), QString::fromUtf16(row.tokens)) << "input: " << input.toStdString();
  }
}

TEST(CalcLexer, TokensCoverTheTextWithoutGapsAndEndInEof) {
  const QString text = u"  12 + $3.50 // x"_qs;
  const QList<CalcToken> tokens = tokenize(text);
  // Holds where the next token must start, so a gap or an overlap fails the comparison. Eof passes
  // as an empty token at text.size().
  qsizetype at = 0;
  for (const CalcToken &t : tokens) {
    EXPECT_EQ(t.start, at);
    EXPECT_EQ(t.text, text.mid(t.start, t.end - t.start));
    at = t.end;
  }
  EXPECT_EQ(tokens.back().type, TokenType::Eof);
  EXPECT_EQ(tokens.back().start, text.size());
  // Token 0 is the two leading blanks, so token 1 is "12" from 2 up to, but not including, 4.
  EXPECT_EQ(tokens[1].start, 2);
  EXPECT_EQ(tokens[1].end, 4);
  EXPECT_EQ(tokenTypeName(TokenType::CurrencySymbol), u"TokenType.currencySymbol"_qs);
}

TEST(CalcLexer, BasedLiteralsOfAnyLengthRoundToTheNearestDouble) {
  // 2^64 + 1 needs 65 bits; the nearest double is 2^64.
  const QList<CalcToken> t = tokenize(u"0x10000000000000001"_qs);
  // Stops the test when there is no value, before the optional is read.
  ASSERT_TRUE(t[0].value);
  // The first 64 bits are 2^63 and the last 1 is kept as the sticky bit. The mantissa 2^52 is not
  // rounded up, and the exponent is 11 + 1 = 12.
  EXPECT_EQ(*t[0].value, 18446744073709551616.0);
  // 2^53 + 1 is a tie between 2^53 and 2^53 + 2: even wins.
  EXPECT_EQ(*tokenize(u"0x20000000000001"_qs)[0].value, 9007199254740992.0);
  // 2^53 + 3 ties between + 2 and + 4: even mantissa is + 4.
  EXPECT_EQ(*tokenize(u"0x20000000000003"_qs)[0].value, 9007199254740996.0);
  // 400 digits f are 1600 one bits, beyond the double range. The exponent is 11 + 1536 = 1547,
  // below the early cut at 2000, so the infinity comes from ldexp().
  const QString huge = u"0x"_qs + QString(400, u'f');
  EXPECT_TRUE(std::isinf(*tokenize(huge)[0].value));
}

}  // namespace
}  // namespace tuvo
