/*
 * Drives the note editor through EditorFixture and compares what the editor shows (text,
 * selection, spans, attachments) with the text and ranges that reached the fixture's store. A test
 * opens a pane, places the caret, sends edits through type, commitEdit or setValue, then checks
 * one or both sides. The two sides may differ on purpose while a slash query, a prepared blank
 * line or a merge is pending. settle() lets deferred work such as a merge finish, so a check made
 * before it sees the pending state. Two tests use seeded random edits: one rebuilds texts from the
 * reported ranges, the other runs two editors in step.
 */
#include "editor/markdown/input_rules/markdown_input_rules.h"
#include "editor/note/note_editor_wiring.h"
#include "testing/attachment_text.h"
#include "testing/editor/note_editor_test_support.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;
using testing::EditorFixture;

// The offset must be the index of the attachment character in the pane's text. The hash is derived
// from the key, so "k1" gives "hash-k1" and two images with different keys never compare equal by
// hash.
Attachment image(qsizetype offset, const char *key) {
  return Attachment(offset, QStringLiteral("hash-%1").arg(QLatin1String(key)), QByteArray(key), QStringLiteral("image/png"),
                    10, std::nullopt, ImageAttachment{});
}

// Keeps the order of the input, so a result can be compared directly with an expected list, and
// spans of other formats don't disturb the comparison.
QList<FormatSpan> spansOf(const QList<FormatSpan> &spans, NoteFormat format) {
  QList<FormatSpan> out;
  for (const FormatSpan &s : spans) {
    if (s.format == format) out.append(s);
  }
  return out;
}

// Rich-text typing: the text typed takes bold from the span it continues or a pending toggle.
TEST(NoteEditorPipelineTest, TypingFormats) {
  struct Case {
    const char *name;
    qsizetype caret;
    // Unset leaves the toggle alone, while false is an explicit "off" that must win over the bold
    // span around the caret.
    std::optional<bool> pendingBold;
    // Half-open ranges in the text after the "x" went in, which is 12 characters long instead of
    // 11.
    QList<FormatSpan> expectedBold;
  };
  // "hello world" with "world" bold.
  const Case cases[] = {
      {"at the end of the span", 11, std::nullopt, {{6, 12, NoteFormat::bold}}},
      {"at its start", 6, std::nullopt, {{7, 12, NoteFormat::bold}}},
      {"inside it", 8, std::nullopt, {{6, 12, NoteFormat::bold}}},
      {"pending bold outside", 0, true, {{0, 1, NoteFormat::bold}, {7, 12, NoteFormat::bold}}},
      {"pending bold off inside", 8, false, {{6, 8, NoteFormat::bold}, {9, 12, NoteFormat::bold}}},
  };
  // The span 6..11 grows to 6..12 when "x" is typed at 11 or 8, but moves to 7..12 when it is
  // typed at 6, since text at the start of a span does not join it. With bold switched off at 8,
  // "x" takes 8..9 and splits the span into 6..8 and 9..12.
  for (const Case &c : cases) {
    EditorFixture f;
    NoteEditorPane pane;
    pane.text = QStringLiteral("hello world");
    pane.formatSpans = {{6, 11, NoteFormat::bold}};
    // With Markdown off, bold lives in the spans and not in markers within the text.
    pane.markdownInNotes = false;
    f.open(std::move(pane));
    f.caret(c.caret);
    // The toggle has to come after the caret is placed, because moving the caret drops pending
    // toggles.
    if (c.pendingBold) f.editor->setPendingToggle(NoteFormat::bold, *c.pendingBold);
    f.type(QStringLiteral("x"));
    EXPECT_EQ(spansOf(f.editor->formatSpans(), NoteFormat::bold), c.expectedBold) << c.name;
    // Compares the full span list, so a span of another format missing from the store would fail
    // here too.
    EXPECT_EQ(f.store.content.spans, f.editor->formatSpans()) << c.name;
  }
}

TEST(NoteEditorPipelineTest, CaretMoveDropsThePendingToggle) {
  EditorFixture f;
  f.open(QStringLiteral("plain text"), false);
  f.caret(5);
  f.editor->setPendingToggle(NoteFormat::bold, true);
  f.caret(2);
  EXPECT_FALSE(f.editor->hasPendingToggles());
  f.type(QStringLiteral("x"));
  // Typing after the move shows that the toggle is really gone and not just no longer reported.
  EXPECT_TRUE(f.editor->formatSpans().isEmpty());
}

TEST(NoteEditorPipelineTest, EnterOnAHeadingGivesSubtitle) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("Title\nbody");
  pane.formatSpans = {{0, 5, NoteFormat::heading}};
  pane.markdownInNotes = false;
  f.open(std::move(pane));
  // Offset 5 is the end of "Title", before its line break, so Enter gives "Title\n\nbody" and
  // "sub" lands at 6..9. The heading must stay 0..5 and not stretch over the new line break.
  f.caret(5);
  f.type(QStringLiteral("\n"));
  f.type(QStringLiteral("sub"));
  EXPECT_EQ(spansOf(f.editor->formatSpans(), NoteFormat::heading), (QList<FormatSpan>{{0, 5, NoteFormat::heading}}));
  EXPECT_EQ(spansOf(f.editor->formatSpans(), NoteFormat::subtitle), (QList<FormatSpan>{{6, 9, NoteFormat::subtitle}}));
}

TEST(NoteEditorPipelineTest, DeletedImageComesBackWithTheTextFieldsUndo) {
  EditorFixture f;
  NoteEditorPane pane;
  const QString text = u"a\n▣\nb"_att;
  pane.text = text;
  // The width factor is checked at the end to show that the image's own details come back with it,
  // not just its key and hash.
  Attachment img = image(2, "k1").withWidthFactor(0.5);
  pane.attachments = {img};
  f.open(std::move(pane));
  f.caret(4);
  f.editor->commitEdit(EditorTextValue::withCaret(QStringLiteral("a\nb"), 2));  // the media line deleted
  EXPECT_TRUE(f.editor->attachments().isEmpty());
  EXPECT_EQ(f.editor->removedAttachments().size(), 1);
  // The value carries text and selection but no attachment, so the image can only come back from
  // what the editor kept when the line was deleted.
  f.editor->setValue(EditorTextValue::withCaret(text, 4));  // the field's undo puts the text back
  ASSERT_EQ(f.editor->attachments().size(), 1);
  const Attachment &back = f.editor->attachments().front();
  EXPECT_EQ(back.offset(), 2);
  EXPECT_EQ(back.key(), QByteArray("k1"));
  EXPECT_EQ(back.hash(), img.hash());
  EXPECT_EQ(std::get<ImageAttachment>(back.details()).widthFactor, 0.5);
  EXPECT_EQ(f.store.content.attachments.size(), 1);
}

TEST(NoteEditorPipelineTest, AttachmentsFollowAnEditBeforeThem) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = u"ab\n▣\n"_att;
  pane.attachments = {image(3, "k")};
  f.open(std::move(pane));
  f.caret(1);
  f.type(QStringLiteral("xyz"));
  ASSERT_EQ(f.editor->attachments().size(), 1);
  // Three characters typed at 1 push the image from 3 to 6.
  EXPECT_EQ(f.editor->attachments().front().offset(), 6);
}

TEST(NoteEditorPipelineTest, ChangeMadeElsewhereIsMergedAndTheCaretStays) {
  EditorFixture f;
  f.open(QStringLiteral("abc"));
  f.caret(3);
  // Written straight into the store without configure, so the editor still holds "abc" and meets
  // the difference when it next reports.
  f.store.content.text = QStringLiteral("Xabc");  // another device
  f.type(QStringLiteral("d"));
  ASSERT_FALSE(f.store.reported.isEmpty());
  EXPECT_EQ(f.store.reported.back(), u"Xabcd");
  // The keystroke's range was measured in the editor's own text, where "d" sits at 3. In the
  // merged text it sits at 4, so the report goes out without a range.
  EXPECT_EQ(f.store.ranges.back(), std::nullopt);
  // The store already has the merged text, but the editor shows it only after settle(), which also
  // moves the caret from 4 to 5 for the "X" put in before it.
  EXPECT_TRUE(f.editor->reconcilePending());
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"Xabcd");
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(5));
  EXPECT_FALSE(f.editor->reconcilePending());
  // The next keystroke is an ordinary report with a range again.
  f.type(QStringLiteral("e"));
  EXPECT_EQ(f.store.reported.back(), u"Xabcde");
  // Start 5, old end 5, new end 6: nothing replaced, one character inserted.
  EXPECT_EQ(f.store.ranges.back(), (EditRange{5, 5, 6}));
}

TEST(NoteEditorPipelineTest, MergeWaitsForTheCompositionUnlessItTouchesNothingBefore) {
  EditorFixture f;
  f.open(QStringLiteral("abc"));
  f.caret(3);
  f.store.content.text = QStringLiteral("Xabc");
  // Composing "d" at the end: the merged report goes out, the editor keeps its text.
  f.editor->commitEdit({QStringLiteral("abcd"), EditorSelection::caret(4), {3, 4}});
  // Even after settling the merge is held, because "X" at 0 would shift the composing range 3..4
  // under the input method.
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"abcd");
  EXPECT_TRUE(f.editor->reconcilePending());
  // Same text and caret; clearing the composing range is what lets the held merge through.
  f.editor->commitEdit({QStringLiteral("abcd"), EditorSelection::caret(4), {-1, -1}});  // committed
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"Xabcd");
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(5));

  // A change after the composition is applied at once.
  EditorFixture g;
  g.open(QStringLiteral("abc def"));
  g.caret(3);
  g.editor->commitEdit({QStringLiteral("abcx def"), EditorSelection::caret(4), {3, 4}});
  // Holds the composed "x" as well, so the one difference is "Y" at 8, beyond the composing range,
  // which can keep its offsets 3..4.
  g.store.content.text = QStringLiteral("abcx defY");
  // configure takes a whole pane, so the current one is copied and just its text replaced. No
  // settle() follows, since the change must show at once.
  g.editor->configure([&] {
    NoteEditorPane pane = g.editor->pane();
    pane.text = g.store.content.text;
    return pane;
  }());
  EXPECT_EQ(g.editor->value().text, u"abcx defY");
  EXPECT_EQ(g.editor->value().composing, (TextRange{3, 4}));
}

TEST(NoteEditorPipelineTest, SlashQueryIsHeldBackFromTheStore) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("a\n");
  NoteEditorServices services;
  // The query comes without its slash, as "table" could not start with "/t". An empty query
  // matches too, because startsWith is true for an empty string, so a lone "/" is already held
  // back.
  services.slashQueryMatches = [](const QString &query, bool, bool) {
    return QStringLiteral("table").startsWith(query);
  };
  f.open(std::move(pane), std::move(services));
  f.caret(2);
  for (const QString &c : {QStringLiteral("/"), QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b")}) {
    f.type(c);
  }
  EXPECT_EQ(f.editor->value().text, u"a\n/tab");
  // Looks through the whole history of reports, since a slash sent once and taken back later would
  // not show in the final content.
  for (const QString &reported : f.store.reported) EXPECT_FALSE(reported.contains(u'/')) << reported.toStdString();
  EXPECT_EQ(f.store.content.text, u"a\n");
  f.editor->slashMenuClosed(true);  // Escape: the query stays as text and is told
  EXPECT_EQ(f.store.content.text, u"a\n/tab");

  EditorFixture g;
  NoteEditorPane other;
  other.text = QStringLiteral("a\n");
  NoteEditorServices none;
  // With no matching command the text is ordinary typing and must reach the store without the menu
  // being closed by hand.
  none.slashQueryMatches = [](const QString &, bool, bool) { return false; };
  g.open(std::move(other), std::move(none));
  g.caret(2);
  for (const QString &c : {QStringLiteral("/"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}) {
    g.type(c);
  }
  EXPECT_EQ(g.store.content.text, u"a\n/xyz");
}

TEST(NoteEditorPipelineTest, ReadyToTypeDropsTheTrailingDivider) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("Shopping\nmilk\n\n// ─ 3 Mar · 10:00 ─\n\n");
  pane.readyToType = true;
  pane.focusOnOpen = true;
  f.open(std::move(pane));
  // Cleared first so that the later check proves the editor asked for focus itself while settling.
  f.view.focused = false;
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"Shopping\nmilk\n\n");
  // 15 is the end of the shortened text: 9 for "Shopping" with its line break, 5 for "milk" with
  // its own, 1 for the blank line.
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(15));
  EXPECT_TRUE(f.view.focused);
  // Dropping the divider is a change of view only; opening a note must not count as editing it.
  EXPECT_TRUE(f.store.reported.isEmpty());
  EXPECT_EQ(f.editor->inputFormatters().removedDivider(), QStringLiteral("// ─ 3 Mar · 10:00 ─"));
  f.type(QStringLiteral("eggs"));
  // The divider comes back before the first text typed at the end.
  EXPECT_EQ(f.store.content.text, u"Shopping\nmilk\n\n// ─ 3 Mar · 10:00 ─\neggs");
}

// The blank line made ready for typing stays the editor's until typed into: an edit elsewhere
// reaches the store without it and with its own range; typing on the blank line gives it.
TEST(NoteEditorPipelineTest, TheBlankLineForTypingReachesTheStoreOnlyWhenTypedInto) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("Title\nbody\n");
  pane.readyToType = true;
  pane.focusOnOpen = true;
  f.open(std::move(pane));
  f.settle();
  // The editor adds one line break to the stored text. The rest of the test relies on it, so a
  // mismatch stops here.
  ASSERT_EQ(f.editor->value().text, u"Title\nbody\n\n");
  f.caret(5);
  f.type(QStringLiteral("!"));
  // The store gets "!" without the extra line break, while the editor goes on showing it.
  EXPECT_EQ(f.store.content.text, u"Title!\nbody\n");
  EXPECT_EQ(f.store.ranges.back(), (EditRange{5, 5, 6}));
  EXPECT_EQ(f.editor->value().text, u"Title!\nbody\n\n");
  // Text from elsewhere at the end: the blank line stays after it, still held.
  f.store.content.text = QStringLiteral("Title!\nbody\nmore");
  f.editor->configure([&] {
    NoteEditorPane next = f.editor->pane();
    next.text = f.store.content.text;
    return next;
  }());
  f.settle();
  // The new text has no line break at its end, so the one held by the editor follows "more" and
  // gives the line to type on.
  EXPECT_EQ(f.editor->value().text, u"Title!\nbody\nmore\n");
  f.caret(f.editor->value().text.size());
  f.type(QStringLiteral("x"));
  // The first character typed there hands over the held line break together with "x".
  EXPECT_EQ(f.store.content.text, u"Title!\nbody\nmore\nx");
}

TEST(NoteEditorPipelineTest, PlaceholderTitleIsSelectedOnOpen) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("New Note\n");
  pane.readyToType = true;
  pane.focusOnOpen = true;
  f.open(std::move(pane));
  f.settle();
  // 0..8 covers "New Note" but not its line break, so typing replaces the title and leaves the
  // line in place.
  EXPECT_EQ(f.editor->value().selection, EditorSelection::range(0, 8));
}

// A change away from the caret (a command rewriting the start, a cell typed into) still
// reaches the store with the range of what really changed.
TEST(NoteEditorPipelineTest, EditRangeComesFromTheTextNotTheCaret) {
  EditorFixture f;
  f.open(QStringLiteral("abc\ndef"));
  f.caret(7);
  // The caret is at the very end, 8, while "Z" went in at 0; a range guessed from the caret would
  // be wrong.
  f.editor->setValue(EditorTextValue::withCaret(QStringLiteral("Zabc\ndef"), 8));
  EXPECT_EQ(f.store.ranges.back(), (EditRange{0, 0, 1}));
  // Here the caret is at 0 and the change is "e" to "Q" at 6, so one character is replaced: start
  // 6, old end 7, new end 7.
  f.editor->setValue({QStringLiteral("Zabc\ndQf"), EditorSelection::caret(0), {-1, -1}});
  EXPECT_EQ(f.store.ranges.back(), (EditRange{6, 7, 7}));
}

// Property: every range handed to the store rebuilds the new text from the last reported one.
TEST(NoteEditorPipelineTest, EveryEditRangeFitsTheReportedTexts) {
  EditorFixture f;
  f.open(QStringLiteral("one\ntwo\nthree"));
  // The fixed seed repeats the same edits, so a failure can be run again.
  QRandomGenerator random(24);
  QString lastReported = f.editor->reportedText();
  for (int round = 0; round < 400; ++round) {
    QString text = f.editor->value().text;
    const qsizetype a = random.bounded(int(text.size() + 1));
    // Deletes up to three characters, cut off at the end of the text. With up to two inserted, a
    // round can be an insertion, a deletion, a replacement or no change.
    const qsizetype d = std::min(text.size(), a + random.bounded(4));
    const QString inserted = QString(random.bounded(3), QChar(u'a' + random.bounded(3)));
    text.replace(a, d - a, inserted);
    // The caret lands anywhere, not necessarily at the change.
    const qsizetype caret = random.bounded(int(text.size() + 1));
    const qsizetype before = f.store.ranges.size();
    f.editor->setValue(EditorTextValue::withCaret(text, caret));
    // Nothing was reported, so lastReported must stay as it is: the next range is measured from
    // the last text the store received, not from the editor's last value.
    if (f.store.ranges.size() == before) continue;
    if (const std::optional<EditRange> r = f.store.ranges.back()) {
      const QString &now = f.store.reported.back();
      ASSERT_GE(r->start, 0);
      // What follows the change must be equally long in both texts. For "abc" to "aXc" with range
      // 1, 2, 2 it is 3 - 2 = 1 on either side.
      ASSERT_EQ(lastReported.size() - r->oldEnd, now.size() - r->newEnd);
      // Rebuilds the text instead of expecting a certain range, because several can be right: an
      // "a" added beside another "a" may be placed before or after it.
      ASSERT_EQ(lastReported.first(r->start) + now.sliced(r->start, r->newEnd - r->start) + lastReported.sliced(r->oldEnd),
                now);
    }
    // Also runs after a report without a range, since that text is the base for the next one.
    lastReported = f.store.reported.back();
  }
}

TEST(NoteEditorPipelineTest, ReadOnlyPaneDropsFocusAndReportsNothing) {
  EditorFixture f;
  f.open(QStringLiteral("abc"));
  NoteEditorPane pane = f.editor->pane();
  pane.readOnly = true;
  // The pane was opened editable, so this covers a note that turns read-only while it is open.
  f.editor->configure(pane);
  EXPECT_FALSE(f.view.focused);
  f.editor->removeAttachmentAt(0);
  f.editor->toggleChecklist();
  EXPECT_TRUE(f.store.reported.isEmpty());
}

// Random keys in markdown and plain notes with lists, tables, emphasis, formats and
// attachments, once the way the text field sends them now (the key's range with the proposal)
// and once as a bare value to compare: text, selection, spans, attachments, what reached the
// store and what undo gives back are the same.
TEST(NoteEditorPipelineTest, KnownRangeKeysMatchComparedValues) {
  const QStringList pieces = {u"- a\n"_s,    u"1. b\n"_s,        u"| a | b |\n|---|---|\n"_s, u"**bold** x\n"_s,
                              u"\n"_s,       u"plain words\n"_s, u"- [ ] task\n"_s,           u"☐ glyph\n"_s,
                              u"• item\n"_s, u"# h\n"_s};
  const QStringList typed = {u"a"_s, u" "_s, u"-"_s, u"\n"_s, u"*"_s, u"|"_s, u"["_s, u"]"_s, u"x"_s, u"/"_s};
  QRandomGenerator random(4141);
  for (int round = 0; round < 40; ++round) {
    QString start;
    for (int i = random.bounded(2, 8); i > 0; --i) start += pieces[random.bounded(int(pieces.size()))];
    // Every third round, starting with 0, is a plain note; the others are Markdown.
    const bool markdown = round % 3 != 0;
    // The pieces all end in a line break and at least two are joined, so indexOf finds one and the
    // attachment lands at the start of a line.
    const qsizetype at = start.indexOf(u'\n') + 1;
    start.insert(at, QChar(kAttachmentChar));
    NoteEditorPane pane;
    pane.noteId = u"n1"_s;
    pane.text = start;
    pane.markdownInNotes = markdown;
    pane.attachments = {image(at, "k1")};
    // Two blank pieces and the attachment character make a start of just 3 characters, so the
    // span's end is limited to the text.
    pane.formatSpans = {{0, std::min<qsizetype>(4, start.size()), NoteFormat::bold}};
    EditorFixture known;
    EditorFixture compared;
    // Each editor gets its own input rules, so state kept in one cannot leak into the other.
    known.open(pane, noteEditorServices(std::make_shared<markdown::MarkdownInputRules>(), nullptr));
    compared.open(pane, noteEditorServices(std::make_shared<markdown::MarkdownInputRules>(), nullptr));
    const auto same = [&](const char *what, int step) {
      const NoteEditorCore &a = *known.editor;
      const NoteEditorCore &b = *compared.editor;
      ASSERT_EQ(a.value(), b.value()) << what << " " << round << ":" << step;
      ASSERT_EQ(a.formatSpans(), b.formatSpans()) << what << " " << round << ":" << step;
      ASSERT_TRUE(upkeep::sameAttachments(a.attachments(), b.attachments())) << what << " " << round << ":" << step;
      ASSERT_EQ(known.store.content.text, compared.store.content.text) << what << " " << round << ":" << step;
      ASSERT_EQ(known.store.content.spans, compared.store.content.spans) << what << " " << round << ":" << step;
      // Compares all ranges reported so far, not just the last, so an extra or missing report
      // shows up as well.
      ASSERT_EQ(known.store.ranges, compared.store.ranges) << what << " " << round << ":" << step;
    };
    for (int step = 0; step < 30; ++step) {
      const EditorTextValue v = known.editor->value();
      const qsizetype n = v.text.size();
      if (random.bounded(5) == 0) {
        // The ends are drawn independently, so the selection may be collapsed or run backwards. It
        // is drawn once and given to both editors to keep them in step.
        const EditorSelection s = EditorSelection::range(random.bounded(int(n + 1)), random.bounded(int(n + 1)));
        known.editor->setSelection(s);
        compared.editor->setSelection(s);
        same("selection", step);
        continue;
      }
      const EditorSelection s = v.selection.isValid() ? v.selection : EditorSelection::caret(n);
      qsizetype from = s.start();
      qsizetype to = s.end();
      QString inserted;
      // One key in three deletes: a selection goes as a whole, a bare caret takes the character
      // before it, and at offset 0 nothing is removed.
      if (random.bounded(3) == 0) {
        if (from == to && from > 0) --from;
      } else {
        inserted = typed[random.bounded(int(typed.size()))];
      }
      EditorTextValue proposed = v.replaceRange({from, to}, inserted);
      // The field's road: formatters told the range, then the core takes the value with it.
      const ChangedRange range{from, to, from + inserted.size()};
      const EditorTextValue formatted = known.editor->runFormatters(v, proposed, range);
      // A shared buffer tells, without comparing characters, that the formatters left the text
      // alone. Once they rewrite it, the key's range no longer describes the change, so the value
      // goes in without one.
      if (formatted.text.isSharedWith(proposed.text)) {
        known.editor->setValueWithin(formatted, range);
      } else {
        known.editor->setValue(formatted);
      }
      const EditorTextValue before = compared.editor->value();
      compared.editor->setValue(
          compared.editor->runFormatters(before, EditorTextValue{QString(proposed.text.data(), proposed.text.size()),
                                                                 proposed.selection, proposed.composing}));
      same("key", step);
    }
    for (int step = 0; step < 10; ++step) {
      // Both the result of undo and the state after it must agree, also if the history runs out
      // before ten steps.
      ASSERT_EQ(known.editor->undo(), compared.editor->undo()) << round << ":" << step;
      same("undo", step);
    }
  }
}

}  // namespace
}  // namespace tuvo
