/*
 * Feeds JSON text to the strict and the lenient reader, once as UTF-16 units and once as UTF-8
 * bytes, and pins the values, error messages and error offsets that come back. Most tests walk a
 * local table and use non-fatal expectations, so one bad row does not hide the next. The encoder
 * serves as the measuring tool: a parsed value is encoded and compared with an expected text,
 * which also checks key order. Where both entry points read the same text, their values must be
 * equal, while error offsets count units for one and bytes for the other.
 */
#include "core/json/json.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/test_environment.h"

namespace tuvo::json {
namespace {

using namespace Qt::StringLiterals;

// A fraction or an exponent makes a double even when the value is whole, so 1e2 reads as 100.0.
// Plain digits stay an int while they fit 64 signed bits: 9223372036854775807 does, and one more
// becomes a double. A number too small for a double, such as 1e-400, reads as 0.0, whereas 1e400
// is refused in the table of malformed texts.
TEST(JsonParse, NumbersKeepIntApartFromDouble) {
  struct Case {
    QString text;
    Value expected;
  };
  const Case cases[] = {
      {u"1"_s, 1},
      {u"1.0"_s, 1.0},
      {u"-0"_s, -0.0},  // an int has no negative zero
      {u"0"_s, 0},
      {u"1e2"_s, 100.0},
      {u"1E+2"_s, 100.0},
      {u"-1.5e-7"_s, -1.5e-7},
      {u"9223372036854775807"_s, std::numeric_limits<qint64>::max()},
      {u"-9223372036854775808"_s, std::numeric_limits<qint64>::min()},
      {u"9223372036854775808"_s, 9223372036854775808.0},
      {u"-9223372036854775809"_s, -9223372036854775808.0},
      {u"123456789012345678901234567890"_s, 1.2345678901234568e29},
      {u"0.30000000000000004"_s, 0.1 + 0.2},
      {u"1e-400"_s, 0.0},
  };
  for (const auto &c : cases) {
    const Value v = parse(c.text);
    // The type is compared by itself, so the distinction between 1 and 1.0 does not rest on what
    // equality makes of them.
    EXPECT_EQ(v.type(), c.expected.type()) << c.text.toStdString();
    EXPECT_EQ(v, c.expected) << c.text.toStdString();
  }
}

TEST(JsonParse, StringsDecodeEscapesAndKeepLoneSurrogates) {
  struct Case {
    QString text;
    QString expected;
  };
  const Case cases[] = {
      {u"\"\\ud800\""_s, QString(QChar(0xD800))},
      {u"\"\\uDC00x\""_s, QString(QChar(0xDC00)) + u'x'},
      {u"\"\\ud83d\\ude00\""_s, u"😀"_s},
      {u"\"😀\""_s, u"😀"_s},
      {u"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\""_s, u"\"\\/\b\f\n\r\t"_s},
      {u"\"\\u0000\""_s, QString(QChar(0))},
      {u"\"a\\u00e9b\""_s, u"aéb"_s},
      {u"\"\""_s, QString()},
      // A raw lone surrogate in the UTF-16 text is kept too.
      {u"\""_s + QChar(0xDBFF) + u"\""_s, QString(QChar(0xDBFF))},
  };
  for (const auto &c : cases) EXPECT_EQ(parse(c.text).toString(), c.expected) << c.text.toStdString();
}

TEST(JsonParse, RoundTripIsExact) {
  // These texts are already in the form the encoder writes, otherwise they could not come back
  // unchanged. Keys stay in written order, zeta before alpha, the slash is not escaped, and lone
  // surrogates come out as lower-case escapes. Doubles keep a mark that they are not ints: 1e20 is
  // written as plain digits with .0, while 1e21 takes an exponent.
  const QString texts[] = {
      u"{\"zeta\":1,\"alpha\":1.0,\"mid\":[true,false,null]}"_s,
      u"[1,1.0,-0.0,1e+21,5e-7,1.5e-7,0.000001,100000000000000000000.0]"_s,
      u"[\"\\ud800\",\"\\udfff\",\"😀\",\"\\u0000\\u001f\\n\",\"a/b\"]"_s,
      u"{\"\":{\"\":[]},\"b\":{},\"a\":[[[]]]}"_s,
      u"[-9223372036854775808,9223372036854775807,0.1,-2.5]"_s,
  };
  for (const auto &text : texts) EXPECT_EQ(encode(parse(text)), text);
}

TEST(JsonParse, ToleratesWhiteSpaceBetweenTokens) {
  const Value v = parse(u" \t\r\n{ \"a\" : [ 1 , 2 ] , \"b\" : { } }\n"_s);
  EXPECT_EQ(encode(v), u"{\"a\":[1,2],\"b\":{}}"_s);
}

TEST(JsonParse, DuplicateKeysKeepTheFirstPlaceAndTheLastValue) {
  EXPECT_EQ(encode(parse(u"{\"a\":1,\"b\":2,\"a\":3}"_s)), u"{\"a\":3,\"b\":2}"_s);
  // The same with enough keys to use the index.
  QString text = u"{"_s;
  // Writes k0 to k39, then k7 once more with another value. The size must remain 40 and k7 must
  // keep position 7 while its value changes to the later one.
  for (int i = 0; i < 40; ++i) text += u"\"k%1\":%1,"_s.arg(i);
  text += u"\"k7\":\"last\"}"_s;
  const Object o = parse(text).toObject();
  EXPECT_EQ(o.size(), 40);
  EXPECT_EQ(o.keys().at(7), u"k7"_s);
  EXPECT_EQ(o.value(u"k7").toString(), u"last"_s);
  EXPECT_EQ(o.value(u"k39").toInt(), 39);
}

// One text that must be refused, with where and why. The message is matched as a substring, so
// wording around it may change without breaking the row.
struct Malformed {
  const char *name;
  QString text;
  const char *message;  // part of the message
  // Counted in UTF-16 units from the start of the text, and never past its end, because the byte
  // check takes a prefix of this length.
  qsizetype offset;
};

TEST(JsonParse, RejectsMalformedTextClearly) {
  // The offset follows the kind of fault. Something wrong with a token as a whole is placed at its
  // start: [-012] gives 1, and an unterminated string gives its opening quote. Something missing
  // is placed where it was expected: 1e+ gives 3, just past the sign. A bad escape is placed at
  // its backslash.
  const Malformed cases[] = {
      {"empty", u""_s, "empty text", 0},
      {"only space", u"  \n"_s, "empty text", 3},
      {"trailing garbage", u"{} x"_s, "unexpected text after the value", 3},
      {"two values", u"1 2"_s, "unexpected text after the value", 2},
      {"leading zero", u"01"_s, "leading zeros", 0},
      {"negative leading zero", u"[-012]"_s, "leading zeros", 1},
      {"lone minus", u"-"_s, "expected a digit", 1},
      {"minus letter", u"-x"_s, "expected a digit", 1},
      {"dot without digits", u"1."_s, "after the decimal point", 2},
      {"leading dot", u".5"_s, "unexpected character '.'", 0},
      {"exponent without digits", u"1e+"_s, "in the exponent", 3},
      {"plus sign", u"+1"_s, "unexpected character '+'", 0},
      {"infinite number", u"1e400"_s, "number out of range", 0},
      {"bad escape", u"\"a\\x\""_s, "invalid escape", 2},
      {"short unicode escape", u"\"\\u12\""_s, "four hex digits", 1},
      {"unterminated string", u"\"abc"_s, "unterminated string", 0},
      {"unterminated after escape", u"[\"a\\"_s, "unterminated string", 1},
      {"raw newline in string", u"\"a\nb\""_s, "control character U+000A", 2},
      {"raw tab in string", u"\"\t\""_s, "control character U+0009", 1},
      {"trailing comma in array", u"[1,]"_s, "expected a value", 3},
      {"trailing comma in object", u"{\"a\":1,}"_s, "expected a string key", 7},
      {"missing colon", u"{\"a\" 1}"_s, "expected ':'", 5},
      {"unquoted key", u"{a:1}"_s, "expected a string key", 1},
      {"single quotes", u"['a']"_s, "unexpected character '''", 1},
      {"unclosed array", u"[1,2"_s, "unexpected end of text", 4},
      {"unclosed object", u"{\"a\":1"_s, "unexpected end of text", 6},
      {"mismatched bracket", u"[1}"_s, "expected ',' or ']'", 2},
      {"bad literal", u"tru"_s, "expected a value", 0},
      {"capital literal", u"True"_s, "unexpected character 'T'", 0},
      {"NaN", u"NaN"_s, "unexpected character 'N'", 0},
      {"byte order mark", u"\uFEFF{}"_s, "U+FEFF", 0},
  };
  for (const auto &c : cases) {
    try {
      (void)parse(c.text);
      // Reached only if no exception was thrown; the loop then goes on with the byte form of the
      // same row.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ParseError &e) {
      EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.name << ": " << e.what();
      EXPECT_EQ(e.offset(), c.offset) << c.name << ": " << e.what();
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(u"json: "_s)) << e.what();
    }
    // The bytes read straight fail the same way, placed in bytes.
    try {
      (void)parseUtf8(c.text.toUtf8());
      ADD_FAILURE() << c.name << ": accepted as UTF-8";
    } catch (const ParseError &e) {
      EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << c.name << " as UTF-8: " << e.what();
      // Encoding the text before the fault turns a unit offset into a byte offset. With ASCII
      // before the fault both numbers are equal, but an é there would move the byte offset one
      // further.
      EXPECT_EQ(e.offset(), c.text.first(c.offset).toUtf8().size()) << c.name << " as UTF-8: " << e.what();
    }
  }
}

// The bytes are read without a UTF-16 copy of the whole text first: every kind of string
// (cached short ones, long ones, escaped, multi-byte, astral, lone surrogate escapes) must
// come out as the UTF-16 reader makes it.
TEST(JsonParse, Utf8ReadsWhatTheSameTextReadsAsUnits) {
  // JSON text fragments: plain, two-, three- and four-byte characters, escapes of each kind.
  const QString fragments[] = {u"a"_s,
                               u"plain words "_s,
                               u"\u00e9"_s,
                               u"\u07ff\u0800\uffff"_s,
                               u"😀"_s,
                               u"中文"_s,
                               u"~"_s,
                               uR"(\n)"_s,
                               uR"(\t)"_s,
                               uR"(\/)"_s,
                               uR"(\")"_s,
                               uR"(\u00e9)"_s,
                               uR"(\ud800)"_s,
                               uR"(\udc00x)"_s,
                               uR"(\ud83d\ude00)"_s};
  // A fixed seed makes each run build the same texts, so a failing round can be repeated.
  QRandomGenerator random(102);
  // Even rounds join 0 to 3 fragments into the value and odd rounds 0 to 39, so both string
  // lengths and the empty string come up.
  for (int round = 0; round < 400; ++round) {
    QString text = u"{"_s;
    const int members = 1 + int(random.bounded(6));
    for (int m = 0; m < members; ++m) {
      QString value;
      // Short strings go through the shared cache, long ones past it.
      const int length = int(random.bounded(round % 2 ? 40 : 4));
      for (int i = 0; i < length; ++i) value += fragments[random.bounded(int(std::size(fragments)))];
      if (m) text += u","_s;
      const QString &key = fragments[random.bounded(int(std::size(fragments)))];
      const QString &shortValue = fragments[random.bounded(int(std::size(fragments)))];
      // The member number right after k keeps the keys distinct even when the same fragment is
      // drawn twice. A repeated key would make the report below unclean.
      text += u"\"k"_s + QString::number(m) + key + u"\":[\""_s + value + u"\",-1.5e3,true,null,\""_s + shortValue +
              u"\"]"_s;
    }
    text += u"}"_s;
    SCOPED_TRACE(text.toStdString());
    const Value units = parse(text);
    EXPECT_EQ(parseUtf8(text.toUtf8()), units);
    ParseReport report;
    EXPECT_EQ(parseUtf8(text.toUtf8(), ParseOptions{true, true}, report), units);
    EXPECT_TRUE(report.clean());
    // Padded to mostly ASCII, which is read from the bytes themselves rather than decoded first.
    const QString padded = u"[\""_s + QString(text.toUtf8().size() * 16, u'p') + u"\","_s + text + u"]"_s;
    // The filler grows with the text, 16 letters for each of its bytes: 100 bytes get 1600. ASCII
    // therefore prevails however many multi-byte fragments the round drew.
    EXPECT_EQ(parseUtf8(padded.toUtf8()), parse(padded));
  }
}

TEST(JsonParse, NestingLimitIsAClearError) {
  const QString ok = QString(kMaxDepth, u'[') + QString(kMaxDepth, u']');
  EXPECT_NO_THROW((void)parse(ok));
  const QString deep = QString(kMaxDepth + 1, u'[') + QString(kMaxDepth + 1, u']');
  try {
    (void)parse(deep);
    ADD_FAILURE() << "accepted";
  } catch (const ParseError &e) {
    EXPECT_EQ(e.message(), u"nesting deeper than 512 levels"_s);
    // The limit of 512 levels uses the brackets at 0 to 511, so the one at 512 is the first that
    // goes too deep.
    EXPECT_EQ(e.offset(), kMaxDepth);
  }
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_THROW((void)parse(QString(1'000'000, u'{')), ParseError);
  // Each repeat opens an object and leaves its value pending, so the text remains valid nesting
  // all the way to the limit.
  EXPECT_THROW((void)parse(u"{\"a\":"_s.repeated(100'000)), ParseError);
}

TEST(JsonParse, Utf8EntryPointRefusesIllFormedBytes) {
  EXPECT_EQ(parseUtf8("{\"a\":\"\xC3\xA9\xF0\x9F\x98\x80\"}"), Value(Object{{u"a"_s, u"é😀"_s}}));
  // The surrogate is spelled as an ASCII escape here, which is well-formed UTF-8. The same
  // surrogate encoded directly as three bytes is refused below.
  EXPECT_EQ(parseUtf8("\"\\ud800\"").toString(), QString(QChar(0xD800)));
  // Noncharacters are well-formed UTF-8.
  EXPECT_EQ(parseUtf8("\"\xEF\xBF\xBF\xEF\xB7\x90\xF4\x8F\xBF\xBF\"").toString(),
            QString(QChar(0xFFFF)) + QChar(0xFDD0) + QChar(0xDBFF) + QChar(0xDFFF));
  struct Bad {
    const char *name;
    QByteArray bytes;
    qsizetype offset;
  };
  // The offset is that of the first byte of the broken sequence, not the byte where it breaks off:
  // E2 82 after the opening quote gives 1. An offset of -1 marks bytes that are valid UTF-8 but
  // not valid JSON.
  const Bad cases[] = {
      {"stray continuation", QByteArray("\"a\x80\""), 2},
      {"truncated sequence", QByteArray("\"\xE2\x82\""), 1},
      {"overlong slash", QByteArray("\"\xC0\xAF\""), 1},
      {"overlong three bytes", QByteArray("\"\xE0\x80\xAF\""), 1},
      {"encoded surrogate", QByteArray("\"\xED\xA0\x80\""), 1},
      {"beyond U+10FFFF", QByteArray("\"\xF4\x90\x80\x80\""), 1},
      {"invalid lead byte", QByteArray("[1,\xFF]"), 3},
      {"cut at the end", QByteArray("\"\xF0\x9F\x98"), 1},
      {"byte order mark", QByteArray("\xEF\xBB\xBF{}"), -1},
  };
  for (const auto &c : cases) {
    try {
      (void)parseUtf8(c.bytes);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ParseError &e) {
      if (c.offset < 0) continue;  // refused by the parser, not the decoder
      EXPECT_EQ(e.message(), u"invalid UTF-8"_s) << c.name;
      EXPECT_EQ(e.offset(), c.offset) << c.name;
    }
  }
  // Syntax errors are placed in bytes.
  try {
    (void)parseUtf8("[\"\xC3\xA9\xF0\x9F\x98\x80\", x]");
    ADD_FAILURE() << "accepted";
  } catch (const ParseError &e) {
    // The é takes bytes 2 and 3 and the emoji bytes 4 to 7, which puts x at byte 11. In UTF-16
    // units it would be at 8.
    EXPECT_EQ(e.offset(), 11);
  }
}

}  // namespace
}  // namespace tuvo::json

namespace tuvo::json {
namespace {

using namespace Qt::StringLiterals;

// Wraps the inner text in that many balanced arrays, so a depth of 2 around 0 gives [[0]]. With no
// inner text, the innermost array is empty.
QString brackets(int depth, const QString &inner = {}) {
  return QString(depth, u'[') + inner + QString(depth, u']');
}

TEST(JsonParseLenient, RepeatedKeysKeepTheFirstAndDeepValuesAreLeftOut) {
  struct Case {
    const char *label;
    QString text;
    QString expected;  // the value read, encoded
    qsizetype duplicates;
    qsizetype tooDeep;
  };
  const QString wall = brackets(kMaxDepth - 1);  // the deepest value that still fits under a key
  // A value that is too deep is dropped together with the outermost member holding it, so the 1 in
  // the list under a is lost too. If the document itself is a list, only the element goes and
  // [1,2] remains. Each drop counts once however deep it was, and a key seen three times counts as
  // two duplicates. The string inside the million brackets holds brackets and an escaped quote,
  // which must not be taken for structure while skipping.
  const Case cases[] = {
      {"clean", uR"({"a":1,"b":[2]})"_s, uR"({"a":1,"b":[2]})"_s, 0, 0},
      {"second value empty", uR"({"notes.v2":{"notes":[1]},"x":0,"notes.v2":{}})"_s,
       uR"({"notes.v2":{"notes":[1]},"x":0})"_s, 1, 0},
      {"repeat inside a value", uR"({"a":{"k":1,"k":2,"k":3}})"_s, uR"({"a":{"k":1}})"_s, 2, 0},
      {"deepest that fits", u"{\"a\":"_s + wall + u"}"_s, u"{\"a\":"_s + wall + u"}"_s, 0, 0},
      {"a million deep beside notes",
       u"{\"deep\":"_s + brackets(1'000'000, uR"("]\"[")"_s) + uR"(,"notes.v2":{"n":[1]}})"_s,
       uR"({"notes.v2":{"n":[1]}})"_s, 0, 1},
      {"deep in a list goes with its outermost member", u"{\"a\":[1,"_s + brackets(kMaxDepth) + u"],\"b\":2}"_s,
       uR"({"b":2})"_s, 0, 1},
      {"deep element of a list document", u"[1,"_s + brackets(kMaxDepth) + u",2]"_s, u"[1,2]"_s, 0, 1},
      {"two deep members", u"{\"a\":"_s + brackets(600) + u",\"b\":"_s + brackets(600) + u",\"c\":3}"_s,
       uR"({"c":3})"_s, 0, 2},
      {"deep objects",
       u"{\"a\":"_s + QString(600, u'{').replace(u"{"_s, u"{\"k\":"_s) + u"0"_s + QString(600, u'}') +
           u",\"b\":true}"_s,
       uR"({"b":true})"_s, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    ParseReport report;
    const Value value = parse(c.text, ParseOptions{true, true}, report);
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(encode(value), c.expected);
    }
    EXPECT_EQ(report.duplicateKeys, c.duplicates);
    EXPECT_EQ(report.tooDeep, c.tooDeep);
    EXPECT_EQ(report.clean(), c.duplicates == 0 && c.tooDeep == 0);
    EXPECT_NO_THROW((void)encode(value));  // what was read can always be written back
    ParseReport bytesReport;
    // The byte reader must drop and keep the same things as the UTF-16 one, with equal counts in a
    // report of its own.
    EXPECT_EQ(parseUtf8(c.text.toUtf8(), ParseOptions{true, true}, bytesReport), value);
    EXPECT_EQ(bytesReport.duplicateKeys, c.duplicates);
    EXPECT_EQ(bytesReport.tooDeep, c.tooDeep);
  }
  ParseReport report;
  (void)parse(uR"({"notes.v2":1,"notes.v2":2})"_s, ParseOptions{true, false}, report);
  // The report names the repeated key in quotes, not just how many there were.
  EXPECT_TRUE(report.describe().contains(u"\"notes.v2\""_s));
}

TEST(JsonParseLenient, BrokenTextStillFails) {
  // The 600 brackets pass the limit of 512, so the first four faults lie in the stretch being left
  // out. Skipping must still match closers and find the ends of strings. The last row is an
  // ordinary syntax error without deep nesting.
  const QString cases[] = {
      u"{\"a\":"_s + QString(600, u'['),                                // never closed
      u"{\"a\":"_s + QString(600, u'[') + QString(600, u'}') + u"}"_s,  // wrong closers
      u"{\"a\":"_s + QString(600, u'[') + u"\"x"_s,                     // string never closed
      u"{\"a\":"_s + QString(600, u'[') + u"\"\\"_s,                    // escape at the very end
      uR"({"a":1,})"_s,
  };
  for (const QString &text : cases) {
    ParseReport report;
    EXPECT_THROW((void)parse(text, ParseOptions{true, true}, report), ParseError) << text.right(20).toStdString();
    EXPECT_THROW((void)parseUtf8(text.toUtf8(), ParseOptions{true, true}, report), ParseError);
  }
}

}  // namespace
}  // namespace tuvo::json
