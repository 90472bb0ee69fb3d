/*
 * Tests RecordingBar by feeding hand-made recorder states into setState and reading its child
 * widgets back. The fixture gives the bar a real VoiceRecorder over an idle capture, and its four
 * callbacks write a word each into m_pressed. The tests cover height and visibility, the compact
 * limit, the control buttons and the level history, and the last one also saves a picture.
 */
#include "ui/home/views/recording_bar.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/recorder/voice_recorder.h"

#include <QApplication>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// A capture that never records: the bar is driven through setState.
class IdleCapture final : public RecorderCapture {
public:
  QCoro::Task<bool> findMicrophone() override { co_return true; }
  QCoro::Task<void> start(QString) override { co_return; }
  QCoro::Task<void> pause() override { co_return; }
  QCoro::Task<void> resume() override { co_return; }
  QCoro::Task<std::optional<QString>> finish() override { co_return std::nullopt; }
  QCoro::Task<void> dispose() override { co_return; }
};

class RecordingBarView : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The theme goes in before the bar is built, because the bar's constructor already reads
    // colours and fonts from it.
    installToolkitTheme(*qApp, toToolkitTheme(ThemePalettes::riverbankLight()));
    m_recorder = std::make_unique<VoiceRecorder>(m_capture, VoiceRecorderOptions{m_dir.path(), nullptr, nullptr});
    RecordingActions actions;
    actions.pause = [this] { m_pressed.append(u"pause"_s); };
    actions.resume = [this] { m_pressed.append(u"resume"_s); };
    actions.discard = [this] { m_pressed.append(u"discard"_s); };
    actions.stopAndKeep = [this] { m_pressed.append(u"stop"_s); };
    // A scale of 2.0 lies above the bar's upper limit, so the height test also proves the limit.
    m_bar = std::make_unique<RecordingBar>(*m_recorder, std::move(actions), [] { return 2.0; });
  }
  // With no flags set this is a plain live recording. The tick tells samples apart: a test passes
  // a new one when its level should count as new.
  RecorderState recording(qint64 tick = 1, double level = 0.5) {
    RecorderState s;
    s.noteId = u"n1"_s;
    s.elapsed = 65s;
    s.level = level;
    s.levelTick = tick;
    return s;
  }
  QAbstractButton *button(const QString &name) const { return m_bar->findChild<QAbstractButton *>(name); }

  // Members are destroyed in reverse order, so the bar goes before the recorder it watches, and
  // the recorder before the capture and the directory it was given.
  QTemporaryDir m_dir;
  IdleCapture m_capture;
  std::unique_ptr<VoiceRecorder> m_recorder;
  std::unique_ptr<RecordingBar> m_bar;
  QStringList m_pressed;
};

TEST_F(RecordingBarView, HiddenWithoutARecordingAndSizedByTheTextScale) {
  EXPECT_FALSE(m_bar->isVisibleTo(nullptr));
  m_bar->setState(recording());
  m_bar->resize(600, m_bar->height());
  EXPECT_FALSE(m_bar->isHidden());
  // 48 times the scale held to 1.4.
  EXPECT_EQ(m_bar->height(), 67);
  EXPECT_EQ(m_bar->accessibleName(), u"Recording, 1:05"_s);
  EXPECT_EQ(m_bar->findChild<QLabel *>(u"recording-elapsed"_s)->text(), u"1:05"_s);
  m_bar->setState(std::nullopt);
  EXPECT_TRUE(m_bar->isHidden());
}

TEST_F(RecordingBarView, CompactBelow440ShowsTheStatusInsideTheMeter) {
  // Qt holds back resize events for a hidden widget, and the bar switches layout in its resize
  // event, so it must be shown before the widths are tried.
  m_bar->show();
  m_bar->setState(recording());
  // 440 is the narrowest full width and 439 the widest compact one.
  m_bar->resize(440, m_bar->height());
  EXPECT_FALSE(m_bar->statusLabel()->isHidden());
  EXPECT_FALSE(m_bar->waveform()->showsOverlay());
  m_bar->resize(439, m_bar->height());
  EXPECT_TRUE(m_bar->statusLabel()->isHidden());
  // Live and not silent: nothing over the meter.
  EXPECT_FALSE(m_bar->waveform()->showsOverlayStatus());
  RecorderState silent = recording(2);
  silent.silent = true;
  m_bar->setState(silent);
  EXPECT_TRUE(m_bar->waveform()->showsOverlayStatus());
  RecorderState paused = recording(2);
  paused.paused = true;
  m_bar->setState(paused);
  EXPECT_TRUE(m_bar->waveform()->showsOverlayStatus());
}

TEST_F(RecordingBarView, ControlsFollowTheStateAndGoWhileSaving) {
  m_bar->show();
  m_bar->setState(recording());
  m_bar->resize(600, m_bar->height());
  EXPECT_EQ(m_bar->controls()->firstTooltip(), u"Pause recording"_s);
  button(u"recording-toggle"_s)->click();
  button(u"recording-discard"_s)->click();
  button(u"recording-stop"_s)->click();
  EXPECT_EQ(m_pressed, (QStringList{u"pause"_s, u"discard"_s, u"stop"_s}));
  EXPECT_EQ(button(u"recording-stop"_s)->toolTip(), u"Stop and keep recording"_s);

  RecorderState interrupted = recording(2);
  interrupted.interrupted = true;
  m_bar->setState(interrupted);
  EXPECT_EQ(m_bar->controls()->firstTooltip(), u"Resume recording"_s);
  m_pressed.clear();
  // The button is looked up again because the change of state replaced it; the old one has lost
  // its object name.
  button(u"recording-toggle"_s)->click();
  EXPECT_EQ(m_pressed, QStringList{u"resume"_s});

  RecorderState saving = recording(2);
  saving.saving = true;
  m_bar->setState(saving);
  EXPECT_TRUE(m_bar->controls()->isHidden());
  EXPECT_TRUE(m_bar->waveform()->showsOverlay());
}

TEST_F(RecordingBarView, TheMeterTakesOneLevelPerSampleAndANewRecordingStartsFlat) {
  m_bar->setState(recording(1, 0.4));
  // 3.0 is over the range and is stored as 1.0. The newest levels stand at the end, so the last
  // two of the 40 become 0.4 and 1.0.
  m_bar->setState(recording(2, 3.0));
  m_bar->setState(recording(2, 0.9));  // the same sample: nothing new
  QList<double> levels = m_bar->waveform()->levels();
  ASSERT_EQ(levels.size(), 40);
  EXPECT_EQ(levels.mid(38), (QList<double>{0.4, 1.0}));
  // The different note id starts a new history, though its tick of 1 is lower than the last one:
  // 39 zeros and the single 0.2 remain.
  RecorderState other = recording(1, 0.2);
  other.noteId = u"n2"_s;
  m_bar->setState(other);
  levels = m_bar->waveform()->levels();
  EXPECT_EQ(levels.count(0.0), 39);

  // A picture for a person to look at.
  for (int i = 2; i < 40; ++i) m_bar->setState(recording(i, (i % 7) / 7.0));
  m_bar->resize(640, m_bar->height());
  m_bar->show();
  // The directory is set at build time. Neither creating it nor saving the picture is checked, so
  // a failure there does not fail the test.
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  m_bar->grab().save(dir + u"/recording-bar.png"_s);
}

}  // namespace
}  // namespace tuvo
