// The editor's spell suggestions as its text field draws them.
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/editor/fake_spell_checker.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using testing::FakeSpellChecker;

// The editor's suggestions reach its text field as wavy lines under their words: asked for
// when the editor is first shown, dropped by typing until the answer for the new text, and
// cleared without asking when spell checking is turned off.
TEST(SpellRefreshInEditor, SuggestionsAreDrawnUnderTheirWordsWhileCheckingIsOn) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakeSpellChecker checker{scheduler};
  NoteEditorPane pane;
  pane.noteId = u"n"_s;
  pane.text = u"Helo there\n"_s;
  NoteEditorContext context;
  context.scheduler = &scheduler;
  context.spellCheck = &checker;
  NoteEditor editor(std::move(pane), context);
  editor.resize(600, 400);
  editor.show();
  (void)QTest::qWaitForWindowExposed(&editor, 1000);
  const auto answered = [&] {
    settleEvents();
    scheduler.advance(200ms);
    settleEvents();
    editor.rebuildNow();
  };
  answered();
  EditorTextField &field = editor.textField();
  EXPECT_EQ(checker.requests, 1) << "asked once the editor knows its surroundings' language";
  EXPECT_EQ(field.spellMarks(), (QList<TextRange>{{0, 4}}));

  field.setSelection(markdown::EditorSelection::caret(field.text().size()), SelectionCause::keyboard);
  field.insertText(u"x"_s);
  settleEvents();
  editor.rebuildNow();
  EXPECT_TRUE(field.spellMarks().isEmpty()) << "the marks were for the old text";
  answered();
  EXPECT_EQ(field.spellMarks(), (QList<TextRange>{{0, 4}})) << "the same answer for the new text draws them again";

  const int asked = checker.requests;
  NoteEditorPane off = editor.pane();
  off.spellCheck = false;
  editor.setPane(off);
  answered();
  EXPECT_TRUE(field.spellMarks().isEmpty());
  EXPECT_EQ(checker.requests, asked) << "turning checking off asks nothing";
}

}  // namespace
}  // namespace tuvo
