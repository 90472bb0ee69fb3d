#include "testing/attachment_text.h"
#include "testing/editor/note_editor_test_support.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace tuvo {
namespace {

using testing::EditorFixture;

Attachment image(qsizetype offset, const char *key) {
  return Attachment(offset, QStringLiteral("hash-%1").arg(QLatin1String(key)), QByteArray(key), QStringLiteral("image/png"),
                    10, std::nullopt, ImageAttachment{});
}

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
    std::optional<bool> pendingBold;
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
  for (const Case &c : cases) {
    EditorFixture f;
    NoteEditorPane pane;
    pane.text = QStringLiteral("hello world");
    pane.formatSpans = {{6, 11, NoteFormat::bold}};
    pane.markdownInNotes = false;
    f.open(std::move(pane));
    f.caret(c.caret);
    if (c.pendingBold) f.editor->setPendingToggle(NoteFormat::bold, *c.pendingBold);
    f.type(QStringLiteral("x"));
    EXPECT_EQ(spansOf(f.editor->formatSpans(), NoteFormat::bold), c.expectedBold) << c.name;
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
  EXPECT_TRUE(f.editor->formatSpans().isEmpty());
}

TEST(NoteEditorPipelineTest, EnterOnAHeadingGivesSubtitle) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("Title\nbody");
  pane.formatSpans = {{0, 5, NoteFormat::heading}};
  pane.markdownInNotes = false;
  f.open(std::move(pane));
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
  Attachment img = image(2, "k1").withWidthFactor(0.5);
  pane.attachments = {img};
  f.open(std::move(pane));
  f.caret(4);
  f.editor->commitEdit(EditorTextValue::withCaret(QStringLiteral("a\nb"), 2));  // the media line deleted
  EXPECT_TRUE(f.editor->attachments().isEmpty());
  EXPECT_EQ(f.editor->removedAttachments().size(), 1);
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
  EXPECT_EQ(f.editor->attachments().front().offset(), 6);
}

TEST(NoteEditorPipelineTest, ChangeMadeElsewhereIsMergedAndTheCaretStays) {
  EditorFixture f;
  f.open(QStringLiteral("abc"));
  f.caret(3);
  f.store.content.text = QStringLiteral("Xabc");  // another device
  f.type(QStringLiteral("d"));
  ASSERT_FALSE(f.store.reported.isEmpty());
  EXPECT_EQ(f.store.reported.back(), u"Xabcd");
  EXPECT_EQ(f.store.ranges.back(), std::nullopt);
  EXPECT_TRUE(f.editor->reconcilePending());
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"Xabcd");
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(5));
  EXPECT_FALSE(f.editor->reconcilePending());
  // The next keystroke is an ordinary report with a range again.
  f.type(QStringLiteral("e"));
  EXPECT_EQ(f.store.reported.back(), u"Xabcde");
  EXPECT_EQ(f.store.ranges.back(), (EditRange{5, 5, 6}));
}

TEST(NoteEditorPipelineTest, MergeWaitsForTheCompositionUnlessItTouchesNothingBefore) {
  EditorFixture f;
  f.open(QStringLiteral("abc"));
  f.caret(3);
  f.store.content.text = QStringLiteral("Xabc");
  // Composing "d" at the end: the merged report goes out, the editor keeps its text.
  f.editor->commitEdit({QStringLiteral("abcd"), EditorSelection::caret(4), {3, 4}});
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"abcd");
  EXPECT_TRUE(f.editor->reconcilePending());
  f.editor->commitEdit({QStringLiteral("abcd"), EditorSelection::caret(4), {-1, -1}});  // committed
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"Xabcd");
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(5));

  // A change after the composition is applied at once.
  EditorFixture g;
  g.open(QStringLiteral("abc def"));
  g.caret(3);
  g.editor->commitEdit({QStringLiteral("abcx def"), EditorSelection::caret(4), {3, 4}});
  g.store.content.text = QStringLiteral("abcx defY");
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
  services.slashQueryMatches = [](const QString &query, bool, bool) {
    return QStringLiteral("table").startsWith(query);
  };
  f.open(std::move(pane), std::move(services));
  f.caret(2);
  for (const QString &c : {QStringLiteral("/"), QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("b")}) {
    f.type(c);
  }
  EXPECT_EQ(f.editor->value().text, u"a\n/tab");
  for (const QString &reported : f.store.reported) EXPECT_FALSE(reported.contains(u'/')) << reported.toStdString();
  EXPECT_EQ(f.store.content.text, u"a\n");
  f.editor->slashMenuClosed(true);  // Escape: the query stays as text and is told
  EXPECT_EQ(f.store.content.text, u"a\n/tab");

  EditorFixture g;
  NoteEditorPane other;
  other.text = QStringLiteral("a\n");
  NoteEditorServices none;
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
  f.view.focused = false;
  f.settle();
  EXPECT_EQ(f.editor->value().text, u"Shopping\nmilk\n\n");
  EXPECT_EQ(f.editor->value().selection, EditorSelection::caret(15));
  EXPECT_TRUE(f.view.focused);
  EXPECT_TRUE(f.store.reported.isEmpty());
  EXPECT_EQ(f.editor->inputFormatters().removedDivider(), QStringLiteral("// ─ 3 Mar · 10:00 ─"));
  f.type(QStringLiteral("eggs"));
  // The divider comes back before the first text typed at the end.
  EXPECT_EQ(f.store.content.text, u"Shopping\nmilk\n\n// ─ 3 Mar · 10:00 ─\neggs");
}

TEST(NoteEditorPipelineTest, PlaceholderTitleIsSelectedOnOpen) {
  EditorFixture f;
  NoteEditorPane pane;
  pane.text = QStringLiteral("New Note\n");
  pane.readyToType = true;
  pane.focusOnOpen = true;
  f.open(std::move(pane));
  f.settle();
  EXPECT_EQ(f.editor->value().selection, EditorSelection::range(0, 8));
}

// A change away from the caret (a command rewriting the start, a cell typed into) still
// reaches the store with the range of what really changed.
TEST(NoteEditorPipelineTest, EditRangeComesFromTheTextNotTheCaret) {
  EditorFixture f;
  f.open(QStringLiteral("abc\ndef"));
  f.caret(7);
  f.editor->setValue(EditorTextValue::withCaret(QStringLiteral("Zabc\ndef"), 8));
  EXPECT_EQ(f.store.ranges.back(), (EditRange{0, 0, 1}));
  f.editor->setValue({QStringLiteral("Zabc\ndQf"), EditorSelection::caret(0), {-1, -1}});
  EXPECT_EQ(f.store.ranges.back(), (EditRange{6, 7, 7}));
}

// Property: every range handed to the store rebuilds the new text from the last reported one.
TEST(NoteEditorPipelineTest, EveryEditRangeFitsTheReportedTexts) {
  EditorFixture f;
  f.open(QStringLiteral("one\ntwo\nthree"));
  QRandomGenerator random(24);
  QString lastReported = f.editor->reportedText();
  for (int round = 0; round < 400; ++round) {
    QString text = f.editor->value().text;
    const qsizetype a = random.bounded(int(text.size() + 1));
    const qsizetype d = std::min(text.size(), a + random.bounded(4));
    const QString inserted = QString(random.bounded(3), QChar(u'a' + random.bounded(3)));
    text.replace(a, d - a, inserted);
    // The caret lands anywhere, not necessarily at the change.
    const qsizetype caret = random.bounded(int(text.size() + 1));
    const qsizetype before = f.store.ranges.size();
    f.editor->setValue(EditorTextValue::withCaret(text, caret));
    if (f.store.ranges.size() == before) continue;
    if (const std::optional<EditRange> r = f.store.ranges.back()) {
      const QString &now = f.store.reported.back();
      ASSERT_GE(r->start, 0);
      ASSERT_EQ(lastReported.size() - r->oldEnd, now.size() - r->newEnd);
      ASSERT_EQ(lastReported.first(r->start) + now.sliced(r->start, r->newEnd - r->start) + lastReported.sliced(r->oldEnd),
                now);
    }
    lastReported = f.store.reported.back();
  }
}

TEST(NoteEditorPipelineTest, ReadOnlyPaneDropsFocusAndReportsNothing) {
  EditorFixture f;
  f.open(QStringLiteral("abc"));
  NoteEditorPane pane = f.editor->pane();
  pane.readOnly = true;
  f.editor->configure(pane);
  EXPECT_FALSE(f.view.focused);
  f.editor->removeAttachmentAt(0);
  f.editor->toggleChecklist();
  EXPECT_TRUE(f.store.reported.isEmpty());
}

}  // namespace
}  // namespace tuvo
