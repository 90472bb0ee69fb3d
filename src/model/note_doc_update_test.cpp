#include "model/note_doc.h"

#include "core/json/json.h"
#include "core/json/json_read.h"
#include "testing/attachment_text.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;
using json::Array;
using json::Value;

QString kinds(const Array &ops) {
  QString out;
  for (const Value &op : ops) out += op.toArray()[0].toString() + (op.toArray()[0] == Value(u"r") ? op.toArray()[1].toString() : QString()) + u' ';
  return out.trimmed();
}

NoteDocFields note(const QString &text) {
  NoteDocFields f;
  f.text = text;
  f.createdMs = 1000;
  return f;
}

json::Object attachment(qint64 offset, const QString &hash) {
  return json::Object{{u"kind"_s, u"image"_s}, {u"hash"_s, hash}, {u"offset"_s, offset}};
}

TEST(NoteDocUpdateTest, UpdatingWithItsOwnFieldsMakesNothing) {
  NoteDoc doc(u"me"_s);
  NoteDocFields f = note(u"Title\nbody ▣ end"_att);
  f.formats = {{0, 5, u"heading"_s}, {6, 10, u"bold"_s}};
  f.attachments = {attachment(11, u"h1"_s)};
  f.drawing = QList<DocDrawingElement>{{u"el1"_s, json::Object{{u"k"_s, u"line"_s}}}};
  f.archivedMs = 5000;
  f.trashedMs = 6000;
  EXPECT_FALSE(doc.update(f, std::nullopt, 100).isEmpty());
  const NoteDocFields back = doc.fields();
  EXPECT_EQ(back.text, f.text);
  EXPECT_EQ(back.formats, f.formats);
  EXPECT_EQ(back.attachments.size(), 1);
  EXPECT_EQ(back.trashedMs, 6000);
  EXPECT_TRUE(doc.update(back, std::nullopt, 200).isEmpty());
}

TEST(NoteDocUpdateTest, TheEditHintPlacesTheInsert) {
  NoteDoc doc(u"me"_s);
  doc.update(note(u"aa"_s), std::nullopt, 1);
  const Array hinted = doc.update(note(u"aaa"_s), ChangedRange{0, 0, 1}, 2);
  ASSERT_EQ(hinted.size(), 1);
  // In front of the first unit: a left child of it.
  EXPECT_EQ(json::encode(hinted[0]), uR"(["i","me",2,"me",0,"L","a"])");

  NoteDoc plain(u"me"_s);
  plain.update(note(u"aa"_s), std::nullopt, 1);
  const Array found = plain.update(note(u"aaa"_s), std::nullopt, 2);
  EXPECT_EQ(json::encode(found[0]), uR"(["i","me",2,"me",1,"R","a"])");
}

TEST(NoteDocUpdateTest, ReplacingASelectionDeletesThenInsertsThenMovesSpans) {
  NoteDoc doc(u"me"_s);
  NoteDocFields f = note(u"hello world"_s);
  f.formats = {{6, 11, u"bold"_s}};
  doc.update(f, std::nullopt, 1);
  f.text = u"hi world"_s;
  f.formats = {{0, 2, u"bold"_s}};
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 2)), u"d i rfmt");
  f.formats = {{3, 8, u"bold"_s}};
  doc.update(f, std::nullopt, 2);
  // Spans that merely moved with the text are not written again.
  f.text = u"oh hi world"_s;
  f.formats = {{6, 11, u"bold"_s}};
  EXPECT_EQ(kinds(doc.update(f, ChangedRange{0, 0, 3}, 3)), u"i");
  // Only a new span: exactly one "fmt" write.
  f.formats.append({0, 2, u"italic"_s});
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 4)), u"rfmt");
}

TEST(NoteDocUpdateTest, AttachmentsDrawingAndTimes) {
  NoteDoc doc(u"me"_s);
  NoteDocFields f = note(u"plain"_s);
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 1)), u"i rcreated");
  f.text = u"a▣b"_att;
  f.attachments = {attachment(1, u"h"_s), attachment(0, u"not on a placeholder"_s)};
  doc.update(f, std::nullopt, 2);
  EXPECT_EQ(json::encode(doc.reg(u"att")->value), uR"([["me",6,{"kind":"image","hash":"h"}]])");
  // The last attachment removed while its placeholder stays: an empty list is written.
  f.attachments.clear();
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 3)), u"ratt");
  EXPECT_EQ(doc.reg(u"att")->value, Value(Array{}));

  f.drawing = QList<DocDrawingElement>{{u"a"_s, json::Object{{u"z"_s, 1}}}, {u"b"_s, json::Object{{u"z"_s, 2}}}};
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 4)), u"rdraw re:a re:b");
  (*f.drawing)[1].json.insert(u"z"_s, 3);
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 5)), u"re:b");
  f.drawing.reset();
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 6)), u"rdraw re:a re:b");
  EXPECT_EQ(doc.reg(u"e:a")->value, Value());
  EXPECT_FALSE(doc.drawing());

  f.archivedMs = 10;
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 7)), u"rarchived");
  f.archivedMs.reset();
  EXPECT_EQ(kinds(doc.update(f, std::nullopt, 8)), u"rarchived");
  EXPECT_EQ(doc.reg(u"archived")->value, Value());
  EXPECT_FALSE(doc.reg(u"hidden"));
}

TEST(NoteDocUpdateTest, ClockSetBackStillWins) {
  NoteDoc doc(u"me"_s);
  NoteDocFields f = note(u"x"_s);
  doc.update(f, std::nullopt, 5000);
  f.createdMs = 7;
  const Array ops = doc.update(f, std::nullopt, 10);
  ASSERT_EQ(ops.size(), 1);
  EXPECT_EQ(ops[0].toArray()[3], Value(5001));
  EXPECT_EQ(doc.createdAt(), 7);
}

TEST(NoteDocUpdateTest, RemoteDeletesShrinkSpansAndDropAttachments) {
  NoteDoc doc(u"me"_s);
  NoteDocFields f = note(u"abcd▣"_att);
  f.formats = {{0, 4, u"bold"_s}};
  f.attachments = {attachment(4, u"h"_s)};
  doc.update(f, std::nullopt, 1);
  NoteDoc other(u"them"_s);
  other.fromSnapshot(doc.toSnapshot());
  DocOpList sent;
  other.localReplace(3, 2, {}, sent);  // removes "d" and the placeholder
  doc.applyOps(sent);
  EXPECT_EQ(doc.formats(), (QList<DocFormatSpan>{{0, 3, u"bold"_s}}));
  EXPECT_TRUE(doc.attachments().isEmpty());
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Two replicas change one text at several places each, apart; the places reach the document
// as they are, so the merge holds each side's units once.
TEST(NoteDocUpdateTest, ChangesAtSeveralPlacesMergeOnce) {
  const QString base = u"Second merge\nalpha line\nbeta line\ngamma line\n"_s;
  const struct {
    const char *name;
    QString ours, theirs;
    QList<ChangedRange> ourPlaces, theirPlaces;
    QString merged;
  } cases[] = {
      {"a line and the end each",
       u"Second merge\nalpha line\nbeta line ONE\ngamma line\n\n"_s,
       u"Second merge\nalpha line TWO\nbeta line\ngamma line\n\n"_s,
       {{33, 33, 37}, {49, 49, 50}},
       {{23, 23, 27}, {49, 49, 50}},
       u"Second merge\nalpha line TWO\nbeta line ONE\ngamma line\n\n\n"_s},
      {"start and end",
       u"A Second merge\nalpha line\nbeta line\ngamma line\nB"_s,
       u"Second merge\nalpha line\nbeta line\ngamma line\nC"_s,
       {{0, 0, 2}, {47, 47, 48}},
       {{45, 45, 46}},
       u"A Second merge\nalpha line\nbeta line\ngamma line\nBC"_s},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    NoteDoc a(u"a"_s), b(u"b"_s);
    const Array seed = a.update(note(base), std::nullopt, 1);
    ASSERT_TRUE(b.applyOps(seed));
    const Array fromA = a.update(note(c.ours), c.ourPlaces, 2);
    const Array fromB = b.update(note(c.theirs), c.theirPlaces, 2);
    EXPECT_EQ(a.text(), c.ours);
    EXPECT_EQ(b.text(), c.theirs);
    a.applyOps(fromB);
    b.applyOps(fromA);
    EXPECT_EQ(a.text(), b.text());
    // Both ends got a newline: the merged text keeps both, each side's words once.
    EXPECT_EQ(a.text().size(), c.merged.size()) << a.text().toStdString();
    EXPECT_EQ(a.text().count(u"gamma line"_s), 1);
  }
  // Places that do not fit the texts are not trusted: the texts are compared whole.
  NoteDoc doc(u"me"_s);
  doc.update(note(u"abc"_s), std::nullopt, 1);
  doc.update(note(u"abXc"_s), QList<ChangedRange>{{0, 0, 1}}, 2);
  EXPECT_EQ(doc.text(), u"abXc"_s);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// A text with one attachment at `at`; `places` as the editor gives them (none: compared whole).
struct WithFile {
  QString text;
  qint64 at = 0;
  QList<ChangedRange> places;
};

// Both replicas start from `base`; each moves the attachment as its side says, at times 2 and
// 3, and takes the other's operations.
void moveOnBoth(NoteDoc &a, NoteDoc &b, const WithFile &base, const WithFile &ours, const WithFile &theirs) {
  const auto fields = [](const WithFile &w) {
    NoteDocFields f = note(w.text);
    f.attachments = {attachment(w.at, u"h1"_s)};
    return f;
  };
  ASSERT_TRUE(b.applyOps(a.update(fields(base), std::nullopt, 1)));
  const Array fromA = a.update(fields(ours), ours.places, 2);
  const Array fromB = b.update(fields(theirs), theirs.places, 3);
  a.applyOps(fromB);
  b.applyOps(fromA);
}

// Both sides move one attachment concurrently (its character deleted and written again): the
// merge holds two attachment characters for it; the document gives the note one.
TEST(NoteDocUpdateTest, AnAttachmentMovedOnBothSidesStaysOne) {
  const QString base = u"Title\n\uFFFC\nline one\nline two\n"_s;
  NoteDoc a(u"a"_s), b(u"b"_s);
  moveOnBoth(a, b, {base, 6, {}}, {u"Title\nline one\n\uFFFC\nline two\n"_s, 15, {}},
             {u"Title\nline one\nline two\n\uFFFC\n"_s, 24, {}});
  for (NoteDoc *doc : {&a, &b}) {
    const NoteDocFields merged = doc->fields();
    EXPECT_EQ(merged.text.count(QChar(u'\uFFFC')), 1) << merged.text.toStdString();
    ASSERT_EQ(merged.attachments.size(), 1);
    EXPECT_EQ(merged.text[json::readOptionalInt(merged.attachments.first(), u"offset").value_or(-1)], QChar(u'\uFFFC'));
  }
  EXPECT_EQ(a.fields().text, b.fields().text);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Both sides move one attachment's line, each as its two places (written anew, then the old
// copy removed): the note shows it once without the second copy's line, and edits made on that
// text afterwards keep their places, so the lines between stay once.
TEST(NoteDocUpdateTest, EditsAfterAMoveOnBothSidesKeepTheirPlaces) {
  NoteDoc a(u"a"_s), b(u"b"_s);
  moveOnBoth(a, b, {u"R\n\uFFFC\nfirst\nlast\n"_s, 2, {}},
             {u"\uFFFC\nR\nfirst\nlast\n"_s, 0, QList<ChangedRange>{{0, 0, 2}, {4, 6, 4}}},
             {u"R\nfirst\nlast\n\uFFFC\n"_s, 13, QList<ChangedRange>{{2, 4, 2}, {13, 13, 15}}});
  const QString shown = u"R\nfirst\nlast\n\uFFFC\n"_s;
  ASSERT_EQ(a.fields().text, shown);
  ASSERT_EQ(b.fields().text, shown);
  // Each side types on the text it shows: " A" after "first", " B" after "R".
  NoteDocFields typedA = a.fields();
  typedA.text = u"R\nfirst A\nlast\n\uFFFC\n"_s;
  typedA.attachments = {attachment(15, u"h1"_s)};
  NoteDocFields typedB = b.fields();
  typedB.text = u"R B\nfirst\nlast\n\uFFFC\n"_s;
  typedB.attachments = {attachment(15, u"h1"_s)};
  const Array editA = a.update(typedA, QList<ChangedRange>{{7, 7, 9}}, 4);
  const Array editB = b.update(typedB, QList<ChangedRange>{{1, 1, 3}}, 5);
  a.applyOps(editB);
  b.applyOps(editA);
  EXPECT_EQ(a.fields().text, u"R B\nfirst A\nlast\n\uFFFC\n"_s);
  EXPECT_EQ(a.text(), b.text());
  EXPECT_EQ(a.fields().text, b.fields().text);
}

}  // namespace
}  // namespace tuvo
