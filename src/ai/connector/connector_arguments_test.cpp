/*
 * Tests the argument readers and the small text helpers by comparing both the values they return
 * and the exact sentences they refuse with. Reader calls that may throw go through one helper that
 * turns a ToolError into its sentence, so accepted and refused cases share one table or one line
 * of expectation. The sentences are matched word for word, so rewording a refusal means changing
 * it here too.
 */
#include "ai/connector/connector_arguments.h"
#include "ai/connector/connector_catalogue.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tuvo;
using namespace Qt::StringLiterals;

namespace {

// The sentence a reader refuses with, or "" when it takes the value.
template <typename F>
std::string refusal(F &&read) {
  // Only ToolError is caught, so another exception type escapes and fails the test. The empty
  // string stands for acceptance, which works because a refusal carries a sentence.
  try {
    read();
    return {};
  } catch (const ToolError &e) {
    return e.message().toStdString();
  }
}

}  // namespace

TEST(ConnectorArguments, WholeNumbers) {
  struct Case {
    const char *name;
    json::Value value;
    std::optional<qint64> max;
    std::optional<qint64> taken;  // none: refused
  };
  // 1e300 doesn't fit in a qint64, and converting such a double is undefined behaviour in C++, so
  // the range has to be settled before the conversion.
  const double huge = 1e300;
  // The limit is probed from both sides. 2^53 itself is taken; as a double the next value is 2^53
  // + 2 (9007199254740994), since 2^53 + 1 has no double of its own, while as an integer 2^53 + 1
  // can be tried directly.
  const Case cases[] = {
      {"an integer", qint64(3), std::nullopt, 3},
      {"a double without a fraction", 3.0, std::nullopt, 3},
      {"a fraction", 3.5, std::nullopt, std::nullopt},
      {"digits as text", u"3"_s, std::nullopt, std::nullopt},
      {"far beyond int64", huge, std::nullopt, std::nullopt},
      {"infinity", std::numeric_limits<double>::infinity(), std::nullopt, std::nullopt},
      {"2^53 exactly", double(qint64(1) << 53), std::nullopt, qint64(1) << 53},
      {"past 2^53 as a double", 9007199254740994.0, std::nullopt, std::nullopt},
      {"past 2^53 as an integer", (qint64(1) << 53) + 1, std::nullopt, std::nullopt},
      {"below the least", qint64(-1), std::nullopt, std::nullopt},
      {"above the most", qint64(101), 100, std::nullopt},
      {"the most", qint64(100), 100, 100},
      {"true", true, std::nullopt, std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const json::Object args{{u"offset"_s, c.value}};
    std::optional<qint64> got;
    // The least is 0 in each case, so -1 tests the lower bound; got stays empty when the reader
    // throws.
    const std::string refused = refusal([&] { got = readWholeNumber(args, u"offset"_s, 0, c.max); });
    if (c.taken) {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(got, c.taken);
    } else {
      // The sentence names an upper bound only when the caller gave one; 100 can be written out
      // because the table uses no other maximum.
      EXPECT_EQ(refused, c.max ? "offset must be a whole number from 0 to 100." : "offset must be a whole number from 0.");
    }
  }
  EXPECT_EQ(readWholeNumber(json::Object{{u"offset"_s, nullptr}}, u"offset"_s, 0), std::nullopt) << "null is absent";
}

TEST(ConnectorArguments, TextBoolsAndNames) {
  // Each member is wrong for one reader: a number where text is wanted, 201 characters against a
  // limit of 200, and text where a bool is wanted.
  const json::Object args{{u"id"_s, qint64(4)}, {u"q"_s, QString(201, u'x')}, {u"flag"_s, u"yes"_s}};
  EXPECT_EQ(refusal([&] { (void)requireText(json::Object(), u"id"_s); }), "id is required.");
  EXPECT_EQ(refusal([&] { (void)requireText(json::Object{{u"id"_s, nullptr}}, u"id"_s); }), "id is required.");
  EXPECT_EQ(refusal([&] { (void)requireText(args, u"id"_s); }), "id must be text.");
  EXPECT_EQ(refusal([&] { (void)readText(args, u"q"_s, 200); }), "q is longer than 200 characters.");
  // The same 201 characters pass when no maximum is given.
  EXPECT_EQ(refusal([&] { (void)readText(args, u"q"_s); }), "");
  EXPECT_EQ(refusal([&] { (void)readBool(args, u"flag"_s); }), "flag must be true or false.");

  json::Array hundred, tooMany, mixed;
  for (int i = 0; i < 100; ++i) hundred.append(u"n"_s);
  tooMany = hundred;
  tooMany.append(u"n"_s);
  // Holds 101 names and then a number, so it breaks both the length rule and the type rule, and
  // the sentence shows which is checked first.
  mixed = tooMany;
  mixed.append(qint64(1));
  EXPECT_EQ(readNameList(json::Object{{u"tags"_s, hundred}}, u"tags"_s).size(), 100);
  EXPECT_EQ(refusal([&] { (void)readNameList(json::Object{{u"tags"_s, tooMany}}, u"tags"_s); }), "tags is too long.");
  EXPECT_EQ(refusal([&] { (void)readNameList(json::Object{{u"tags"_s, mixed}}, u"tags"_s); }), "tags is a list of names.")
      << "an item that is not a name is named before the length";

  // Half of a character, as an escape can send it, would come back in answers that quote it.
  const QString high(QChar(0xD83D)), low(QChar(0xDE00));
  // A high half with nothing after it, a low half with nothing before it, and both halves in the
  // wrong order; the last catches a check that merely counts halves.
  for (const QString &broken : {high, low + u"aw"_s, u"x"_s + low + high}) {
    // The broken name comes second in the list, so a check of the first item alone would miss it.
    const json::Object sent{{u"q"_s, broken}, {u"tags"_s, json::Array{u"ok"_s, broken}}};
    EXPECT_EQ(refusal([&] { (void)requireText(sent, u"q"_s); }), "q holds half of a character.");
    EXPECT_EQ(refusal([&] { (void)readText(sent, u"q"_s, 200); }), "q holds half of a character.");
    EXPECT_EQ(refusal([&] { (void)readNameList(sent, u"tags"_s); }), "tags holds half of a character.");
  }
  // A whole pair must still pass, or the check would refuse every emoji.
  EXPECT_EQ(readText(json::Object{{u"q"_s, u"😀"_s}}, u"q"_s), u"😀"_s);
}

TEST(ConnectorArguments, NoteText) {
  struct Case {
    const char *name;
    QString text;
    QString kept;  // empty: refused with the characters sentence
  };
  const Case cases[] = {
      {"line ends", u"a\r\nb\rc"_s, u"a\nb\nc"_s},
      {"tab and line feed", u"a\tb\n"_s, u"a\tb\n"_s},
      {"an astral character", u"a😀"_s, u"a😀"_s},
      {"NUL", u"a"_s + QChar(0) + u"b"_s, {}},
      {"escape", u"a\x1b[0m"_s, {}},
      {"DEL", u"a\x7f"_s, {}},
      {"the attachment placeholder", u"a\uFFFC"_s, {}},
      {"a lone high surrogate", u"a"_s + QChar(0xD83D), {}},
      {"a lone low surrogate", QString(QChar(0xDE00)) + u"b"_s, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString got;
    const std::string refused = refusal([&] { got = checkNoteText(c.text, 100, u"body"_s); });
    // An empty kept text can mark refusal because no accepted case here ends up empty.
    if (c.kept.isEmpty()) {
      EXPECT_EQ(refused, "The body has characters a note can’t hold.");
    } else {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(got, c.kept);
    }
  }
  EXPECT_EQ(checkNoteText(u"ab\r\n"_s, 3, u"text"_s), u"ab\n"_s) << "the length counts after line ends are made one";
  // The label given by the caller becomes part of the sentence.
  EXPECT_EQ(refusal([] { (void)checkNoteText(u"abcd"_s, 3, u"title"_s); }), "The title is longer than 3 characters.");
}

TEST(ConnectorTexts, ActivityPieces) {
  EXPECT_EQ(errorClause(u"No note with that id."), u"no note with that id"_s);
  EXPECT_EQ(errorClause(u"Kept as is"), u"kept as is"_s);
  EXPECT_EQ(errorClause(u""), QString());
  EXPECT_EQ(countPhrase(1, u"note"), u"1 note"_s);
  EXPECT_EQ(countPhrase(0, u"note"), u"0 notes"_s);
  const QString forty(40, u't');
  EXPECT_EQ(shortenText(forty, 40), forty);
  // 41 units against a limit of 40 keep 39, as the ellipsis takes the last place.
  EXPECT_EQ(shortenText(forty + u"x"_s, 40), QString(39, u't') + u"…"_s);
  // The 39th unit would be the first half of a pair: the pair goes whole to the other side.
  const QString astral = QString(38, u'a') + u"😀tail"_s;
  // The result is 39 units long, one below the limit, because the pair is dropped whole.
  EXPECT_EQ(shortenText(astral, 40), QString(38, u'a') + u"…"_s);
  EXPECT_EQ(toolVerbPhrase(u"read_note"), u"read a note"_s);
  // Names are matched case-sensitively, so this one falls back to the wording for unknown tools.
  EXPECT_EQ(toolVerbPhrase(u"Read_note"), u"use Read_note"_s);
  EXPECT_TRUE(isWriteTool(u"draw"));
  EXPECT_FALSE(isWriteTool(u"list_notes"));
}
