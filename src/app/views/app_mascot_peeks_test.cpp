#include "app/views/testdata/app_keys_fixture.h"

#include "ai/views/assistant_empty_view.h"
#include "ai/views/assistant_panel.h"
#include "ai/views/page_mascot_peek.h"
#include "testing/fake_clock.h"

#include <QDir>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// The assistant's mascot in the whole application, on a fake clock.
namespace tuvo {
namespace {

class AppMascotPeeksTest : public AppKeysTest {
protected:
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};

  void adjustOptions(AppEntryOptions &options) override { options.scheduler = &scheduler; }

  PageMascotPeek *shownPagePeek() {
    for (auto *peek : app->window()->findChildren<PageMascotPeek *>(u"page-tuvo"_s))
      if (peek->isVisible()) return peek;
    return nullptr;
  }
};

TEST_F(AppMascotPeeksTest, AWideNoteLeftAloneForAMinuteShowsThePageMascotAndAKeyHidesIt) {
  app->window()->resize(1400, 800);
  const QString id = app->home()->createNote();
  ASSERT_TRUE(spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; }));
  EditorTextField *field = focusedEditorOf(id);
  ASSERT_NE(field, nullptr);
  QTest::keyClicks(field, u"Milk"_s);
  spinEvents(50);
  QWidget *editor = app->homeView()->panesArea()->editorOf(id);
  ASSERT_GE(editor->width(), 1000);
  EXPECT_EQ(shownPagePeek(), nullptr);

  scheduler.advance(60s);
  spinEvents(50);
  PageMascotPeek *peek = shownPagePeek();
  ASSERT_NE(peek, nullptr);
  EXPECT_TRUE(peek->state().shown());
  spinEvents(800);  // the slide in
  EXPECT_EQ(peek->visibleRegion().boundingRect(), peek->rect()) << "cut off by the editor or the window";
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  app->window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/app_page_peek.png"));

  QTest::keyClick(field, Qt::Key_S);
  EXPECT_FALSE(peek->state().shown());
  EXPECT_TRUE(spinUntil([&] { return bodyOf(id).contains(u"Milks"_s); })) << bodyOf(id).toStdString();
  spinEvents(800);  // the slide out
  EXPECT_EQ(shownPagePeek(), nullptr);
}

TEST_F(AppMascotPeeksTest, TheAssistantsEmptyViewShowsTheMascot) {
  app->window()->resize(1400, 800);
  spinEvents(50);
  app->home()->toggleAssistant();
  AssistantEmptyView *empty = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    for (auto *view : app->window()->findChildren<AssistantEmptyView *>())
      if (view->isVisible()) empty = view;
    return empty != nullptr;
  }));
  MascotPeek *mascot = empty->mascotBox();
  EXPECT_EQ(mascot->size(), QSize(72, 76));
  EXPECT_TRUE(mascot->childPainted());
  auto *image = qobject_cast<MascotImage *>(mascot->child());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->hasImage()) << "the rendered mascot beside the executable";
}

}  // namespace
}  // namespace tuvo
