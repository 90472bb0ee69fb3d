#include "app/views/app_entry.h"

#include "account/session/secure_storage.h"
#include "ai/chats/chat_store.h"
#include "app/app_account.h"
#include "app/app_refreshers.h"
#include "app/app_root.h"
#include "app/app_voice_recorder.h"
#include "app/app_voice_services.h"
#include "app/desktop_shell.h"
#include "app/image_cache.h"
#include "app/launch_action.h"
#include "app/licences.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "app/views/app_shell_view.h"
#include "app/views/app_voice_notes.h"
#include "app/views/capture_hand_over.h"
#include "app/views/quick_capture_window.h"
#include "app/views/window_home_dialogs.h"
#include "app/views/window_home_toasts.h"
#include "app/wiring/app_context.h"
#include "app/wiring/home_assembly.h"
#include "attachments/file_handoff.h"
#include "calc/notes/calc_rewriter.h"
#include "calc/notes/calculator.h"
#include "core/log.h"
#include "core/private_files.h"
#include "core/time/clock.h"
#include "kit/theme/font_library.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/toast_view.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "platform/desktop/link_router.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/window_zoom.h"
#include "platform/linux_platform_channels.h"
#include "platform/qt_window_manager.h"
#include "platform/system_shutdown.h"
#include "settings/app_settings.h"
#include "settings/window_placement.h"
#include "sharing/join_links.h"
#include "store/json_file_store.h"
#include "store/store_files.h"
#include "sync/client/cloud_speech_client.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"
#include "ui/settings/views/settings_page.h"
#include "ui/sidebar/views/transcription_consent_dialog.h"
#include "voice/voice_folder.h"
#include "voice/voice_settings.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <utility>

namespace tuvo {

namespace {

// The consent question after a recording, over the window; none when there is no window.
QCoro::Task<std::optional<bool>> askConsentOver(QPointer<QWidget> window) {
  if (!window) co_return std::nullopt;
  auto answer = std::make_shared<QPromise<std::optional<bool>>>();
  answer->start();
  const QFuture<std::optional<bool>> future = answer->future();
  askTranscriptionConsent(window.data(), [answer](bool yes) {
    answer->addResult(std::optional<bool>(yes));
    answer->finish();
  });
  co_return co_await future;
}

}  // namespace

AppEntry::AppEntry(QStringList arguments, AppEntryOptions options, QObject *parent)
    : QObject(parent), m_arguments(std::move(arguments)), m_options(std::move(options)) {
  m_links = std::make_unique<LinkRouter>(m_options.scheduler ? m_options.scheduler->clock() : SystemClock::instance());
  // Join links are read against the service's web address.
  m_links->setParser([links = JoinLinks(m_options.endpoints.value_or(ServiceEndpoints::current()).serviceHost)](
                         const QString &text) -> std::optional<JoinLink> {
    const std::optional<JoinTarget> target = links.parseJoinLink(text);
    if (!target) return std::nullopt;
    return JoinLink{target->kind == JoinTarget::Kind::invite ? JoinLink::Kind::code : JoinLink::Kind::space,
                    target->token};
  });
  m_channels = m_options.channels;
  if (!m_channels) {
    m_ownChannels = std::make_unique<LinuxPlatformChannels>();
    m_channels = m_ownChannels.get();
  }
}

AppEntry::~AppEntry() {
  // The views and the workspace read the stores: they go first, then the features' units
  // in reverse, the root between those made after it and those it is built over.
  if (m_home) m_home->dispose();
  for (auto it = m_units.rbegin(); it != m_units.rend(); ++it) (*it)->dispose();
  m_window.reset();
  m_home.reset();
  while (m_units.size() > m_unitsBeforeRoot) m_units.pop_back();
  m_root.reset();
  while (!m_units.empty()) m_units.pop_back();
}

QFuture<void> AppEntry::start() {
  auto started = std::make_shared<QPromise<void>>();
  started->start();
  QFuture<void> result = started->future();
  if (m_started) {
    started->finish();
    return result;
  }
  m_started = true;
  // No interface binding of its own: Qt applies the zoom through the theme's sizes.
  applyLaunchArguments(m_arguments);
  registerLicences(m_options.noiseRemoverAvailable);
  applyImageCacheLimits();

  // Earlier versions left attachments readable by other users: all kept here is private.
  if (!narrowTree(supportFolder()))
    logFailure(QStringLiteral("could not make every file private in "), supportFolder());

  const Clock &clock = m_options.scheduler ? m_options.scheduler->clock() : SystemClock::instance();
  JsonFileStoreOptions storeOptions;
  storeOptions.folder = m_options.folder;
  storeOptions.scheduler = m_options.scheduler;
  storeOptions.files = m_options.files;
  storeOptions.readOnWorker = true;
  // Other places than the data folder, so that a full disk there still leaves one of them.
  storeOptions.unsavedCopyFolders = {
      QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/unsaved"),
      QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tuvo-notes-unsaved")};
  m_settingsFile = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), storeOptions);
  // The order the stores are built in is the order they read their keys in.
  m_notes = std::make_unique<NoteStore>(*m_settingsFile, clock);
  // The file is read and its notes decoded on a worker while the other stores and the window
  // are made.
  QFuture<void> notesLoaded = m_notes->load();
  m_settings = std::make_unique<AppSettings>(*m_settingsFile, m_channels, &clock);
  m_shortcuts = std::make_unique<ShortcutSettings>(*m_settingsFile);
  const ServiceEndpoints endpoints = m_options.endpoints.value_or(ServiceEndpoints::current());
  ExchangeRatesOptions ratesOptions;
  ratesOptions.endpoints = endpoints;
  ratesOptions.scheduler = m_options.scheduler;
  m_rates = std::make_unique<StoredExchangeRates>(*m_settingsFile, ratesOptions);
  UpdateCheckerOptions updateOptions;
  updateOptions.endpoints = endpoints;
  updateOptions.scheduler = m_options.scheduler;
  m_updates = std::make_unique<UpdateChecker>(*m_settingsFile, UpdateChecker::PackageInfo{}, updateOptions);
  m_syncState = std::make_unique<SyncState>(*m_settingsFile);
  // The documents live beside the settings file, in the folder the application was given.
  TaskTrackerOptions taskOptions;
  if (!m_options.folder.isEmpty()) taskOptions.docFolder = m_options.folder + QStringLiteral("/tuvo-docs");
  m_tasks = std::make_unique<TaskTracker>(*m_notes, *m_syncState, *m_settingsFile, taskOptions);
  m_voiceSettings = std::make_unique<VoiceSettings>(*m_settingsFile);
  if (!m_options.services.voice && !m_options.services.files) buildVoiceServices();
  if (!m_options.services.refreshers) {
    m_refreshers = std::make_unique<AppRefreshers>(*m_rates, *m_updates);
    m_options.services.refreshers = m_refreshers.get();
  }
  m_tags = std::make_unique<TagStore>(*m_settingsFile, clock);
  m_folders = std::make_unique<FolderStore>(*m_settingsFile, clock);
  m_noteDays = std::make_unique<NoteDayStore>(*m_settingsFile, clock);
  m_dayTabs = std::make_unique<DayTabsStore>(*m_settingsFile, clock);
  m_chats = std::make_unique<ChatStore>(
      *m_settingsFile, [notes = m_notes.get()] { return notes->isLoaded(); }, clock);

  // The bundled fonts, some 15 ms of work, are registered while the notes are read.
  if (!m_options.fontFolder.isEmpty()) FontLibrary::registerFolder(m_options.fontFolder);
  m_window = std::make_unique<QWidget>();
  m_window->setWindowTitle(QStringLiteral("Tuvo Notes"));
  m_window->setAttribute(Qt::WA_TranslucentBackground, false);
  auto *layout = new QVBoxLayout(m_window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  (void)m_window->winId();
  m_windowManager = std::make_unique<QtWindowManager>(m_window->windowHandle());
  showQuickCapture();
  // The calculator's patterns compile on a worker while the notes load: the note the window
  // opens on is calculated before its first frame, which would otherwise wait for them.
  (void)QtConcurrent::run([] {
    (void)rewritePatterns();
    (void)lineCovers({QStringLiteral("total")});
  });
  notesLoaded.then(this, [this, started] { openWindow(started); }).onFailed(this, [started] {
    // A store that cannot load ends the start-up; the file store has kept the file aside.
    started->setException(std::make_exception_ptr(std::runtime_error("the notes could not be loaded")));
    started->finish();
  });
  return result;
}

QString AppEntry::supportFolder() const {
  return m_options.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                    : m_options.folder;
}

void AppEntry::buildVoiceServices() {
  AppVoiceServicesOptions voiceOptions;
  voiceOptions.supportFolder = supportFolder();
  voiceOptions.noiseRemoverAvailable = m_options.noiseRemoverAvailable;
  voiceOptions.transfer = [this] { return attachmentTransfer(); };
  voiceOptions.notes = m_notes.get();
  voiceOptions.failures = sync::readSpeechFailure;
  // The account session's client; while the app's own sign-in (the transfer's session)
  // stands in for it, a client on that session's token.
  voiceOptions.speechClient = [this]() -> std::shared_ptr<SpeechServiceClient> {
    const AppAccount *signedIn = account();
    if (std::shared_ptr<SpeechServiceClient> client = signedIn ? signedIn->speechClient() : nullptr) return client;
    return signedInSpeechClient();
  };
  voiceOptions.consentScreen.askConsent = [this] { return askConsentOver(m_window.get()); };
  voiceOptions.consentScreen.shown = [this] { return m_window && m_window->isVisible(); };
  voiceOptions.consentScreen.showMessage = [this](const QString &text) {
    if (ToastCenter *center = m_window ? toastCenterFor(m_window.get()) : nullptr)
      center->insertToast(text, std::chrono::milliseconds(4000), std::nullopt, true, false, {}, nullptr, nullptr);
  };
  m_voiceServices = std::make_unique<AppVoiceServices>(*m_voiceSettings, std::move(voiceOptions));
  m_options.services.voice = m_voiceServices.get();
  m_options.services.files = m_voiceServices.get();
  if (!m_options.services.recorder) {
    m_voiceRecorder =
        std::make_unique<AppVoiceRecorder>(m_voiceServices->runner(), &m_voiceServices->decoder(), voiceWorkFolder());
    m_voiceServices->setRecorder(&m_voiceRecorder->recorder());
    m_options.services.recorder = m_voiceRecorder.get();
  }
}

QuickCaptureWindow *AppEntry::quickCapture() const {
  return m_quickCapture.data();
}

QString AppEntry::captureDraftPath() const {
  return supportFolder() + QStringLiteral("/quick-capture-draft.txt");
}

void AppEntry::keepCaptureDraft() {
  if (m_quickCapture && !m_captureText.isEmpty()) writeCaptureDraft(captureDraftPath(), m_captureText);
}

void AppEntry::takeBackCaptureDraft() {
  const std::optional<QString> kept = readCaptureDraft(captureDraftPath());
  if (!kept) return;
  m_captureText = *kept;
  m_draftTakenBack = true;
}

void AppEntry::showQuickCapture() {
  takeBackCaptureDraft();
  // Before the shell listens, the end of the session keeps the text and ends at once: there
  // is nothing else to save yet.
  if (SystemShutdownChannel *shutdown = m_options.shutdown) {
    connect(shutdown, &SystemShutdownChannel::saveRequested, this, [this] { keepCaptureDraft(); });
    connect(shutdown, &SystemShutdownChannel::shutdownRequested, this, [this, shutdown] {
      if (!m_quickCapture) return;
      keepCaptureDraft();
      shutdown->quit(0);
    });
  }
  // Outside the window's layout: a layout gives the hidden window size constraints, and the
  // window then sends the place it was made with, (0, 0), over the placement below.
  m_quickCapture = new QuickCaptureWindow(m_captureText, desktopWindowColour().lightnessF() < 0.5, m_window.get());
  // The settings are not read yet: the default size at the middle of the right edge, where
  // a first start puts the window. A saved place is taken once the settings are read.
  m_window->resize(m_settings->windowSize().toSize());
  QWindow *native = m_window->windowHandle();
  if (native) native->resize(m_window->size());
  try {
    m_windowManager->alignRightMiddle();
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not place the window on the right: "), error);
  }
  if (native) m_placedAt = native->geometry().topLeft();
  m_window->show();
  m_window->raise();
  m_window->activateWindow();
}

QFuture<void> AppEntry::placeShownWindow() {
  return askIsWayland(m_channels).then(this, [this](bool wayland) {
    const std::optional<WindowBounds> saved = m_settings->savedWindowBounds();
    const bool elsewhere = saved && QPoint(qRound(saved->left), qRound(saved->top)) != m_placedAt;
    if (!wayland && elsewhere && validateSavedDisplay(*m_windowManager, *saved)) {
      // Moved as it is shown, never hidden and shown again: a window taken back before the
      // window manager has answered its first showing may never be shown at all.
      try {
        m_windowManager->setPosition(QPointF(saved->left, saved->top));
      } catch (const std::exception &error) {
        logFailure(QStringLiteral("could not restore the window position: "), error);
      }
    }
    // The bounds go out in a write of the whole file: after the frame, which does not need them.
    afterFirstFrame([this, wayland] {
      try {
        m_settings->saveWindowBounds(currentWindowBounds(*m_settings, *m_windowManager, wayland));
      } catch (const std::exception &error) {
        logFailure(QStringLiteral("could not read the initial window bounds: "), error);
      }
    });
  });
}

void AppEntry::openWindow(std::shared_ptr<QPromise<void>> started) {
  m_settings->load();
  m_shortcuts->load();
  askIsWayland(m_channels).then(this, [this](bool wayland) { m_isWayland = wayland; });
  // The window stays above others while "alwaysOnTop.v1" says so, from the start on. The
  // flags change in place: setting them on the widget would hide the shown window.
  const auto keepOnTop = [this] {
    if (!m_window) return;
    Qt::WindowFlags flags = m_window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, m_settings->alwaysOnTop());
    if (flags == m_window->windowFlags()) return;
    m_window->overrideWindowFlags(flags);
    if (QWindow *handle = m_window->windowHandle()) handle->setFlags(flags);
  };
  keepOnTop();
  connect(m_settings.get(), &Observable::changed, this, keepOnTop);
  // A shown window is resized only when the saved size differs: a resize also sends the
  // place the widget last heard of, which may be from before the window manager answered.
  if (const QSize size = m_settings->windowSize().toSize(); size != m_window->size()) {
    m_window->resize(size);
    // The native window was made before the size was known and a hidden widget does not
    // pass its size on: without this the first placement counts with the default size and
    // the window lands low and past the right edge.
    if (QWindow *native = m_window->windowHandle()) native->resize(m_window->size());
  }
  QFuture<void> placed = m_placedAt ? placeShownWindow() : restoreWindow(*m_settings, *m_windowManager, m_channels);
  placed.then(this, [this, started] {
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    SecureStorage *keyring = m_options.keyring;
    if (!keyring) {
      m_keychain = std::make_unique<KeychainSecureStorage>();
      keyring = m_keychain.get();
    }
    m_toasts = std::make_unique<WindowHomeToasts>(m_window.get());
    m_dialogs = std::make_unique<WindowHomeDialogs>(m_window.get());
    Scheduler &scheduler = m_options.scheduler ? *m_options.scheduler : QtScheduler::instance();
    m_context =
        std::make_unique<AppContext>(AppContext{*this,
                                                m_options,
                                                scheduler,
                                                *m_channels,
                                                *keyring,
                                                *m_settingsFile,
                                                *m_notes,
                                                *m_settings,
                                                *m_shortcuts,
                                                *m_rates,
                                                *m_updates,
                                                *m_syncState,
                                                *m_tasks,
                                                *m_voiceSettings,
                                                *m_tags,
                                                *m_folders,
                                                *m_noteDays,
                                                *m_dayTabs,
                                                *m_chats,
                                                *m_window,
                                                *m_windowManager,
                                                *m_toasts,
                                                *m_dialogs,
                                                m_options.endpoints.value_or(ServiceEndpoints::current()).serviceHost,
                                                m_voiceServices.get(),
                                                m_voiceRecorder.get()});
    makeUnits();
    for (const std::unique_ptr<WiringUnit> &each : m_units) each->beforeRoot();
    if (DesktopShell *desktop = shell()) desktop->setBeforeSaving([this] { return saveOwnFilesBeforeQuit(); });
    buildRoot();
    fitWindowToZoomLevel();
    connect(&m_settings->zoomValue(), &SettingsValueBase::changed, this, &AppEntry::fitWindowToZoomLevel);
    (void)m_tags->load();
    (void)m_folders->load();
    // Reading the notes' tasks walks every note; the first frame shows none of them.
    afterFirstFrame([this] { (void)m_tasks->ready(); });
    started->finish();
  });
}

void AppEntry::buildRoot() {
  AppRootOptions options;
  options.scheduler = m_options.scheduler;
  // The root's deferred start (the session restore among it) waits for the same first frame.
  options.afterFrame = [this](std::function<void()> step) { afterFirstFrame(std::move(step)); };
  options.channels = m_channels;
  options.testHarness = m_options.testHarness;
  // The main view takes the quick capture's place; what was typed there becomes a note.
  options.capturedText = m_captureText;
  delete m_quickCapture.data();

  RootView view{*m_settingsFile, *m_notes,   *m_rates,    *m_settings, *m_updates,           shell(),
                *m_tags,         *m_folders, *m_noteDays, *m_dayTabs,  m_voiceSettings.get()};
  m_root = std::make_unique<AppRoot>(view, m_options.services, options);
  m_root->init();
  if (m_draftTakenBack) {
    // Gone only once the note it became is on the disk.
    m_settingsFile->flush().then(this, [path = captureDraftPath()](bool saved) {
      if (saved) QFile::remove(path);
    });
  }
  m_shellView = new AppShellView(*m_root, *m_settings, m_window.get());
  m_window->layout()->addWidget(m_shellView);
  m_context->root = m_root.get();
  m_context->shellView = m_shellView;
  std::vector<WiringUnit *> homeUnits;
  for (const std::unique_ptr<WiringUnit> &each : m_units) homeUnits.push_back(each.get());
  m_home = std::make_unique<HomeAssembly>(*m_context, std::move(homeUnits));
  m_home->build();
  if (!m_captureText.isEmpty()) openCapturedNote(*home(), paneEditors(), m_root->startNoteId().value_or(QString()));
}

void AppEntry::fitWindowToZoomLevel() {
  if (!m_window || m_fittedZoom == m_settings->zoom()) return;
  m_fittedZoom = m_settings->zoom();
  QList<QRectF> frames;
  try {
    for (const DisplayArea &area : m_windowManager->displays())
      frames.append(QRectF(area.x, area.y, area.width, area.height));
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not read the displays: "), error);
  }
  const QRectF window(m_window->geometry());
  const ZoomFit fit = fitWindowToZoom(*m_fittedZoom, window, displayForWindow(window, frames));
  m_window->setMinimumSize(fit.minimum.toSize());
  if (fit.bounds) m_window->setGeometry(fit.bounds->toRect());
}

}  // namespace tuvo
