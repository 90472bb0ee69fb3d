#include "app/views/app_entry.h"

#include "account/hidden/lock_secure_store.h"
#include "account/hidden/system_authenticator.h"
#include "account/hidden/views/hidden_pin_dialogs.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/screens/views/account_section.h"
#include "account/screens/views/key_change_flow.h"
#include "account/screens/views/sharing_readiness_view.h"
#include "account/session/controller/session_controller.h"
#include "model/writing_streak.h"
#include "sync/engine/sync_engine.h"
#include "app/app_account.h"
#include "app/app_attachment_transfer.h"
#include "app/app_upload_progress.h"
#include "app/app_image_uploads.h"
#include "app/app_home_session.h"
#include "app/app_refreshers.h"
#include "app/app_voice_recorder.h"
#include "app/views/app_voice_notes.h"
#include "app/app_voice_services.h"
#include "voice/speech/transcriber_registry.h"
#include "ui/sidebar/views/transcription_consent_dialog.h"
#include "sync/client/cloud_service_client.h"
#include "sync/client/cloud_speech_client.h"
#include "voice/voice_folder.h"
#include "app/app_root.h"
#include "app/session_root.h"
#include "app/desktop_shell.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/desktop/link_router.h"
#include "platform/desktop/system_hotkeys.h"
#include "platform/desktop/tray_icon.h"
#include "platform/desktop/views/qt_panel_host.h"
#include "ui/menubar/views/menu_bar_panel.h"
#include "platform/desktop/views/qt_tray_host.h"
#include "app/home_wiring.h"
#include "app/image_cache.h"
#include "app/launch_action.h"
#include "app/licences.h"
#include "app/onboarding.h"
#include "app/stored_exchange_rates.h"
#include "app/update_settings_bridge.h"
#include "voice/voice_settings.h"
#include "app/unsaved_quit.h"
#include "app/update_button_source.h"
#include "app/update_checker.h"
#include "app/views/app_importer.h"
#include "attachments/file_handoff.h"
#include "attachments/views/file_attachment_menu.h"
#include "app/views/app_shell_view.h"
#include "app/views/note_task_images.h"
#include "app/views/window_home_dialogs.h"
#include "calc/notes/calc_environment.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "editor/note/folder_path.h"
#include "editor/note/views/media_adding_view.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "ui/home/views/folder_page_view_binding.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "platform/desktop/window_zoom.h"
#include "ui/home/workspace_key_handlers.h"
#include "ui/home/workspace_task_comparison.h"
#include "platform/linux_platform_channels.h"
#include "platform/qt_window_manager.h"
#include "platform/rich_clipboard_channel.h"
#include "settings/app_settings.h"
#include "settings/window_placement.h"
#include "store/json_file_store.h"
#include "store/store_files.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "store/quit_save.h"
#include "tasks/task_hints.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_tracker.h"
#include "ui/home/app_settings_home_actions.h"
#include "ui/home/home_workspace.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/voice_delivery.h"
#include "attachments/views/camera/camera_screen.h"
#include "attachments/views/camera/platform_camera_channel.h"
#include "attachments/views/camera/qt_camera_backend.h"
#include "ui/home/views/day_strip_slot.h"
#include "ui/home/views/find_palette.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/sidebar/note_preview_calculator.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/home/tag_picker_scope.h"
#include "kit/views/popover.h"
#include "ui/sidebar/views/folder_actions_view.h"
#include "ui/sidebar/views/folder_picker.h"
#include "ui/sidebar/views/note_tag_row.h"
#include "ui/sidebar/views/tag_picker_list.h"
#include "ui/sidebar/views/tag_picker_palette.h"
#include "ui/home/views/note_day_scope.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/import_dialog.h"
#include "ui/home/views/note_pane_editors.h"
#include "ui/home/views/workspace_attention.h"
#include "ui/home/views/tasks_page.h"
#include "ui/home/workspace/workspace_storage.h"
#include "kit/icon_glyph.h"
#include "kit/save_indicator.h"
#include "kit/views/toast_view.h"
#include "sharing/join_links.h"
#include "sharing/space_store.h"
#include "ui/settings/shortcuts_section.h"
#include "ui/settings/views/settings_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPromise>
#include <QHash>
#include <QPointer>
#include <QResizeEvent>
#include <QSet>
#include <QWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <QNetworkAccessManager>

#include <qcoro/qcorofuture.h>

namespace tuvo {

namespace {

QCoro::Task<std::optional<QByteArray>> entryFetchAttachment(RootAttachmentTransfer *transfer, QString hash) {
  QFuture<std::optional<QByteArray>> fetching = transfer->cachedBytes(hash);
  co_return co_await fetching;
}

// Asks whoever is signed in at the time of the call; nothing while nobody is, so that the
// tiles show such bytes as not on this device yet.
QCoro::Task<std::optional<QByteArray>> entryFetchSignedIn(RootAttachmentTransfer *transfer, QString hash) {
  if (!transfer) co_return std::nullopt;
  QFuture<std::optional<QByteArray>> fetching = transfer->cachedBytes(hash);
  co_return co_await fetching;
}

// The signed-in session's token at the time of the call.
QCoro::Task<std::optional<QString>> entrySessionToken(AppTransferParts *parts) {
  if (!parts) co_return std::nullopt;
  auto asking = parts->session->token();
  co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> entrySaveLocation(std::function<std::optional<QString>(const QString &)> choose,
                                                      QString suggestedName) {
  co_return choose(suggestedName);
}

// The system's save dialog over the window, starting in the home folder with the name given.
std::optional<QString> entryAskSaveLocation(QWidget *window, const QString &suggestedName) {
  const QString chosen = QFileDialog::getSaveFileName(window, QStringLiteral("Save a copy"),
                                                      QDir::home().filePath(suggestedName));
  return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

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

// A finished recording into its note through the workspace's delivery.
QCoro::Task<void> deliverToWorkspace(VoiceDelivery *delivery, FinishedRecording recording, QString noteId) {
  QCoro::Task<QString> delivering = delivery->attachRecording(std::move(recording), std::move(noteId));
  (void)co_await std::move(delivering);
}

// The recorder's flush after a recording: the settings file and the sync state.
QCoro::Task<void> flushAfterRecording(AppRoot *root) {
  QFuture<bool> flushing = root->flushState();
  co_await flushing;
}

// Today in the chosen time zone, for the day tabs.
class SettingsCalendar final : public HomeCalendar {
public:
  SettingsCalendar(const AppSettings &settings, const Scheduler &scheduler)
      : m_settings(settings), m_scheduler(scheduler) {}
  [[nodiscard]] qint64 today() const override {
    return QDate(1970, 1, 1).daysTo(m_settings.dayOf(m_scheduler.clock().now()));
  }

private:
  const AppSettings &m_settings;
  const Scheduler &m_scheduler;
};

// The workspace's toasts over the window's one toast; an icon is named as in the icon set
// without its "icon" prefix ("restore" is iconRestore).
class WindowHomeToasts final : public HomeToasts {
public:
  explicit WindowHomeToasts(QWidget *window) : m_window(window) {}

  void show(HomeToast toast) override {
    ToastCenter *center = toastCenterFor(m_window);
    if (!center) return;
    std::optional<IconGlyph> icon;
    if (!toast.icon.isEmpty()) {
      const QString name = QStringLiteral("icon") + toast.icon.left(1).toUpper() + toast.icon.mid(1);
      for (const IconGlyph *glyph : allIcons()) {
        if (glyph->name == name) icon = *glyph;
      }
    }
    if (toast.actionLabel.isEmpty() || !toast.action) {
      toast.actionLabel.clear();
      toast.action = nullptr;
    }
    const qint64 id = center->insertToast(toast.text, toast.duration, icon, toast.error, false, toast.actionLabel,
                                          toast.action, toast.onDismissed);
    if (!toast.actionId.isEmpty()) m_shown.insert(toast.actionId, id);
  }
  std::unique_ptr<ProgressToast> showProgress(const QString &text) override {
    // The toast's own handle; it outlives nothing it points to.
    class Handle final : public ProgressToast {
    public:
      explicit Handle(ToastHandle handle) : m_handle(handle) {}
      void update(const QString &message) override { m_handle.update(message); }
      void fail(const QString &message) override { m_handle.fail(message); }
      void dismiss() override { m_handle.dismiss(); }

    private:
      ToastHandle m_handle;
    };
    return std::make_unique<Handle>(showProgressToastOn(toastCenterFor(m_window), text));
  }
  void dismiss(const QString &actionId) override {
    ToastCenter *center = toastCenterFor(m_window);
    const auto it = m_shown.constFind(actionId);
    if (center && it != m_shown.cend()) center->dismissToastIfCurrent(*it);
  }

private:
  QPointer<QWidget> m_window;
  QHash<QString, qint64> m_shown;
};

// The workspace's lock over the one Hidden Notes lock, asking over the window.
class WindowHomeLock final : public HomeLock {
public:
  WindowHomeLock(HiddenNotesLock &lock, HiddenLockView *view) : m_lock(lock), m_view(view) {}

  void unlock(std::function<void(bool)> done) override { answer(m_lock.unlock(m_view), std::move(done)); }
  void setUp(std::function<void(bool)> done) override { answer(m_lock.setUp(m_view), std::move(done)); }

private:
  // The lock outlives every screen, so the answer always arrives.
  void answer(QFuture<bool> asked, std::function<void(bool)> done) {
    asked.then(&m_lock, [done = std::move(done)](bool unlocked) { done(unlocked); });
  }

  HiddenNotesLock &m_lock;
  QPointer<HiddenLockView> m_view;
};

// The Hidden Notes lock and what it stands on: the keyring, no system authentication on
// this desktop, and the window its dialogs appear over.
struct HiddenLockParts {
  std::unique_ptr<KeychainSecureStorage> keychain;
  std::unique_ptr<LockSecureStore> store;
  SystemAuthentication noSystemAuthentication;
  std::unique_ptr<SystemAuthenticator> authenticator;
  std::unique_ptr<HiddenNotesLock> lock;
  std::unique_ptr<WindowHomeLock> homeLock;
};

}  // namespace

// The desktop shell as the settings page sees it. Whether the desktop has a tray host is
// not known here: the page then keeps its tray row.
// The shell's system-wide hotkeys for the shortcuts section.
class ShellHotkeysBridge final : public ShortcutHotkeys {
public:
  explicit ShellHotkeysBridge(DesktopShell &shell) : m_shell(&shell) {}
  std::optional<QString> reregisterHotkey(ShortcutAction action, const std::optional<KeyCombo> &combo) override {
    DesktopShell *shell = m_shell.data();
    return shell ? shell->reregisterHotkey(action, combo) : std::nullopt;
  }
  [[nodiscard]] bool isHotkeyTaken(ShortcutAction action) const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->isHotkeyTaken(action);
  }
  [[nodiscard]] std::optional<QString> hotkeyError() const override {
    const DesktopShell *shell = m_shell.data();
    return shell ? shell->hotkeyError() : std::nullopt;
  }
  [[nodiscard]] bool isWayland() const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->isWayland();
  }

private:
  QPointer<DesktopShell> m_shell;
};

class ShellSettingsBridge final : public SettingsShell {
public:
  explicit ShellSettingsBridge(DesktopShell &shell) : m_shell(&shell), m_hotkeys(shell) {}
  ShortcutHotkeys *hotkeys() override { return &m_hotkeys; }
  [[nodiscard]] QString systemShortcutCommand() const override {
    const AutostartEntry entry;
    return tuvo::systemShortcutCommand(entry.isFlatpak(), entry.launchCommand());
  }
  [[nodiscard]] std::optional<bool> hasTrayHost() const override { return std::nullopt; }
  [[nodiscard]] bool autostartSupported() const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->autostartSupported();
  }
  [[nodiscard]] bool autostartEnabled() const override {
    const DesktopShell *shell = m_shell.data();
    return shell && shell->autostartEnabled();
  }
  void setAutostart(bool on, std::function<void(std::optional<QString>)> done) override {
    DesktopShell *shell = m_shell.data();
    done(shell ? shell->setAutostart(on) : std::nullopt);
  }

private:
  QPointer<DesktopShell> m_shell;
  ShellHotkeysBridge m_hotkeys;
};

struct AppEntry::Home {
  // First, so that they outlive the editors whose tiles use the player and the progress.
  std::unique_ptr<AppUploadProgress> uploadProgress;
  std::unique_ptr<AppImageUploads> imageUploads;
  // The transfer last seen, to tell a sign-in from another notice of the session.
  RootAttachmentTransfer *shownTransfer = nullptr;
  std::unique_ptr<AppVoiceNotes> voiceNotes;
  HiddenLockParts hidden;
  std::unique_ptr<ShellSettingsBridge> settingsShell;
  std::unique_ptr<HomeWiring> wiring;
  std::unique_ptr<NoteStoreHomeLibrary> library;
  std::unique_ptr<WindowHomeToasts> toasts;
  std::unique_ptr<WindowHomeDialogs> dialogs;
  std::unique_ptr<AppSettingsHomeActions> actions;
  std::unique_ptr<AppSettingsHomeSettings> settings;
  std::unique_ptr<StoreHomeDays> days;
  std::unique_ptr<SettingsCalendar> calendar;
  std::unique_ptr<JsonFileWorkspaceStorage> storage;
  std::unique_ptr<HomeEditorsRelay> editors;
  std::unique_ptr<SaveIndicator> saveIndicator;
  QPointer<HomeWorkspaceView> view;
  std::unique_ptr<NotePaneEditors> paneEditors;
  std::unique_ptr<AppHomeSession> session;
  std::unique_ptr<FileAttachmentMenu> fileMenu;
  std::unique_ptr<QtRichClipboardChannel> clipboard;
  std::unique_ptr<HomeWorkspace> workspace;
  std::unique_ptr<VoiceDelivery> voiceDelivery;
  std::unique_ptr<QtCameraBackend> cameraBackend;
};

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
  // The views and the workspace read the stores: they go first, then the root.
  if (m_window) m_window->removeEventFilter(this);
  if (m_home) {
    if (m_home->workspace) m_home->workspace->dispose();
    // Recordings finished from now on go through the services' own delivery.
    if (m_home->voiceDelivery && m_voiceServices && m_voiceRecorder)
      m_voiceServices->setRecorder(&m_voiceRecorder->recorder());
  }
  m_window.reset();
  m_home.reset();
  if (m_panelTasks) m_panelTasks->dispose();
  m_transferParts.reset();
  m_root.reset();
}

FileHandoff AppEntry::fileHandoff() const {
  FileHandoff handoff;
  handoff.store = m_voiceServices ? &m_voiceServices->blobs() : nullptr;
  if (RootAttachmentTransfer *transfer = attachmentTransfer()) {
    handoff.fetch = [transfer](QString hash) { return entryFetchAttachment(transfer, std::move(hash)); };
  }
  handoff.openUrl = m_options.openUrl ? m_options.openUrl : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  std::function<std::optional<QString>(const QString &)> choose = m_options.chooseSaveLocation;
  if (!choose) {
    choose = [window = QPointer<QWidget>(m_window.get())](const QString &name) {
      return entryAskSaveLocation(window.data(), name);
    };
  }
  handoff.saveFileAs = [choose](QString name) { return entrySaveLocation(choose, std::move(name)); };
  if (m_options.scheduler) handoff.clock = &m_options.scheduler->clock();
  return handoff;
}

RootAttachmentTransfer *AppEntry::attachmentTransfer() const {
  if (RootSession *session = m_options.services.session)
    if (RootAttachmentTransfer *running = session->attachmentTransfer()) return running;
  return m_transferParts ? m_transferParts->signedInTransfer() : nullptr;
}

sync::AttachmentTransfer *AppEntry::pictureUploadTransfer() const {
  if (m_account) {
    const session::SessionController &controller = m_account->controller();
    if (sync::AttachmentTransfer *running = controller.attachmentTransfer()) return running;
    // A session on its way up brings its own transfer: uploading now would send twice.
    const session::AccountState state = controller.state();
    if (state != session::AccountState::locked && state != session::AccountState::signedOut) return nullptr;
  }
  return m_transferParts && m_transferParts->signedInTransfer() ? &m_transferParts->transfer->transfer() : nullptr;
}

std::shared_ptr<SpeechServiceClient> AppEntry::signedInSpeechClient() {
  // Over the stored token, as the root's own transfer: only a handed session leaves it out.
  if ((m_options.services.session && !m_sessionRoot) || !m_transferParts || !m_transferParts->signedInTransfer())
    return nullptr;
  if (!m_speechClient) {
    m_speechHttp = std::make_unique<QNetworkAccessManager>();
    sync::CloudServiceClientConfig config;
    config.baseAddress = m_options.endpoints.value_or(ServiceEndpoints::current()).serviceHost;
    config.httpClient = m_speechHttp.get();
    // A plain lambda handing over to a coroutine: GCC 12 loses the arguments of coroutine
    // lambdas called through std::function.
    config.tokenSource = [this] { return entrySessionToken(m_transferParts.get()); };
    try {
      m_speechClient = std::make_shared<sync::CloudSpeechClient>(std::make_shared<sync::CloudServiceClient>(config));
    } catch (const std::exception &e) {
      logFailure(QStringLiteral("no speech service: "), e);
      return nullptr;
    }
  }
  return m_speechClient;
}

void AppEntry::transferMayHaveChanged() {
  if (!m_home) return;
  Home &h = *m_home;
  if (h.uploadProgress) h.uploadProgress->follow();
  RootAttachmentTransfer *now = attachmentTransfer();
  if (now == std::exchange(h.shownTransfer, now) || !now) return;
  // Someone signed in: what was not on this device may be had now, and what waited goes up.
  if (h.paneEditors) h.paneEditors->reloadMissingMedia();
  if (h.imageUploads) h.imageUploads->retryFailed();
}

AppVoiceNotes *AppEntry::voiceNotes() const { return m_home ? m_home->voiceNotes.get() : nullptr; }

HomeWorkspace *AppEntry::home() const { return m_home ? m_home->workspace.get() : nullptr; }

SaveIndicator *AppEntry::saveIndicator() const { return m_home ? m_home->saveIndicator.get() : nullptr; }

AppHomeSession *AppEntry::homeSession() const { return m_home ? m_home->session.get() : nullptr; }

HomeWorkspaceView *AppEntry::homeView() const {
  return m_home ? m_home->view.data() : nullptr;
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

  const Clock &clock = m_options.scheduler ? m_options.scheduler->clock() : SystemClock::instance();
  JsonFileStoreOptions storeOptions;
  storeOptions.folder = m_options.folder;
  storeOptions.scheduler = m_options.scheduler;
  storeOptions.files = m_options.files;
  m_settingsFile = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"), storeOptions);
  // The order the stores are built in is the order they read their keys in.
  m_notes = std::make_unique<NoteStore>(*m_settingsFile, clock);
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
  m_tasks = std::make_unique<TaskTracker>(*m_notes, *m_syncState, *m_settingsFile);
  m_voiceSettings = std::make_unique<VoiceSettings>(*m_settingsFile);
  if (!m_options.services.voice && !m_options.services.files) {
    AppVoiceServicesOptions voiceOptions;
    voiceOptions.supportFolder = m_options.folder.isEmpty()
                                     ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : m_options.folder;
    voiceOptions.noiseRemoverAvailable = m_options.noiseRemoverAvailable;
    voiceOptions.transfer = [this] { return attachmentTransfer(); };
    voiceOptions.notes = m_notes.get();
    voiceOptions.failures = sync::readSpeechFailure;
    // The account session's client; while the app's own sign-in (the transfer's session)
    // stands in for it, a client on that session's token.
    voiceOptions.speechClient = [this]() -> std::shared_ptr<SpeechServiceClient> {
      if (std::shared_ptr<SpeechServiceClient> client = m_account ? m_account->speechClient() : nullptr) return client;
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
      m_voiceRecorder = std::make_unique<AppVoiceRecorder>(m_voiceServices->runner(), &m_voiceServices->decoder(),
                                                           voiceWorkFolder());
      m_voiceServices->setRecorder(&m_voiceRecorder->recorder());
      m_options.services.recorder = m_voiceRecorder.get();
    }
  }
  m_updatesForSettings = std::make_unique<UpdateSettingsBridge>(*m_updates, m_options.openUrl);
  if (!m_options.services.refreshers) {
    m_refreshers = std::make_unique<AppRefreshers>(*m_rates, *m_updates);
    m_options.services.refreshers = m_refreshers.get();
  }
  m_tags = std::make_unique<TagStore>(*m_settingsFile, clock);
  m_folders = std::make_unique<FolderStore>(*m_settingsFile, clock);
  m_noteDays = std::make_unique<NoteDayStore>(*m_settingsFile, clock);
  m_dayTabs = std::make_unique<DayTabsStore>(*m_settingsFile, clock);

  // The notes load while the native window is made.
  m_window = std::make_unique<QWidget>();
  m_window->setWindowTitle(QStringLiteral("Tuvo Notes"));
  m_window->setAttribute(Qt::WA_TranslucentBackground, false);
  auto *layout = new QVBoxLayout(m_window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  (void)m_window->winId();
  m_windowManager = std::make_unique<QtWindowManager>(m_window->windowHandle());
  m_notes->load().then(this, [this, started] { openWindow(started); }).onFailed(this, [started] {
    // A store that cannot load ends the start-up; the file store has kept the file aside.
    started->setException(std::make_exception_ptr(std::runtime_error("the notes could not be loaded")));
    started->finish();
  });
  return result;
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
  m_window->resize(m_settings->windowSize().toSize());
  // The native window was made before the size was known and a hidden widget does not pass
  // its size on: without this the first placement counts with the default size and the
  // window lands low and past the right edge.
  if (QWindow *native = m_window->windowHandle()) native->resize(m_window->size());
  restoreWindow(*m_settings, *m_windowManager, m_channels).then(this, [this, started] {
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_shell = std::make_unique<DesktopShell>(*m_settings, *m_settingsFile);
    m_shell->setScheduler(m_options.scheduler);
    m_shell->setRememberBounds([this] {
      // A maximised or full-screen window keeps the bounds it will return to.
      if (!m_window || !m_window->windowHandle() || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
      m_settings->saveWindowBounds(currentWindowBounds(*m_settings, *m_windowManager, m_isWayland));
    });
    m_shell->setShowWindow([this] {
      if (!m_window) return;
      if (m_window->isMinimized()) m_window->showNormal();
      m_window->show();
      m_window->raise();
      m_window->activateWindow();
    });
    m_shell->setHideWindow([this] {
      if (m_window) m_window->hide();
    });
    m_shell->setWindowState([this] { return m_window && m_window->isVisible(); },
                            [this] { return m_window && m_window->isVisible() && m_window->isActiveWindow(); });
    m_shell->setIsWayland(m_isWayland);
    m_trayHost = std::make_unique<QtTrayHost>();
    m_shell->setTrayHost(m_trayHost.get(), trayIconPath(QCoreApplication::applicationDirPath(), AutostartEntry().isInContainer()));
    m_panelHost = std::make_unique<QtPanelHost>(m_isWayland);
    m_panelHost->setContent([this](QWidget &window) { buildMenuBarPanel(window); });
    m_panel = std::make_unique<MenuBarPanelChannel>(
        *m_panelHost, m_options.scheduler ? *m_options.scheduler : QtScheduler::instance());
    m_panelHost->setChannel(m_panel.get());
    m_shell->setPanel(m_panel.get());
    m_hotkeyFacility = makeDesktopHotkeys();
    m_shell->setHotkeyFacility(m_hotkeyFacility.get());
    buildAccount();
    buildRoot();
    m_shell->setNewNoteHook([this] {
      if (m_home && m_home->workspace) (void)m_home->workspace->newNote();
    });
    m_shell->start(m_options.shutdown, m_options.autostart, m_shortcuts.get());
    fitWindowToZoomLevel();
    connect(&m_settings->zoomValue(), &SettingsValueBase::changed, this, &AppEntry::fitWindowToZoomLevel);
    (void)m_tags->load();
    (void)m_folders->load();
    (void)m_tasks->ready();
    started->finish();
  });
}

void AppEntry::buildRoot() {
  AppRootOptions options;
  options.scheduler = m_options.scheduler;
  options.channels = m_channels;
  options.testHarness = m_options.testHarness;
  RootView view{*m_settingsFile, *m_notes,  *m_rates,    *m_settings, *m_updates,
                m_shell.get(),   *m_tags,   *m_folders,  *m_noteDays, *m_dayTabs, m_voiceSettings.get()};
  m_root = std::make_unique<AppRoot>(view, m_options.services, options);
  if (m_voiceRecorder) {
    m_voiceRecorder->recorder().setOnFlush([root = m_root.get()] { return flushAfterRecording(root); });
  }
  m_root->init();
  m_shellView = new AppShellView(*m_root, *m_settings, m_window.get());
  m_window->layout()->addWidget(m_shellView);
  buildHome();
}

SettingsPageInputs AppEntry::settingsInputs() {
  SettingsPageInputs in;
  in.settings = m_settings.get();
  in.shortcuts = m_shortcuts.get();
  if (m_shell && m_home) {
    if (!m_home->settingsShell) m_home->settingsShell = std::make_unique<ShellSettingsBridge>(*m_shell);
    in.shell = m_home->settingsShell.get();
  }
  in.updatePending = [this] { return m_updates && m_updates->hasUpdate(); };
  if (m_account) {
    AppAccount *account = m_account.get();
    in.accountSection = [account](QWidget *parent) -> QWidget * {
      return new accountui::AccountSection(account->controller(), accountui::AccountScreenEnv{}, parent);
    };
    // No sharing service runs yet: the section says what the account still needs.
    in.sharingSection = [account](QWidget *parent) -> QWidget * {
      return new accountui::SharingReadinessView(account->controller(), parent);
    };
  }
  if (m_home && m_home->hidden.lock) {
    HiddenNotesLock *lock = m_home->hidden.lock.get();
    in.hiddenPinExists = [lock] { return lock->hasPin(); };
  }
  if (m_home && m_home->workspace && m_tags) {
    in.tagStore = m_tags.get();
    in.tagEntries = [workspace = QPointer<HomeWorkspace>(m_home->workspace.get()),
                     tags = QPointer<TagStore>(m_tags.get())]() -> QList<TagFilterEntry> {
      const HomeWorkspace *w = workspace.data();
      const TagStore *store = tags.data();
      return w && store ? workspaceTagEntries(*w, *store) : QList<TagFilterEntry>{};
    };
  }
  in.updates = m_updatesForSettings.get();
  in.voice.settings = m_voiceSettings.get();
  in.voice.failures = sync::readSpeechFailure;
  if (AppVoiceServices *voice = m_voiceServices.get()) {
    in.voice.policy = &voice->policy();
    in.voice.queue = voice->queue();
    in.voice.models = &voice->sharedModels();
    in.voice.noise = voice->noiseRemoval();
    in.voice.transcriberReadiness = [voice] { return voice->transcribers().readiness(); };
  }
  if (m_account) {
    AppAccount *account = m_account.get();
    in.voice.client = [account] { return account->speechClient(); };
    in.voice.session = &account->controller();
  }
  in.systemHighContrast = [this] { return m_root && m_root->systemContrast(); };
  in.importNotes = [this](QWidget *context) {
    if (!m_options.importer) {
      if (!m_importer) m_importer = std::make_unique<AppImporter>();
      m_options.importer = m_importer.get();
    }
    importNotes(context, *m_options.importer);
  };
  return in;
}

void AppEntry::openSettings(const QString &section, const std::optional<QString> &revealKey) {
  if (!m_window || !m_settings) return;
  SettingsPageInputs in = settingsInputs();
  in.initialSection = settingsSectionNamed(section);
  in.revealKey = revealKey;
  showSettingsPage(m_window.get(), std::move(in));
}

void AppEntry::buildHome() {
  m_home = std::make_unique<Home>();
  Home &h = *m_home;
  NoteStoreHomeLibrary::Extras extras;
  extras.onlyWelcomeNote = [this] { return onlyWelcomeNote(*m_notes); };
  extras.folderName = [this](const QString &id) {
    const FolderNode *node = m_folders->tree().node(id);
    return node ? node->name : QString();
  };
  extras.tags = m_tags.get();
  extras.folders = m_folders.get();
  extras.days = m_noteDays.get();
  extras.settings = m_settings.get();
  extras.clock = m_options.scheduler ? &m_options.scheduler->clock() : &SystemClock::instance();
  extras.sweepUnusedFiles = [this] { (void)m_root->sweepUnusedFiles(); };
  extras.tasksNoteId = [this] { return m_tasks->tasksNoteId(); };
  addMissingSubsystemDefaults(extras);
  h.library = std::make_unique<NoteStoreHomeLibrary>(*m_notes, extras);
  h.settings = std::make_unique<AppSettingsHomeSettings>(*m_settings);
  h.days = std::make_unique<StoreHomeDays>(*m_noteDays, *m_dayTabs);
  Scheduler &scheduler = m_options.scheduler ? *m_options.scheduler : QtScheduler::instance();
  h.calendar = std::make_unique<SettingsCalendar>(*m_settings, scheduler);
  h.storage = std::make_unique<JsonFileWorkspaceStorage>(*m_settingsFile);
  h.editors = std::make_unique<HomeEditorsRelay>();
  // Files for a note (the capture's camera) take the editor's adding road.
  h.editors->onInsertFiles = [this](const QString &noteId, const QStringList &paths) {
    NoteEditor *target = m_home && m_home->paneEditors ? m_home->paneEditors->editorOf(noteId) : nullptr;
    if (target) target->mediaAdding().insertFiles(paths);
  };
  h.saveIndicator = std::make_unique<SaveIndicator>(scheduler, *m_settingsFile);
  HomePorts ports;
  ports.library = h.library.get();
  ports.settings = h.settings.get();
  ports.editors = h.editors.get();
  ports.calendar = h.calendar.get();
  ports.scheduler = &scheduler;
  ports.days = h.days.get();
  ports.recorder = m_voiceRecorder.get();
  h.toasts = std::make_unique<WindowHomeToasts>(m_window.get());
  ports.toasts = h.toasts.get();
  h.dialogs = std::make_unique<WindowHomeDialogs>(m_window.get());
  h.dialogs->setFolderStore(m_folders.get());
  h.dialogs->setCameraOpener([this](QWidget *window, const CameraRequest &request, std::function<void(QStringList)> done) {
    if (!m_home) {
      done({});
      return;
    }
    if (!m_home->cameraBackend) {
      const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                 .filePath(QStringLiteral("tuvo-camera"));
      QDir().mkpath(folder);
      m_home->cameraBackend = std::make_unique<QtCameraBackend>(folder);
    }
    CameraSessionInputs inputs;
    inputs.maxVideoBytes = request.maxBytes;
    inputs.startInVideo = request.startInVideo;
    inputs.onModeChanged = [setVideo = request.setVideo](bool video) {
      if (setVideo) (void)setVideo(video);
    };
    inputs.channel = platformCameraChannel(*m_channels);
    CameraScreen *screen = CameraScreen::open(window, std::move(inputs), *m_home->cameraBackend);
    if (!screen) {
      done({});
      return;
    }
    // Exactly one answer, also when the screen goes without finishing.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(screen, &CameraScreen::finished, screen, [done, answered](const QStringList &files) {
      if (!std::exchange(*answered, true)) done(files);
    });
    QObject::connect(screen, &QObject::destroyed, [done, answered] {
      if (!std::exchange(*answered, true)) done({});
    });
  });
  ports.dialogs = h.dialogs.get();
  h.actions = std::make_unique<AppSettingsHomeActions>(
      *m_settings, [this](const QString &action) { return m_shortcuts->labelFor(action); });
  ports.actions = h.actions.get();
  SecureStorage *keyring = m_options.keyring;
  if (!keyring) {
    h.hidden.keychain = std::make_unique<KeychainSecureStorage>();
    keyring = h.hidden.keychain.get();
  }
  // Only the account session built here leaves room for the root's own transfer: a locked
  // device downloads with the stored token until the session runs one of its own.
  if ((!m_options.services.session || m_sessionRoot) && m_voiceServices) {
    AppAttachmentTransferOptions transfer;
    transfer.serviceAddress = m_options.endpoints.value_or(ServiceEndpoints::current()).serviceHost;
    transfer.store = &m_voiceServices->blobs();
    transfer.notes = m_notes.get();
    transfer.clock = &scheduler.clock();
    try {
      m_transferParts = std::make_unique<AppTransferParts>(*keyring, *m_syncState, std::move(transfer));
    } catch (const std::exception &e) {
      logFailure(QStringLiteral("no attachment downloads: "), e);
    }
  }
  h.hidden.store = std::make_unique<LockSecureStore>(*keyring, KeyringWarning::instance());
  h.hidden.authenticator = std::make_unique<SystemAuthenticator>(h.hidden.noSystemAuthentication);
  h.hidden.lock = std::make_unique<HiddenNotesLock>(*h.hidden.store, *h.hidden.authenticator, scheduler.clock());
  h.hidden.homeLock = std::make_unique<WindowHomeLock>(*h.hidden.lock, new WindowHiddenLockView(m_window.get(), scheduler));
  ports.lock = h.hidden.homeLock.get();
  ports.makeTaskController = [this, clock = &scheduler.clock()](std::function<bool(const Note &)> canEditNote) {
    return std::make_unique<TaskListController>(std::move(canEditNote), *m_tasks, *m_notes, *clock);
  };
  ports.typingInTextInput = [] { return typingInPlainTextInput(); };
  ports.pageCovered = [this] { return !m_home || workspaceCovered(m_home->view.data()); };
  // The account's own limit and the spaces' come with the signed-in session's spaces.
  ports.attachmentLimits = [this](const QString &noteId) {
    const sharing::SpaceStore *spaces = m_account ? m_account->controller().spaces() : nullptr;
    const std::optional<Note> note = m_notes->findNote(noteId);
    return attachmentLimitsIn(spaces ? spaces->spaces() : QList<sharing::Space>{},
                              note ? (*note)->spaceId : std::nullopt);
  };
  h.session = std::make_unique<AppHomeSession>([this] { openSettings(QStringLiteral("account")); });
  ports.session = h.session.get();
  LaunchIntent intent;  // the root always starts with open
  ports.openSettings = [this](const QString &section, const std::optional<QString> &rowKey) {
    openSettings(section, rowKey);
  };
  h.workspace = std::make_unique<HomeWorkspace>(ports, *h.storage, m_root->startNoteId().value_or(QString()), intent);
  connect(m_notes.get(), &Observable::changed, h.workspace.get(), [this] {
    if (m_home && m_home->workspace) m_home->workspace->onNotesChanged();
  });
  connect(h.session.get(), &Observable::changed, h.workspace.get(), &HomeWorkspace::sessionChanged);
  HomeViewServices services;
  services.library = h.library.get();
  services.editors = m_options.editors;
  if (!services.editors) {
    NotePaneEditors::Options editorOptions;
    editorOptions.context.scheduler = &scheduler;
    editorOptions.context.theme = m_shellView->shownTheme();
    CalcEnvironment *calc = m_root->calcEnvironment();
    if (calc) {
      editorOptions.context.calcScanner = calc->lineScanner();
      editorOptions.context.calculator = calc->calculator();
    }
    editorOptions.savePending = [indicator = h.saveIndicator.get()] { indicator->beginSaving(); };
    if (m_voiceServices) {
      h.fileMenu = std::make_unique<FileAttachmentMenu>([this] { return fileHandoff(); });
      editorOptions.context.fileAttachmentMenu = [menu = h.fileMenu.get()](QWidget *over, const Attachment &file,
                                                                           QPoint at, std::function<void()> remove) {
        menu->show(over, file, at, {{}, {}, std::move(remove)});
      };
      h.clipboard = std::make_unique<QtRichClipboardChannel>();
      editorOptions.context.attachmentStore = &m_voiceServices->blobs();
      editorOptions.context.richClipboard = h.clipboard.get();
      AppVoiceNotesOptions voiceNotes;
      voiceNotes.voice = m_voiceServices.get();
      voiceNotes.notes = m_notes.get();
      voiceNotes.settings = m_voiceSettings.get();
      voiceNotes.scheduler = &scheduler;
      voiceNotes.window = [this] { return m_window.get(); };
      voiceNotes.activeNoteId = [this] { return m_home && m_home->workspace ? m_home->workspace->activeNoteId() : QString(); };
      voiceNotes.isEditable = [this](const QString &noteId) {
        const std::optional<Note> note = m_notes->findNote(noteId);
        return note && m_home && m_home->paneEditors && m_home->paneEditors->isEditable(*note);
      };
      voiceNotes.editorOf = [this](const QString &noteId) -> NoteEditor * {
        return m_home && m_home->paneEditors ? m_home->paneEditors->editorOf(noteId) : nullptr;
      };
      voiceNotes.openSettings = [this](const QString &section) { openSettings(section); };
      voiceNotes.saveFileAs = fileHandoff().saveFileAs;
      h.voiceNotes = std::make_unique<AppVoiceNotes>(std::move(voiceNotes));
      editorOptions.context.media = h.voiceNotes->mediaServices();
      editorOptions.context.media.fileHandoff = [this] { return fileHandoff(); };
      editorOptions.context.media.fetchAttachment = [this](QString hash) {
        return entryFetchSignedIn(attachmentTransfer(), std::move(hash));
      };
      h.uploadProgress = std::make_unique<AppUploadProgress>([this] { return attachmentTransfer(); });
      AppUploadProgress *uploads = h.uploadProgress.get();
      editorOptions.context.media.uploadProgress = [uploads](const QString &hash) { return uploads->progressOf(hash); };
      connect(h.session.get(), &Observable::changed, uploads, [this] { transferMayHaveChanged(); });
      if (m_transferParts) {
        h.imageUploads = std::make_unique<AppImageUploads>(*m_notes, [this] { return pictureUploadTransfer(); });
        connect(m_notes.get(), &Observable::changed, h.imageUploads.get(), &AppImageUploads::schedule);
        h.imageUploads->schedule();
        m_transferParts->session->setOnSignedInChanged([alive = QPointer<AppUploadProgress>(uploads), this] {
          if (alive) transferMayHaveChanged();
        });
      }
    }
    // The pane's choosers and its attachment limit are the workspace's, for its note.
    editorOptions.pickForNote = [workspace = QPointer<HomeWorkspace>(h.workspace.get())](
                                    NotePicker kind, const QString &noteId, std::function<void(QStringList)> done) {
      if (HomeWorkspace *w = workspace.data()) w->pickForNote(kind, noteId, std::move(done));
      else done({});
    };
    editorOptions.context.attachmentLimit = [workspace = QPointer<HomeWorkspace>(h.workspace.get())](
                                                const QString &noteId) {
      const HomeWorkspace *w = workspace.data();
      return w ? w->attachmentLimit(noteId) : kDefaultAttachmentLimit;
    };
    editorOptions.folderPath = [this](const QString &noteId) { return folderPathOf(*m_folders, noteId); };
    // The location over a note opens its innermost folder's page.
    editorOptions.openLocation = [this](const QString &noteId) {
      const QList<FolderNode> path = folderPathOf(*m_folders, noteId);
      if (!path.isEmpty() && m_home && m_home->view) m_home->view->openFolder(path.last().id, false);
    };
    if (m_voiceRecorder) {
      editorOptions.recordVoiceNote = [this](const QString &noteId) {
        if (m_home && m_home->workspace) m_home->workspace->recordInto(noteId);
      };
      editorOptions.recordingBusy = [this] { return m_home && m_home->workspace && m_home->workspace->voiceBusy(); };
    }
    h.paneEditors = std::make_unique<NotePaneEditors>(*m_notes, *m_settings, scheduler.clock(),
                                                      m_root->startNoteId().value_or(QString()), editorOptions);
    services.editors = h.paneEditors.get();
    connect(m_shellView, &AppShellView::themeShown, h.paneEditors.get(), &NotePaneEditors::setTheme);
    if (calc) {
      connect(calc, &Observable::changed, h.paneEditors.get(),
              [editors = h.paneEditors.get(), calc] {
                editors->setCalculation(calc->calculator(), calc->lineScanner());
              });
    }
    connect(m_folders.get(), &Observable::changed, h.paneEditors.get(), &NotePaneEditors::refreshLocations);
  }
  services.editorsRelay = h.editors.get();
  services.saveIndicator = h.saveIndicator.get();
  services.textScale = m_shellView->textScale();
  const auto keyLabel = [this](ShortcutAction action) {
    return [this, action] { return m_shortcuts->labelFor(shortcutActionName(action)); };
  };
  services.closeTabShortcut = keyLabel(ShortcutAction::closeTab);
  services.newNoteShortcut = keyLabel(ShortcutAction::newNote);
  services.newNoteInNewTabShortcut = keyLabel(ShortcutAction::newNoteInNewTab);
  services.toggleSidebarShortcut = keyLabel(ShortcutAction::toggleSidebar);
  services.openSettingsShortcut = keyLabel(ShortcutAction::openSettings);
  services.openSettings = [this](const QString &section) { openSettings(section); };
  services.sidebarWidth = [this] { return m_settings->sidebarWidth(); };
  services.setSidebarWidth = [this](double width) { m_settings->setSidebarWidth(width); };
  services.notePath = [this](const QString &noteId) { return noteLocationParts(folderPathOf(*m_folders, noteId)); };
  services.updateInfo = [this] {
    RailUpdateInfo info;
    if (const auto &installed = m_updates->installed()) info.version = installed->version;
    info.updateAvailable = m_updates->hasUpdate();
    return info;
  };
  services.updateNotifier = m_updates.get();
  if (!m_updateButton) m_updateButton = std::make_unique<UpdateCheckerButtonState>(*m_updates);
  services.updateState = m_updateButton.get();
  if (m_account) {
    session::SessionController *controller = &m_account->controller();
    services.accountUser = [controller] { return controller->user(); };
    services.accountSyncStatus = [controller]() -> std::optional<sync::SyncStatus> {
      if (controller->state() == session::AccountState::keysChanged) return sync::SyncStatus::keysChanged;
      if (sync::SyncEngine *engine = controller->engine()) return engine->status();
      return std::nullopt;
    };
    services.railNotifiers.append(controller);
  }
  services.writingStreak = [this, &clock = scheduler.clock()] { return WritingStreak::of(*m_notes, clock.now()); };
  services.railNotifiers.append(m_notes.get());
  services.makeDayStrip = [this](QWidget *parent) -> QWidget * {
    DayStripSlotServices strip;
    strip.notes = [this](const QStringList &ids) {
      const QSet<QString> wanted(ids.cbegin(), ids.cend());
      QList<Note> out;
      out.reserve(ids.size());
      for (const Note &note : m_notes->live()) {
        if (wanted.contains(note->id)) out.append(note);
      }
      return out;
    };
    strip.dayOf = [this](Instant at) { return m_settings->dayOf(at); };
    return new DayStripSlot(*m_home->workspace, std::move(strip), parent);
  };
  HomeSidebarServices sidebar;
  sidebar.notes = [this](const QStringList &ids) { return notesWithIds(m_notes->notes(), ids); };
  sidebar.notesChanged = m_notes.get();
  if (CalcEnvironment *calc = m_root->calcEnvironment()) {
    // The rows' previews show results with the editor's calculator; a rebuilt one makes
    // every summary stale.
    sidebar.previewCalculator = [calc = QPointer<CalcEnvironment>(calc),
                                 previews = std::make_shared<PreviewCalculatorSource>()]() -> PreviewCalculatorRef {
      CalcEnvironment *environment = calc.data();
      return environment ? previews->previewFor(environment->calculator()) : nullptr;
    };
    sidebar.calculatorChanged = calc;
  }
  sidebar.findShortcut = keyLabel(ShortcutAction::findNotes);
  sidebar.newNoteShortcut = keyLabel(ShortcutAction::newNote);
  sidebar.toggleSidebarShortcut = keyLabel(ShortcutAction::toggleSidebar);
  sidebar.deleteNoteBinding = [this]() -> std::optional<QKeySequence> {
    const auto bound = m_shortcuts->bindingFor(ShortcutAction::deleteNote);
    return bound ? std::optional<QKeySequence>(bound->toKeySequence()) : std::nullopt;
  };
  sidebar.now = [&clock = scheduler.clock()] { return clock.now(); };
  sidebar.inTimeZone = [this](Instant at) { return m_settings->inTimeZone(at); };
  sidebar.grouping = [this] { return m_settings->notesGrouping(); };
  sidebar.viewMenu = [this, &clock = scheduler.clock(), keyLabel, workspace = h.workspace.get(),
                      library = h.library.get()] {
    ViewMenuSettings view;
    view.hiddenFolderVisible = m_settings->hiddenFolderVisible();
    const QString hidden = keyLabel(ShortcutAction::toggleHiddenFolder)();
    if (!hidden.isEmpty()) view.hiddenShortcut = hidden;
    view.grouping = m_settings->notesGrouping();
    view.setGrouping = [this](NotesGrouping grouping) { m_settings->setNotesGrouping(grouping); };
    view.today = m_settings->dayOf(clock.now());
    ViewMenuInputs in =
        viewMenuInputsOf(*workspace, *library, view, tagFilterMenuEntries(workspaceTagEntries(*workspace, *m_tags)));
    in.tagStore = m_tags.get();
    in.undoToast = [this](const QString &text, std::function<void()> undo) {
      if (!m_home || !m_home->toasts) return;
      HomeToast toast;
      toast.text = text;
      toast.actionLabel = QStringLiteral("Undo");
      toast.actionId = QStringLiteral("undo-delete-tag");
      toast.action = std::move(undo);
      m_home->toasts->show(std::move(toast));
    };
    return in;
  };
  sidebar.askBeforeDeleting = [this] { return m_settings->askBeforeDeleting(); };
  sidebar.textScale = [this] { return m_shellView ? m_shellView->textScale() : 1.0; };
  sidebar.foldersPresent = [this] { return bool(m_folders); };
  sidebar.folderNamesOf = [this](const QString &noteId) {
    QStringList names;
    if (m_folders) {
      for (const FolderNode &folder : folderPathOf(*m_folders, noteId)) names << folder.name;
    }
    return names;
  };
  sidebar.settingsChanged = m_settings.get();
  // The folder tree's page and tab moves need the view, which is made after the list.
  auto folderView = std::make_shared<QPointer<HomeWorkspaceView>>();
  FolderActionServices folderActions;
  folderActions.toast = [this](const QString &text, bool error, std::function<void()> undo) {
    if (!m_home || !m_home->toasts) return;
    HomeToast toast;
    toast.text = text;
    toast.error = error;
    if (undo) {
      toast.actionLabel = QStringLiteral("Undo");
      toast.actionId = QStringLiteral("undo-folder");
      toast.action = std::move(undo);
    }
    m_home->toasts->show(std::move(toast));
  };
  // A folder's "Move to…" picks its new parent in the searchable folder picker.
  folderActions.pickFolder = [](QWidget *context, const MenuGeometry &anchor, const FolderMovePick &pick,
                                std::function<void(std::optional<std::optional<QString>>)> done) {
    FolderPickerInputs in;
    in.folderStore = pick.store;
    in.currentFolderIds = {pick.currentParent};
    in.movingFolderId = pick.movingFolderId;
    in.canPick = pick.canPick;
    showFolderPicker(context, anchor, std::move(in), [done = std::move(done)](std::optional<FolderChoice> choice) {
      if (choice) done(choice->folderId);
      else done(std::nullopt);
    });
  };
  if (m_folders) {
    sidebar.folderStore = m_folders.get();
    sidebar.foldersShown = [this] { return m_settings->foldersShown(); };
    sidebar.setFoldersShown = [this](bool shown) { m_settings->setFoldersShown(shown); };
    sidebar.openFolders = [this] {
      const QStringList &open = m_settings->openFolders();
      return QSet<QString>(open.cbegin(), open.cend());
    };
    sidebar.setFolderOpen = [this](const QString &folderId, bool open) { m_settings->setOpenFolders(folderId, open); };
    // A new tab opens behind the current one, unless a tab shows the folder already.
    sidebar.showFolder = [folderView, workspace = QPointer<HomeWorkspace>(h.workspace.get())](const QString &folderId,
                                                                                            bool newTab) {
      HomeWorkspace *w = workspace.data();
      if (newTab && w) {
        w->runTabChange({}, [w, folderId] {
          if (w->workspace().tabIndexOfFolder(folderId) >= 0) return false;
          return w->workspace().openFolderInNewTab(folderId, !w->workspace().activeTab().has_value());
        });
        return;
      }
      if (HomeWorkspaceView *v = folderView->data()) v->openFolder(folderId, newTab);
    };
    // A new folder's page opens in a tab of its own, with the Add notes panel.
    sidebar.onFolderCreated = [this, workspace = QPointer<HomeWorkspace>(h.workspace.get())](const QString &folderId) {
      m_settings->setAddNotesShown(true);
      HomeWorkspace *w = workspace.data();
      if (!w || w->currentCollection() != NotesShow::all) return;
      w->runTabChange({}, [w, folderId] {
        if (w->workspace().tabIndexOfFolder(folderId) >= 0) return false;
        return w->workspace().openFolderInNewTab(folderId, true);
      });
    };
    sidebar.folderActions = folderActions;
    services.runFolderAction = [this, folderView, folderActions](const QString &actionId, const QString &folderId,
                                                                 QRectF anchor) {
      HomeWorkspaceView *v = folderView->data();
      const FolderNode *node = m_folders ? m_folders->tree().node(folderId) : nullptr;
      if (!v || !node) return;
      QList<Note> fileable;
      for (const Note &note : m_notes->live()) {
        if (!note->drawing) fileable.append(note);
      }
      runFolderAction(v, actionId, MenuGeometry{anchor, {-1, -1}, {}}, *node, fileable, *m_folders, folderActions);
    };
  }
  sidebar.noteDay = [this](const QString &noteId) { return m_noteDays->dayFor(noteId); };
  sidebar.tagsOf = [this](const QString &noteId) {
    QList<NoteTagView> tags;
    for (const Tag &tag : m_tags->tagsOf(noteId)) tags.append({tagColourByName(tag.colour.v), tag.name.v});
    return tags;
  };
  sidebar.openFinder = [this] {
    if (!m_home || !m_home->workspace) return;
    FindPaletteSources sources;
    sources.notes = [this] { return std::make_unique<NoteStorePaletteNotes>(*m_notes); };
    sources.folderTree = [this] { return std::optional<FolderTree>(m_folders->tree()); };
    sources.recentNoteIds = [this] { return m_settings->recentlyOpened(); };
    sources.timeZone = [this](Instant at) { return m_settings->inTimeZone(at); };
    sources.hiddenEntryOffered = [this] {
      if (!m_settings->hiddenFolderVisible()) return false;
      const QList<Note> &notes = m_notes->notes();
      return std::any_of(notes.cbegin(), notes.cend(), [](const Note &n) { return n->hiddenAt.has_value(); });
    };
    sources.shortcutLabel = [this](const QString &action) -> std::optional<QString> {
      const QString label = m_shortcuts->labelFor(action);
      return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
    };
    sources.isShortcutAction = [](const QString &name) { return shortcutActionNamed(name).has_value(); };
    sources.settingsIndex = settingsPaletteIndex(settingsInputs());
    sources.tagPicker = [this, workspace = QPointer<HomeWorkspace>(m_home->workspace.get())](
                            const Note &note) -> std::unique_ptr<PaletteTagPickerView> {
      HomeWorkspace *w = workspace.data();
      if (!w) return nullptr;
      return std::make_unique<TagPickerPaletteBody>(workspaceTagPickerScope(*w, *m_tags), note->id);
    };
    showFindPalette(m_window.get(), *m_home->workspace, sources);
  };
  const std::function<void()> openFinder = sidebar.openFinder;
  services.tasksAvailable = [] { return true; };
  if (m_voiceServices && !m_taskImages) {
    m_taskImageBlobs = std::make_unique<AttachmentImageBlobs>(m_voiceServices->blobs());
    m_taskImages = std::make_unique<NoteTaskImages>(*m_taskImageBlobs, [this] { return attachmentTransfer(); }, this);
  }
  services.taskImages = m_taskImages.get();
  (void)loadTaskHints();
  services.taskHints = madeTaskHints();
  services.findShortcut = keyLabel(ShortcutAction::findNotes);
  services.openFinder = openFinder;
  services.scheduler = &scheduler;
  HomeFolderPageServices folderPage;
  folderPage.folders = m_folders.get();
  folderPage.notes = sidebar.notes;
  folderPage.now = sidebar.now;
  folderPage.inTimeZone = sidebar.inTimeZone;
  folderPage.noteDay = sidebar.noteDay;
  folderPage.tagsOf = sidebar.tagsOf;
  folderPage.grouping = sidebar.grouping;
  folderPage.addNotesShown = [this] { return m_settings->addNotesShown(); };
  folderPage.setAddNotesShown = [this](bool shown) { m_settings->setAddNotesShown(shown); };
  // A subfolder card's menu: the folder's actions, without a new folder inside it.
  folderPage.openCardMenu = [this, folderView, folderActions](const FolderNode &node, QPoint at) {
    HomeWorkspaceView *v = folderView->data();
    if (!v || !m_folders) return;
    showFolderActionsMenu(v, at, node, false,
                          [this, folderView, folderActions, node](std::optional<QString> actionId,
                                                                  const MenuGeometry &anchor) {
                            HomeWorkspaceView *shown = folderView->data();
                            if (!actionId || !shown || !m_folders) return;
                            QList<Note> fileable;
                            for (const Note &note : m_notes->live()) {
                              if (!note->drawing) fileable.append(note);
                            }
                            runFolderAction(shown, *actionId, anchor, node, fileable, *m_folders, folderActions);
                          });
  };
  folderPage.textScale = sidebar.textScale;
  folderPage.viewMenu = sidebar.viewMenu;
  folderPage.changes = {m_notes.get(), m_settings.get(), m_tags.get()};
  // The page's rows offer the notes list's menu.
  folderPage.noteMenu = [home = h.workspace.get(), rows = sidebar](const QStringList &ids) {
    return HomeSidebarBinding::noteMenuConfig(*home, rows, ids);
  };
  services.folderPage = [home = h.workspace.get(), folderPage](const QString &folderId, QWidget *existing,
                                                               QWidget *parent) {
    return HomeFolderPageBinding::pageFor(*home, folderPage, folderId, existing, parent);
  };
  services.notesList = HomeSidebarBinding::create(*h.workspace, std::move(sidebar));
  // The list's key binding and hints follow the shortcut settings.
  if (auto *binding = services.notesList->findChild<HomeSidebarBinding *>()) {
    connect(m_shortcuts.get(), &Observable::changed, binding, &HomeSidebarBinding::schedule);
    connect(m_tags.get(), &Observable::changed, binding, &HomeSidebarBinding::schedule);
  }
  auto *view = new HomeWorkspaceView(*h.workspace, services);
  *folderView = view;
  new TagsScope(
      [home = QPointer<HomeWorkspace>(h.workspace.get()), tags = QPointer<TagStore>(m_tags.get())](
          const QStringList &noteIds, std::function<void()> done) -> QWidget * {
        HomeWorkspace *w = home.data();
        TagStore *store = tags.data();
        return w && store ? makeTagPickerPanel(workspaceTagPickerScope(*w, *store), noteIds, std::move(done)) : nullptr;
      },
      view,
      [home = QPointer<HomeWorkspace>(h.workspace.get()), tags = QPointer<TagStore>(m_tags.get())](
          const QString &noteId) -> QWidget * {
        HomeWorkspace *w = home.data();
        TagStore *store = tags.data();
        if (!w || !store) return nullptr;
        return new NoteTagRow(workspaceTagPickerScope(*w, *store), noteId, [home](const QString &tagId) {
          if (HomeWorkspace *shown = home.data()) shown->showNotesWithTag(tagId);
        });
      });
  NoteDayScope::install(*view, *m_noteDays);
  h.view = view;
  HomeWorkspace &home = *h.workspace;
  WorkspaceKeyHooks hooks;
  hooks.openFinder = openFinder;
  hooks.findInNote = [view = QPointer<HomeWorkspaceView>(view)] {
    if (HomeWorkspaceView *shown = view.data()) shown->openFindInActiveNote();
  };
  hooks.openSettings = [this] { openSettings(QString()); };
  hooks.zoomIn = [this] { (void)m_settings->zoomIn(); };
  hooks.zoomOut = [this] { (void)m_settings->zoomOut(); };
  hooks.resetZoom = [this] { (void)m_settings->resetZoom(); };
  hooks.toggleResults = [this] { (void)m_settings->toggleResultsVisible(); };
  hooks.toggleAlwaysOnTop = [this] { m_settings->setAlwaysOnTop(!m_settings->alwaysOnTop()); };
  // The comparison keys act on the pair the Tasks screen shows; Ctrl+Return finishes its Do now task.
  auto comparison = std::make_shared<WorkspaceTaskComparison>(home);
  hooks.taskComparison = [comparison]() -> TaskComparison * { return comparison.get(); };
  hooks.tasksCtrlReturn = [view = QPointer<HomeWorkspaceView>(view)] {
    HomeWorkspaceView *shown = view.data();
    TasksPage *page = shown ? shown->tasksPage() : nullptr;
    return page && page->completeDoNow();
  };
  auto *keys = new WorkspaceShortcutLayer(view, workspaceKeyHandlers(home, hooks), *m_shortcuts);
  // Which keys are bound follows the workspace: tabs, panes, collections and destinations.
  connect(&home, &HomeWorkspace::changed, keys, [keys, &home, hooks] { keys->setActions(workspaceKeyHandlers(home, hooks)); });
  m_shellView->setHome(keys);
  if (m_voiceServices && m_voiceRecorder) {
    // Finished recordings go into their notes through the workspace while it is on screen.
    VoiceDeliveryServices voice;
    voice.notes = m_notes.get();
    voice.store = &m_voiceServices->blobs();
    voice.queue = m_voiceServices->queue();
    voice.noise = m_voiceServices->noiseRemoval();
    NotePaneEditors *paneEditors = h.paneEditors.get();
    voice.canEdit = [paneEditors](const Note &note) { return !paneEditors || paneEditors->isEditable(note); };
    voice.insertAtCaret = [paneEditors](const QString &noteId, const Attachment &attachment) {
      return paneEditors && paneEditors->insertAttachmentAtCaret(noteId, attachment);
    };
    voice.dailySeparators = [this] { return m_settings->dailySeparators(); };
    voice.now = [&clock = scheduler.clock()] { return clock.now(); };
    voice.inTimeZone = [this](Instant at) { return m_settings->inTimeZone(at); };
    voice.offerTranscription = [services = m_voiceServices.get()] { services->offerTranscription(); };
    voice.shown = [this] { return m_home && m_home->workspace && m_home->workspace->isOnScreen(); };
    h.voiceDelivery = std::make_unique<VoiceDelivery>(std::move(voice));
    m_voiceRecorder->recorder().setOnFinished(
        [delivery = h.voiceDelivery.get()](FinishedRecording recording, QString noteId) -> QCoro::Task<void> {
          return deliverToWorkspace(delivery, std::move(recording), std::move(noteId));
        });
  }
  h.workspace->start();
  if (DesktopShell *shell = m_shell.get()) {
    QPointer<HomeWorkspace> ws(h.workspace.get());
    WorkspaceCommands commands;
    commands.newTask = [ws](const QString &text) {
      if (HomeWorkspace *w = ws.data()) w->showTasksAndAdd(text);
    };
    commands.openSettings = [this] { openSettings({}); };
    commands.openFinder = openFinder;
    commands.openNote = [ws](const QString &id) {
      if (HomeWorkspace *w = ws.data()) w->openNoteById(id);
    };
    commands.showNote = [ws](const QString &id) {
      HomeWorkspace *w = ws.data();
      if (!w) return;
      w->showSpace(LibrarySpace::notes);
      // Opened once Notes has been laid out again.
      QTimer::singleShot(0, w, [ws, id] {
        if (HomeWorkspace *again = ws.data()) again->openNoteById(id);
      });
    };
    commands.showTasks = [ws] {
      if (HomeWorkspace *w = ws.data()) w->showSpace(LibrarySpace::tasks);
    };
    shell->setWorkspaceCommands(std::move(commands));
  }
  h.wiring = std::make_unique<HomeWiring>(*h.workspace, *m_folders, *m_dayTabs, m_root.get());
  h.wiring->setWindowWidth(m_window->width());
  m_window->installEventFilter(this);
  if (m_account) followAccount();
  tellKeptAside();
}

void AppEntry::buildAccount() {
  if (m_options.services.session || m_account) return;
  AppAccountOptions account;
  account.serviceAddress = m_options.endpoints.value_or(ServiceEndpoints::current()).serviceHost;
  account.keyring = m_options.keyring;  // its own keyring handle otherwise: the lock's goes with the home
  account.settings = m_settingsFile.get();
  account.notes = m_notes.get();
  account.syncState = m_syncState.get();
  account.tasks = m_tasks.get();
  account.tags = m_tags.get();
  account.folders = m_folders.get();
  account.noteDays = m_noteDays.get();
  account.dayTabs = m_dayTabs.get();
  account.attachments = m_voiceServices ? &m_voiceServices->blobs() : nullptr;
  m_account = std::make_unique<AppAccount>(account);
  // The root restores once the notes are loaded and the keyring probe answered; a device
  // nobody signed in on leaves the keyring alone.
  AppAccount *built = m_account.get();
  m_sessionRoot = std::make_unique<SessionRoot>(m_account->controller(), *m_syncState,
                                                [built] { return built->hasSessionToRestore(); });
  m_options.services.session = m_sessionRoot.get();
  // A sign-out deletes the stored token too: the transfer over it ends at once.
  connect(&m_account->controller(), &Observable::changed, this,
          [this, was = m_account->controller().state()]() mutable {
            const session::AccountState now = m_account->controller().state();
            if (std::exchange(was, now) != now && now == session::AccountState::signedOut && m_transferParts)
              m_transferParts->session->forget();
          });
  // A new signed-in session takes up the cloud work that waited for one.
  if (m_voiceServices) {
    connect(&m_account->controller(), &Observable::changed, this, [this] {
      if (m_voiceServices) m_voiceServices->sessionChanged();
    });
  }
}

void AppEntry::followAccount() {
  session::SessionController *controller = &m_account->controller();
  AppHomeSession *holder = m_home->session.get();
  auto publish = [controller, holder] { holder->setState(homeSessionStateOf(*controller)); };
  connect(controller, &Observable::changed, holder, publish);
  AppHomeSession::Actions actions;
  actions.setRecoveryNudged = [controller] { controller->setRecoveryNudged(); };
  actions.openRecoveryKeyFlow = [this, controller] {
    accountui::runKeyChange(m_window.get(), controller, sync::KeyProofAction::recoveryKey, accountui::AccountScreenEnv{});
  };
  actions.openSharing = [this] { openSettings(QStringLiteral("sharing")); };
  holder->setActions(std::move(actions));
  publish();
  // The nudge waits a minute after the window opened, then asks again at every change of the
  // session, not only of what the workspace shows of it.
  if (HomeWorkspace *workspace = m_home->workspace.get())
    connect(controller, &Observable::changed, workspace, &HomeWorkspace::recoveryNudge);
  // A restart of the services keeps the state but replaces the transfer.
  if (AppUploadProgress *uploads = m_home->uploadProgress.get())
    connect(controller, &Observable::changed, uploads, &AppUploadProgress::follow);
  // The pictures' transfer follows the session's state: a look once it settles.
  if (AppImageUploads *pictures = m_home->imageUploads.get())
    connect(controller, &Observable::changed, pictures, &AppImageUploads::schedule);
}

void AppEntry::buildMenuBarPanel(QWidget &window) {
  Scheduler &scheduler = m_options.scheduler ? *m_options.scheduler : QtScheduler::instance();
  const auto canEdit = [this](const Note &note) {
    return m_home && m_home->workspace && m_home->workspace->canEdit(note->id);
  };
  if (!m_panelTasks && m_tasks && m_notes)
    m_panelTasks = std::make_unique<TaskListController>(canEdit, *m_tasks, *m_notes, scheduler.clock());
  // Every panel action first hides the panel and brings the window forward.
  const auto inWorkspace = [this](std::function<void(const WorkspaceCommands &)> action) {
    if (m_shell) m_shell->runInWorkspace(action);
  };
  MenuBarPanelInputs in;
  in.channel = m_panel.get();
  in.notes = m_notes.get();
  in.tasks = m_panelTasks.get();
  in.settings = m_settings.get();
  in.shortcuts = m_shortcuts.get();
  in.canEdit = canEdit;
  in.workspace.showApp = [inWorkspace] { inWorkspace([](const WorkspaceCommands &) {}); };
  in.workspace.openFinder = [inWorkspace] {
    inWorkspace([](const WorkspaceCommands &c) {
      if (c.openFinder) c.openFinder();
    });
  };
  in.workspace.openNote = [inWorkspace](const QString &id) {
    inWorkspace([id](const WorkspaceCommands &c) {
      if (c.openNote) c.openNote(id);
    });
  };
  in.workspace.showNote = [inWorkspace](const QString &id) {
    inWorkspace([id](const WorkspaceCommands &c) {
      if (c.showNote) c.showNote(id);
    });
  };
  in.workspace.showTasks = [inWorkspace] {
    inWorkspace([](const WorkspaceCommands &c) {
      if (c.showTasks) c.showTasks();
    });
  };
  // The panel's own key is never held from anywhere here, so the panel does not offer it.
  in.isHotkeyTaken = [this](ShortcutAction action) {
    return action == ShortcutAction::openMenuBarPanel || !m_shell || m_shell->isHotkeyTaken(action);
  };
  in.recorder = m_voiceRecorder ? &m_voiceRecorder->recorder() : nullptr;
  in.clock = &scheduler.clock();
  in.scheduler = &scheduler;
  in.appImage = trayIconPath(QCoreApplication::applicationDirPath(), AutostartEntry().isInContainer());
  window.setAttribute(Qt::WA_TranslucentBackground);
  auto *column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new MenuBarPanel(std::move(in), &window), 0, Qt::AlignTop);
}

void AppEntry::tellKeptAside() {
  const QString aside = m_settingsFile->keptAsidePath();
  if (aside.isEmpty() || !m_home || !m_home->toasts) return;
  HomeToast toast;
  toast.text = aside.contains(QStringLiteral(".unreadable-"))
                   ? QStringLiteral("Your notes file could not be read, so Tuvo Notes started without it. "
                                    "The file is kept as %1.")
                         .arg(aside)
                   : QStringLiteral("Part of your notes file had to be repaired while reading it. "
                                    "The file as it was is kept as %1.")
                         .arg(aside);
  toast.icon = QStringLiteral("warning");
  toast.error = true;
  toast.duration = std::chrono::seconds(15);
  m_home->toasts->show(std::move(toast));
}

bool AppEntry::eventFilter(QObject *watched, QEvent *event) {
  // With the tray icon shown, closing hides the window; otherwise it saves and quits.
  if (watched == m_window.get() && event->type() == QEvent::Close && m_shell && !m_shell->onCloseRequested()) {
    event->ignore();
    return true;
  }
  if (watched == m_window.get() && event->type() == QEvent::Resize && m_home && m_home->wiring) {
    m_home->wiring->setWindowWidth(static_cast<QResizeEvent *>(event)->size().width());
  }
  if (watched == m_window.get() && m_shell) {
    if (event->type() == QEvent::Move) m_shell->onWindowEvent(DesktopShell::WindowEvent::move);
    if (event->type() == QEvent::Resize) m_shell->onWindowEvent(DesktopShell::WindowEvent::resize);
    if (event->type() == QEvent::WindowActivate) m_shell->onWindowEvent(DesktopShell::WindowEvent::focus);
  }
  return QObject::eventFilter(watched, event);
}

void AppEntry::fitWindowToZoomLevel() {
  if (!m_window || m_fittedZoom == m_settings->zoom()) return;
  m_fittedZoom = m_settings->zoom();
  QList<QRectF> frames;
  try {
    for (const DisplayArea &area : m_windowManager->displays()) frames.append(QRectF(area.x, area.y, area.width, area.height));
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not read the displays: "), error);
  }
  const QRectF window(m_window->geometry());
  const ZoomFit fit = fitWindowToZoom(*m_fittedZoom, window, displayForWindow(window, frames));
  m_window->setMinimumSize(fit.minimum.toSize());
  if (fit.bounds) m_window->setGeometry(fit.bounds->toRect());
}

QFuture<void> AppEntry::quit() {
  if (!m_shell) return QtFuture::makeReadyFuture();
  if (m_home && m_home->workspace) m_home->workspace->rememberSelection(false);
  return m_shell->quit();
}

void AppEntry::newNoteFromOutside() {
  if (m_shell) m_shell->newNoteAnywhere();
}

QFuture<bool> AppEntry::saveBeforeQuit() {
  if (!m_shell) return QtFuture::makeReadyFuture(false);
  if (m_home && m_home->workspace) m_home->workspace->rememberSelection(false);
  // A fold of task details chosen just before quitting is kept too; its file failing to save
  // does not hold the quit up.
  if (TaskHints *hints = madeTaskHints();
      hints && hints->isLoaded() && (hints->store().isDirty() || hints->store().status() == StoreWrite::pending)) {
    QPointer<AppEntry> live(this);
    return tuvo::saveBeforeQuit(hints->store())
        .then(this, [live](bool) { return live ? live->saveSettingsBeforeQuit() : QtFuture::makeReadyFuture(false); })
        .unwrap();
  }
  return saveSettingsBeforeQuit();
}

QFuture<bool> AppEntry::saveSettingsBeforeQuit() {
  if (!m_shell) return QtFuture::makeReadyFuture(false);
  // Task documents are written before the settings file that holds the entries anchored in them.
  if (DocStore *docs = m_tasks ? m_tasks->docs() : nullptr)
    return docs->flush().then(this, [this] { return m_shell->saveBeforeQuit(); }).unwrap();
  return m_shell->saveBeforeQuit();
}

void AppEntry::quitWhenSaved(QuitDone quit) {
  saveBeforeQuit().then(this, [this, quit](bool saved) {
    if (saved) return quit(0);
    askAboutUnsaved(quit);
  });
}

void AppEntry::askAboutUnsaved(QuitDone quit) {
  UnsavedQuitPrompt *prompt = m_options.quitPrompt;
  if (!prompt) return quit(1);
  const QPointer<AppEntry> self(this);
  prompt->ask(kUnsavedQuitText, [self, prompt, quit](UnsavedQuitChoice choice) {
    if (!self) return;
    switch (choice) {
      case UnsavedQuitChoice::retry:
        self->quitWhenSaved(quit);
        return;
      case UnsavedQuitChoice::saveCopy: {
        const std::optional<QString> path = prompt->chooseCopyPath(QStringLiteral("tuvo-notes-copy.json"));
        if (!path) return self->askAboutUnsaved(quit);
        try {
          self->m_settingsFile->saveCopyTo(*path);
        } catch (const std::exception &error) {
          logFailure(QStringLiteral("could not save a copy of the notes: "), error);
          return self->askAboutUnsaved(quit);
        }
        return quit(0);
      }
      case UnsavedQuitChoice::quitAnyway:
        return quit(1);
      case UnsavedQuitChoice::stay:
        return quit(std::nullopt);
    }
  });
}

}  // namespace tuvo
