// The voice note page in the running window, opened from a voice tile: posts written through
// the application's summary service over HTTP to the stand-in, kept in the note.
#include "app/app_attachment_transfer.h"
#include "app/app_voice_services.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/tile_click.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/signed_in_home.h"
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
#include "voice/view/views/voice_answer_block.h"
#include "voice/view/views/voice_note_view.h"
#include "voice/views/voice_note_tile.h"
#include "voice/voice_player.h"
#include "settings/app_settings.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/account/memory_secure_storage.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/run_events_until.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Five short rounds, because handling one event can post others. This lets pending events run but
// does not wait for slower work; use `waitUntil` or `eventually` for that.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the application against the server of the base fixture. No application exists until a test
// calls `startApp`, and the helpers below need it. `hash` and `noteId` are filled by
// `openPageFromTile` and tell the other helpers which recording and note to look at.
class AppVoicePageTest : public sync::testing::SyncClientTest {
protected:
  // The session is put in the keyring before the application is built, so that it is there to be
  // restored at the start. Signed in, this also waits for the attachment transfer to exist.
  void startApp(bool signedIn) {
    if (signedIn) {
      ASSERT_NO_FATAL_FAILURE(tuvo::testing::leaveSignedInSession(keyring, userId, scripted->token));
    }
    AppEntryOptions options = standInAppOptions(channels, keyring, server.baseUrl());
    app = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(app->start());
    tuvo::testing::waitForRestore(*app);
    if (signedIn) waitUntil([&] { return app->attachmentTransfer() != nullptr; });
  }
  void TearDown() override {
    // Saving needs the live application, so it comes before the reset. `app` is null when a test
    // failed before building it.
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
  }

  // A transcribed recording on the second line of a new note, its page opened by a click on
  // its tile in the window; gives the page.
  VoiceNoteView *openPageFromTile(QList<TranscriptSegment> segments = {
                                       TranscriptSegment{0, 4000, u"We ship the beta on Friday."_s, std::nullopt}}) {
    // Only the hash and the size matter here; these bytes cannot be played.
    const QByteArray bytes("not really audio");
    hash = tuvo::testing::awaitTask(app->voiceServices()->blobs().saveBytes(bytes, u".m4a"_s));
    VoiceAttachment voice;
    // The length is the end of the last segment, 4000 ms for the default one. It must be read
    // before `segments` is moved into the transcript.
    voice.durationMs = segments.isEmpty() ? 4000 : segments.last().e;
    Transcript transcript;
    transcript.lang = u"en"_s;
    transcript.engine = u"stand-in/speech"_s;
    transcript.jobId = u"job-1"_s;
    transcript.segments = std::move(segments);
    voice.transcript = transcript;
    const Attachment recording(6, hash, QByteArray(32, 'f'), u"audio/mp4"_s, bytes.size(), std::nullopt, voice);
    const Note note = app->notes().createNote();
    noteId = note->id;
    app->notes().updateContent(noteId, u"Title\n\uFFFC"_s, {}, QList<Attachment>{recording}, std::nullopt, false);
    return reopenPageFromTile();
  }
  // The page of the note's recording again, from its tile.
  VoiceNoteView *reopenPageFromTile() {
    app->home()->openNoteById(noteId);
    VoiceNoteTile *tile = nullptr;
    // Editor and tile are looked up afresh in each round, since they may not be there yet when the
    // note has just been opened.
    waitUntil([&] {
      auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(noteId));
      QWidget *frame = editor ? editor->mediaTiles().tile(u"note-voice-"_s + hash + u"-6"_s) : nullptr;
      tile = frame ? frame->findChild<VoiceNoteTile *>() : nullptr;
      return tile && tile->isVisible();
    });
    if (!tile) return nullptr;
    clickIntoTile(*tile);
    settle();
    // A page that was closed can still be among the window's children, so only a visible one whose
    // controller is not closed counts.
    for (VoiceNoteView *view : app->window()->findChildren<VoiceNoteView *>())
      if (view->isVisible() && !view->controller().closed()) return view;
    return nullptr;
  }
  // Closes the page as its close button does, and waits until it has gone.
  void closePage(VoiceNoteView *page) {
    // The page may be deleted while closing, which sets this pointer to null; the raw `page` must
    // not be used after this call.
    QPointer<VoiceNoteView> alive(page);
    page->controller().close();
    waitUntil([&] { return !alive || !alive->isVisible(); });
    settle();
  }
  // The first visible widget with this object name, or null. Hidden ones are passed over, as
  // several widgets can bear the same name.
  template <typename T = QWidget>
  T *shown(const QString &key) {
    for (T *w : app->window()->findChildren<T *>(key))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // A missing widget fails the test, but the assertion returns only from this helper and the test
  // itself goes on.
  void click(const QString &key) {
    QWidget *w = shown(key);
    ASSERT_TRUE(w) << key.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    settle();
  }
  // Reads the posts from the note store, not from the page, so it shows what was really kept.
  // Empty when the note or its recording is gone.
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

// Follows a post from the click through the HTTP service to the note, then a second one with own
// words, and last puts the first into the text.
TEST_F(AppVoicePageTest, APostWrittenOverTheServiceIsKeptInTheNoteAndInsertedUnderTheRecording) {
  ASSERT_NO_FATAL_FAILURE(startApp(true));
  VoiceNoteView *page = openPageFromTile();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->aiPanel()) << "the application hands the page its summary service";
  // The assistant is on: the field asks, and own words are one chip away.
  EXPECT_EQ(page->aiPanel()->field()->placeholderText(), u"Ask about this recording"_s);

  click(u"voice-ask-create-x"_s);
  waitUntil([&] { return shown(u"voice-ask-post-text"_s) != nullptr; });
  const QLabel *post = shown<QLabel>(u"voice-ask-post-text"_s);
  ASSERT_TRUE(post) << "no post shown";
  const QString expected = postPrompt(VoiceTakeKind::x, std::nullopt) + u": We ship the beta on Friday."_s;
  EXPECT_EQ(post->text(), expected);
  // One click must lead to exactly one request; a repeated one would still show the right post.
  int rewrites = 0;
  for (const standin::LoggedRequest &request : service().requestLog())
    if (request.path.endsWith(u"speech/rewrite"_s)) ++rewrites;
  EXPECT_EQ(rewrites, 1);
  // The post can be on screen before it is in the note, so storing is waited for separately. The
  // assertion after it guards the `first()` calls.
  waitUntil([&] { return storedPosts().size() == 1; });
  ASSERT_EQ(storedPosts().size(), 1);
  EXPECT_EQ(storedPosts().first().text, expected);
  EXPECT_EQ(storedPosts().first().engine, u"stand-in/speech"_s);

  // Own words through the field, then the first post again from Earlier, inserted.
  click(u"voice-ask-fold"_s);
  click(u"voice-ask-create-own"_s);
  EXPECT_EQ(page->aiPanel()->field()->placeholderText(), u"What should it create?"_s);
  QTest::keyClicks(page->aiPanel()->field(), u"Three words only"_s);
  QTest::keyClick(page->aiPanel()->field(), Qt::Key_Return);
  // New posts are added at the end: the own words are `last()`, and the first post stays
  // `first()`.
  waitUntil([&] { return storedPosts().size() == 2; });
  ASSERT_EQ(storedPosts().size(), 2);
  EXPECT_EQ(storedPosts().last().instruction, u"Three words only"_s);
  // The label is looked up again each time because the card's widgets may be replaced; the earlier
  // `post` pointer is not reused.
  waitUntil([&] {
    auto *text = shown<QLabel>(u"voice-ask-post-text"_s);
    return text && text->text().startsWith(u"Three words only: "_s);
  });
  click(u"voice-ask-earlier"_s);
  // The rows under Earlier are named after the post's `at` value, so this picks the first post and
  // not the one just written.
  click(u"voice-ask-earlier-take-%1"_s.arg(storedPosts().first().at));
  // Inserting closes the page and may delete it, so its end is watched through a guarded pointer.
  QPointer<VoiceNoteView> alive(page);
  click(u"voice-ask-insert"_s);
  waitUntil([&] { return !alive || alive->controller().closed(); });
  const QString body = app->notes().findNote(noteId).value()->body;
  // The recording is on the last line, so the text goes in at the end of the body, at 7, after a
  // line break of its own.
  EXPECT_TRUE(body.startsWith(u"Title\n\uFFFC\n"_s + expected)) << body.toStdString();
}

// Runs the events until `done` holds, 20 s at most; tells whether it did.
bool eventually(const std::function<bool()> &done) { return runEventsUntil(done, 20000); }

// Writes a picture of the window to the artefact folder, creating it when needed. A failed save is
// reported but does not stop the test.
void saveVoiceShot(QWidget *window, const QString &name) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  EXPECT_TRUE(window->grab().toImage().save(dir + QLatin1Char('/') + name)) << name.toStdString();
}

// Asking about a recording in the running application over the stand-in's "ai/answer": a
// suggested question answered with moments, a translation in two parts, the chats listed
// beside the posts after reopening, and the chat that was current before put back on close.
TEST_F(AppVoicePageTest, AskingAboutARecordingAnswersTranslatesAndRestoresTheChatBefore) {
  ASSERT_NO_FATAL_FAILURE(startApp(true));
  app->settings().setAppearance(AppearanceMode::light);
  AssistantController *assistant = app->assistant();
  ASSERT_TRUE(assistant && assistant->isEnabled());
  // The cloud model, both consents and the finished sign-in come before the first question, which
  // is answered over the service.
  assistant->chooseOption(cloudModelOption());
  AssistantSettings &consent = app->chats().settings();
  consent.giveCloudConsent();
  consent.giveRecordingCloudConsent();
  waitUntil([&] { return assistant->isSignedIn(); });
  // Makes a chat the current one before the page opens, so that there is something to put back
  // later. Its two messages are the question and the answer.
  tuvo::testing::awaitTask(assistant->ask(u"What is on my list?"_s));
  ASSERT_EQ(assistant->currentChat()->messages.size(), 2) << "answered by the stand-in";
  const QString before = assistant->currentChat().value().id;

  QList<TranscriptSegment> segments = {{0, 4000, u"We ship the beta on Friday."_s, std::nullopt},
                                       {6000, 9000, u"The budget review moves to Tuesday."_s, std::nullopt}};
  for (int i = 0; i < 40; ++i) {
    QString text = u"Line %1 of the weekly meeting notes "_s.arg(i);
    text += QString(100 - text.size(), u'x');
    segments.append({12000 + qint64(i) * 3000, 12000 + qint64(i) * 3000 + 1000, text, std::nullopt});
  }
  VoiceNoteView *page = openPageFromTile(segments);
  ASSERT_TRUE(page && page->aiPanel());
  VoiceAiPanel *panel = page->aiPanel();
  EXPECT_EQ(panel->field()->placeholderText(), u"Ask about this recording"_s);

  // A suggested question, answered with two moments that tint the transcript and play.
  service().queueAnswers({u"We ship the beta on Friday. The budget review moves to Tuesday."_s});
  // The chip can be shown before it accepts clicks, so being enabled is waited for too.
  waitUntil([&] {
    auto *chip = shown<QAbstractButton>(u"voice-ask-question-1"_s);
    return chip && chip->isEnabled();
  });
  click(u"voice-ask-question-1"_s);
  // The queued answer repeats the first two segments word for word. Moments are named after the
  // start of their segment, hence 0 and 6000.
  ASSERT_TRUE(eventually([&] { return shown(u"voice-ask-moment-6000"_s) != nullptr; })) << "no answer with moments";
  EXPECT_TRUE(shown(u"voice-ask-moment-0"_s));
  waitUntil([&] { return page->controller().momentParagraphs().size() == 2; });
  EXPECT_FALSE(page->controller().showingSummary());
  saveVoiceShot(page->window(), u"voice_ask_answer_light.png"_s);
  click(u"voice-ask-moment-6000"_s);
  const VoicePlayer &player = app->voiceNotes()->player();
  // The bytes are not audio, so a failed load counts as well; what matters is that the player was
  // asked for this recording.
  waitUntil([&] { return player.openingKey() == hash || player.loadedKey() == hash || player.failedKey() == hash; });

  // Into German, part by part.
  click(u"voice-ask-fold"_s);
  panel->model().setPersonLanguages({languageForCode(u"de")});
  settle();
  // The progress line as the drawer shows it at each change of the assistant.
  QStringList progress;
  // Runs beside `progress`: entry i is the number of translated lines shown when progress line i
  // appeared, or "-" when there was no list of lines.
  QStringList above;
  // Recorded at each change because the first progress line may be gone before a polling check
  // sees it.
  const QMetaObject::Connection watching = QObject::connect(&panel->model(), &VoiceAiPanelModel::changed, page, [&] {
    // Just built (shown from the next turn on), not put away as the replaced ones are.
    const auto built = [&](QWidget *w) {
      // A widget that was never shown also reports `isHidden`, so that alone would drop the new
      // ones. Only an explicit hide, on the widget or a parent below the window, marks it as put
      // away.
      for (QWidget *up = w; up && up != page->window(); up = up->parentWidget())
        if (up->isHidden() && up->testAttribute(Qt::WA_WState_ExplicitShowHide)) return false;
      return true;
    };
    QLabel *line = nullptr;
    for (QLabel *each : page->findChildren<QLabel *>(u"voice-ask-translating"_s))
      if (built(each)) line = each;
    // The model also changes without a new progress text; those repeats are skipped, so each step
    // is recorded once.
    if (!line || (!progress.isEmpty() && progress.last() == line->text())) return;
    progress.append(line->text());
    TimestampedLinesView *lines = nullptr;
    for (TimestampedLinesView *each : page->findChildren<TimestampedLinesView *>(u"voice-ask-lines"_s))
      if (built(each)) lines = each;
    above.append(lines ? QString::number(lines->chips().size()) : u"-"_s);
  });
  click(u"voice-ask-translate"_s);
  EXPECT_TRUE(eventually([&] { return shown(u"voice-ask-answer"_s) != nullptr; })) << "the translation did not end";
  // Stops the recording before the later steps change the panel again and add to the lists.
  QObject::disconnect(watching);
  settle();
  saveVoiceShot(page->window(), u"voice_ask_translation_light.png"_s);
  EXPECT_EQ(progress.join(u" | "_s).toStdString(), "Translating part 1 of 2… | Translating part 2 of 2…");
  // Cuts the transcript with the application's own function, so the expected line count follows
  // its splitting rule.
  const QStringList halves = translationPieces(page->controller().voice(), TranslateScope::transcript);
  ASSERT_EQ(halves.size(), 2);
  // When part 2 starts, the lines of part 1 must already be shown: one more than its line breaks.
  // `value(1)` gives an empty text if the second entry is absent, so the check fails without
  // reading out of range.
  EXPECT_EQ(above.value(1).toStdString(), QString::number(halves.first().count(u'\n') + 1).toStdString()) << "the first part's lines above the line";
  EXPECT_TRUE(shown(u"voice-ask-moment-12000"_s)) << "a stamped line of the translation plays from its time";
  // One request for each piece, told from the other requests by the wording of the prompt.
  int parts = 0;
  for (const standin::LoggedRequest &request : service().aiRequests())
    if (request.body.contains("Translate all of")) ++parts;
  EXPECT_EQ(parts, 2);

  // An X post still writes.
  click(u"voice-ask-fold"_s);
  click(u"voice-ask-create-x"_s);
  ASSERT_TRUE(eventually([&] { return storedPosts().size() == 1; })) << "no post";
  saveVoiceShot(page->window(), u"voice_ask_post_light.png"_s);

  // Closing puts the chat of before back.
  closePage(page);
  // Compared by id, since a fresh chat would also be a current one.
  EXPECT_TRUE(eventually([&] { return assistant->currentChat() && assistant->currentChat()->id == before; }))
      << "the chat of before is not back";

  // Reopened: the chats beside the post under Earlier, newest first.
  app->settings().setAppearance(AppearanceMode::dark);
  settle();
  // The old page is closed, so `page` and everything taken from it must be fetched anew; `panel`
  // is not used from here on.
  page = reopenPageFromTile();
  ASSERT_TRUE(page && page->aiPanel());
  click(u"voice-ask-earlier"_s);
  QStringList rows;
  for (QWidget *w : page->findChildren<QWidget *>()) {
    // The time and icon widgets inside a row share the name prefix and are left out, so that only
    // the rows are counted.
    if (w->isVisible() && w->objectName().startsWith(u"voice-ask-earlier-") &&
        w->objectName() != u"voice-ask-earlier-time" && !w->objectName().startsWith(u"voice-ask-earlier-icon"))
      rows.append(w->objectName());
  }
  QStringList chatRows;
  // Keeps the chats tied to this note: the question and the translation each left one. The chat
  // from before the page opened has no place in the list.
  for (const Chat &chat : assistant->chats())
    if (chat.recording && chat.recording->noteId == noteId) chatRows.append(u"voice-ask-earlier-"_s + chat.id);
  ASSERT_EQ(chatRows.size(), 2);
  // Two chats and one post.
  EXPECT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows.contains(u"voice-ask-earlier-take-%1"_s.arg(storedPosts().first().at)));
  for (const QString &row : chatRows) EXPECT_TRUE(rows.contains(row)) << row.toStdString();
  saveVoiceShot(page->window(), u"voice_ask_earlier_dark.png"_s);

  // A chat opened there, the chat of before deleted meanwhile: a fresh chat on close.
  click(chatRows.first());
  // With the earlier chat deleted there is nothing to put back, so closing must leave no current
  // chat, not the one opened from the list.
  assistant->deleteChat(before);
  closePage(page);
  EXPECT_TRUE(eventually([&] { return !assistant->currentChat().has_value(); })) << "no fresh chat";
}

TEST_F(AppVoicePageTest, SignedOutTheCardSaysWhyAndOffersTryAgain) {
  // No session is left in the keyring, so the application starts signed out.
  startApp(false);
  VoiceNoteView *page = openPageFromTile();
  ASSERT_TRUE(page && page->aiPanel());
  click(u"voice-ask-create-linkedin"_s);
  waitUntil([&] { return shown(u"voice-ask-error"_s) != nullptr; });
  const QLabel *error = shown<QLabel>(u"voice-ask-error"_s);
  ASSERT_TRUE(error) << "no error shown";
  EXPECT_EQ(error->text(), u"Sign in to have summaries written for you."_s);
  EXPECT_TRUE(shown(u"voice-ask-retry"_s));
  // A failed attempt must leave no empty or partial post in the note.
  EXPECT_TRUE(storedPosts().isEmpty());
}

}  // namespace
}  // namespace tuvo



