/*
 * Pins the encoder's exact text and reads part of it back through the parser. Tables of named
 * cases cover scalars and strings; a plain reference escaper then judges the encoder and both
 * parsers with special characters moved through a string. The remaining tests cover containers,
 * refused values, the depth limit shared with the parser, and the UTF-8 output, whole and in
 * pieces, which must match the QString text.
 */
#include "core/json/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/test_environment.h"

namespace tuvo::json {
namespace {

using namespace Qt::StringLiterals;

// One table row: a value, the exact text it must encode to, and a name printed when they differ.
struct EncodeCase {
  const char *name;
  Value value;
  QString text;
};

TEST(JsonEncode, ScalarsFollowTheRules) {
  // The double rows fix where the notation changes: 1e20 is written out but 1e21 takes an
  // exponent, and 1e-6 is written out but 1e-7 is not. An integral double keeps ".0" because the
  // parser would read a bare "1" back as an int64.
  const EncodeCase cases[] = {
      {"null", Value(), u"null"_s},
      {"true", true, u"true"_s},
      {"false", false, u"false"_s},
      {"int", 1, u"1"_s},
      {"int negative", -42, u"-42"_s},
      {"int64 max", std::numeric_limits<qint64>::max(), u"9223372036854775807"_s},
      {"int64 min", std::numeric_limits<qint64>::min(), u"-9223372036854775808"_s},
      {"integral double", 1.0, u"1.0"_s},
      {"negative zero", -0.0, u"-0.0"_s},
      {"zero", 0.0, u"0.0"_s},
      {"tenth", 0.1, u"0.1"_s},
      {"shortest digits", 0.1 + 0.2, u"0.30000000000000004"_s},
      {"below 1e21 plain", 1e20, u"100000000000000000000.0"_s},
      {"1e21 exponent", 1e21, u"1e+21"_s},
      {"1e-6 plain", 1e-6, u"0.000001"_s},
      {"1e-7 exponent", 1e-7, u"1e-7"_s},
      {"1.5e-7", 1.5e-7, u"1.5e-7"_s},
      {"5e-7", 5e-7, u"5e-7"_s},
      {"big", 1.7976931348623157e308, u"1.7976931348623157e+308"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(encode(c.value), c.text) << c.name;
}

TEST(JsonEncode, StringsEscapeOnlyWhatTheyMust) {
  // A surrogate is escaped only when it has no partner. With D800 before an emoji, the first unit
  // is followed by another high one, so it is escaped alone and the emoji's pair stays whole.
  const EncodeCase cases[] = {
      {"plain", u"abc"_s, u"\"abc\""_s},
      {"quote and backslash", u"a\"b\\c"_s, u"\"a\\\"b\\\\c\""_s},
      {"short escapes", u"\b\f\n\r\t"_s, u"\"\\b\\f\\n\\r\\t\""_s},
      {"other controls", QString(QChar(0)) + QChar(0x1F) + QChar(0x0B), u"\"\\u0000\\u001f\\u000b\""_s},
      {"slash and del as is", u"a/b\u007F"_s, u"\"a/b\u007F\""_s},
      {"line separators as is", u"\u2028\u2029"_s, u"\"\u2028\u2029\""_s},
      {"non-ASCII as is", u"é中"_s, u"\"é中\""_s},
      {"emoji pair as is", u"😀"_s, u"\"😀\""_s},
      {"lone high", QString(QChar(0xD800)), u"\"\\ud800\""_s},
      {"lone low", QString(QChar(0xDFFF)), u"\"\\udfff\""_s},
      {"reversed pair", QString(QChar(0xDC00)) + QChar(0xD83D), u"\"\\udc00\\ud83d\""_s},
      {"high then text", QString(QChar(0xDBFF)) + u'x', u"\"\\udbffx\""_s},
      {"pair after lone high", QString(QChar(0xD800)) + u"😀"_s, u"\"\\ud800😀\""_s},
  };
  for (const auto &c : cases) EXPECT_EQ(encode(c.value), c.text) << c.name;
}

// The unit-by-unit statement of the string rules, against which the block scans are checked.
QString referenceString(const QString &s) {
  QString out = u"\""_s;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s.at(i).unicode();
    const bool pairStart = QChar::isHighSurrogate(c) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate();
    if (pairStart) {
      // Copies both units and moves i to the low one; the loop's own step then passes it.
      out += s.mid(i++, 2);
    } else if (c == u'"' || c == u'\\') {
      out += u'\\' + QString(QChar(c));
    } else if (c == u'\n') {
      out += u"\\n"_s;
    } else if (c == u'\t') {
      out += u"\\t"_s;
    } else if (c < 0x20 || QChar::isSurrogate(c)) {
      out += u"\\u%1"_s.arg(uint(c), 4, 16, QChar(u'0'));
    } else {
      out += QChar(c);
    }
  }
  return out + u'"';
}

// Each special unit at every place around the 8-unit blocks of the scans.
TEST(JsonEncode, StringsMatchTheReferenceAtEveryPosition) {
  const QString specials[] = {u"\""_s, u"\\"_s, u"\n"_s, u"\t"_s, QString(QChar(0x01)), QString(QChar(0x1F)),
                              QString(QChar(0xD800)), QString(QChar(0xDC00)), u"😀"_s, u"é"_s, u"中"_s,
                              QString(QChar(0x7F)), QString(QChar(0x80)), QString(QChar(0xFFFF))};
  for (const QString &special : specials) {
    // Among 20 filler units the special moves from first to last, through both full blocks and the
    // tail. At 7 and 15 the emoji's pair straddles a block edge.
    for (int at = 0; at <= 20; ++at) {
      const QString s = QString(at, u'a') + special + QString(20 - at, u'b');
      const QString expected = referenceString(s);
      EXPECT_EQ(encode(s), expected) << at;
      EXPECT_EQ(encodeUtf8(s), expected.toUtf8()) << at;
      EXPECT_EQ(parse(expected).toString(), s) << at;
      // é makes 24 bytes of which 2 are high, and 2 * 16 exceeds 24, so that text is decoded to
      // UTF-16 before parsing; the all-ASCII cases are parsed straight from the bytes.
      EXPECT_EQ(parseUtf8(expected.toUtf8()).toString(), s) << at;
    }
  }
}

TEST(JsonEncode, ContainersAreCompactAndKeepOrder) {
  Object inner;
  // Keys go in out of alphabetical order, so sorted output would fail.
  inner.insert(u"z"_s, 1);
  inner.insert(u"a"_s, Array{1.0, u"x"_s, Value()});
  Object outer;
  outer.insert(u"zeta"_s, inner);
  outer.insert(u"alpha"_s, Array{});
  outer.insert(u"mid"_s, Object{});
  EXPECT_EQ(encode(outer), u"{\"zeta\":{\"z\":1,\"a\":[1.0,\"x\",null]},\"alpha\":[],\"mid\":{}}"_s);
  EXPECT_EQ(encode(Object{{u"k\n"_s, true}}), u"{\"k\\n\":true}"_s);
}

TEST(JsonEncode, RefusesWhatJsonCannotHold) {
  const double refused[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
  for (double d : refused) {
    EXPECT_THROW((void)encode(d), EncodeError);
    // A refused number must also throw from inside containers.
    EXPECT_THROW((void)encode(Array{1, Object{{u"x"_s, d}}}), EncodeError);
  }
}

Value nested(int depth) {
  Value v = 0;
  // Each pass adds one array around the value: nested(2) is [[0]].
  for (int i = 0; i < depth; ++i) v = Array{v};
  return v;
}

TEST(JsonEncode, DepthLimitMatchesTheParser) {
  // The parser refuses to open a container when 512 are already open, so exactly kMaxDepth arrays
  // still pass.
  const QString deepest = encode(nested(kMaxDepth));
  EXPECT_EQ(parse(deepest), nested(kMaxDepth));
  EXPECT_THROW((void)encode(nested(kMaxDepth + 1)), EncodeError);
}

TEST(JsonEncode, Utf8IsTheSameText) {
  const Value v = Array{u"é😀"_s, QString(QChar(0xD800)), 1.5};
  // toUtf8 cannot carry a lone surrogate, but encode has already turned it into an ASCII escape,
  // so both ways give the same bytes.
  EXPECT_EQ(encodeUtf8(v), encode(v).toUtf8());
  EXPECT_EQ(encodeUtf8(v), QByteArray("[\"\xC3\xA9\xF0\x9F\x98\x80\",\"\\ud800\",1.5]"));
}

// In pieces the text is the same, whatever the piece size, also with strings longer than a piece.
TEST(JsonEncode, Utf8InPiecesIsTheSameText) {
  Array notes;
  for (int i = 0; i < 300; ++i) notes.append(Object{{u"body"_s, u"Line é😀 \"%1\"\n"_s.arg(i).repeated(i % 7 + 1)}, {u"at"_s, i}});
  // Longer than the 1 and 4096 byte pieces tried below.
  notes.append(QString(u'x').repeated(20000));
  const Value v = Object{{u"notes"_s, notes}};
  const QByteArray whole = encodeUtf8(v);
  for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(4096), whole.size() / 3, whole.size() * 8}) {
    QByteArray joined;
    qsizetype pieces = 0;
    encodeUtf8(v, piece, [&](QByteArrayView bytes) {
      joined += bytes;
      ++pieces;
    });
    EXPECT_EQ(joined, whole) << "pieces of " << piece;
    // Several pieces must come exactly when the piece size is below the whole; at eight times the
    // whole there is just one.
    EXPECT_EQ(pieces > 1, piece < whole.size()) << "pieces of " << piece;
  }
}

}  // namespace
}  // namespace tuvo::json
