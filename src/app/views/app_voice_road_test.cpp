// A voice note on its whole road in the running application: recorded from a note on a
// private PulseAudio with the record key, transcribed and summarised by the stand-in over
// HTTP, kept on its attachment, and played from its block in the note.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/app_voice_recorder.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/app_voice_notes.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "attachments/attachment_store.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "testing/voice/pulse_server.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/workspace/editor_workspace.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/views/voice_note_card.h"
#include "voice/views/voice_note_tile.h"
#include "voice/voice_player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

const QString kRoadAccount = u"ann@example.org"_s;

class AppVoiceRoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!testing::hasProgram(u"ffmpeg"_s)) GTEST_SKIP() << "ffmpeg not installed";
    pulse = std::make_unique<testing::PulseServer>(QStringLiteral(TUVO_PULSE_RIG));
    if (!pulse->running()) GTEST_SKIP() << "pulseaudio not installed or did not start";
    ASSERT_TRUE(pulse->addMicrophone());
    // The sound server holds the reading end, so this opens at once.
    m_fifo = ::open(QFile::encodeName(pulse->fifo()).constData(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(m_fifo, 0);
    ASSERT_TRUE(server.listen());
    startApp();
  }
  void TearDown() override {
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
    if (m_fifo >= 0) ::close(m_fifo);
  }
  void startApp() {
    app = launchInProcessApp(channels, [this](AppEntryOptions &options) {
      options = standInAppOptions(channels, keyring, server.baseUrl());
      options.endpoints->deadline = 5s;
    });
    app->window()->resize(1100, 720);
    spinEvents(100);
  }
  void restartApp() {
    waitFor(app->saveBeforeQuit());
    app.reset();
    startApp();
  }
  session::SessionController &controller() { return app->account()->controller(); }
  // Signs in inside the running application and sets the account up, as the account screens do.
  void signInHere() {
    waitUntil([this] { return controller().state() == session::AccountState::signedOut; });
    signInOnStandIn(controller(), server, kRoadAccount);
    spinEvents(200);
  }
  VoiceRecorder &recorder() { return app->voiceRecorder()->recorder(); }

  // Feeds a tone into the microphone at the pace of real time while the events run.
  bool speakUntil(const std::function<bool()> &done, int ms = 15000) {
    static const QByteArray tone = testing::sinePcm(16000, 330);  // 1 s at 16 kHz
    QElapsedTimer timer;
    timer.start();
    const qint64 start = m_spoken;
    while (!done() && timer.elapsed() < ms) {
      // A little ahead of the clock, so the sound server never runs dry.
      const qint64 due = start + timer.elapsed() * 32 + 6400;
      while (m_spoken < due) {
        const qsizetype at = qsizetype(m_spoken % tone.size());
        const qsizetype n = std::min<qsizetype>(tone.size() - at, due - m_spoken);
        const ssize_t wrote = ::write(m_fifo, tone.constData() + at, size_t(n & ~qsizetype(1)));
        if (wrote <= 0) break;
        m_spoken += wrote;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
  }
  void speakFor(int ms) {
    speakUntil([] { return false; }, ms);
  }
  // The record key, pressed where the keyboard focus is.
  void pressRecord() {
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
  }
  // Opens the note in the active tab and puts the keyboard focus in its text.
  void focusNote(const QString &noteId) {
    app->home()->openNoteById(noteId);
    EditorTextField *field = nullptr;
    waitUntil([&] {
      QWidget *editor = app->homeView()->panesArea()->editorOf(noteId);
      field = editor ? editor->findChild<EditorTextField *>() : nullptr;
      return field && field->isVisible();
    });
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    spinEvents(50);
  }
  // Records into the note with the focus: the key, two seconds of speech, the key again.
  void recordHere(const QString &noteId) {
    pressRecord();
    ASSERT_TRUE(speakUntil([&] { return recorder().state() && !recorder().state()->starting; }));
    EXPECT_EQ(recorder().state()->noteId, noteId);
    speakFor(2000);
    pressRecord();
    ASSERT_TRUE(speakUntil([&] { return !recorder().state() && !app->home()->voiceBusy(); }));
  }
  [[nodiscard]] QList<Attachment> voicesOf(const QString &noteId) const {
    QList<Attachment> out;
    const std::optional<Note> note = app->notes().findNote(noteId);
    if (!note) return out;
    for (const Attachment &a : (*note)->attachments)
      if (a.voice()) out.append(a);
    return out;
  }
  VoiceNoteTile *tileOf(const QString &noteId, const Attachment &voice) {
    auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(noteId));
    QWidget *frame = editor ? editor->mediaTiles().tile(u"note-voice-"_s + voice.hash() + u"-"_s +
                                                        QString::number(voice.offset()))
                            : nullptr;
    return frame ? frame->findChild<VoiceNoteTile *>() : nullptr;
  }

  ScopedAppDataHome home;
  std::unique_ptr<testing::PulseServer> pulse;
  standin::StandInServer server;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  std::unique_ptr<AppEntry> app;
  int m_fifo = -1;
  qint64 m_spoken = 0;
};

// Signed in from the running application, a recording's transcript and summary land on its
// attachment and stay there while the account syncs, and after a restart.
TEST_F(AppVoiceRoadTest, TheTranscriptAndSummaryOfARecordingAfterASignInHereStayOnTheAttachment) {
  signInHere();
  const QString noteId = app->notes().createNote(u"Standup\n"_s)->id;
  focusNote(noteId);
  recordHere(noteId);
  ASSERT_EQ(voicesOf(noteId).size(), 1);
  const QString hash = voicesOf(noteId).first().hash();
  const auto done = [&] {
    const QList<Attachment> voices = voicesOf(noteId);
    return voices.size() == 1 && voices.first().voice()->transcript && voices.first().voice()->summary;
  };
  waitUntil(done);
  AppVoiceServices *voice = app->voiceServices();
  waitUntil([&] { return voice->queue()->jobs().isEmpty() && !voice->queue()->isPumping(); });
  // Long enough for the edits to go up and come back over the live connection.
  spinEvents(3000);
  ASSERT_TRUE(done()) << "the result went from the attachment";
  EXPECT_EQ(voicesOf(noteId).first().hash(), hash);
  EXPECT_EQ(voicesOf(noteId).first().voice()->transcript->engine, u"stand-in/speech"_s);
  EXPECT_EQ(voicesOf(noteId).first().voice()->summary->points,
            (QStringList{u"Hello there."_s, u"This is the stand-in."_s}));

  restartApp();
  waitUntil([this] { return controller().state() == session::AccountState::ready; });
  spinEvents(1000);
  EXPECT_TRUE(done()) << "the result is gone after a restart";
}

// A recording belongs to its note: switching tabs leaves it running; the record key in another
// note stops it first, and the next recording there hears the microphone.
TEST_F(AppVoiceRoadTest, ARecordingGoesOnAcrossTabsUntilTheRecordKeyStopsIt) {
  const QString first = app->notes().createNote(u"First\n"_s)->id;
  const QString second = app->notes().createNote(u"Second\n"_s)->id;
  focusNote(first);
  app->home()->openInNewTabs({second});
  spinEvents(100);
  const EditorWorkspace &tabs = app->home()->workspace();
  ASSERT_EQ(tabs.tabs().size(), 2);
  const int secondTab = tabs.tabIndexOfNote(second);
  ASSERT_GE(secondTab, 0);
  ASSERT_NE(secondTab, tabs.activeIndex());

  pressRecord();
  ASSERT_TRUE(speakUntil([&] { return recorder().state() && !recorder().state()->starting; }));
  speakFor(1000);
  app->home()->focusTab(QString::number(tabs.tabs()[secondTab].id));
  speakFor(1500);
  EXPECT_EQ(tabs.activeIndex(), secondTab);
  ASSERT_TRUE(recorder().state()) << "switching tabs stopped the recording";
  EXPECT_EQ(recorder().state()->noteId, first);
  EXPECT_TRUE(voicesOf(first).isEmpty());

  // The key in the other note stops the running recording into its own note.
  focusNote(second);
  pressRecord();
  ASSERT_TRUE(speakUntil([&] { return !recorder().state() && !app->home()->voiceBusy(); }));
  ASSERT_EQ(voicesOf(first).size(), 1);
  EXPECT_GE(voicesOf(first).first().voice()->durationMs, 2000);
  EXPECT_TRUE(voicesOf(second).isEmpty());

  recordHere(second);
  ASSERT_EQ(voicesOf(second).size(), 1) << "the second recording was not kept";
  EXPECT_GE(voicesOf(second).first().voice()->durationMs, 1500);
  EXPECT_EQ(voicesOf(first).size(), 1);

  // A new tab stops a recording on its way; the key pressed while that one is being saved
  // starts the next once the microphone is free, and it hears the microphone.
  focusNote(second);
  pressRecord();
  ASSERT_TRUE(speakUntil([&] { return recorder().state() && !recorder().state()->starting; }));
  speakFor(1500);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
  pressRecord();
  ASSERT_TRUE(speakUntil([&] { return recorder().state() && !recorder().state()->starting; }));
  const QString next = recorder().state()->noteId;
  speakFor(2000);
  pressRecord();
  ASSERT_TRUE(speakUntil([&] { return !recorder().state() && !app->home()->voiceBusy(); }));
  ASSERT_EQ(voicesOf(next).size(), next == second ? 3 : 1) << "the recording after the new tab was not kept";
  EXPECT_GE(voicesOf(next).last().voice()->durationMs, 1500);
}

// The block in the note follows the playing position, as the voice page's own player does.
TEST_F(AppVoiceRoadTest, TheVoiceBlockInTheNoteFollowsThePositionWhilePlaying) {
  const QString tone = home.filePath(u"tone.m4a"_s);
  ASSERT_EQ(testing::runTool(u"ffmpeg"_s, {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=16000:duration=4", "-c:a", "aac",
                                           "-f", "ipod", "-y", tone})
                .exitCode,
            0);
  const QByteArray bytes = testing::readBytes(tone);
  const QString hash = testing::awaitTask(app->voiceServices()->blobs().saveBytes(bytes, u".m4a"_s));
  VoiceAttachment voice;
  voice.durationMs = 4000;
  const Attachment recording(6, hash, QByteArray(32, 'k'), u"audio/mp4"_s, bytes.size(), std::nullopt, voice);
  const QString noteId = app->notes().createNote()->id;
  app->notes().updateContent(noteId, u"Title\n\uFFFC"_s, {}, QList<Attachment>{recording}, std::nullopt, false);
  focusNote(noteId);
  VoiceNoteTile *tile = nullptr;
  waitUntil([&] {
    tile = tileOf(noteId, recording);
    return tile && tile->isVisible();
  });
  ASSERT_NE(tile, nullptr);
  ASSERT_NE(tile->card(), nullptr);
  EXPECT_EQ(tile->card()->metaLine(), u"0:04"_s);

  QPointer<VoiceNoteTile> shown(tile);
  VoicePlayer &player = app->voiceNotes()->player();
  tile->playButton()->click();
  QStringList whilePlaying;
  QElapsedTimer timer;
  timer.start();
  while (!player.ended() && timer.elapsed() < 12000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!shown) break;
    const QString line = shown->card()->metaLine();
    if (player.playing() && (whilePlaying.isEmpty() || whilePlaying.last() != line)) whilePlaying.append(line);
  }
  ASSERT_TRUE(shown);
  ASSERT_TRUE(player.ended()) << "never played to its end";
  // Every second of the recording shows on its block on the way.
  for (const QString &at : {u"0:01 / 0:04"_s, u"0:02 / 0:04"_s, u"0:03 / 0:04"_s})
    EXPECT_TRUE(whilePlaying.contains(at)) << at.toStdString() << " not among " << whilePlaying.join(u", "_s).toStdString();
  EXPECT_EQ(shown->card()->metaLine(), u"0:04 / 0:04"_s);
}

}  // namespace
}  // namespace tuvo
