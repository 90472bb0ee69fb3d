// The note document through the whole editor in a real window: random edits keep the
// text field, the styling and the core on one text with the parse of it, and find in note
// follows edits and its keys.
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/find_in_note_state.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/find_in_note_bar.h"
#include "editor/note/views/note_editor.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The store's side: what the editor reported, and changes made "on another device".
struct DocumentStore {
  // Holds the last text, spans and attachments the editor reported. The pane's callbacks point at
  // this object, so it must outlive the editor; the tests declare it first for that reason.
  NoteContent content;
  int reports = 0;

  NoteEditorPane pane(const QString &text) {
    content = {{}, text, {}};
    NoteEditorPane p;
    p.noteId = u"doc"_s;
    p.text = text;
    p.markdownInNotes = true;
    p.readyToType = false;
    p.dailySeparators = false;
    p.focusOnOpen = true;
    p.onChanged = [this](const QString &t, const QList<FormatSpan> &spans, const QList<Attachment> &attachments,
                         std::optional<EditRange>) {
      content = {attachments, t, spans};
      ++reports;
    };
    // Hands back a copy of what the store holds now, which can be newer than the text the pane was
    // opened with.
    p.currentContent = [this] { return std::optional<NoteContent>(content); };
    return p;
  }
};

// Shows the editor and brings it to a settled state before a test sends keys. The palette goes in
// before the editor is built, and the body is rebuilt at once so the field is ready to take the
// focus.
std::unique_ptr<NoteEditor> showDocumentEditor(NoteEditorPane pane) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  auto editor = std::make_unique<NoteEditor>(std::move(pane));
  editor->resize(640, 480);
  editor->show();
  editor->activateWindow();
  (void)QTest::qWaitForWindowActive(editor.get(), 1000);
  settleEvents();
  editor->rebuildNow();
  editor->textField().setFocus();
  settleEvents();
  return editor;
}

// The lists the styling reads, compared one by one for a readable failure.
void expectSameParse(const markdown::MarkdownSpans &a, const markdown::MarkdownSpans &b, int step) {
  // Uses EXPECT rather than ASSERT, so one run reports each list that differs, along with the step
  // that caused it.
  EXPECT_EQ(a.spans, b.spans) << "step " << step;
  EXPECT_EQ(a.links, b.links) << "step " << step;
  EXPECT_EQ(a.blocks, b.blocks) << "step " << step;
  EXPECT_EQ(a.conceals, b.conceals) << "step " << step;
  EXPECT_EQ(a.listItems, b.listItems) << "step " << step;
  EXPECT_EQ(a.linePrefixes, b.linePrefixes) << "step " << step;
  EXPECT_EQ(a.codeBlockRanges, b.codeBlockRanges) << "step " << step;
}

// After each random action the field, the controller, the core and the store must hold the same
// text, and the controller's parse must equal one made from scratch.
TEST(NoteDocumentEditorTest, RandomEditsKeepEveryViewOnTheDocument) {
  DocumentStore store;
  auto editor = showDocumentEditor(store.pane(u"Groceries\n\n- milk\n- bread\n\nPlan **the** trip\n```\ncode\n```\n"_s));
  EditorTextField &field = editor->textField();
  NoteEditorCore &core = editor->core();
  markdown::NoteTextController &controller = editor->controller();
  // A fixed seed gives the same sequence of draws on each run, so a reported step number can be
  // reached again.
  QRandomGenerator random(4141);
  const QString typed = u"ab #*-`x \n"_s;
  quint64 revision = core.document().revision();
  for (int step = 0; step < 160; ++step) {
    const QString before = core.value().text;
    // Drawn from 0 to 99, so the bounds below act as percentages: 45 typing, 13 backspace, 6
    // inserting several lines, 10 undo, 6 redo, 14 moving the caret and 6 a remote change.
    const int action = random.bounded(100);
    if (action < 45) {
      const QChar c = typed[random.bounded(int(typed.size()))];
      // A line break is sent as the Return key, so it takes the editor's own Enter handling
      // instead of arriving as a typed character.
      if (c == u'\n') {
        QTest::keyClick(&field, Qt::Key_Return);
      } else {
        QTest::keyClicks(&field, QString(c));
      }
    } else if (action < 58) {
      QTest::keyClick(&field, Qt::Key_Backspace);
    } else if (action < 64) {
      field.insertText(u"pasted **words**\n- item"_s);
    } else if (action < 74) {
      QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    } else if (action < 80) {
      QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    } else if (action < 94) {
      const qsizetype n = core.value().text.size();
      // The bound is n + 1 because a caret may also stand after the last character; it also keeps
      // the bound above zero when the text is empty.
      field.setSelection(markdown::EditorSelection::caret(random.bounded(int(n + 1))), SelectionCause::tap);
    } else {
      // Another device put a line in front; the editor merges it.
      store.content.text = u"remote\n"_s + store.content.text;
      // The store already holds the remote text when the pane is set, so both sources the editor
      // can read, the pane's text and currentContent, agree.
      NoteEditorPane pane = editor->pane();
      pane.text = store.content.text;
      editor->setPane(std::move(pane));
    }
    settleEvents();
    const QString &text = core.value().text;
    // Stops the test here, since comparing selections or parses of differing texts would only add
    // noise.
    ASSERT_EQ(field.text(), text) << "step " << step;
    ASSERT_EQ(controller.text(), text) << "step " << step;
    EXPECT_EQ(field.selection().base, core.value().selection.base) << "step " << step;
    EXPECT_EQ(field.selection().extent, core.value().selection.extent) << "step " << step;
    EXPECT_EQ(store.content.text, text) << "step " << step;
    const quint64 now = core.document().revision();
    // The revision has to move exactly when the text does: a caret move or an undo with nothing to
    // undo must leave it alone.
    EXPECT_EQ(now != revision, text != before) << "step " << step;
    revision = now;
    // Compares the parse the controller kept through the edits with a fresh parse of the same
    // text.
    expectSameParse(controller.wholeParse(text)->spans(), *markdown::parseMarkdownSpans(text), step);
  }
}

TEST(NoteDocumentEditorTest, CtrlFOpensFindAndItsKeysAndEditsFollow) {
  DocumentStore store;
  auto editor = showDocumentEditor(store.pane(u"tea\ncoffee tea\ntea"_s));
  EditorTextField &field = editor->textField();
  ASSERT_TRUE(field.hasFocus());
  QTest::keyClick(&field, Qt::Key_F, Qt::ControlModifier);
  settleEvents();
  FindInNoteBar *bar = editor->findBar();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(bar->field().hasFocus());
  QTest::keyClicks(&bar->field(), u"tea"_s);
  settleEvents();
  FindInNoteState &find = *editor->core().findState();
  ASSERT_EQ(find.matches().size(), 3);

  // F3 steps from the text as well, without the bar focused.
  field.setFocus();
  settleEvents();
  const int first = find.current();
  QTest::keyClick(&field, Qt::Key_F3);
  // Steps wrap around the three matches: from index 2 the next is 0.
  EXPECT_EQ(find.current(), (first + 1) % 3);
  QTest::keyClick(&field, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(find.current(), first);

  // An edit moves the matches with the text.
  field.setSelection(markdown::EditorSelection::caret(0), SelectionCause::tap);
  QTest::keyClicks(&field, u"tea "_s);
  settleEvents();
  ASSERT_EQ(find.matches().size(), 4);
  // The text now starts with "tea tea", so the typed word is the match at [0, 3) and the former
  // first match has moved from [0, 3) to [4, 7).
  EXPECT_EQ(find.matches()[1], (markdown::TextRange{4, 7}));

  // Ctrl+F again refocuses the query; closing selects the current match.
  QTest::keyClick(&field, Qt::Key_F, Qt::ControlModifier);
  settleEvents();
  EXPECT_TRUE(bar->field().hasFocus());
  // Copied before closing, to be compared with the selection that closing leaves behind.
  const markdown::TextRange match = *find.currentMatch();
  editor->closeFind();
  settleEvents();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(editor->core().value().selection, markdown::EditorSelection::range(match.start, match.end));
  EXPECT_TRUE(field.hasFocus());
  QTest::keyClick(&field, Qt::Key_F3);
  // The first F3 after closing stays on the match that was just selected instead of stepping past
  // it.
  EXPECT_EQ(find.currentMatch(), match);
}

// Types three words in one go and expects each undo to take back one word.
TEST(NoteDocumentEditorTest, UndoTakesBackWordsNotCharacters) {
  DocumentStore store;
  auto editor = showDocumentEditor(store.pane(u"Start\n"_s));
  EditorTextField &field = editor->textField();
  const QString base = editor->core().value().text;
  QTest::keyClicks(&field, u"alpha beta gamma"_s);
  settleEvents();
  ASSERT_EQ(editor->core().value().text, base + u"alpha beta gamma"_s);
  // The space after a word belongs to that word's step, so the first undo removes "gamma" and
  // leaves "alpha beta " with its trailing space.
  const QStringList expected = {base + u"alpha beta "_s, base + u"alpha "_s, base};
  for (const QString &text : expected) {
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    settleEvents();
    EXPECT_EQ(editor->core().value().text, text);
    EXPECT_EQ(field.text(), text);
  }
  // One redo from the base text brings back only the first word and its space.
  QTest::keyClick(&field, Qt::Key_Y, Qt::ControlModifier);
  settleEvents();
  EXPECT_EQ(field.text(), base + u"alpha "_s);
}

}  // namespace
}  // namespace tuvo
