/*
 * Checks the three-way merge of a note's text, formats and attachments, where a saved base is
 * compared with the note's own content and the record's. The cases are rows of one table: small
 * builders turn words and file names into spans and offsets, the merge runs on them, and two
 * printers turn the result back into short strings. Expectations are thus written as covered words
 * and neighbouring lines, not as offsets, so a span or file that landed in the wrong place shows
 * up as a different word.
 */
#include "sync/engine/catch_up_merge.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::sync {
namespace {

// The object replacement character takes one position in the text, so an attachment's offset
// points exactly at it.
constexpr QChar kFile(0xFFFC);

FormatSpan spanOn(const QString &text, const QString &word, NoteFormat format) {
  // Finds the first occurrence, so a word should be unique in its text: "beta" in "alpha beta
  // gamma" gives 6 to 10, with the end exclusive. A missing word is reported but does not stop the
  // test.
  const qsizetype at = text.indexOf(word);
  EXPECT_GE(at, 0) << word.toStdString();
  return {at, at + word.size(), format};
}

// Attachments on the text's placeholders in order: "A" or "A#id" (an uploaded one).
QList<Attachment> filesOn(const QString &text, const QStringList &names) {
  QList<Attachment> out;
  qsizetype at = -1;
  for (const QString &name : names) {
    // Searching from one past the last hit gives each name the next placeholder; the start value
    // of -1 makes the first search begin at 0.
    at = text.indexOf(kFile, at + 1);
    EXPECT_GE(at, 0) << name.toStdString();
    const QString hash = name.section(u'#', 0, 0);
    // Without a "#" this section is empty and the attachment gets no id, which stands for a file
    // not uploaded yet.
    const QString id = name.section(u'#', 1);
    out.append(Attachment(at, hash, QByteArray(32, 'k'), u"text/plain"_s, 10,
                          id.isEmpty() ? std::nullopt : std::optional<QString>(id), FileAttachment{hash}));
  }
  return out;
}

// "bold(beta)": each span by its format and the text it covers.
QStringList formatsText(const NoteContent &c) {
  QStringList out;
  for (const FormatSpan &s : c.formats) out << noteFormatName(s.format) + u"("_s + c.text.mid(s.start, s.end - s.start) + u")"_s;
  return out;
}

// "A#id>end": each attachment, and the word after its placeholder (which must be one).
QStringList filesText(const NoteContent &c) {
  QStringList out;
  for (const Attachment &a : c.attachments) {
    QString shown = a.hash();
    if (a.attachmentId()) shown += u"#"_s + *a.attachmentId();
    // The offset is checked against the text before it is used, so a wrongly merged attachment
    // prints "misplaced" instead of reading outside the string.
    const bool placed = a.offset() >= 0 && a.offset() < c.text.size() && c.text[a.offset()] == kFile;
    // In "intro", placeholder, "end" on three lines, the offset is 6; the rest from 7 starts with
    // a line break, which trimming removes, and the first line left is "end", giving "A>end".
    shown += placed ? u">"_s + c.text.mid(a.offset() + 1).trimmed().section(u'\n', 0, 0) : u" misplaced"_s;
    out << shown;
  }
  return out;
}

// Files fill the placeholders from the front and may be fewer than them, so a text can hold a
// placeholder without an attachment, as the base saved without attachments does.
NoteContent content(const QString &text, const QList<std::pair<QString, NoteFormat>> &formats = {},
                    const QStringList &files = {}) {
  NoteContent c{text, {}, filesOn(text, files)};
  for (const auto &[word, format] : formats) c.formats.append(spanOn(text, word, format));
  return c;
}

// The last three fields are the expected result, with formats and files in the form the printers
// above produce.
struct CatchUpCase {
  const char *name;
  NoteContent base;
  bool baseKnown;  // false: a base saved before formats and attachments were kept
  NoteContent note;
  NoteContent record;
  QString text;
  QStringList formats;
  QStringList files;
};

// Each change is made on one side or both, to show that an addition or removal survives while the
// other side edits the text around it.
TEST(CatchUpMergeTest, FormatsAndAttachmentsMergeThreeWaysThroughTheTextMerge) {
  const auto B = NoteFormat::bold;
  const auto I = NoteFormat::italic;
  const QString words = u"alpha beta gamma\n"_s;
  const QString withFile = u"intro\n"_s + kFile + u"\nend\n"_s;
  // Offsets have to follow the merged text: when the record deletes "beta ", the bold "gamma"
  // moves from 11–16 to 6–11. Where both sides add a file at one place, the note's comes before
  // the record's. With an unknown base an addition cannot be told from a removal, so the last two
  // rows expect the note's own formats and files, without the record's italic or upload id.
  const QList<CatchUpCase> cases{
      {"format added locally, moved by the record's text", content(words), true, content(words, {{u"beta"_s, B}}),
       content(u"new alpha beta gamma\n"_s), u"new alpha beta gamma\n"_s, {u"bold(beta)"_s}, {}},
      {"format added remotely, the note's text edit kept", content(words), true,
       content(u"alpha beta gamma delta\n"_s), content(words, {{u"alpha"_s, I}}), u"alpha beta gamma delta\n"_s,
       {u"italic(alpha)"_s}, {}},
      {"formats added on both sides", content(words), true, content(words, {{u"alpha"_s, B}}),
       content(words, {{u"gamma"_s, I}}), words, {u"bold(alpha)"_s, u"italic(gamma)"_s}, {}},
      {"format removed remotely", content(words, {{u"beta"_s, B}}), true,
       content(u"alpha beta gamma!\n"_s, {{u"beta"_s, B}}), content(words), u"alpha beta gamma!\n"_s, {}, {}},
      {"format removed locally", content(words, {{u"beta"_s, B}}), true, content(words),
       content(u"alpha beta gamma!\n"_s, {{u"beta"_s, B}}), u"alpha beta gamma!\n"_s, {}, {}},
      {"one format removed here, another added there", content(words, {{u"beta"_s, B}}), true, content(words),
       content(words, {{u"beta"_s, B}, {u"beta"_s, I}}), words, {u"italic(beta)"_s}, {}},
      {"a format moves over text the record deleted before it", content(words), true,
       content(words, {{u"gamma"_s, B}}), content(u"alpha gamma\n"_s), u"alpha gamma\n"_s, {u"bold(gamma)"_s}, {}},
      {"a format goes with the text the record deleted", content(words), true, content(words, {{u"beta"_s, B}}),
       content(u"alpha gamma\n"_s), u"alpha gamma\n"_s, {}, {}},
      {"attachment added locally, moved by the record's text", content(withFile, {}, {u"A"_s}), true,
       content(withFile + kFile + u"\nlast\n"_s, {}, {u"A"_s, u"B"_s}), content(u"new "_s + withFile, {}, {u"A"_s}),
       u"new "_s + withFile + kFile + u"\nlast\n"_s, {}, {u"A>end"_s, u"B>last"_s}},
      {"attachment added remotely, the note's text edit kept", content(withFile, {}, {u"A"_s}), true,
       content(u"intro!\n"_s + kFile + u"\nend\n"_s, {}, {u"A"_s}),
       content(u"intro\n"_s + kFile + u"\nmid\n"_s + kFile + u"\nend\n"_s, {}, {u"A"_s, u"B"_s}),
       u"intro!\n"_s + kFile + u"\nmid\n"_s + kFile + u"\nend\n"_s, {}, {u"A>mid"_s, u"B>end"_s}},
      {"attachment removed remotely", content(withFile, {}, {u"A"_s}), true,
       content(u"intro!\n"_s + kFile + u"\nend\n"_s, {}, {u"A"_s}), content(u"intro\nend\n"_s), u"intro!\nend\n"_s, {},
       {}},
      {"attachment removed locally", content(withFile, {}, {u"A"_s}), true, content(u"intro\nend\n"_s),
       content(u"intro\n"_s + kFile + u"\nend!\n"_s, {}, {u"A"_s}), u"intro\nend!\n"_s, {}, {}},
      {"attachment uploaded remotely while the note moved it", content(withFile, {}, {u"A"_s}), true,
       content(u"top\n"_s + withFile, {}, {u"A"_s}), content(withFile, {}, {u"A#up1"_s}), u"top\n"_s + withFile, {},
       {u"A#up1>end"_s}},
      {"attachments added on both sides at one place", content(withFile, {}, {u"A"_s}), true,
       content(withFile + kFile + u"\nb\n"_s, {}, {u"A"_s, u"B"_s}),
       content(withFile + kFile + u"\nc\n"_s, {}, {u"A"_s, u"C"_s}),
       withFile + kFile + u"\nb\n"_s + kFile + u"\nc\n"_s, {}, {u"A>end"_s, u"B>b"_s, u"C>c"_s}},
      {"a base saved without formats keeps the note's", content(words), false, content(words, {{u"alpha"_s, B}}),
       content(u"alpha beta gamma delta\n"_s, {{u"beta"_s, I}}), u"alpha beta gamma delta\n"_s, {u"bold(alpha)"_s},
       {}},
      {"a base saved without attachments keeps the note's, placed anew", content(withFile), false,
       content(withFile, {}, {u"A"_s}), content(u"new "_s + withFile, {}, {u"A#up1"_s}), u"new "_s + withFile, {},
       {u"A>end"_s}},
  };
  for (const CatchUpCase &c : cases) {
    // An unknown base is passed as no value, which differs from an empty list: empty says the base
    // had no formats or files, so whatever a side holds was added since.
    const NoteContent merged =
        mergeNoteContent(c.base.text, c.baseKnown ? std::optional(c.base.formats) : std::nullopt,
                         c.baseKnown ? std::optional(c.base.attachments) : std::nullopt, c.note, c.record);
    // EXPECT lets the remaining cases run after a mismatch, and the case name tells which row
    // failed. The printed lists are compared in order, so the order of spans and attachments is
    // part of the expectation.
    EXPECT_EQ(merged.text.toStdString(), c.text.toStdString()) << c.name;
    EXPECT_EQ(formatsText(merged).join(u", "_s).toStdString(), c.formats.join(u", "_s).toStdString()) << c.name;
    EXPECT_EQ(filesText(merged).join(u", "_s).toStdString(), c.files.join(u", "_s).toStdString()) << c.name;
  }
}

}  // namespace
}  // namespace tuvo::sync
