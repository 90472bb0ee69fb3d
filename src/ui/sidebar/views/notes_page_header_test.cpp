// The page header's actions (faces, update button, notices), its window calls, and the
// small views it places.
#include "ui/sidebar/views/notes_page_header.h"

#include "kit/icon_set.h"
#include "kit/toast_center.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/toast_view.h"
#include "ui/sidebar/banners.h"
#include "ui/sidebar/update_button_state.h"
#include "ui/sidebar/views/avatar_views.h"
#include "ui/sidebar/views/banners.h"
#include "ui/sidebar/views/update_button.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPromise>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Logs the header's window calls in order and keeps the maximised state, so a second double click
// finds the window maximised and takes the other branch.
class RecordingWindow final : public HeaderWindow {
public:
  int drags = 0;
  bool maximized = false;
  QStringList calls;
  void startDragging() override {
    ++drags;
    calls << u"drag"_s;
  }
  bool isMaximized() const override { return maximized; }
  void maximize() override {
    maximized = true;
    calls << u"maximize"_s;
  }
  void unmaximize() override {
    maximized = false;
    calls << u"unmaximize"_s;
  }
};

// An update that is ready or not; each install request is answered when the test says.
class ScriptedUpdate final : public UpdateButtonState {
public:
  std::optional<QString> version;
  // The promises are kept here so that a request stays open until a test answers it; a QPromise
  // destroyed unfinished would cancel its future. The index is the order of the clicks.
  QList<std::shared_ptr<QPromise<bool>>> requests;

  std::optional<QString> readyVersion() const override { return version; }
  QFuture<bool> installUpdate() override {
    auto promise = std::make_shared<QPromise<bool>>();
    // Started but left without a result, so the button sees an install in progress.
    promise->start();
    requests.append(promise);
    return promise->future();
  }
  void setVersion(std::optional<QString> v) {
    // Stored before the notification, so a listener that calls readyVersion() gets the new value.
    version = std::move(v);
    notifyChanged();
  }
};

class PageHeaderTest : public ::testing::Test {
protected:
  // The window is shown because isVisible() on a child is true only when its ancestors are visible
  // too.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(1000, 700);
    window.show();
  }
  // With the sidebar shown there are no lead buttons, and with onMore set but no entries the More
  // button stands at the right end. Tests change just the fields they are about.
  NotesPageHeaderConfig baseConfig() {
    NotesPageHeaderConfig config;
    config.pageTitle = PageTitle{iconNote(), u"My notes"_s, {}};
    config.sidebarShown = true;
    config.onMore = [](const QString &, QRectF) {};
    return config;
  }
  // sendEvent delivers straight to the target, so a child lying at (300, 20) does not take the
  // event first.
  static void sendMouse(QWidget &target, QEvent::Type type) {
    QMouseEvent event(type, QPointF(300, 20), target.mapToGlobal(QPointF(300, 20)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
  }
  // Empty when the window has no toast centre or no toast is showing.
  QString toastText() {
    ToastCenter *center = toastCenterFor(&window);
    return center && center->current() ? center->current()->message : QString();
  }
  QWidget window;
};

TEST_F(PageHeaderTest, TheNoticeFollowsFailedPicturesAndWidth) {
  // Needs no delete: adding it to the header's row makes it a child of the actions widget, which
  // goes with the header.
  auto *sync = new QLabel(u"Offline"_s);
  int pressed = 0;
  NotesPageHeaderConfig config = baseConfig();
  config.picturesNoticeOn = true;
  config.syncNotice = sync;
  config.onFailedPictures = [&] { ++pressed; };
  NotesPageHeader header(config, &window);
  header.show();
  // Rows sit on both sides of the limits. The pictures notice starts at 685 px, and at 717 with
  // the new button, 32 px later. The sync notice shows at 600 but not at 559, and with the new
  // button from 592. At 600 with two failed pictures neither shows, though sync alone would fit:
  // failed pictures claim the place even when their notice is too wide.
  const struct {
    int width;
    int failed;
    bool withNew;
    HeaderNotice notice;
  } cases[] = {
      {600, 0, false, HeaderNotice::sync},     {559, 0, false, HeaderNotice::none},
      {600, 2, false, HeaderNotice::none},     {684, 2, false, HeaderNotice::none},
      {685, 2, false, HeaderNotice::pictures}, {1000, 1, false, HeaderNotice::pictures},
      {700, 2, true, HeaderNotice::none},      {717, 2, true, HeaderNotice::pictures},
      {591, 0, true, HeaderNotice::none},      {592, 0, true, HeaderNotice::sync},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " px, " << c.failed << " failed" << (c.withNew ? ", new" : ""));
    config.failedPictures = c.failed;
    // The action is set in all rows, so hiding the sidebar is what brings the new button in.
    config.sidebarShown = !c.withNew;
    config.newAction = makeNewItemAction(u"note"_s, {}, {});
    header.setConfig(config);
    header.resize(c.width, 52);
    // Delivers the layout requests that setConfig and resize have posted.
    QApplication::processEvents();
    EXPECT_EQ(header.shownNotice(), c.notice);
    EXPECT_EQ(sync->isVisible(), c.notice == HeaderNotice::sync);
    // Fetched again in each round because setConfig deletes the old notice. It is null for the
    // rows without failed pictures.
    PicturesNotLoadedNotice *pictures = header.picturesNotice();
    EXPECT_EQ(pictures && pictures->isVisible(), c.notice == HeaderNotice::pictures);
    if (c.notice == HeaderNotice::pictures) {
      EXPECT_EQ(pictures->text(), picturesNotLoadedText(c.failed));
      pictures->click();
    }
    // The More button keeps the right end whatever the notice is.
    ASSERT_NE(header.moreButton(), nullptr);
    // The button's right edge is 10 px from the header's, so at 600 px it is expected at 590.
    EXPECT_EQ(header.moreButton()->mapTo(&header, QPoint(header.moreButton()->width(), 0)).x(), c.width - 10);
  }
  // Three rows expect the pictures notice, at 685, 1000 and 717 px, and each is clicked once.
  EXPECT_EQ(pressed, 3);

  // Views of its own replace the notice.
  QLabel own(u"Share"_s);
  config.failedPictures = 3;
  // At 900 px three failed pictures would show their notice, so the custom view is what removes
  // it. The label is a local declared after the header, so it is destroyed first and leaves its
  // parent before the header deletes its children.
  config.customActions = QList<QWidget *>{&own};
  header.setConfig(config);
  header.resize(900, 52);
  EXPECT_EQ(header.shownNotice(), HeaderNotice::none);
  EXPECT_FALSE(sync->isVisible());
  EXPECT_TRUE(own.isVisible());
  EXPECT_EQ(own.parentWidget(), header.actionsView());
}

TEST_F(PageHeaderTest, FacesOnlyWithSomeoneElseAndAtMostAThirdWide) {
  QList<sharing::SpaceMember> members;
  for (const char *id : {"me", "ann", "bo", "cy", "di", "ed"}) {
    sharing::SpaceMember m;
    m.userId = QString::fromLatin1(id);
    m.name = QString::fromLatin1(id).toUpper() + u" Person"_s;
    members.append(m);
  }
  int tapped = 0;
  NotesPageHeaderConfig config = baseConfig();
  config.myUserId = u"me"_s;
  config.spaceMembers = members;
  config.onAvatars = [&] { ++tapped; };
  // Six people belong to the space but only the person is in the note, so the faces depend on who
  // is present and not on who is a member.
  config.members = {{u"me"_s, false}};
  NotesPageHeader header(config, &window);
  header.resize(900, 52);
  header.show();
  EXPECT_EQ(header.avatars(), nullptr) << "alone in the note";

  config.members = {{u"me"_s, false}, {u"ann"_s, true}, {u"bo"_s, false}};
  // The limits are 300 and 40 px. The narrow case checks that the faces are squeezed but do not
  // vanish.
  for (int width : {900, 120}) {
    header.setConfig(config);
    header.resize(width, 52);
    QApplication::processEvents();
    ASSERT_NE(header.avatars(), nullptr);
    EXPECT_TRUE(header.avatars()->isVisible());
    EXPECT_GT(header.avatars()->width(), 0);
    EXPECT_LE(header.avatars()->width(), width / 3) << width;
  }
  // An empty list, unlike no list, switches the header to custom views. The three people are still
  // in the config, so the list alone takes the faces away.
  config.customActions = QList<QWidget *>{};
  header.setConfig(config);
  EXPECT_EQ(header.avatars(), nullptr) << "views of its own replace the faces";
}

TEST_F(PageHeaderTest, PressAndDoubleClickReachTheWindow) {
  // Held by the test as well as the header, so the log can be read directly.
  auto recording = std::make_shared<RecordingWindow>();
  NotesPageHeader header(baseConfig(), &window, recording);
  header.resize(800, 52);
  header.show();
  sendMouse(header, QEvent::MouseButtonPress);
  EXPECT_EQ(recording->drags, 1);
  // The first double click finds the window not maximised and maximises it; the second finds it
  // maximised and restores it.
  sendMouse(header, QEvent::MouseButtonDblClick);
  EXPECT_TRUE(recording->maximized);
  sendMouse(header, QEvent::MouseButtonDblClick);
  EXPECT_FALSE(recording->maximized);
  EXPECT_EQ(recording->calls, (QStringList{u"drag"_s, u"maximize"_s, u"unmaximize"_s}));
  // Only the left button moves the window.
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(300, 20), header.mapToGlobal(QPointF(300, 20)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&header, &right);
  EXPECT_EQ(recording->drags, 1);
}

TEST_F(PageHeaderTest, TheUpdateButtonTakesNoRoomUntilAnUpdateIsReady) {
  // Declared before the header so that it outlives the header that points to it.
  ScriptedUpdate update;
  NotesPageHeaderConfig config = baseConfig();
  NotesPageHeader header(config, &window);
  header.resize(800, 52);
  header.show();
  QApplication::processEvents();
  // The width with no update state at all, the measure for both later comparisons.
  const int actionsWithout = header.actionsView()->width();
  config.updateState = &update;
  header.setConfig(config);
  header.resize(800, 52);
  QApplication::processEvents();
  EXPECT_FALSE(header.updateButton()->isVisible());
  EXPECT_EQ(header.actionsView()->width(), actionsWithout) << "nothing ready: no room taken";

  update.setVersion(u"4.2.0"_s);
  // One pixel more than before, since resizing to the same size would send no resize event.
  header.resize(801, 52);
  QApplication::processEvents();
  ASSERT_TRUE(header.updateButton()->isVisible());
  HeaderPillButton *button = header.updateButton()->button();
  EXPECT_EQ(button->objectName(), u"toolbar-update-restart"_s);
  EXPECT_EQ(button->text(), u"Update and restart"_s);
  EXPECT_EQ(button->toolTip(), u"<span>Install Tuvo Notes 4.2.0 and restart</span>"_s);
  EXPECT_GT(header.actionsView()->width(), actionsWithout);
  // The long text needs 680 px, so 679 and 680 are the two sides of the limit. A visible widget
  // gets its resize event within resize(), so no event processing is needed in between.
  header.resize(679, 52);
  EXPECT_EQ(button->text(), u"Update"_s);
  header.resize(680, 52);
  EXPECT_EQ(button->text(), u"Update and restart"_s);

  // Refused (as on Linux): the error toast. Installed: nothing more to say.
  button->click();
  // Stops the test here if the click made no request, before requests[0] is read.
  ASSERT_EQ(update.requests.size(), 1);
  update.requests[0]->addResult(false);
  update.requests[0]->finish();
  // The button's reaction to the finished future runs through the event loop.
  QApplication::processEvents();
  EXPECT_EQ(toastText(), u"Could not install the update"_s);
  EXPECT_TRUE(toastCenterFor(&window)->current()->error);

  // Replaces the error toast with a known one, so a toast raised after a successful install would
  // be noticed.
  showToast(&window, {.message = u"other"_s});
  button->click();
  update.requests[1]->addResult(true);
  update.requests[1]->finish();
  QApplication::processEvents();
  EXPECT_EQ(toastText(), u"other"_s);

  // Refused after the update was withdrawn: the button is gone and says nothing.
  button->click();
  // The version is withdrawn while the third request is still open, and only then is the request
  // refused. The earlier toast has to stay.
  update.setVersion(std::nullopt);
  update.requests[2]->addResult(false);
  update.requests[2]->finish();
  QApplication::processEvents();
  EXPECT_FALSE(header.updateButton()->isVisible());
  EXPECT_EQ(toastText(), u"other"_s);
}

TEST_F(PageHeaderTest, APathPartNamingANoteOpensTheNote) {
  QStringList folders;
  QList<std::pair<QString, bool>> notes;
  NotesPageHeaderConfig config = baseConfig();
  // The first part carries a folder id. The second has an empty folder id and a note id, which
  // sends its click to the note opener.
  config.pageTitle = PageTitle{iconNote(), u"Drawings"_s, {{u"f1"_s, u"Work"_s}, {QString(), u"Sketch"_s, u"n1"_s}}};
  config.onPathChosen = [&](const QString &id, bool) { folders << id; };
  config.onNoteChosen = [&](const QString &id, bool beside) { notes.append({id, beside}); };
  NotesPageHeader header(config, &window);
  header.resize(900, 52);
  header.show();
  QApplication::processEvents();
  auto *note = header.findChild<PathCrumb *>(u"page-path-open-n1"_s);
  ASSERT_NE(note, nullptr);
  note->click();
  // click() stands for the left button only, so the middle click is sent as a press and a release
  // on the same spot.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), note->mapToGlobal(QPointF(2, 2)), Qt::MiddleButton,
                    Qt::MiddleButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), note->mapToGlobal(QPointF(2, 2)), Qt::MiddleButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(note, &press);
  QApplication::sendEvent(note, &release);
  // The left click opens the note with beside false, the middle click with beside true.
  EXPECT_EQ(notes, (QList<std::pair<QString, bool>>{{u"n1"_s, false}, {u"n1"_s, true}}));
  auto *folder = header.findChild<PathCrumb *>(u"page-path-open-f1"_s);
  ASSERT_NE(folder, nullptr);
  folder->click();
  EXPECT_EQ(folders, QStringList{u"f1"_s});

  // Without a note opener the note's name is plain text.
  config.onNoteChosen = {};
  header.setConfig(config);
  EXPECT_EQ(header.findChild<PathCrumb *>(u"page-path-open-n1"_s), nullptr);
}

// One picture takes the singular wording; three stand for the plural.
TEST(PicturesNotLoadedText, CountsOneAndMany) {
  EXPECT_EQ(picturesNotLoadedText(1), u"1 picture didn't load"_s);
  EXPECT_EQ(picturesNotLoadedText(3), u"3 pictures didn't load"_s);
}

}  // namespace
}  // namespace tuvo
