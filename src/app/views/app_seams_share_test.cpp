// The share dialog opened from the page's More menu, signed in on the stand-in: when it ends
// with Done or Escape the keys go back into the note it was opened from.
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_app_fixture.h"
#include "app/views/testdata/stand_in_sign_in.h"

#include "editor/field/views/editor_text_field.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/menu_view.h"
#include "model/note_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/kit/menu_probe.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/stand_in/switchable_link.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "ui/sharing/views/share_dialog.h"
#include "ui/sidebar/views/notes_page_header.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppSeamsShareTest : public StandInAppTest {
protected:
  void SetUp() override { startSignedIn(); }
  ShareDialog *dialog() {
    for (ShareDialog *d : app->window()->findChildren<ShareDialog *>()) {
      if (d->isVisible()) return d;
    }
    return nullptr;
  }
  // Runs the event loop until the condition holds (10 s at most): a loaded machine is slow.
  static bool within(const std::function<bool()> &done) {
    runEventsUntil(done, 10000);
    return done();
  }
  QString bodyOf(const QString &id) const {
    const std::optional<Note> note = app->notes().findNote(id);
    return note ? (*note)->body : QString();
  }
};

// Done and Escape end the dialog; the next keys are written into the note.
TEST_F(AppSeamsShareTest, TypingAfterTheShareDialogEndsGoesIntoTheNote) {
  const QString id = app->notes().createNote(u"Plans\n"_s)->id;
  app->home()->openNoteById(id);
  ASSERT_TRUE(within([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  auto *field = app->homeView()->panesArea()->editorOf(id)->findChild<EditorTextField *>();
  ASSERT_NE(field, nullptr);
  for (const bool byEscape : {false, true}) {
    SCOPED_TRACE(byEscape ? "Escape" : "Done");
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(within([&] { return field->hasFocus(); }));
    QTest::mouseClick(app->homeView()->header()->moreButton(), Qt::LeftButton);
    MenuView *menu = testing::shownMenuIn(*app->window());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(testing::pressMenuEntry(*menu, u"page-more-share"_s));
    ASSERT_TRUE(within([&] { return dialog() != nullptr; }));
    if (byEscape) {
      QWidget *focused = QApplication::focusWidget();
      QTest::keyClick(focused ? focused : dialog(), Qt::Key_Escape);
    } else {
      auto *done = dialog()->findChild<QPushButton *>(u"share-done"_s);
      ASSERT_NE(done, nullptr);
      done->click();
    }
    ASSERT_TRUE(within([&] { return dialog() == nullptr; }));
    settleEvents();
    QWidget *focused = QApplication::focusWidget();
    EXPECT_EQ(focused, field) << "the keys went to " << (focused ? focused->objectName().toStdString() : "nothing");
    const QString before = bodyOf(id);
    if (focused) QTest::keyClicks(focused, u" W"_s);
    EXPECT_TRUE(within([&] { return bodyOf(id) != before && bodyOf(id).contains(u" W"_s); })) << bodyOf(id).toStdString();
  }
}

}  // namespace
}  // namespace tuvo
