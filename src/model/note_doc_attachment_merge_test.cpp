// Two replicas change the lines around an attachment's character at once, each either through
// the places of its edit or by comparing the whole text: the merge keeps one character for it.
#include "model/note_doc.h"

#include "core/json/json_read.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

constexpr QChar kObject(u'\uFFFC');

// A side's text as lines, each ended by a line break, and the places of the edits made to it
// since the base (in the current text's offsets), or none once they no longer describe it.
struct Side {
  QStringList lines;
  QList<ChangedRange> places;

  [[nodiscard]] QString text() const { return lines.isEmpty() ? QString() : lines.join(u'\n') + u'\n'; }
  [[nodiscard]] qsizetype offsetOfLine(qsizetype line) const {
    qsizetype at = 0;
    for (qsizetype i = 0; i < line; ++i) at += lines[i].size() + 1;
    return at;
  }
  // Appends the place [start, start + removed) -> [start, start + inserted) of the current text,
  // keeping the list ascending; places that would touch or cross another are given up.
  void addPlace(qsizetype start, qsizetype removed, qsizetype inserted) {
    QList<ChangedRange> out;
    const qsizetype shift = inserted - removed;
    for (const ChangedRange &p : places) {
      if (p.newEnd < start) {
        out.append(p);
      } else if (p.start > start + removed) {
        out.append({p.start + shift, p.oldEnd + shift, p.newEnd + shift});
      } else {
        valid = false;
      }
    }
    out.append({start, start + removed, start + inserted});
    std::sort(out.begin(), out.end(), [](const ChangedRange &x, const ChangedRange &y) { return x.start < y.start; });
    places = out;
  }
  void removeLine(qsizetype line) {
    addPlace(offsetOfLine(line), lines[line].size() + 1, 0);
    lines.removeAt(line);
  }
  void insertLine(qsizetype line, const QString &content) {
    const qsizetype at = offsetOfLine(line);
    lines.insert(line, content);
    addPlace(at, 0, content.size() + 1);
  }
  // The attachment's line moved to stand before line `to` of the text without it.
  void moveFileLine(qsizetype to) {
    const qsizetype from = lines.indexOf(QString(kObject));
    if (from < 0) return;
    removeLine(from);
    insertLine(std::min(to, lines.size()), QString(kObject));
  }
  void editLine(qsizetype line, const QString &typed) {
    if (lines[line] == QString(kObject)) return;
    addPlace(offsetOfLine(line) + lines[line].size(), 0, typed.size());
    lines[line] += typed;
  }

  bool valid = true;
};

NoteDocFields fieldsOf(const QString &text) {
  NoteDocFields f;
  f.text = text;
  f.createdMs = 1000;
  const qsizetype at = text.indexOf(kObject);
  if (at >= 0) f.attachments = {json::Object{{u"kind"_s, u"file"_s}, {u"hash"_s, u"h1"_s}, {u"offset"_s, at}}};
  return f;
}

const QStringList kBase = {u"Report"_s, QString(kObject), u"line two"_s, u"line three"_s, u"end"_s};

// What every merge must show: the attachment's character once (none only when a side deleted
// its line) with the attachment on it, on a line of its own unless a side edited the line it
// ends up on, and no line twice.
void expectSoundMerge(NoteDoc &doc, bool attachmentKept, bool ownLine = true) {
  const NoteDocFields merged = doc.fields();
  const std::string shown = doc.replica().toStdString() + ": " + merged.text.toStdString();
  const qsizetype chars = merged.text.count(kObject);
  if (attachmentKept) {
    EXPECT_EQ(chars, 1) << shown;
  }
  EXPECT_LE(chars, 1) << shown;
  ASSERT_EQ(merged.attachments.size(), chars) << shown;
  QStringList lines = merged.text.split(u'\n');
  if (!merged.attachments.isEmpty()) {
    const qsizetype at = json::readOptionalInt(merged.attachments.first(), u"offset").value_or(-1);
    ASSERT_TRUE(at >= 0 && at < merged.text.size()) << shown;
    EXPECT_EQ(merged.text[at], kObject) << shown;
    if (ownLine) {
      EXPECT_TRUE(lines.contains(QString(kObject))) << "not on a line of its own; " << shown;
    }
  }
  lines.removeAll(QString());
  for (const QString &line : lines) EXPECT_EQ(lines.count(line), 1) << line.toStdString() << " twice; " << shown;
}

enum class Path { Places, Whole };

// Both replicas start from `base`; each changes its note and updates its document, through the
// places of its edits or comparing the whole text, `a` first or `b`; they exchange operations.
// Then each writes the merged note back whole, as its store does with a remote change, and
// they exchange again.
void mergeBoth(const std::function<void(Side &)> &a, const std::function<void(Side &)> &b, Path pathA, Path pathB,
               bool aFirst, bool attachmentKept) {
  NoteDoc one(u"a"_s), two(u"b"_s);
  Side sideA{kBase, {}}, sideB{kBase, {}};
  ASSERT_TRUE(two.applyOps(one.update(fieldsOf(sideA.text()), std::nullopt, 1)));
  a(sideA);
  b(sideB);
  const auto placesOf = [](const Side &s, Path p) {
    return p == Path::Places && s.valid ? s.places : QList<ChangedRange>{};
  };
  const qint64 timeA = aFirst ? 2 : 3;
  const json::Array fromA = one.update(fieldsOf(sideA.text()), placesOf(sideA, pathA), timeA);
  const json::Array fromB = two.update(fieldsOf(sideB.text()), placesOf(sideB, pathB), 5 - timeA);
  one.applyOps(fromB);
  two.applyOps(fromA);
  EXPECT_EQ(one.fields().text, two.fields().text);
  expectSoundMerge(one, attachmentKept);
  expectSoundMerge(two, attachmentKept);
  const json::Array backA = one.update(one.fields(), std::nullopt, 4);
  const json::Array backB = two.update(two.fields(), std::nullopt, 5);
  one.applyOps(backB);
  two.applyOps(backA);
  EXPECT_EQ(one.text(), two.text());
  expectSoundMerge(one, attachmentKept);
  expectSoundMerge(two, attachmentKept);
}

TEST(NoteDocAttachmentMergeTest, AnAttachmentLineChangedOnBothSidesMergesOnce) {
  using Change = std::function<void(Side &)>;
  const auto move = [](qsizetype to) { return Change([to](Side &s) { s.moveFileLine(to); }); };
  const Change editTwo = [](Side &s) { s.editLine(2, u" ONE"_s); };
  const Change editThree = [](Side &s) { s.editLine(3, u" TWO"_s); };
  const Change deleteTwo = [](Side &s) { s.removeLine(2); };
  const Change deleteFile = [](Side &s) { s.removeLine(1); };
  const struct {
    const char *name;
    Change a, b;
    bool kept = true;
  } cases[] = {
      {"move / move further", move(2), move(3)},
      {"move / move to the end", move(3), move(4)},
      {"move / move to the top", move(0), move(4)},
      {"move / the same move", move(3), move(3)},
      {"move / edit a passed line", move(3), editTwo},
      {"move / edit a line after", move(2), editThree},
      {"move / delete a passed line", move(3), deleteTwo},
      {"delete the file's line / move it", deleteFile, move(3), false},
  };
  for (const auto &c : cases) {
    for (const Path pathA : {Path::Places, Path::Whole}) {
      for (const Path pathB : {Path::Places, Path::Whole}) {
        for (const bool aFirst : {true, false}) {
          SCOPED_TRACE(std::string(c.name) + (pathA == Path::Places ? ", places" : ", whole") +
                       (pathB == Path::Places ? " / places" : " / whole") + (aFirst ? ", a first" : ", b first"));
          mergeBoth(c.a, c.b, pathA, pathB, aFirst, c.kept);
          mergeBoth(c.b, c.a, pathB, pathA, aFirst, c.kept);
        }
      }
    }
  }
}

// Rounds of random line moves, edits and deletes on two replicas apart, each side's update
// through its places or the whole text at random; after each exchange both show the same
// note with the attachment once on its own line, and no line twice.
TEST(NoteDocAttachmentMergeTest, RandomChangesAroundAnAttachmentMergeOnce) {
  QRandomGenerator random(20261229);
  for (int run = 0; run < 400 && !::testing::Test::HasFailure(); ++run) {
    SCOPED_TRACE(run);
    NoteDoc docs[2] = {NoteDoc(u"a"_s), NoteDoc(u"b"_s)};
    Side sides[2] = {{kBase, {}}, {kBase, {}}};
    docs[1].applyOps(docs[0].update(fieldsOf(sides[0].text()), std::nullopt, 1));
    qint64 now = 2;
    int typed = 0;
    QString log;
    for (int round = 0; round < 4; ++round) {
      json::Array sent[2];
      for (int i = 0; i < 2; ++i) {
        Side &side = sides[i];
        for (int n = 1 + random.bounded(3); n > 0; --n) {
          const int line = random.bounded(int(side.lines.size()));
          switch (random.bounded(side.lines.size() > 3 ? 4 : 3)) {
            case 0:
            case 1: side.moveFileLine(random.bounded(int(side.lines.size()) + 1)); log += u"m"_s; break;
            case 2: side.editLine(line, u" w%1"_s.arg(++typed)); log += u"e"_s; break;
            default:
              if (!side.lines[line].contains(kObject)) {
                side.removeLine(line);
                log += u"d"_s;
              }
          }
        }
        const bool whole = random.bounded(2) == 0;
        log += whole ? u"W "_s : u"P "_s;
        sent[i] = docs[i].update(fieldsOf(side.text()), whole || !side.valid ? QList<ChangedRange>{} : side.places,
                                 now++);
      }
      docs[0].applyOps(sent[1]);
      docs[1].applyOps(sent[0]);
      SCOPED_TRACE(log.toStdString());
      ASSERT_EQ(docs[0].fields().text, docs[1].fields().text);
      // A line one side deleted while the other typed at its end leaves the typing on the
      // next line, which may be the attachment's.
      expectSoundMerge(docs[0], true, false);
      expectSoundMerge(docs[1], true, false);
      if (::testing::Test::HasFailure()) return;
      for (int i = 0; i < 2; ++i) {
        QStringList lines = docs[i].fields().text.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        sides[i] = {lines, {}};
      }
    }
  }
}

}  // namespace
}  // namespace tuvo
