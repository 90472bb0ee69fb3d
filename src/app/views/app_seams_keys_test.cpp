// Keys at the seams between the window's bindings and the views that hold the focus, in the
// whole application offscreen: the keys go to whatever holds the focus in the real window.
#include "app/views/testdata/app_keys_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using AppSeamsKeysTest = AppKeysTest;

// With the caret in a note and nothing selected, the delete key acts on the note (outside a
// collection it goes to the archive) and types nothing.
TEST_F(AppSeamsKeysTest, TheDeleteKeyWithTheCaretInANoteActsOnTheNote) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  EditorTextField *field = focusedEditorOf(id);
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, u"Milk"_s);
  ASSERT_TRUE(spinUntil([&] { return bodyOf(id).startsWith(u"Milk"_s); }));
  const QString before = bodyOf(id);
  pressInFocus(Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(spinUntil([&] {
    const std::optional<Note> note = app->notes().findNote(id);
    return note && (*note)->archivedAt.has_value();
  }));
  EXPECT_EQ(bodyOf(id), before);
}

// A fresh note's selected title is cut by the delete key, and the note it emptied stays: the
// blank-note sweep does not take it away once the person moves on.
TEST_F(AppSeamsKeysTest, TheDeleteKeyCutsAFreshNotesSelectedTitleAndTheNoteStays) {
  const QStringList others = seedNotes(1);
  pressInFocus(Qt::Key_N, Qt::ControlModifier);
  const QString id = app->home()->activeNoteId();
  EditorTextField *field = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    field = qobject_cast<EditorTextField *>(QApplication::focusWidget());
    return field && !field->selection().isCollapsed();
  }));
  ASSERT_EQ(bodyOf(id), u"New Note\n"_s);
  pressInFocus(Qt::Key_Delete, Qt::ShiftModifier);
  ASSERT_TRUE(spinUntil([&] { return !bodyOf(id).contains(u"New Note"_s); })) << bodyOf(id).toStdString();
  const std::optional<Note> cut = app->notes().findNote(id);
  ASSERT_TRUE(cut.has_value());
  EXPECT_FALSE((*cut)->archivedAt.has_value());
  clickRow(others[0]);
  ASSERT_EQ(app->home()->activeNoteId(), others[0]);
  spinEvents(300);
  EXPECT_TRUE(app->notes().findNote(id).has_value()) << "the note the key emptied was thrown away";
}

// After a long paste the caret stands on screen at the end of what was pasted.
TEST_F(AppSeamsKeysTest, TheCaretIsOnScreenAfterALongPaste) {
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  EditorTextField *field = focusedEditorOf(id);
  ASSERT_NE(field, nullptr);
  QStringList lines;
  for (int i = 1; i <= 2001; ++i) lines.append(u"Line %1"_s.arg(i));
  QGuiApplication::clipboard()->setText(lines.join(u'\n'));
  pressInFocus(Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(spinUntil([&] { return bodyOf(id).contains(u"Line 2001"_s); }));
  spinEvents(300);
  const QRectF caret = field->cursorRectangle();
  EXPECT_TRUE(QRectF(field->viewport()->rect()).contains(caret.center()))
      << "the caret at " << caret.y() << " of a view " << field->viewport()->height() << " px high";
}

}  // namespace
}  // namespace tuvo
