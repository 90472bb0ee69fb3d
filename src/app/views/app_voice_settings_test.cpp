// Voice notes in the running application: the settings' "Voice & AI" section over the app's own
// voice settings and services, and cloud transcriptions on the signed-in session's client,
// both against the stand-in service.
#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "app/views/testdata/stand_in_sign_in.h"
#include "model/note_store.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/adts_frames.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"
#include "ui/settings/views/settings_page.h"
#include "ui/settings/views/settings_rows.h"
#include "ui/settings/views/voice_section.h"
#include "voice/m4a_file.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/transcription/transcription_queue.h"
#include "voice/transcription/transcription_settings.h"
#include "voice/voice_settings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Each test launches the application in this process with its service addresses set to a local
// server, starts signed out, and then works the settings page or attaches a ready-made recording.
// Results are read from several sides: the rows on show, the stored voice settings, the note's
// attachment and the requests the server recorded. What is stored and what is shown may differ on
// purpose, so the tests check the two separately. Work finishes while events run, so a step waits
// for its outcome before the next one reads it.
const QString kAnn = u"ann@example.org"_s;

class AppVoiceSettingsTest : public InProcessAppTest {
protected:
  // The order matters: the server listens first because adjustOptions hands its base URL to the
  // application. The last wait gives every test the same start, an account that has settled on
  // signedOut, which is also where signInReady begins.
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    InProcessAppTest::SetUp();
    ASSERT_NE(app->account(), nullptr);
    waitUntil([this] { return controller().state() == session::AccountState::signedOut; });
  }
  void adjustOptions(AppEntryOptions &options) override {
    // The options only point at the key store; the fixture keeps owning it.
    options.keyring = &keyring;
    ServiceEndpoints endpoints;
    // All four addresses get the same base URL, so the one server answers for each of them.
    endpoints.downloadHost = endpoints.serviceHost = endpoints.frankfurter = endpoints.exchangeRateApi =
        server.baseUrl();
    endpoints.deadline = 5s;
    options.endpoints = endpoints;
  }
  session::SessionController &controller() { return app->account()->controller(); }
  // Signs in on the stand-in and sets the account up, as the account screens do.
  void signInReady() {
    signInOnStandIn(controller(), server, kAnn);
    spinEvents();
  }
  // Several pages can hang below the window, so only a visible one counts. Gives null when none
  // shows, which callers assert before using it.
  SettingsPage *openVoiceSettings() {
    app->openSettings(u"voice"_s);
    spinEvents(100);
    for (SettingsPage *page : app->window()->findChildren<SettingsPage *>()) {
      if (page->isVisible()) return page;
    }
    return nullptr;
  }
  // A button is clicked through its own click(), which does nothing while it is disabled; any
  // other widget gets a mouse press near its top left corner. A null widget fails the test, but
  // the assertion returns from this helper only, so the caller runs on.
  static void click(QWidget *w) {
    ASSERT_NE(w, nullptr);
    if (auto *button = qobject_cast<QAbstractButton *>(w)) button->click();
    else QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
    spinEvents();
  }
  // Looks the choice up afresh at each call, so callers need not hold a pointer across a change of
  // the section. Null when the row is absent or holds no choice.
  static SegmentedChoice *engineChoice(SettingsPage *page) {
    QWidget *row = page->findRowByKey(u"transcribe-with"_s);
    return row ? row->findChild<SegmentedChoice *>() : nullptr;
  }
  // Searches the whole window by object name, not just the page, so it also reaches menu entries
  // and dialog buttons. Hidden widgets of the same name are passed over.
  template <typename W>
  W *visible(const QString &key) {
    for (W *w : app->window()->findChildren<W *>(key)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // A finished recording of 40 frames, as the recorder hands it over.
  FinishedRecording recording() {
    const QString path = files.filePath(u"voice.m4a"_s);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(testing::writeBytes(path, *writeM4a(testing::adtsFrames(40, 12))));
    // The length is counted from the frames: 40 frames of 64 ms make 2560 ms. The path is the same
    // at each call, so a second recording in one test would replace the first one's file.
    return {path, std::chrono::milliseconds(40 * 64), QByteArray(100, char(3))};
  }

  standin::StandInServer server;
  MemorySecureStorage keyring;
  QTemporaryDir files;
};

TEST_F(AppVoiceSettingsTest, SignedOutTheSectionShowsThisDeviceAndItsRowsChangeTheVoiceSettings) {
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::voice);
  for (const QString &key : {u"voice-summary-toggle"_s, u"voice-language-row"_s, u"transcribe-with"_s,
                            u"summarise-with"_s, u"summary-instructions"_s})
    EXPECT_NE(page->findRowByKey(key), nullptr) << key.toStdString();
  // No account: the cloud cannot be chosen and the device shows, whatever is stored.
  SegmentedChoice *engines = engineChoice(page);
  ASSERT_NE(engines, nullptr);
  // Segment 0 is the cloud and segment 1 this device; the other tests rely on these positions too.
  ASSERT_EQ(engines->count(), 2);
  EXPECT_EQ(engines->segment(0)->objectName(), u"transcribe-with-cloud"_s);
  EXPECT_FALSE(engines->segment(0)->isEnabled());
  EXPECT_EQ(engines->selected(), 1);
  // The fallback to the device is for show only: the stored choice stays on the cloud, so the
  // cloud is in force again after a sign-in without another click.
  EXPECT_EQ(app->voiceSettings().transcriptEngine(), TranscriptEngine::cloud);
  const QList<QLabel *> labels = page->findRowByKey(u"transcribe-with"_s)->findChildren<QLabel *>();
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
    return l->text() == u"Cloud needs you signed in. This device works offline"_s;
  }));
  // The row that withdraws consent is absent while nobody is signed in.
  EXPECT_EQ(page->findRowByKey(u"voice-transcription-off"_s), nullptr);
  // The same rows feed the search.
  const QList<SettingsSearchEntry> index = page->searchIndex();
  const auto entry = std::find_if(index.begin(), index.end(),
                                  [](const SettingsSearchEntry &e) { return e.key == u"transcribe-with"_s; });
  ASSERT_NE(entry, index.end());
  EXPECT_EQ(entry->section, SettingsSection::voice);
  // The search carries the engine on show, not the stored one, which is still the cloud here.
  EXPECT_EQ(entry->value, u"This device"_s);
  EXPECT_TRUE(entry->keywords.contains(u"speech to text"_s));
  // The speech model's row: the app's catalogue holds it, not yet downloaded.
  EXPECT_NE(page->findRowByKey(u"local-download-parakeet-tdt-0.6b-v3-int8"_s), nullptr);

  // One click has to give false, so summaries are on until somebody turns them off.
  click(page->findRowByKey(u"voice-summary-toggle"_s));
  EXPECT_FALSE(app->voiceSettings().summarize());

  click(page->findRowByKey(u"voice-language-menu"_s));
  auto *german = visible<QAbstractButton>(u"voice-language-de"_s);
  ASSERT_NE(german, nullptr);
  german->click();
  spinEvents();
  EXPECT_EQ(app->voiceSettings().language(), u"de"_s);
  // The button is fetched again to read its text, which now names the chosen language.
  auto *menu = qobject_cast<QAbstractButton *>(page->findRowByKey(u"voice-language-menu"_s));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->text(), u"German"_s);

  // The instructions editor starts with the default and keeps what was typed.
  click(page->findRowByKey(u"summary-instructions"_s));
  auto *field = visible<QPlainTextEdit>(u"voice-instructions-field"_s);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->toPlainText().startsWith(u"Give a title of at most eight words"_s));
  // The spaces at both ends are there to be trimmed: the stored text below has none.
  field->setPlainText(u"  Only the decisions.  "_s);
  QPushButton *save = nullptr;
  // The button is found by its text, and only in the window that holds the field. If several
  // matched, the last would be taken.
  for (QPushButton *b : field->window()->findChildren<QPushButton *>()) {
    if (b->text() == u"Save"_s) save = b;
  }
  ASSERT_NE(save, nullptr);
  save->click();
  spinEvents();
  EXPECT_EQ(app->voiceSettings().summaryInstruction(), u"Only the decisions."_s);
  QWidget *instructions = page->findRowByKey(u"summary-instructions"_s);
  ASSERT_NE(instructions, nullptr);
  const QList<QLabel *> values = instructions->findChildren<QLabel *>();
  EXPECT_TRUE(std::any_of(values.begin(), values.end(), [](QLabel *l) { return l->text() == u"Your own"_s; }));
}

TEST_F(AppVoiceSettingsTest, ChoosingTheCloudAsksForConsentAndWithdrawingSendsVersionZero) {
  signInReady();
  // The stored engine starts as the cloud. Setting the device first makes the cloud a real change,
  // so the checks below can tell a refused or failed consent from a granted one.
  app->voiceSettings().setTranscriptEngine(TranscriptEngine::device);
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->voiceSection(), nullptr);
  TranscriptionSettings &transcription = page->voiceSection()->transcription();
  waitUntil([&] { return transcription.speechConsent().has_value(); });  // fetched when the page opened
  // A value in speechConsent means that the service has answered, not that consent was given.
  EXPECT_FALSE(transcription.consentGranted());
  ASSERT_NE(engineChoice(page), nullptr);
  EXPECT_TRUE(engineChoice(page)->segment(0)->isEnabled());
  EXPECT_EQ(engineChoice(page)->selected(), 1);

  // "Not now" stores the refusal and sends nothing.
  const qsizetype before = server.service().speechRequests().size();
  engineChoice(page)->segment(0)->click();
  spinEvents();
  auto *notNow = visible<QPushButton>(u"transcription-consent-not-now"_s);
  ASSERT_NE(notNow, nullptr);
  notNow->click();
  // The refusal is kept as the version that was turned down, the same 2 that "Turn on" would send.
  waitUntil([&] { return app->voiceSettings().transcriptionDeclinedVersion() == 2; });
  spinEvents();
  EXPECT_EQ(server.service().speechRequests().size(), before);
  EXPECT_EQ(app->voiceSettings().transcriptEngine(), TranscriptEngine::device);

  // A consent request that fails says why under the group and leaves the engine as it was.
  standin::Failure down;
  down.path = u"speech/consent"_s;
  // Only a POST to this path fails. Nothing clears the failure before the second "Turn on", which
  // has to succeed, so the test counts on the first request using it up.
  down.method = "POST";
  down.status = 500;
  server.service().injectFailure(down);
  engineChoice(page)->segment(0)->click();
  spinEvents();
  auto *first = visible<QPushButton>(u"transcription-consent-turn-on"_s);
  ASSERT_NE(first, nullptr);
  first->click();
  // Waits for the request to end as well as for the error, so the next attempt does not start
  // while one is still running.
  waitUntil([&] { return transcription.consentError().has_value() && !transcription.consentBusy(); });
  spinEvents();
  auto *error = qobject_cast<QLabel *>(page->findRowByKey(u"voice-consent-error"_s));
  ASSERT_NE(error, nullptr);
  // A status of 500 is told to the user in the same words as a service out of reach.
  EXPECT_EQ(error->text(), u"Couldn’t reach Tuvo cloud. This will finish when you’re back online."_s);
  EXPECT_EQ(app->voiceSettings().transcriptEngine(), TranscriptEngine::device);
  EXPECT_FALSE(transcription.consentGranted());

  // "Turn on" sends version 2, then stores the cloud; the error line goes.
  ASSERT_NE(engineChoice(page), nullptr);
  engineChoice(page)->segment(0)->click();
  spinEvents();
  auto *turnOn = visible<QPushButton>(u"transcription-consent-turn-on"_s);
  ASSERT_NE(turnOn, nullptr);
  turnOn->click();
  // The engine is stored last, after the service has accepted, so once it reads cloud the consent
  // must be there too.
  waitUntil([&] { return app->voiceSettings().transcriptEngine() == TranscriptEngine::cloud; });
  EXPECT_TRUE(transcription.consentGranted());
  // Granting consent also clears the refusal stored earlier: from 2 to no value.
  EXPECT_EQ(app->voiceSettings().transcriptionDeclinedVersion(), std::nullopt);
  spinEvents();
  ASSERT_NE(engineChoice(page), nullptr);
  EXPECT_EQ(engineChoice(page)->selected(), 0);
  EXPECT_EQ(page->findRowByKey(u"voice-consent-error"_s), nullptr);

  // Withdrawing sends version 0 and keeps the stored engine, which the row still shows.
  auto *withdraw = qobject_cast<QAbstractButton *>(page->findRowByKey(u"voice-transcription-off"_s));
  ASSERT_NE(withdraw, nullptr);
  withdraw->click();
  waitUntil([&] { return !transcription.consentGranted() && !transcription.consentBusy(); });
  spinEvents();
  EXPECT_EQ(app->voiceSettings().transcriptEngine(), TranscriptEngine::cloud);
  ASSERT_NE(engineChoice(page), nullptr);
  EXPECT_EQ(engineChoice(page)->selected(), 0);
  EXPECT_EQ(page->findRowByKey(u"voice-transcription-off"_s), nullptr);
  const auto &requests = server.service().speechRequests();
  // At least two, the grant and the withdrawal; the check does not depend on whether the failed
  // attempt was recorded.
  ASSERT_GE(requests.size(), 2);
  EXPECT_EQ(requests.last().path, u"speech/consent"_s);
  // Compared byte for byte, so the body must be compact JSON with no spaces.
  EXPECT_EQ(requests.last().body, QByteArray(R"({"version":0})"));
}

// No consent recorded on a service that needs none: the cloud does the work, and the row says so.
TEST_F(AppVoiceSettingsTest, TranscribeWithShowsTheEngineThatRuns) {
  signInReady();
  SettingsPage *page = openVoiceSettings();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->voiceSection(), nullptr);
  TranscriptionSettings &transcription = page->voiceSection()->transcription();
  waitUntil([&] { return transcription.speechConsent().has_value(); });
  // These two are the premise of the test, not its result: no consent is recorded, yet the stored
  // engine is the cloud.
  ASSERT_FALSE(transcription.consentGranted());
  ASSERT_EQ(app->voiceSettings().transcriptEngine(), TranscriptEngine::cloud);
  ASSERT_NE(engineChoice(page), nullptr);
  EXPECT_EQ(engineChoice(page)->selected(), 0);
  // Builds the index anew at each call, so it gives the value of the moment. A missing entry fails
  // the comparison instead of reading past the end of the list.
  const auto shownValue = [&] {
    const QList<SettingsSearchEntry> index = page->searchIndex();
    const auto entry = std::find_if(index.begin(), index.end(),
                                    [](const SettingsSearchEntry &e) { return e.key == u"transcribe-with"_s; });
    return entry == index.end() ? QString() : entry->value;
  };
  EXPECT_EQ(shownValue(), u"Cloud"_s);

  AppVoiceServices *voice = app->voiceServices();
  ASSERT_NE(voice, nullptr);
  const QString noteId = app->notes().createNote(u"Standup\n"_s)->id;
  // This wait ends when the recording is on the note. The transcript comes later from the queue,
  // hence the second wait, which reads the note again on each pass.
  testing::awaitTask(voice->attachRecording(recording(), noteId));
  waitUntil([&] {
    const std::optional<Note> note = app->notes().findNote(noteId);
    return note && !(*note)->attachments.isEmpty() && (*note)->attachments.last().voice() &&
           (*note)->attachments.last().voice()->transcript;
  });
  const std::optional<Note> note = app->notes().findNote(noteId);
  ASSERT_TRUE(note && !(*note)->attachments.isEmpty() && (*note)->attachments.last().voice());
  ASSERT_TRUE((*note)->attachments.last().voice()->transcript);
  // The engine's name is the server's own, which proves that the transcript did not come from this
  // device.
  EXPECT_EQ((*note)->attachments.last().voice()->transcript->engine, u"stand-in/speech"_s);

  // The device, once chosen, shows.
  app->voiceSettings().setTranscriptEngine(TranscriptEngine::device);
  spinEvents();
  ASSERT_NE(engineChoice(page), nullptr);
  EXPECT_EQ(engineChoice(page)->selected(), 1);
  EXPECT_EQ(shownValue(), u"This device"_s);
}

TEST_F(AppVoiceSettingsTest, ARecordingMadeSignedOutIsTranscribedOnceTheSessionIsReady) {
  AppVoiceServices *voice = app->voiceServices();
  ASSERT_NE(voice, nullptr);
  ASSERT_NE(voice->queue(), nullptr);
  const QString noteId = app->notes().createNote(u"Standup\n"_s)->id;
  testing::awaitTask(voice->attachRecording(recording(), noteId));
  // The job stays in the queue, but the queue has stopped working on it; only then is its state
  // settled enough to read.
  waitUntil([&] { return !voice->queue()->isPumping(); });
  // Reads the note again at each call, so it sees what the queue has written since. No value while
  // the note or its attachment is missing.
  const auto voiceOf = [&]() -> std::optional<Attachment> {
    const std::optional<Note> note = app->notes().findNote(noteId);
    if (!note || (*note)->attachments.isEmpty()) return std::nullopt;
    return (*note)->attachments.last();
  };
  ASSERT_TRUE(voiceOf() && voiceOf()->voice());
  // Nobody signed in: the cloud job waits for an account.
  EXPECT_EQ(voice->queue()->chipState(*voiceOf()), VoiceChipState::needsAccount);
  EXPECT_FALSE(voiceOf()->voice()->transcript);

  // The new session's client takes the job up without another recording.
  signInReady();
  // Waits for the summary and takes it that the transcript is there by then, which the next
  // assertion checks.
  waitUntil([&] {
    const std::optional<Attachment> a = voiceOf();
    return a && a->voice() && a->voice()->summary;
  });
  const std::optional<Attachment> done = voiceOf();
  ASSERT_TRUE(done->voice()->transcript);
  EXPECT_EQ(done->voice()->transcript->engine, u"stand-in/speech"_s);
  EXPECT_EQ(done->voice()->summary->points, (QStringList{u"Hello there."_s, u"This is the stand-in."_s}));
  EXPECT_TRUE(voice->queue()->jobs().isEmpty());
  // The speech requests carried the session's own token.
  const auto &requests = server.service().speechRequests();
  ASSERT_FALSE(requests.isEmpty());
  // That the first recorded request is the transcription also shows that no other speech request
  // was recorded before it, neither signed out nor during the sign-in.
  EXPECT_EQ(requests.first().path, u"speech/transcribe"_s);
  const QByteArray bearer = "Bearer " + controller().token().value_or(QString()).toUtf8();
  bool authorised = false;
  // One matching header among all of them is enough. HTTP header names ignore case, so the name is
  // lowered before comparing, while the token must match exactly.
  for (const auto &[name, value] : requests.first().headers) authorised |= name.toLower() == "authorization" && value == bearer;
  EXPECT_TRUE(authorised);
}

}  // namespace
}  // namespace tuvo
