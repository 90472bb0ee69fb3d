/*
 * Drives the session and its channel through a scripted shell, a fake camera backend and a
 * scheduler on a fake clock, so no test needs a real camera or a real minute. A test sets answers
 * or errors on the fakes, calls an operation through run(), which drains the event loop, and then
 * reads state(), the recorded signals and the files on disk. The sample photo and clip are made
 * once for the suite, while captures go to a folder of each test's own.
 */
#include "attachments/camera/camera_session.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/attachments/fake_camera_backend.h"
#include "testing/attachments/media_fixtures.h"
#include "testing/fake_clock.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::testing::awaitTask;
using tuvo::testing::FakeCameraBackend;

namespace tuvo {
namespace {

// The shell as a test scripts it: an answer per method, or no handler at all.
struct FakeCameraShell {
  std::optional<QVariant> freeBytes;
  std::optional<QVariant> inCall = QVariant(false);
  bool handler = true;
  int settingsOpened = 0;

  // The lambda keeps a pointer to this object, so the shell must outlive the channel. Answers are
  // read at each call, which lets a test change them after the session has opened.
  CameraChannel channel() {
    return CameraChannel([this](QString method) -> QCoro::Task<std::optional<QVariant>> {
      if (!handler) throw CameraChannelUnavailable("no handler");
      // Copies: GCC 12 moves out of a member named in co_return.
      const std::optional<QVariant> free = freeBytes, call = inCall;
      if (method == u"freeBytes"_s) co_return free;
      if (method == u"inCall"_s) co_return call;
      // Any method other than the two above counts as opening the settings, and is answered with
      // nothing.
      ++settingsOpened;
      co_return std::nullopt;
    });
  }
};

// Both a shell without a handler and a channel without an invoker give the fallback: no number for
// the free space, false for a call.
TEST(CameraChannel, WithoutAHandlerEveryCallGivesItsFallback) {
  FakeCameraShell shell;
  shell.handler = false;
  const CameraChannel channel = shell.channel();
  EXPECT_EQ(awaitTask(channel.freeBytes()), std::nullopt);
  EXPECT_FALSE(awaitTask(channel.inCall()));
  awaitTask(channel.openSettings());
  const CameraChannel none;
  EXPECT_EQ(awaitTask(none.freeBytes()), std::nullopt);
  EXPECT_FALSE(awaitTask(none.inCall()));

  shell.handler = true;
  shell.inCall = std::nullopt;
  // 2^40 does not fit in 32 bits, so this also shows that the number keeps its full width.
  shell.freeBytes = QVariant(qint64(1) << 40);
  EXPECT_FALSE(awaitTask(channel.inCall()));
  EXPECT_EQ(awaitTask(channel.freeBytes()), qint64(1) << 40);
  // An answer of the wrong type is not covered by the fallback and reaches the caller as an
  // exception.
  shell.inCall = QVariant(u"yes"_s);
  EXPECT_THROW(awaitTask(channel.inCall()), std::runtime_error);
}

// 59.9 s must stay at 0:59, as time is cut and not rounded, and a negative time reads as zero.
TEST(RecordingTimer, TimesReadAsWholeMinutesAndSeconds) {
  EXPECT_EQ(recordingTimerText(59900ms, false), u"0:59 / 1:00"_s);
  EXPECT_EQ(recordingTimerText(7s, true), u"Paused 0:07 / 1:00"_s);
  EXPECT_EQ(recordingTimerText(60s, false), u"1:00 / 1:00"_s);
  EXPECT_EQ(recordingTimerText(-1s, false), u"0:00 / 1:00"_s);
}

// Codes that merely contain a known one, such as a known code with a prefix, must fall to busy.
TEST(CameraChannel, ErrorCodesAreToldApartExactly) {
  const struct {
    const char16_t *code;
    CameraErrorKind kind;
  } cases[] = {
      {u"CameraAccessDenied", CameraErrorKind::accessOff},
      {u"CameraAccessDeniedWithoutPrompt", CameraErrorKind::accessOff},
      {u"CameraAccessRestricted", CameraErrorKind::accessOff},
      {u"AudioAccessDenied", CameraErrorKind::micDenied},
      {u"AudioAccessRestricted", CameraErrorKind::micDenied},
      {u"OtherCameraAccessDenied", CameraErrorKind::busy},
      {u"cameraNotReadable", CameraErrorKind::busy},
  };
  for (const auto &c : cases) EXPECT_EQ(cameraErrorKind(QString::fromUtf16(c.code)), c.kind);
}

class CameraSessionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_fixtures = new QTemporaryDir;
    ASSERT_TRUE(testing::runFfmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=size=320x240"_s, u"-frames:v"_s, u"1"_s},
                                   s_fixtures->filePath(u"photo.jpg"_s)));
    ASSERT_TRUE(testing::makeClip(s_fixtures->filePath(u"clip.mp4"_s)));
  }
  static void TearDownTestSuite() { delete s_fixtures; }

  void SetUp() override {
    // The back camera stands second, so choosing it shows that the direction it faces counts and
    // not its place in the list.
    backend.cameras = {{u"Front"_s, LensDirection::front, 270, u"f"_s},
                       {u"Back"_s, LensDirection::back, 90, u"b"_s},
                       {u"USB"_s, LensDirection::external, 0, u"u"_s}};
    backend.photoFixture = s_fixtures->filePath(u"photo.jpg"_s);
    backend.videoFixture = s_fixtures->filePath(u"clip.mp4"_s);
    backend.captureFolder = m_captures.path();
    // Ample space by default, so that only the test that lowers it meets the low-space rule.
    shell.freeBytes = QVariant(qint64(1) << 40);
  }

  // Builds a session, starts it and waits for the opening to settle. A further call in the same
  // test destroys the previous session, so references from earlier calls must no longer be used.
  CameraSession &open(bool video = false, qint64 maxVideoBytes = 1 << 20) {
    CameraSessionInputs inputs;
    inputs.maxVideoBytes = maxVideoBytes;
    inputs.startInVideo = video;
    inputs.onModeChanged = [this](bool v) { modes.append(v); };
    inputs.pickFromLibrary = [this]() -> QCoro::Task<QStringList> {
      if (pickFails) throw std::runtime_error("offline");
      const QStringList copy = picked;  // GCC 12 moves out of a member named in co_return
      co_return copy;
    };
    inputs.channel = shell.channel();
    session = std::make_unique<CameraSession>(std::move(inputs), backend, scheduler);
    // Both spies are attached before start(), so signals sent during the opening are recorded too.
    closes = std::make_unique<QSignalSpy>(session.get(), &CameraSession::closeWith);
    messages = std::make_unique<QSignalSpy>(session.get(), &CameraSession::message);
    session->start();
    settleEvents();
    return *session;
  }
  // Drops the task instead of awaiting it: it has already begun running, and draining the events
  // carries it through its waits.
  void run(QCoro::Task<void> &&task) {
    (void)std::move(task);
    settleEvents();
  }
  QString lastMessage() const { return messages->isEmpty() ? QString() : messages->last().at(0).toString(); }

  static inline QTemporaryDir *s_fixtures = nullptr;
  QTemporaryDir m_captures;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakeCameraBackend backend;
  FakeCameraShell shell;
  QList<bool> modes;
  QStringList picked;
  bool pickFails = false;
  // Declared after the backend, the scheduler and the shell it refers to, so it is destroyed
  // before them.
  std::unique_ptr<CameraSession> session;
  std::unique_ptr<QSignalSpy> closes;
  std::unique_ptr<QSignalSpy> messages;
};

TEST_F(CameraSessionTest, OpeningPrefersTheBackCameraAndStartsWithTheFlashOff) {
  CameraSession &s = open();
  EXPECT_TRUE(s.ready());
  EXPECT_FALSE(s.state().opening);
  EXPECT_EQ(s.state().selectedCamera->name, u"Back"_s);
  ASSERT_EQ(backend.controllers.size(), 1);
  EXPECT_EQ(backend.controllers[0]->settings, photoControllerSettings());
  EXPECT_EQ(backend.controllers[0]->flashModes, QList<FlashMode>{FlashMode::off});

  run(s.toggleFlash());
  EXPECT_TRUE(s.state().flashAuto);
  // A refused change must leave the flag as it was, here on, and only show the message.
  backend.errors[u"flash"_s] = u"NoFlash"_s;
  run(s.toggleFlash());
  EXPECT_TRUE(s.state().flashAuto);
  EXPECT_EQ(lastMessage(), u"Flash is not available on this camera."_s);

  // From the last of three cameras the flip goes to the first.
  run(s.openCamera(backend.cameras[2]));
  EXPECT_EQ(s.state().selectedCamera->name, u"USB"_s);
  run(s.switchCamera());
  EXPECT_EQ(s.state().selectedCamera->name, u"Front"_s);
  // The cameras were opened three times but listed once, as later opens reuse the stored list.
  EXPECT_EQ(backend.listCalls, 1);
  // Only the newest controller may still be held; each earlier one was released when it was
  // replaced.
  for (qsizetype i = 0; i + 1 < backend.controllers.size(); ++i) EXPECT_TRUE(backend.controllers[i]->released);

  // A camera no longer in the list gives way to the first one facing back, else the first.
  backend.cameras.removeAt(2);
  run(s.openCamera(CameraDescription{u"Gone"_s, LensDirection::external, 0, u"g"_s}));
  EXPECT_EQ(s.state().selectedCamera->name, u"Back"_s);
}

// A refused microphone gives busy here because the camera opens for photos, where there is no
// second try without sound.
TEST_F(CameraSessionTest, OpeningFailuresBecomeTheProblemShown) {
  const struct {
    QString code;
    bool video;
    std::optional<CameraProblem> problem;
  } cases[] = {
      {u"CameraAccessDeniedWithoutPrompt"_s, false, CameraProblem::accessOff},
      {u"CameraAccessRestricted"_s, true, CameraProblem::accessOff},
      {u"SomethingCameraAccessDenied"_s, false, CameraProblem::busy},
      {u"AudioAccessDenied"_s, false, CameraProblem::busy},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code.toStdString());
    backend.errors = {{u"initialise"_s, c.code}};
    CameraSession &s = open(c.video);
    EXPECT_EQ(s.state().problem, c.problem);
    EXPECT_FALSE(s.state().opening);
    EXPECT_FALSE(s.ready());
    // A controller that failed to initialise must be released as well, or the camera would stay
    // taken.
    EXPECT_TRUE(backend.controllers.last()->released);
  }
  backend.errors.clear();
  backend.cameras.clear();
  EXPECT_EQ(open().state().problem, CameraProblem::noCamera);
}

// The error applies only to opening with sound. So the first controller fails and is released, and
// the second one, without sound, becomes the camera in use.
TEST_F(CameraSessionTest, ARefusedMicrophoneOpensTheVideoCameraWithoutSound) {
  backend.errors = {{u"initialiseWithSound"_s, u"AudioAccessDeniedWithoutPrompt"_s}};
  CameraSession &s = open(true);
  EXPECT_TRUE(s.ready());
  EXPECT_TRUE(s.state().micDenied);
  ASSERT_EQ(backend.controllers.size(), 2);
  EXPECT_EQ(backend.controllers[0]->settings, videoControllerSettings(true));
  EXPECT_TRUE(backend.controllers[0]->released);
  EXPECT_EQ(backend.controllers[1]->settings, videoControllerSettings(false));
}

TEST_F(CameraSessionTest, TooLittleFreeSpaceKeepsTheShutterFromRecording) {
  const qint64 max = 1000;
  // With an allowance of 1000 the bound is 2 * 959 = 1918 bytes. One byte less blocks recording,
  // exactly 1918 does not, and neither does a shell that gives no number.
  shell.freeBytes = QVariant(qint64(2 * (max - 41) - 1));
  CameraSession &s = open(true, max);
  EXPECT_TRUE(s.state().lowSpace);
  run(s.onShutter());
  EXPECT_FALSE(s.state().recording);
  shell.freeBytes = QVariant(qint64(2 * (max - 41)));
  // Free space is read only while opening, so the new answer counts after another open.
  run(s.openCamera(s.state().selectedCamera));
  EXPECT_FALSE(s.state().lowSpace);
  shell.freeBytes = std::nullopt;
  run(s.openCamera(s.state().selectedCamera));
  EXPECT_FALSE(s.state().lowSpace);
}

// 10 s, then a pause of 30 s that adds nothing, then 49.9 s make 59.9 s and the recording still
// runs. One more tick of 100 ms reaches 60 s and stops it, with no note since nothing interrupted
// it.
TEST_F(CameraSessionTest, ARecordingStopsItselfAfterSixtySecondsOfUnpausedTime) {
  CameraSession &s = open(true);
  run(s.onShutter());
  ASSERT_TRUE(s.state().recording);
  scheduler.advance(10s);
  run(s.togglePause());
  EXPECT_TRUE(s.state().recordingPaused);
  scheduler.advance(30s);
  EXPECT_EQ(s.state().elapsed, 10s);
  run(s.togglePause());
  scheduler.advance(49900ms);
  settleEvents();
  EXPECT_TRUE(s.state().recording);
  EXPECT_EQ(s.state().elapsed, 59900ms);
  scheduler.advance(100ms);
  settleEvents();
  EXPECT_FALSE(s.state().recording);
  ASSERT_TRUE(s.state().captured);
  EXPECT_TRUE(s.state().capturedIsVideo);
  EXPECT_FALSE(s.state().reviewNote);
  EXPECT_FALSE(s.state().tooLarge);
  EXPECT_TRUE(backend.controllers.last()->previewPaused);
}

TEST_F(CameraSessionTest, ACallStopsTheRecordingOnlyWhenItBeginsAfterTheStart) {
  shell.inCall = QVariant(true);
  CameraSession &s = open(true);
  run(s.onShutter());
  // Calls are looked for every 500 ms, so 2 s make four checks, all finding the call that was
  // there at the start.
  scheduler.advance(2s);
  settleEvents();
  EXPECT_TRUE(s.state().recording);  // that call was going on already
  shell.inCall = QVariant(false);
  // One check without a call is enough to reset the baseline; the next call then counts as new.
  scheduler.advance(500ms);
  settleEvents();
  EXPECT_TRUE(s.state().recording);
  shell.inCall = QVariant(true);
  scheduler.advance(500ms);
  settleEvents();
  EXPECT_FALSE(s.state().recording);
  EXPECT_EQ(s.state().reviewNote, CameraSession::kCallNote);
}

TEST_F(CameraSessionTest, AVideoOfTheAllowanceCanBeUsedAndOneByteMoreCannot) {
  const qint64 max = 5000;
  // 5000 - 41 = 4959 bytes is the largest usable video, and the 4960 used further down is one too
  // many. In each pair of shutter presses the first starts the recording and the second stops it.
  backend.videoBytes = max - 41;
  CameraSession &s = open(true, max);
  run(s.onShutter());
  run(s.onShutter());
  ASSERT_TRUE(s.state().captured);
  EXPECT_FALSE(s.state().tooLarge);
  run(s.retake());
  EXPECT_FALSE(QFile::exists(backend.captures[0]));

  backend.videoBytes = max - 40;
  run(s.onShutter());
  run(s.onShutter());
  EXPECT_TRUE(s.state().tooLarge);
  // The capture is too large, so this must neither close the screen nor hand over the file.
  s.useCapture();
  EXPECT_EQ(closes->count(), 0);
  run(s.retake());

  backend.videoBytes = max - 41;
  run(s.onShutter());
  run(s.onShutter());
  s.useCapture();
  ASSERT_EQ(closes->count(), 1);
  const auto files = closes->at(0).at(0).value<std::optional<QStringList>>();
  ASSERT_TRUE(files);
  EXPECT_EQ(*files, QStringList{backend.captures[2]});
  // Handed back: the file stays for the opener.
  EXPECT_TRUE(QFile::exists(backend.captures[2]));
  EXPECT_TRUE(backend.controllers.last()->released);
}

TEST_F(CameraSessionTest, ClosingDiscardsThePartialRecordingAndAnUnusedCapture) {
  CameraSession &s = open(true);
  run(s.onShutter());
  ASSERT_TRUE(s.state().recording);
  s.close();
  settleEvents();
  ASSERT_EQ(backend.captures.size(), 1);
  EXPECT_FALSE(QFile::exists(backend.captures[0]));
  EXPECT_TRUE(backend.controllers.last()->released);
  // An empty optional means closed without a choice, which differs from a list without files.
  EXPECT_FALSE(closes->at(0).at(0).value<std::optional<QStringList>>());

  CameraSession &photo = open(false);
  run(photo.onShutter());
  ASSERT_TRUE(photo.state().captured);
  EXPECT_FALSE(photo.state().capturedIsVideo);
  session.reset();  // the page goes away during the review
  // No events are drained first: the destructor deletes an unused capture before it returns.
  EXPECT_FALSE(QFile::exists(backend.captures[1]));
}

TEST_F(CameraSessionTest, AStaleOpenReleasesWhatItOpened) {
  // Holds initialisation back so that two opens overlap. The mode change starts the second, and
  // when both are let go the first finds its generation outdated and releases its controller,
  // leaving the video one in use.
  backend.holdInitialise = true;
  CameraSession &s = open(false);
  ASSERT_EQ(backend.controllers.size(), 1);
  EXPECT_TRUE(s.state().opening);
  run(s.changeMode(true));
  EXPECT_EQ(modes, QList<bool>{true});
  ASSERT_EQ(backend.controllers.size(), 2);
  backend.holdInitialise = false;
  backend.releaseHeld();
  waitUntil([this] { return backend.controllers[0]->released && session->ready(); });
  EXPECT_FALSE(backend.controllers[1]->released);
  EXPECT_EQ(s.state().selectedCamera->name, u"Back"_s);
  EXPECT_EQ(backend.controllers[1]->settings, videoControllerSettings(true));
}

TEST_F(CameraSessionTest, LeavingTheAppStopsARecordingOrReleasesTheCamera) {
  CameraSession &s = open(true);
  run(s.onShutter());
  s.onLifecycle(AppLifecycle::hidden);
  settleEvents();
  EXPECT_FALSE(s.state().recording);
  EXPECT_EQ(s.state().reviewNote, CameraSession::kLeftAppNote);
  run(s.retake());

  // Moves from the back camera to another one, so the reopening below must restore the selection
  // and not just take the default.
  run(s.switchCamera());
  const QString camera = s.state().selectedCamera->name;
  const qsizetype before = backend.controllers.size();
  s.onLifecycle(AppLifecycle::paused);
  settleEvents();
  EXPECT_TRUE(backend.controllers.last()->released);
  EXPECT_TRUE(s.state().opening);
  EXPECT_FALSE(s.ready());
  s.onLifecycle(AppLifecycle::resumed);
  settleEvents();
  EXPECT_TRUE(s.ready());
  // Exactly one new controller: resuming opens the camera once.
  EXPECT_EQ(backend.controllers.size(), before + 1);
  EXPECT_EQ(s.state().selectedCamera->name, camera);
}

// Each failure must show its own message and clear the flag that guards the operation, so that the
// user can try again.
TEST_F(CameraSessionTest, FailuresOfTheCameraSaySoAndLeaveTheLiveView) {
  backend.errors = {{u"takePicture"_s, u"Busy"_s}};
  CameraSession &photo = open(false);
  run(photo.onShutter());
  EXPECT_EQ(lastMessage(), u"Could not take that photo. Try again."_s);
  EXPECT_FALSE(photo.state().busy);
  EXPECT_FALSE(photo.state().captured);

  backend.errors = {{u"stopVideo"_s, u"Busy"_s}};
  CameraSession &video = open(true);
  run(video.onShutter());
  run(video.onShutter());
  EXPECT_EQ(lastMessage(), u"Could not save that video. Try again."_s);
  EXPECT_FALSE(video.state().recording);
  EXPECT_FALSE(video.state().stopping);

  backend.errors = {{u"startVideo"_s, u"Busy"_s}};
  // This press starts a recording and does not stop one, because the failed stop above already
  // ended the recording state.
  run(video.onShutter());
  EXPECT_EQ(lastMessage(), u"Could not start recording. Try again."_s);
  EXPECT_FALSE(video.state().busy);

  // The picker throws an ordinary runtime error and not a camera error, and the session must turn
  // that into a message too.
  pickFails = true;
  run(video.pickFromLibrary());
  EXPECT_EQ(lastMessage(),
            u"Could not open that photo or video. If it is stored online, check your connection and try again."_s);
  pickFails = false;
  run(video.pickFromLibrary());
  EXPECT_EQ(closes->count(), 0);  // an empty pick leaves the screen open
  picked = {u"/pictures/a.jpg"_s};
  run(video.pickFromLibrary());
  ASSERT_EQ(closes->count(), 1);
  EXPECT_EQ(closes->at(0).at(0).value<std::optional<QStringList>>(), picked);
}

}  // namespace
}  // namespace tuvo
