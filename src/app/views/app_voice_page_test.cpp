// The voice note page in the running window, opened from a voice tile: posts written through
// the application's summary service over HTTP to the stand-in, kept in the note.
#include "app/app_attachment_transfer.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/tile_click.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/app_voice_notes.h"
#include "attachments/attachment_store.h"
#include "attachments/voice_helpers.h"
#include "editor/note/views/media_tiles_layer.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "sync/store/sync_state.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "voice/view/views/voice_ai_panel.h"
#include "voice/view/views/voice_note_view.h"
#include "voice/views/voice_note_tile.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class AppVoicePageTest : public sync::testing::SyncClientTest {
protected:
  void startApp(bool signedIn) {
    if (signedIn) keyring.entries.insert(u"veverized.sessionToken"_s, scripted->token);
    AppEntryOptions options = standInAppOptions(channels, keyring, server.baseUrl());
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    if (signedIn) {
      app->syncState().switchAccount(userId);
      waitUntil([&] { return app->attachmentTransfer() != nullptr; });
    }
  }
  void TearDown() override {
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
  }

  // A transcribed recording on the second line of a new note, its page opened by a click on
  // its tile in the window; gives the page.
  VoiceNoteView *openPageFromTile() {
    const QByteArray bytes("not really audio");
    hash = tuvo::testing::awaitTask(app->voiceServices()->blobs().saveBytes(bytes, u".m4a"_s));
    VoiceAttachment voice;
    voice.durationMs = 4000;
    Transcript transcript;
    transcript.lang = u"en"_s;
    transcript.engine = u"stand-in/speech"_s;
    transcript.jobId = u"job-1"_s;
    transcript.segments = {TranscriptSegment{0, 4000, u"We ship the beta on Friday."_s, std::nullopt}};
    voice.transcript = transcript;
    const Attachment recording(6, hash, QByteArray(32, 'f'), u"audio/mp4"_s, bytes.size(), std::nullopt, voice);
    const Note note = app->notes().createNote();
    noteId = note->id;
    app->notes().updateContent(noteId, u"Title\n\uFFFC"_s, {}, QList<Attachment>{recording}, std::nullopt, false);
    app->home()->openNoteById(noteId);
    VoiceNoteTile *tile = nullptr;
    waitUntil([&] {
      auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(noteId));
      QWidget *frame = editor ? editor->mediaTiles().tile(u"note-voice-"_s + hash + u"-6"_s) : nullptr;
      tile = frame ? frame->findChild<VoiceNoteTile *>() : nullptr;
      return tile && tile->isVisible();
    });
    if (!tile) return nullptr;
    clickIntoTile(*tile);
    settle();
    return app->window()->findChild<VoiceNoteView *>();
  }
  template <typename T = QWidget>
  T *shown(const QString &key) {
    for (T *w : app->window()->findChildren<T *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  void click(const QString &key) {
    QWidget *w = shown(key);
    ASSERT_TRUE(w) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle();
  }
  QList<WrittenPost> storedPosts() {
    const std::optional<Note> note = app->notes().findNote(noteId);
    if (!note) return {};
    for (const Attachment &a : (*note)->attachments)
      if (a.hash() == hash && a.voice()) return a.voice()->takes;
    return {};
  }

  ScopedAppDataHome home;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  std::unique_ptr<AppEntry> app;
  QString hash;
  QString noteId;
};

TEST_F(AppVoicePageTest, APostWrittenOverTheServiceIsKeptInTheNoteAndInsertedUnderTheRecording) {
  startApp(true);
  VoiceNoteView *page = openPageFromTile();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->aiPanel()) << "the application hands the page its summary service";
  EXPECT_EQ(page->aiPanel()->field()->placeholderText(), u"What should it create?"_s);

  click(u"voice-ask-create-x"_s);
  waitUntil([&] { return shown(u"voice-ask-post-text"_s) != nullptr; });
  const QString expected = postPrompt(VoiceTakeKind::x, std::nullopt) + u": We ship the beta on Friday."_s;
  EXPECT_EQ(shown<QLabel>(u"voice-ask-post-text"_s)->text(), expected);
  int rewrites = 0;
  for (const standin::LoggedRequest &request : service().requestLog())
    if (request.path.endsWith(u"speech/rewrite"_s)) ++rewrites;
  EXPECT_EQ(rewrites, 1);
  waitUntil([&] { return storedPosts().size() == 1; });
  EXPECT_EQ(storedPosts().first().text, expected);
  EXPECT_EQ(storedPosts().first().engine, u"stand-in/speech"_s);

  // Own words through the field, then the first post again from Earlier, inserted.
  QTest::keyClicks(page->aiPanel()->field(), u"Three words only"_s);
  QTest::keyClick(page->aiPanel()->field(), Qt::Key_Return);
  waitUntil([&] { return storedPosts().size() == 2; });
  EXPECT_EQ(storedPosts().last().instruction, u"Three words only"_s);
  waitUntil([&] {
    auto *text = shown<QLabel>(u"voice-ask-post-text"_s);
    return text && text->text().startsWith(u"Three words only: "_s);
  });
  click(u"voice-ask-earlier"_s);
  click(u"voice-ask-earlier-take-%1"_s.arg(storedPosts().first().at));
  QPointer<VoiceNoteView> alive(page);
  click(u"voice-ask-insert"_s);
  waitUntil([&] { return !alive || alive->controller().closed(); });
  const QString body = app->notes().findNote(noteId).value()->body;
  EXPECT_TRUE(body.startsWith(u"Title\n\uFFFC\n"_s + expected)) << body.toStdString();
}

TEST_F(AppVoicePageTest, SignedOutTheCardSaysWhyAndOffersTryAgain) {
  startApp(false);
  VoiceNoteView *page = openPageFromTile();
  ASSERT_TRUE(page && page->aiPanel());
  click(u"voice-ask-create-linkedin"_s);
  waitUntil([&] { return shown(u"voice-ask-error"_s) != nullptr; });
  EXPECT_EQ(shown<QLabel>(u"voice-ask-error"_s)->text(), u"Sign in to have summaries written for you."_s);
  EXPECT_TRUE(shown(u"voice-ask-retry"_s));
  EXPECT_TRUE(storedPosts().isEmpty());
}

}  // namespace
}  // namespace tuvo
