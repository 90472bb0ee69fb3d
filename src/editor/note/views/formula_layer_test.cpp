// Formulas typeset in the real editor beside a calculation result.
#include "calc/notes/calc_environment.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/tex/tex_typesetter.h"
#include "editor/note/views/calc_result_chip.h"
#include "editor/note/views/formula_layer.h"
#include "editor/note/views/note_editor.h"
#include "testing/app_process.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const QString kFormulaNote = u"Formulas\n\nA fraction:\n$$\n\\frac{a}{b}\n$$\nThe square $x^2$ grows fast.\n\n10 m in ft\n"_s;

struct FormulaEditor {
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<NoteEditor> editor;

  FormulaEditor(const QString &text, UiThemePtr theme) {
    installToolkitPalette(toToolkitTheme(theme));
    NoteEditorPane pane;
    pane.noteId = u"formulas"_s;
    pane.text = text;
    pane.paperStyle = PaperStyle::plain;
    NoteEditorContext context;
    context.scheduler = &scheduler;
    context.theme = theme;
    context.calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
    context.calcScanner = std::make_shared<CalcLineScanner>(context.calculator->catalogue());
    editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(720, 520);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    settle();
  }
  void settle() {
    settleEvents();
    editor->rebuildNow();
    settleEvents();
    editor->repaint();
  }
  [[nodiscard]] FormulaLayer *layer() const { return editor->findChild<FormulaLayer *>(u"note-formulas"_s); }
};

TEST(FormulaLayer, TypesetsBothFormulasBesideAResultChipLightAndDark) {
  const QString outDir = QStringLiteral(TUVO_ARTEFACT_DIR);
  ASSERT_TRUE(QDir().mkpath(outDir));
  for (const bool dark : {false, true}) {
    FormulaEditor s(kFormulaNote, dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight());
    ASSERT_NE(s.layer(), nullptr);
    // The engine answers from its thread; until then the formulas show their source.
    waitUntil([&] {
      s.settle();
      return s.layer()->drawnTypeset() >= 2;
    });
    EXPECT_EQ(s.layer()->drawnSource(), 0);
    EXPECT_FALSE(s.editor->findChildren<CalcResultChip *>().isEmpty());
    const QString path = outDir + (dark ? u"/formulas-dark.png"_s : u"/formulas-light.png"_s);
    EXPECT_TRUE(s.editor->grab().save(path));
  }
}

TEST(FormulaLayer, UnreadableFormulaShowsItsSource) {
  FormulaEditor s(u"Bad $\\frac{a$ and good $y_1$ here\n"_s, ThemePalettes::riverbankLight());
  waitUntil([&] {
    s.settle();
    return s.layer()->drawnTypeset() >= 1;
  });
  // The broken formula either stays plain text or draws its own source.
  EXPECT_EQ(s.editor->textField().text(), u"Bad $\\frac{a$ and good $y_1$ here\n"_s);
}

// Formulas are outside input: none of these reaches a drawing, each ends as its source, and the
// note's good formula still lands.
TEST(FormulaLayer, RefusedAndHostileFormulasEndAsSourceWithoutAHang) {
  const struct {
    const char *name;
    QString formula;
    bool drawnAsSource;  // handed to the engine and refused, rather than left as text
  } cases[] = {
      {"100 KB", QString(100 * 1024, u'x'), false},
      {"10 000 nested braces", QString(10000, u'{') + u'x' + QString(10000, u'}'), false},
      {"self-expanding macro", u"\\def\\x{\\x}\\x"_s, true},
      {"doubling macro", u"\\def\\x{\\x\\x}\\x"_s, true},
      {"unknown command", u"\\nosuchcommand x"_s, true},
      {"missing argument", u"\\frac{a}"_s, true},
      {"unbalanced braces", u"\\frac{a"_s, false},
  };
  // The editors share one engine while it lives: it loads once for all cases.
  const std::shared_ptr<TexTypesetter> engine = TexTypesetter::shared();
  for (const auto &c : cases) {
    const QString text = u"Hostile $"_s + c.formula + u"$ then $y_1$\n"_s;
    QElapsedTimer timer;
    timer.start();
    FormulaEditor s(text, ThemePalettes::riverbankLight());
    // The good formula is asked after the hostile one: once it is drawn, both were answered.
    // A hang never ends; the bound is wide because a loaded machine may be slow.
    while (timer.elapsed() < 60000) {
      s.settle();
      if (s.layer()->drawnTypeset() >= 1) break;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(s.layer()->drawnTypeset(), 1) << c.name;
    EXPECT_EQ(s.layer()->drawnSource(), c.drawnAsSource ? 1 : 0) << c.name;
    EXPECT_EQ(s.editor->textField().text(), text) << c.name;
  }
}

// The application itself, on a settings file that opens a note holding formulas.
class FormulaAppProcessTest : public ::testing::Test, protected AppProcessHome {};

TEST_F(FormulaAppProcessTest, ANoteWithFormulasOpensAndIsKeptByteForByte) {
  if (!QFile::exists(program())) GTEST_SKIP() << "the application is not built";
  ASSERT_NO_FATAL_FAILURE(prepareSelectedNote(u"formula-note"_s, kFormulaNote));
  // Long enough for the engine to load and the formulas to land.
  expectNoteKeptThroughARun(u"formula-note"_s, kFormulaNote, 3000);
}

}  // namespace
}  // namespace tuvo
