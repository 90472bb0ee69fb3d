// The caret marker in a real editor: after five idle seconds at the caret's top centre,
// gone with a key, a scroll or a caret move; never while animations are off.
#include "editor/note/views/caret_marker_view.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/note_editor.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/popover_card.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// An editor with the focus and a caret at rest, on a clock that the tests advance by hand. The
// scheduler is declared before the editor so that it outlives it.
struct IdleEditor {
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<NoteEditor> editor;

  IdleEditor() {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    NoteEditorPane pane;
    pane.noteId = u"n"_s;
    QString text = u"Title\n"_s;
    // Far more lines than fit in 400 px, so that there is something to scroll.
    for (int i = 0; i < 80; ++i) text += u"line "_s + QString::number(i) + u'\n';
    pane.text = text;
    NoteEditorContext context;
    context.scheduler = &scheduler;
    editor = std::make_unique<NoteEditor>(std::move(pane), context);
    editor->resize(500, 400);
    editor->show();
    (void)QTest::qWaitForWindowExposed(editor.get(), 1000);
    QApplication::setActiveWindow(editor.get());
    editor->textField().setFocus();
    settleEvents();
    editor->textField().setSelection(markdown::EditorSelection::caret(8), SelectionCause::tap);
    settleEvents();
  }
  [[nodiscard]] CaretMarkerView *marker() const { return editor->window()->findChild<CaretMarkerView *>(); }
};

TEST(CaretMarkerView, ShowsAfterIdleAtTheCaretAndGoesWithActivity) {
  IdleEditor s;
  ASSERT_TRUE(s.editor->textField().hasFocus());
  s.scheduler.advance(4900ms);
  EXPECT_FALSE(s.marker());
  // 4900 + 100 ms makes the five seconds exactly.
  s.scheduler.advance(100ms);
  ASSERT_TRUE(s.marker());
  EditorTextField &field = s.editor->textField();
  const QRectF caret = *field.caretRectFor({8, TextAffinity::Downstream});
  const QPoint top =
      field.viewport()->mapToGlobal(field.toViewport(QPointF(caret.center().x(), caret.top())).toPoint());
  // The anchor is kept in global coordinates, so the caret's top centre goes through the viewport
  // to the screen before comparing.
  EXPECT_EQ(s.marker()->anchor().toPoint(), top) << "the caret's top centre";

  // Shift types nothing and moves nothing, so it is the key press itself that takes the marker
  // away.
  QTest::keyClick(&field, Qt::Key_Shift);
  settleEvents();
  EXPECT_FALSE(s.marker()) << "a key";
  // A full five seconds again: activity starts the idle wait from zero.
  s.scheduler.advance(5s);
  ASSERT_TRUE(s.marker());
  field.scrollBy(20);
  settleEvents();
  EXPECT_FALSE(s.marker()) << "a scroll";
  s.scheduler.advance(5s);
  ASSERT_TRUE(s.marker());
  // Offset 3 is in the title, so the caret really moves.
  field.setSelection(markdown::EditorSelection::caret(3), SelectionCause::keyboard);
  settleEvents();
  EXPECT_FALSE(s.marker()) << "a caret move";
}

TEST(CaretMarkerView, NoneWhileAnimationsAreOff) {
  IdleEditor s;
  // The switch applies beyond this editor, so it is turned back on at the end for the tests that
  // follow.
  setAnimationsDisabled(true);
  // A second more than the marker would need.
  s.scheduler.advance(6s);
  EXPECT_FALSE(s.marker());
  setAnimationsDisabled(false);
}

}  // namespace
}  // namespace tuvo
