// Tags put on the active note and the notes list narrowed, in the running application.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "model/records/tag_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/tag_picker_list.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppTagsFiltersTest : public InProcessAppTest {
protected:
  QString makeNote(const QString &body) {
    return app->notes().createNote(body)->id;
  }
  QStringList tagNamesOf(const QString &noteId) {
    QStringList names;
    for (const Tag &t : app->tags().tagsOf(noteId)) names.append(t.name.v);
    return names;
  }
};

TEST_F(AppTagsFiltersTest, TheTagsCommandOfTheMoreMenuTagsTheActiveNote) {
  const QString id = makeNote(u"Groceries\n"_s);
  const auto work = app->tags().createTag(u"Work"_s);
  ASSERT_TRUE(work);
  app->home()->openNote(id);
  spinEvents();
  ASSERT_EQ(app->home()->activeNoteId(), id);
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  const QRectF anchor(view->mapToGlobal(QPoint(view->width() - 40, 40)), QSizeF(1, 1));
  view->header()->config().onMore(u"tags"_s, anchor);
  spinEvents();
  auto *picker = app->window()->findChild<TagPickerList *>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isVisible());
  auto *row = picker->findChild<QAbstractButton *>(u"tag-row-"_s + work->id);
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(tagNamesOf(id), QStringList{u"Work"_s});
  const QPointer<TagPickerList> shown(picker);
  QTest::keyClick(picker->field(), Qt::Key_Escape);
  spinEvents();
  EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

}  // namespace
}  // namespace tuvo
