/*
 * Runs the camera page against a fake backend, fake platform channels and a scheduler that moves
 * when a test advances it, and once against the system's own backend. A page test prepares the
 * fakes, calls open(), clicks widgets found by object name, then checks visibility, session state
 * or the finished signal. open() and press() settle the event loop, so that asynchronous session
 * work can land before the next check. The two tests at the end cover the media picker and the
 * platform channel without a page.
 */
#include "attachments/views/camera/camera_screen.h"

#include "attachments/views/camera/camera_pieces.h"
#include "attachments/views/camera/capture_review.h"
#include "attachments/views/camera/media_picker.h"
#include "attachments/views/camera/platform_camera_channel.h"
#include "attachments/views/camera/system_camera.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/attachments/fake_camera_backend.h"
#include "testing/attachments/media_fixtures.h"
#include "testing/fake_clock.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::testing::awaitTask;
using tuvo::testing::FakeCameraBackend;

namespace tuvo {
namespace {

class CameraScreenTest : public ::testing::Test {
protected:
  // The photo and the clip are generated once and shared by the suite. A fatal failure here means
  // that ffmpeg could not make them.
  static void SetUpTestSuite() {
    s_fixtures = new QTemporaryDir;
    ASSERT_TRUE(testing::runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240"_s, u"-frames:v"_s, u"1"_s},
                                   s_fixtures->filePath(u"photo.jpg"_s)));
    ASSERT_TRUE(testing::makeClip(s_fixtures->filePath(u"clip.mp4"_s)));
  }
  static void TearDownTestSuite() { delete s_fixtures; }

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    backend.cameras = {{u"Front"_s, LensDirection::front, 270, u"f"_s}, {u"Back"_s, LensDirection::back, 90, u"b"_s}};
    backend.photoFixture = s_fixtures->filePath(u"photo.jpg"_s);
    backend.videoFixture = s_fixtures->filePath(u"clip.mp4"_s);
    backend.captureFolder = m_captures.path();
    // The handler reads the fields at the time of each call, so a test can change freeBytes or
    // inCall while the page is open.
    platform.camera = [this](const QString &method) {
      if (method == u"freeBytes"_s) return Reply::of(QVariant(freeBytes));
      if (method == u"inCall"_s) return Reply::of(QVariant(inCall));
      return Reply::none();
    };
    m_window.resize(420, 800);
    m_window.show();
  }

  using Reply = FakePlatformChannels::Reply<QVariant>;

  // Backend errors, cameras and free space that matter for the start must be set before this call,
  // because the page's constructor starts the session. The spy counts finished from the moment it
  // is attached, which is before the events are settled.
  CameraScreen *open(bool video, qint64 maxVideoBytes = 1 << 20, CameraBackend *with = nullptr) {
    CameraSessionInputs inputs;
    inputs.maxVideoBytes = maxVideoBytes;
    inputs.startInVideo = video;
    inputs.pickFromLibrary = []() -> QCoro::Task<QStringList> { co_return QStringList(); };
    inputs.channel = platformCameraChannel(platform);
    auto *screen = new CameraScreen(std::move(inputs), with ? *with : backend, scheduler, &m_window);
    screen->setGeometry(m_window.rect());
    screen->show();
    finished = std::make_unique<QSignalSpy>(screen, &CameraScreen::finished);
    settleEvents();
    return screen;
  }
  template <typename T = QWidget>
  static T *find(QWidget *screen, const QString &key) {
    return screen->findChild<T *>(key);
  }
  // A missing widget counts as not shown. That matters for buttons whose object name changes with
  // the state, such as camera-library, which becomes camera-pause while recording.
  static bool shown(QWidget *screen, const QString &key) {
    QWidget *w = find(screen, key);
    return w && w->isVisible();
  }
  // The assertion leaves only this helper, not the calling test. A click on a disabled button has
  // no effect, so a press alone does not prove that its action ran.
  static void press(QWidget *screen, const QString &key) {
    auto *button = find<QAbstractButton>(screen, key);
    ASSERT_TRUE(button) << key.toStdString();
    button->click();
    settleEvents();
  }
  void save(QWidget *screen, const char *name) {
#ifdef TUVO_ARTEFACT_DIR
    screen->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/%1.png").arg(QString::fromLatin1(name)));
#else
    (void)screen, (void)name;
#endif
  }

  static inline QTemporaryDir *s_fixtures = nullptr;
  QTemporaryDir m_captures;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakeCameraBackend backend;
  FakePlatformChannels platform;
  // One tebibyte, so a test meets low space only when it lowers this value.
  qint64 freeBytes = qint64(1) << 40;
  bool inCall = false;
  // Members are destroyed in reverse order, so this window deletes its child pages while the
  // backend, platform and scheduler they use still exist.
  QWidget m_window;
  std::unique_ptr<QSignalSpy> finished;
};

TEST_F(CameraScreenTest, ThePhotoFlashStartsOffAndATapSetsItToAuto) {
  CameraScreen *screen = open(false);
  auto *flash = find<CameraTopButton>(screen, u"camera-flash"_s);
  ASSERT_TRUE(flash && flash->isVisible());
  // The tooltip names what the next tap does, so this text means that the flash is off now. The
  // pointer stays good after the press because rebuild() reuses the button.
  EXPECT_EQ(flash->toolTip(), u"Set flash to auto"_s);
  press(screen, u"camera-flash"_s);
  EXPECT_EQ(flash->toolTip(), u"Turn flash off"_s);
  EXPECT_TRUE(shown(screen, u"camera-switch"_s));
  EXPECT_EQ(find<ShutterButton>(screen, u"camera-shutter"_s)->accessibleName(), u"Take photo"_s);
  save(screen, "camera_live_photo");
}

TEST_F(CameraScreenTest, LowSpaceDimsTheVideoShutterButNotThePhotoOne) {
  freeBytes = 10;
  CameraScreen *screen = open(true);
  auto *shutter = find<ShutterButton>(screen, u"camera-shutter"_s);
  EXPECT_FALSE(shutter->enabledLook());
  EXPECT_TRUE(shown(screen, u"camera-phone-full"_s));
  shutter->click();
  settleEvents();
  EXPECT_FALSE(screen->session().state().recording);
  save(screen, "camera_low_space");

  // Free space is still 10 bytes. Leaving video mode is enough to bring the shutter back, because
  // low space counts only together with video mode.
  press(screen, u"camera-mode-photo"_s);
  EXPECT_FALSE(screen->session().state().videoMode);
  EXPECT_TRUE(shutter->enabledLook());
  EXPECT_FALSE(shown(screen, u"camera-phone-full"_s));
  shutter->click();
  settleEvents();
  EXPECT_TRUE(screen->session().state().captured);
}

TEST_F(CameraScreenTest, WhileRecordingOnlyTheTimerAndPauseStand) {
  backend.cameras.removeFirst();
  CameraScreen *screen = open(true);
  EXPECT_FALSE(shown(screen, u"camera-switch"_s));  // one camera: no flip
  press(screen, u"camera-shutter"_s);
  ASSERT_TRUE(screen->session().state().recording);
  EXPECT_FALSE(shown(screen, u"camera-mode-video"_s));
  EXPECT_FALSE(shown(screen, u"camera-library"_s));
  EXPECT_TRUE(shown(screen, u"camera-pause"_s));
  EXPECT_EQ(find<ShutterButton>(screen, u"camera-shutter"_s)->accessibleName(), u"Stop recording"_s);
  // Stops 100 ms short of the full minute: the text rounds down to 0:59, while the progress is the
  // exact fraction, about 0.998.
  scheduler.advance(59900ms);
  settleEvents();
  auto *timer = find<RecordingTimer>(screen, u"camera-timer"_s);
  ASSERT_TRUE(timer && timer->isVisible());
  EXPECT_EQ(timer->text(), u"0:59 / 1:00"_s);
  EXPECT_NEAR(*find<ShutterButton>(screen, u"camera-shutter"_s)->progress(), 59900.0 / 60000.0, 1e-9);
  save(screen, "camera_recording");
  press(screen, u"camera-pause"_s);
  EXPECT_EQ(find<QAbstractButton>(screen, u"camera-pause"_s)->text(), u"Resume"_s);
  EXPECT_EQ(timer->text(), u"Paused 0:59 / 1:00"_s);
}

// A zoom of the whole window while the page shows: the live view's controls and the review's
// buttons are sized and placed at the new zoom, and back.
TEST_F(CameraScreenTest, TheLiveViewAndTheReviewFollowAZoomChange) {
  // The interface scale outlives the test, so a destructor resets it, which also happens when an
  // assertion leaves the test early.
  struct ZoomBack {
    ~ZoomBack() { setInterfaceScale({}); }
  } zoomBack;
  CameraScreen *screen = open(false);
  // Gives twelve numbers: width and height of five widgets, then two distances. A widget missing
  // from one of the two calls makes the lists differ in length, which the size check below catches
  // before they are compared by index.
  const auto lengths = [screen] {
    std::vector<int> out;
    for (const char *key : {"camera-shutter", "camera-library", "camera-switch", "camera-close", "camera-mode-photo"}) {
      QWidget *w = find(screen, QString::fromLatin1(key));
      EXPECT_TRUE(w && w->isVisible()) << key;
      if (w) out.insert(out.end(), {w->width(), w->height()});
    }
    // The bottom bar's height and the close button's inset.
    auto *shutter = find(screen, u"camera-shutter"_s);
    auto *close = find(screen, u"camera-close"_s);
    if (shutter && close) out.insert(out.end(), {screen->height() - shutter->y(), close->x()});
    return out;
  };
  const std::vector<int> before = lengths();
  setInterfaceScale({1.25, 1.0});
  settleEvents();
  const std::vector<int> after = lengths();
  ASSERT_EQ(after.size(), before.size());
  // The zoom is 1.25 and the bound 1.15, which leaves room for rounding to whole pixels. The close
  // button's inset of 8 should become 10, above the required 9.2.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_GE(after[i], before[i] * 1.15) << "length " << i << ": " << before[i] << " then " << after[i];

  press(screen, u"camera-shutter"_s);
  ASSERT_TRUE(screen->session().state().captured);
  // A zoom change only lays the page out again, and the review lives as long as the captured path
  // stays the same, so this pointer is still valid after the scale goes back.
  auto *retake = find<QAbstractButton>(screen, u"camera-retake"_s);
  ASSERT_TRUE(retake);
  const int zoomedHeight = retake->height();
  setInterfaceScale({1.0, 1.0});
  settleEvents();
  EXPECT_LE(retake->height() * 1.15, zoomedHeight) << "the review's buttons follow the zoom back";
}

TEST_F(CameraScreenTest, AVideoStoppedByACallShowsTheNoteAndCanBeUsed) {
  CameraScreen *screen = open(true);
  press(screen, u"camera-shutter"_s);
  // The call begins after the recording has started. The session acts on it once the scheduler has
  // moved on, and ends the recording without a press on the shutter.
  inCall = true;
  scheduler.advance(500ms);
  settleEvents();
  ASSERT_TRUE(screen->session().state().captured);
  auto *review = find<CaptureReview>(screen, u"camera-review"_s);
  ASSERT_TRUE(review);
  EXPECT_EQ(review->title(), u"Review video"_s);
  EXPECT_EQ(find<QLabel>(screen, u"camera-review-note-text"_s)->text(), CameraSession::kCallNote);
  EXPECT_FALSE(shown(screen, u"camera-shutter"_s));
  save(screen, "camera_review_call");
  press(screen, u"camera-use-video"_s);
  ASSERT_EQ(finished->count(), 1);
  EXPECT_EQ(finished->at(0).at(0).toStringList(), QStringList{backend.captures[0]});
}

TEST_F(CameraScreenTest, ATooLargeVideoSaysSoAndCannotBeUsed) {
  const qint64 max = 3 * 1048576;
  backend.videoBytes = max - 40;
  CameraScreen *screen = open(true, max);
  press(screen, u"camera-shutter"_s);
  inCall = true;  // a reason of its own, which the size sentence replaces
  scheduler.advance(500ms);
  settleEvents();
  EXPECT_EQ(find<QLabel>(screen, u"camera-review-note-text"_s)->text(),
            u"This video (3.1 MB) is too big to add. Videos can be up to 3 MB. Try a shorter clip."_s);
  auto *use = find<QPushButton>(screen, u"camera-use-video"_s);
  EXPECT_FALSE(use->isEnabled());
  use->click();
  EXPECT_EQ(finished->count(), 0);
  // A retake and a new recording get a fresh review.
  auto *first = find<VideoReview>(screen, u"camera-video-review"_s);
  // A QPointer turns null when its object is deleted, so it can tell that the retake destroyed the
  // old review and did not just hide it.
  QPointer<VideoReview> firstGuard(first);
  // Otherwise the call would end the next recording as well.
  inCall = false;
  press(screen, u"camera-retake"_s);
  EXPECT_TRUE(firstGuard.isNull());
  EXPECT_TRUE(shown(screen, u"camera-shutter"_s));
  backend.videoBytes = -1;
  // The first press starts the second recording and the next one stops it, so the file under
  // review is captures[1].
  press(screen, u"camera-shutter"_s);
  press(screen, u"camera-shutter"_s);
  auto *second = find<VideoReview>(screen, u"camera-video-review"_s);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->file(), backend.captures[1]);
  EXPECT_TRUE(find<QPushButton>(screen, u"camera-use-video"_s)->isEnabled());
}

TEST_F(CameraScreenTest, APhotoThatCannotBeDecodedCanStillBeUsed) {
  // The fake now delivers the clip as its photo, so decoding fails. Use stays possible because the
  // page bars it only for captures that are too large.
  backend.photoFixture = backend.videoFixture;  // not a picture
  CameraScreen *screen = open(false);
  press(screen, u"camera-shutter"_s);
  auto *photo = find<PhotoReview>(screen, u"camera-photo-review"_s);
  ASSERT_TRUE(photo);
  EXPECT_FALSE(photo->decoded());
  press(screen, u"camera-use-photo"_s);
  ASSERT_EQ(finished->count(), 1);
  EXPECT_EQ(finished->at(0).at(0).toStringList(), QStringList{backend.captures[0]});
  EXPECT_TRUE(QFile::exists(backend.captures[0]));
}

TEST_F(CameraScreenTest, AVideoThePlayerCannotReadShowsItsIcon) {
  QTemporaryDir dir;
  const QString junk = dir.filePath(u"junk.mp4"_s);
  QFile f(junk);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a movie");
  // Closing writes the buffered bytes out before the player opens the file.
  f.close();
  VideoReview review(junk);
  review.resize(200, 200);
  review.show();
  waitUntil([&review] { return review.failed(); });
}

TEST_F(CameraScreenTest, TheProblemViewLeavesOnlyCloseInTheTopBar) {
  backend.errors = {{u"initialise"_s, u"CameraAccessDenied"_s}};
  CameraScreen *screen = open(false);
  auto *problem = find<CameraProblemView>(screen, QString());
  ASSERT_TRUE(screen->findChild<CameraProblemView *>());
  problem = screen->findChild<CameraProblemView *>();
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->title(), u"Camera access is off"_s);
  EXPECT_TRUE(shown(screen, u"camera-settings"_s));
  EXPECT_TRUE(shown(screen, u"camera-close"_s));
  EXPECT_FALSE(shown(screen, u"camera-flash"_s));
  EXPECT_FALSE(shown(screen, u"camera-shutter"_s));
  save(screen, "camera_problem_access");
  press(screen, u"camera-settings"_s);
  EXPECT_TRUE(platform.cameraCalls.contains(u"openSettings"_s));

  // Back from the settings the camera opens again; now it is busy.
  backend.errors = {{u"initialise"_s, u"Busy"_s}};
  // Going through hidden and resumed makes the session open the camera again, this time into the
  // new error. The problem view is refilled, not recreated, so the pointer from above still holds.
  screen->session().onLifecycle(AppLifecycle::hidden);
  screen->session().onLifecycle(AppLifecycle::resumed);
  settleEvents();
  EXPECT_EQ(problem->title(), u"The camera is busy"_s);
  EXPECT_FALSE(shown(screen, u"camera-settings"_s));
  backend.errors.clear();
  press(screen, u"camera-retry"_s);
  EXPECT_FALSE(problem->isVisible());
  EXPECT_TRUE(shown(screen, u"camera-shutter"_s));
}

TEST_F(CameraScreenTest, AFailedPhotoShowsTheMessageBar) {
  backend.errors = {{u"takePicture"_s, u"Busy"_s}};
  CameraScreen *screen = open(false);
  press(screen, u"camera-shutter"_s);
  EXPECT_EQ(screen->shownMessage(), u"Could not take that photo. Try again."_s);
  // The failed photo left nothing to attach, so closing reports an empty list.
  press(screen, u"camera-close"_s);
  ASSERT_EQ(finished->count(), 1);
  EXPECT_TRUE(finished->at(0).at(0).toStringList().isEmpty());
}

// The system's backend comes from the camera module; without the module the screen says the
// same as without a camera.
TEST_F(CameraScreenTest, WithoutACameraHereTheSystemBackendOpensIntoTheProblemView) {
  // With a null module the first pass below would test the same thing as the second.
  ASSERT_NE(cameraModule(), nullptr) << "the camera module is not where a program of the build looks";
  for (const bool withModule : {true, false}) {
    SCOPED_TRACE(withModule ? "the module's backend" : "no module");
    const std::unique_ptr<CameraBackend> system =
        systemCameraBackend(m_captures.path(), withModule ? cameraModule() : nullptr);
    CameraScreen *screen = open(false, 1 << 20, system.get());
    // The system backend is not given the fake scheduler, so the test waits for the opening to end
    // instead of advancing time.
    waitUntil([screen] { return !screen->session().state().opening; });
    EXPECT_EQ(screen->session().state().problem, CameraProblem::noCamera);
    auto *problem = screen->findChild<CameraProblemView *>();
    ASSERT_TRUE(problem && problem->isVisible());
    EXPECT_EQ(problem->body(), u"No camera was found on this device."_s);
    EXPECT_TRUE(problem->title().isEmpty());
    EXPECT_TRUE(shown(screen, u"camera-retry"_s));
    EXPECT_TRUE(shown(screen, u"camera-choose-photos"_s));
    if (withModule) save(screen, "camera_no_camera");
    // The page keeps using the backend, which the unique_ptr destroys at the end of this pass, so
    // the page has to go first.
    delete screen;
  }
}

TEST(MediaPicker, AtMostTwentyFilesAreTaken) {
  QStringList many;
  for (int i = 0; i < 25; ++i) many.append(u"/p/%1.jpg"_s.arg(i));
  QString filter;
  // The file dialog is passed in as a function. The test can thus answer with 25 paths, expect the
  // first 20 in their order, and keep the filter text for the check below.
  const QStringList picked = awaitTask(pickMediaFiles(nullptr, [&](QWidget *, const QString &, const QString &f) {
    filter = f;
    return many;
  }));
  EXPECT_EQ(picked, many.mid(0, 20));
  EXPECT_TRUE(filter.contains(u"*.mov"_s) && filter.contains(u"*.heic"_s));
  // An empty answer, as from a cancelled dialog, gives an empty list.
  EXPECT_TRUE(awaitTask(pickMediaFiles(nullptr, [](QWidget *, const QString &, const QString &) {
                return QStringList();
              })).isEmpty());
}

TEST_F(CameraScreenTest, AShellWithoutAHandlerGivesTheFallbacks) {
  FakePlatformChannels bare;
  const CameraChannel channel = platformCameraChannel(bare);
  // With no handler set, free space comes back as unknown, not as zero, and no call is assumed to
  // be running.
  EXPECT_EQ(awaitTask(channel.freeBytes()), std::nullopt);
  EXPECT_FALSE(awaitTask(channel.inCall()));
  awaitTask(channel.openSettings());
  // For free space a platform error counts like a missing answer. The other kind of failure, set
  // below, reaches the caller of inCall() as an exception.
  bare.camera = [](const QString &) { return Reply::fail(ChannelFailure::platformError); };
  EXPECT_EQ(awaitTask(channel.freeBytes()), std::nullopt);
  bare.camera = [](const QString &) { return Reply::fail(ChannelFailure::other); };
  EXPECT_THROW(awaitTask(channel.inCall()), ChannelError);
}

}  // namespace
}  // namespace tuvo
