/*
 * Connects recording, voice note playback and the signed-in speech service to a home while it is
 * being built. The recorder port comes first, then the voice notes object whose media services go
 * to the note editors, and once the view exists a delivery takes over the finished recordings.
 * Callbacks ask the app entry for the workspace and editors when they run, and cope with either
 * being absent. On disposal the recorder is handed to the voice services, since its callback
 * points into this object. The speech client stands apart from these phases and is made on first
 * request.
 */
#include "app/wiring/voice_wiring.h"

#include "app/app_attachment_transfer.h"
#include "app/app_root.h"
#include "app/app_voice_recorder.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/app_voice_notes.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "settings/app_settings.h"
#include "sync/client/cloud_service_client.h"
#include "sync/client/cloud_speech_client.h"
#include "ui/home/voice_delivery.h"
#include "voice/speech/speech_languages.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <qcoro/qcorofuture.h>

namespace tuvo {

namespace {

// A finished recording into its note through the workspace's delivery.
QCoro::Task<void> deliverToWorkspace(VoiceDelivery *delivery, FinishedRecording recording, QString noteId) {
  QCoro::Task<QString> delivering = delivery->attachRecording(std::move(recording), std::move(noteId));
  (void)co_await std::move(delivering);
}

// The recorder's flush after a recording: the settings file and the sync state.
QCoro::Task<void> flushAfterRecording(AppRoot *root) {
  // The bool result is dropped: the recorder waits for the flush to end and is not told how it
  // went.
  QFuture<bool> flushing = root->flushState();
  co_await flushing;
}

// The signed-in session's token at the time of the call.
QCoro::Task<std::optional<QString>> sessionTokenOf(AppTransferParts *parts) {
  if (!parts) co_return std::nullopt;
  auto asking = parts->session->token();
  co_return co_await std::move(asking);
}

}  // namespace

VoiceWiring::VoiceWiring(AppContext &context) : m_context(context) {}

// Defined here because the header only forward-declares the types behind the unique_ptrs, and
// deleting them needs the full types.
VoiceWiring::~VoiceWiring() = default;

// The sign-in checks run before the cached client is looked at, so a call after sign-out gives
// null although m_speechClient is still held. After the next sign-in the same client is returned,
// and its token source asks the session that is current then.
std::shared_ptr<SpeechServiceClient> VoiceWiring::signedInSpeechClient() {
  AppContext &c = m_context;
  AppTransferParts *parts = c.entry.transferParts();
  // Over the stored token, as the root's own transfer: only a handed session leaves it out.
  if ((c.options.services.session && !c.entry.account()) || !parts || !parts->signedInTransfer()) return nullptr;
  if (!m_speechClient) {
    // The client config holds this manager by raw pointer, so the member is declared before
    // m_speechClient and is destroyed after this object's reference to the client.
    m_speechHttp = std::make_unique<QNetworkAccessManager>();
    sync::CloudServiceClientConfig config;
    config.baseAddress = c.serviceHost;
    config.httpClient = m_speechHttp.get();
    // A plain lambda handing over to a coroutine: GCC 12 loses the arguments of coroutine
    // lambdas called through std::function.
    config.tokenSource = [&entry = c.entry] { return sessionTokenOf(entry.transferParts()); };
    try {
      m_speechClient = std::make_shared<sync::CloudSpeechClient>(std::make_shared<sync::CloudServiceClient>(config));
    } catch (const std::exception &e) {
      // A failure is not remembered: m_speechClient stays empty, so the next call tries again with
      // a new manager.
      logFailure(QStringLiteral("no speech service: "), e);
      return nullptr;
    }
  }
  return m_speechClient;
}

void VoiceWiring::addPorts(HomeBuild &home) {
  AppContext &c = m_context;
  home.ports.recorder = c.voiceRecorder;
  if (c.voiceRecorder)
    c.voiceRecorder->recorder().setOnFlush([root = c.root] { return flushAfterRecording(root); });
}

void VoiceWiring::addEditorOptions(HomeBuild &home) {
  AppContext &c = m_context;
  AppEntry &entry = c.entry;
  if (c.voiceServices) {
    AppVoiceNotesOptions voiceNotes;
    voiceNotes.voice = c.voiceServices;
    voiceNotes.notes = &c.notes;
    voiceNotes.settings = &c.voiceSettings;
    voiceNotes.scheduler = &c.scheduler;
    // QPointer turns null when the window is destroyed, so a late call gets nullptr instead of a
    // dangling pointer.
    voiceNotes.window = [window = QPointer<QWidget>(&c.window)] { return window.data(); };
    voiceNotes.activeNoteId = [&entry] {
      const HomeWorkspace *workspace = entry.home();
      return workspace ? workspace->activeNoteId() : QString();
    };
    voiceNotes.isEditable = [&entry, &notes = c.notes](const QString &noteId) {
      // An unknown note id or missing editors count as not editable.
      const std::optional<Note> note = notes.findNote(noteId);
      const NotePaneEditors *editors = entry.paneEditors();
      return note && editors && editors->isEditable(*note);
    };
    voiceNotes.editorOf = [&entry](const QString &noteId) -> NoteEditor * {
      NotePaneEditors *editors = entry.paneEditors();
      return editors ? editors->editorOf(noteId) : nullptr;
    };
    voiceNotes.openSettings = [&entry](const QString &section) { entry.openSettings(section); };
    voiceNotes.saveFileAs = entry.fileHandoff().saveFileAs;
    voiceNotes.assistant = [&entry] { return entry.assistant(); };
    // Made before the voice notes, as their options carry a raw pointer to it.
    m_translation = std::make_unique<TranslationSettings>(c.settingsFile);
    voiceNotes.translation = m_translation.get();
    m_voiceNotes = std::make_unique<AppVoiceNotes>(std::move(voiceNotes));
    // First: the attachments' unit adds the transfer's parts to these.
    home.editors.context.media = m_voiceNotes->mediaServices();
  }
  // Depends on the recorder alone: these two hooks are set even when there are no voice services.
  if (c.voiceRecorder) {
    home.editors.recordVoiceNote = [&entry](const QString &noteId) {
      if (HomeWorkspace *workspace = entry.home()) workspace->recordInto(noteId);
    };
    home.editors.recordingBusy = [&entry] {
      const HomeWorkspace *workspace = entry.home();
      return workspace && workspace->voiceBusy();
    };
  }
}

void VoiceWiring::viewMade(HomeBuild &home) {
  AppContext &c = m_context;
  if (!c.voiceServices || !c.voiceRecorder) return;
  // Finished recordings go into their notes through the workspace while it is on screen.
  VoiceDeliveryServices voice;
  voice.notes = &c.notes;
  voice.store = &c.voiceServices->blobs();
  voice.queue = c.voiceServices->queue();
  voice.noise = c.voiceServices->noiseRemoval();
  NotePaneEditors *paneEditors = home.paneEditors;
  // Without editors of the home's own, a note counts as editable here, while insertAtCaret reports
  // false.
  voice.canEdit = [paneEditors](const Note &note) { return !paneEditors || paneEditors->isEditable(note); };
  voice.insertAtCaret = [paneEditors](const QString &noteId, const Attachment &attachment) {
    return paneEditors && paneEditors->insertAttachmentAtCaret(noteId, attachment);
  };
  AppSettings &settings = c.settings;
  voice.dailySeparators = [&settings] { return settings.dailySeparators(); };
  voice.now = [&clock = c.scheduler.clock()] { return clock.now(); };
  voice.inTimeZone = [&settings](Instant at) { return settings.inTimeZone(at); };
  voice.offerTranscription = [services = c.voiceServices] { services->offerTranscription(); };
  voice.shown = [&entry = c.entry] {
    const HomeWorkspace *workspace = entry.home();
    return workspace && workspace->isOnScreen();
  };
  m_delivery = std::make_unique<VoiceDelivery>(std::move(voice));
  // The callback holds a raw pointer to m_delivery, so it must not run once this unit is
  // destroyed.
  c.voiceRecorder->recorder().setOnFinished(
      [delivery = m_delivery.get()](FinishedRecording recording, QString noteId) -> QCoro::Task<void> {
        return deliverToWorkspace(delivery, std::move(recording), std::move(noteId));
      });
}

void VoiceWiring::dispose() {
  // Recordings finished from now on go through the services' own delivery.
  AppContext &c = m_context;
  // Without m_delivery the recorder was never pointed at this unit, so there is nothing to hand
  // back.
  if (m_delivery && c.voiceServices && c.voiceRecorder) c.voiceServices->setRecorder(&c.voiceRecorder->recorder());
}

}  // namespace tuvo
