// The assistant panel, the menu-bar panel and the tasks' comparison card in the whole
// application offscreen, as assistive technology, the screen and the keyboard meet them.
#include "app/views/testdata/app_keys_fixture.h"

#include "ai/views/assistant_panel.h"
#include "ui/home/workspace_task_comparison.h"

#include <QAccessible>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>


using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using AppSeamsPanelsTest = AppKeysTest;

// How many pixels two pictures of the same view differ in; every pixel when one is empty.
int differingPixels(const QImage &a, const QImage &b) {
  if (a.isNull() || b.isNull() || a.size() != b.size()) return a.isNull() || b.isNull() ? 0 : a.width() * a.height();
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

// Beside the empty add field, ← and → pick between the two tasks on show; once the field holds
// text they move its caret.
TEST_F(AppSeamsPanelsTest, TheArrowsPickOnTheComparisonCardBesideTheEmptyAddField) {
  HomeWorkspace *home = app->home();
  for (const QString &task : {u"water the plants"_s, u"call the bank"_s, u"book the train"_s}) {
    home->showTasksAndAdd(task);
    spinEvents(60);
  }
  WorkspaceTaskComparison comparison(*home);
  ASSERT_TRUE(spinUntil([&] { return comparison.currentTaskPair().has_value(); }));
  // The add field has the keys, as after adding a task with it.
  QLineEdit *field = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    field = app->window()->findChild<QLineEdit *>(u"tasks-add-field"_s);
    return field && field->isVisible();
  }));
  field->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
  ASSERT_TRUE(field->text().isEmpty());
  const TaskPairChoice first = *comparison.currentTaskPair();

  QTest::keyClicks(field, u"milk"_s);
  pressInFocus(Qt::Key_Left, Qt::NoModifier);
  ASSERT_TRUE(comparison.currentTaskPair());
  EXPECT_EQ(comparison.currentTaskPair()->rightId, first.rightId) << "a key of the field's text picked";
  EXPECT_EQ(field->cursorPosition(), 3);
  field->clear();

  pressInFocus(Qt::Key_Right, Qt::NoModifier);
  ASSERT_TRUE(comparison.currentTaskPair());
  const TaskPairChoice second = *comparison.currentTaskPair();
  EXPECT_EQ(second.leftId, first.rightId);
  pressInFocus(Qt::Key_Left, Qt::NoModifier);
  EXPECT_FALSE(comparison.currentTaskPair());
  EXPECT_TRUE(field->hasFocus());
}

// The assistant's ask box is a text field with a name to assistive technology, under every scope
// of its question.
TEST_F(AppSeamsPanelsTest, TheAskBoxIsANamedTextFieldToAssistiveTechnology) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  for (const bool withNote : {true, false}) {
    SCOPED_TRACE(withNote ? "about the note" : "about all notes");
    app->home()->openAssistant(std::nullopt, withNote);
    AssistantPanel *panel = nullptr;
    ASSERT_TRUE(spinUntil([&] {
      for (AssistantPanel *p : app->window()->findChildren<AssistantPanel *>()) {
        if (p->isVisible()) panel = p;
      }
      return panel != nullptr;
    }));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(panel->field());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_NE(face->editableTextInterface(), nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), u"Ask Tuvo AI"_s);
    EXPECT_EQ(face->text(QAccessible::Description), panel->field()->placeholderText());
    app->home()->assistantPanel().close();
    const QPointer<AssistantPanel> closing(panel);
    spinUntil([&] { return closing.isNull() || !closing->isVisible(); });
  }
}

// The menu-bar panel's capture field draws its hint and what is typed on its 20 px line in 14 px
// text, in the Notes tab and the Tasks tab.
TEST_F(AppSeamsPanelsTest, TheMenuBarPanelsCaptureFieldDrawsItsHintAndText) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  ASSERT_NE(focusedEditorOf(id), nullptr);
  pressInFocus(Qt::Key_Space, Qt::AltModifier | Qt::ShiftModifier);
  QPlainTextEdit *field = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (auto *f = w->findChild<QPlainTextEdit *>(u"menu-bar-field"_s)) field = f;
    }
    return field != nullptr && field->isVisible();
  }));
  for (const QString &hint : {u"Write a note…"_s, u"Add a task…"_s}) {
    SCOPED_TRACE(hint.toStdString());
    if (hint != field->placeholderText()) QTest::keyClick(field, Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return field->placeholderText() == hint; })) << field->placeholderText().toStdString();
    EXPECT_EQ(QFontInfo(field->font()).pixelSize(), 14);
    EXPECT_GE(field->viewport()->height(), 20) << "no room for the line";
    // More pixels than a caret's: the words themselves.
    const QImage withHint = field->viewport()->grab().toImage();
    field->setPlaceholderText(QString());
    const QImage bare = field->viewport()->grab().toImage();
    field->setPlaceholderText(hint);
    EXPECT_GT(differingPixels(withHint, bare), 40) << "the hint draws nothing";
    QTest::keyClicks(field, u"Buy milk"_s);
    spinEvents(50);
    EXPECT_GT(differingPixels(field->viewport()->grab().toImage(), bare), 40) << "the typed text draws nothing";
    field->clear();
  }
}

}  // namespace
}  // namespace tuvo
