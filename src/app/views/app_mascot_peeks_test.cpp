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

  // A new note in a window `width` px wide with "Milk" typed into it: its text field, or null.
  EditorTextField *writeInNewNote(int width, QString &id) {
    app->window()->resize(width, 800);
    id = app->home()->createNote();
    if (!spinUntil([&] { return app->homeView()->panesArea()->editorOf(id) != nullptr; })) return nullptr;
    EditorTextField *field = focusedEditorOf(id);
    if (field) QTest::keyClicks(field, u"Milk"_s);
    return field;
  }
};

TEST_F(AppMascotPeeksTest, AWideNoteLeftAloneForAMinuteShowsThePageMascotAndAKeyHidesIt) {
  QString id;
  EditorTextField *field = writeInNewNote(1400, id);
  ASSERT_NE(field, nullptr);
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

// It lives over the window so that no edge cuts it off; it must not stand over the panel that
// floats over the note in a window too narrow to dock it.
TEST_F(AppMascotPeeksTest, ThePageMascotNeverCoversTheFloatingAssistantPanel) {
  QString id;
  ASSERT_NE(writeInNewNote(1100, id), nullptr);
  app->home()->toggleAssistant();
  auto floatingCard = [&]() -> QWidget * {
    for (auto *card : app->window()->findChildren<QWidget *>(u"tuvo-ai-overlay"_s))
      if (card->isVisible()) return card;
    return nullptr;
  };
  ASSERT_TRUE(spinUntil([&] { return floatingCard() != nullptr; }));
  ASSERT_GE(app->homeView()->panesArea()->editorOf(id)->width(), 800);

  scheduler.advance(60s);
  spinEvents(50);
  EXPECT_EQ(shownPagePeek(), nullptr);
  scheduler.advance(30s);
  spinEvents(50);
  EXPECT_EQ(shownPagePeek(), nullptr);

  app->home()->toggleAssistant();
  ASSERT_TRUE(spinUntil([&] { return floatingCard() == nullptr; }));
  // The next attempt (a retry, or a minute after the focus came back) shows it.
  bool shown = false;
  for (int s = 0; s <= 61 && !shown; ++s) {
    scheduler.advance(1s);
    spinEvents(5);
    shown = shownPagePeek() != nullptr;
  }
  EXPECT_TRUE(shown) << "the note alone again";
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
