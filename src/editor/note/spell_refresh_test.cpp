#include "editor/note/spell_refresh.h"

#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Answers the latest request 180 ms after it with a mark over the text's first word.
class FakeSpellChecker final : public SpellCheckLookup {
public:
  explicit FakeSpellChecker(Scheduler &scheduler) : m_scheduler(scheduler) {}
  void fetch(const QString &, const QString &text, std::function<void(Answer)> done) override {
    ++requests;
    if (m_pending) std::exchange(m_pending, nullptr)(std::nullopt);
    m_pending = std::move(done);
    m_timer = m_scheduler.schedule(180ms, nullptr, [this, text] {
      ++answers;
      const qsizetype word = text.indexOf(u' ');
      std::exchange(m_pending, nullptr)(QList<SpellMark>{{{0, word < 0 ? text.size() : word}, {text.left(word)}}});
    });
  }
  int requests = 0;
  int answers = 0;

private:
  Scheduler &m_scheduler;
  std::function<void(Answer)> m_pending;
  TimerHandle m_timer;
};

class SpellRefreshTest : public ::testing::Test {
protected:
  SpellRefresh::Ports ports() {
    return {[this] { return text; },
            [] { return true; },
            [this] { return editable; },
            [this] { return on; },
            [] { return std::optional<QString>(u"en_GB"_s); },
            [this] { ++rebuilds; }};
  }
  void type(const QString &next) {
    text = next;
    refresh.refresh();
  }
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakeSpellChecker checker{scheduler};
  QString text;
  bool editable = true;
  bool on = true;
  int rebuilds = 0;
  SpellRefresh refresh{checker, ports()};
};

TEST_F(SpellRefreshTest, ThreeQuickChangesGiveOneAnswerForTheLastText) {
  type(u"teh"_s);
  scheduler.advance(60ms);
  type(u"teh cat"_s);
  scheduler.advance(60ms);
  type(u"tehh cat"_s);
  scheduler.advance(180ms);
  EXPECT_EQ(checker.answers, 1);
  ASSERT_EQ(refresh.suggestions().size(), 1);
  EXPECT_EQ(refresh.suggestions()[0].words, QStringList{u"tehh"_s});
  EXPECT_EQ(rebuilds, 1);
}

TEST_F(SpellRefreshTest, OffOrEmptyClearsWithoutAsking) {
  type(u"teh cat"_s);
  scheduler.advance(180ms);
  ASSERT_FALSE(refresh.suggestions().isEmpty());
  on = false;
  type(u"teh cat!"_s);
  EXPECT_TRUE(refresh.suggestions().isEmpty());
  EXPECT_EQ(checker.requests, 1);
  on = true;
  type(u"teh cat"_s);
  scheduler.advance(180ms);
  ASSERT_FALSE(refresh.suggestions().isEmpty());
  type(QString());
  EXPECT_TRUE(refresh.suggestions().isEmpty());
  EXPECT_EQ(checker.requests, 2) << "an empty note asks nothing";
  const int before = rebuilds;
  type(QString());
  EXPECT_EQ(rebuilds, before) << "nothing to clear, no rebuild";
}

TEST_F(SpellRefreshTest, AnAnswerForAnOlderTextIsDropped) {
  type(u"teh cat"_s);
  text = u"the cat"_s;  // changed without a refresh yet (a merge from outside)
  scheduler.advance(180ms);
  EXPECT_EQ(checker.answers, 1);
  EXPECT_TRUE(refresh.suggestions().isEmpty());
  EXPECT_EQ(rebuilds, 0);
}

TEST_F(SpellRefreshTest, ReadOnlyDuringTheWaitDropsTheAnswer) {
  type(u"teh cat"_s);
  editable = false;
  scheduler.advance(180ms);
  EXPECT_TRUE(refresh.suggestions().isEmpty());
}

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
