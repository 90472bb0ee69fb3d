#pragma once

#include "app/root_ports.h"
#include "app/service_endpoints.h"
#include "sharing/sharing_request.h"

#include <QFuture>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tuvo {

class AppAccount;
class AppHomeSession;
class AppRoot;
class QuickCaptureWindow;
class AppSettings;
struct AppTransferParts;
class AppVoiceNotes;
class ArchiveWiring;
class AssistantController;
class RecapStore;
class AppVoiceRecorder;
class AppVoiceServices;
class AppShellView;
class AutostartEntry;
class DayTabsStore;
class DesktopShell;
class FolderStore;
class HiddenNotesLock;
class HomeImporter;
struct FileHandoff;
class HomeWorkspace;
class HomeWorkspaceView;
class JsonFileStore;
class KeychainSecureStorage;
class LinkRouter;
class NoteDayStore;
class NotePaneEditors;
class NoteStore;
class PaneEditorFactory;
class PlatformChannels;
class QtWindowManager;
class SaveIndicator;
class Scheduler;
class SecureStorage;
struct SettingsPageInputs;
class ShortcutSettings;
class SpeechServiceClient;
class StoreFiles;
class StoredExchangeRates;
class SyncState;
class SystemShutdownChannel;
class TagStore;
class ChatStore;
class ConnectorSettings;
class TaskTracker;
class UnsavedQuitPrompt;
class UpdateChecker;
class VoiceSettings;
class WindowHomeDialogs;
class WindowHomeToasts;
class WiringUnit;
class HomeAssembly;
struct AppContext;

namespace sync {
class AttachmentTransfer;
class NetworkWatch;
}  // namespace sync

struct AppEntryOptions {
  QString folder;                        // empty: the application-support folder (XDG_DATA_HOME)
  PlatformChannels *channels = nullptr;  // the Linux channels when null
  Scheduler *scheduler = nullptr;        // the Qt scheduler when null
  std::optional<bool> testHarness;       // TUVO_TEST_MODE when none
  bool noiseRemoverAvailable = false;
  RootServices services;
  // Makes the editor each pane shows; plain placeholders without one.
  PaneEditorFactory *editors = nullptr;
  std::shared_ptr<StoreFiles> files;  // the settings file's disk layer; POSIX when null
  // Asked when a quit finds changes that cannot be written; without one such a quit ends
  // with a failure status.
  UnsavedQuitPrompt *quitPrompt = nullptr;
  SecureStorage *keyring = nullptr;  // the system keyring when null
  // The desktop's end of session and the autostart entry; none: not watched, not written.
  SystemShutdownChannel *shutdown = nullptr;
  AutostartEntry *autostart = nullptr;
  // Where the update check, the changelog and the rates fetch from; ServiceEndpoints::current()
  // when none.
  std::optional<ServiceEndpoints> endpoints;
  // Picks and reads export archives for the settings page's import; the file chooser when null.
  HomeImporter *importer = nullptr;
  // The archive the settings page imports, and where its export goes given the suggested
  // name; none when the person chose nothing. The system's dialogs when empty.
  std::function<std::optional<QString>()> chooseImportFile;
  std::function<std::optional<QString>(const QString &suggestedName)> chooseExportLocation;
  // Opens addresses in the browser for the About section, and opened copies of file
  // attachments; the desktop's opener when empty.
  std::function<bool(const QUrl &)> openUrl;
  // Where a copy of a file attachment is saved, given its name; none when the person closed
  // the dialog. The system's save dialog when empty.
  std::function<std::optional<QString>(const QString &suggestedName)> chooseSaveLocation;
  // Tells sync when the network comes back; the system's network information when null.
  sync::NetworkWatch *network = nullptr;
  // The bundled fonts, registered once the notes file is being read and before the first
  // widget is made; none registered when empty.
  QString fontFolder;
};

// The composition root of the application: builds every long-lived store on the one
// settings file in a fixed order, waits for the notes and the window, opens the window,
// makes the features' wiring units in their one order, builds the root and the home
// between their phases, and starts the loads that need no waiting.
class AppEntry : public QObject {
  Q_OBJECT

public:
  // `arguments` are the launch arguments without the program name.
  explicit AppEntry(QStringList arguments, AppEntryOptions options = {}, QObject *parent = nullptr);
  ~AppEntry() override;

  // Ends when the root view is handed over and the window is shown.
  QFuture<void> start();
  // Remembers the window bounds and saves everything; false when the save failed.
  QFuture<bool> saveBeforeQuit();
  // Saves, then calls `done` with the exit status to quit with. When the changes cannot be
  // written the quit prompt offers to try again or to save a copy elsewhere; when the
  // person stays, `done` gets none.
  using QuitDone = std::function<void(std::optional<int> status)>;
  void quitWhenSaved(QuitDone done);
  void setQuitPrompt(UnsavedQuitPrompt *prompt) { m_options.quitPrompt = prompt; }
  // Saves, then ends through the shutdown channel. Runs once.
  QFuture<void> quit();
  // "newNote" from outside (a second start with "--new-note").
  void newNoteFromOutside();
  // A second start: the window shown, restored from minimised, raised and focused.
  void showFromOutside();
  // The settings page over the window: at a section ("window"; empty: where it starts) and a
  // row to reveal. Also what the tray's settings item opens.
  void openSettings(const QString &section = {}, const std::optional<QString> &revealKey = {},
                    const std::optional<SharingRequest> &sharingFocus = {});

  [[nodiscard]] JsonFileStore &settingsFile() const { return *m_settingsFile; }
  [[nodiscard]] NoteStore &notes() const { return *m_notes; }
  [[nodiscard]] TagStore &tags() const { return *m_tags; }
  [[nodiscard]] ChatStore &chats() const { return *m_chats; }
  // The assistant connector; null until the window opened.
  [[nodiscard]] ConnectorSettings *connector() const;
  // The assistant; null until the window opened.
  [[nodiscard]] AssistantController *assistant() const;
  [[nodiscard]] RecapStore *recaps() const;
  [[nodiscard]] FolderStore *folders() const { return m_folders.get(); }
  [[nodiscard]] AppSettings &settings() const { return *m_settings; }
  [[nodiscard]] ShortcutSettings &shortcuts() const { return *m_shortcuts; }
  [[nodiscard]] UpdateChecker &updates() const { return *m_updates; }
  [[nodiscard]] StoredExchangeRates &rates() const { return *m_rates; }
  [[nodiscard]] VoiceSettings &voiceSettings() const { return *m_voiceSettings; }
  // Null when the root was handed voice services of its own.
  [[nodiscard]] AppVoiceServices *voiceServices() const { return m_voiceServices.get(); }
  // Voice notes in the window: the player and the page; null before the window is built.
  [[nodiscard]] AppVoiceNotes *voiceNotes() const;
  [[nodiscard]] AppVoiceRecorder *voiceRecorder() const { return m_voiceRecorder.get(); }
  [[nodiscard]] DesktopShell *shell() const;
  // Join links opened with the application, for the sharing flow (which gives the parser).
  [[nodiscard]] LinkRouter &links() const { return *m_links; }
  [[nodiscard]] AppRoot *root() const { return m_root.get(); }
  // The application's one window; the shell view fills it once the root exists.
  [[nodiscard]] QWidget *window() const { return m_window.get(); }
  [[nodiscard]] AppShellView *shellView() const { return m_shellView; }
  // The editor the window shows while the stores load; null once the main view is there.
  [[nodiscard]] QuickCaptureWindow *quickCapture() const;
  [[nodiscard]] HomeWorkspace *home() const;
  [[nodiscard]] HomeWorkspaceView *homeView() const;
  // The session states the workspace shows, following the account session; null before the
  // home is built.
  [[nodiscard]] AppHomeSession *homeSession() const;
  // The attachment transfer of the signed-in account: the session's while it runs, else the
  // root's own over the stored token (a locked device still downloads); null while nobody
  // is signed in.
  [[nodiscard]] RootAttachmentTransfer *attachmentTransfer() const;
  // The transfer pictures go up through: the session's while it runs, so that its engine and
  // the pictures' badges share one upload per blob; the stored token's only while the session
  // is locked or absent; null while the session comes up or nobody is signed in.
  [[nodiscard]] sync::AttachmentTransfer *pictureUploadTransfer() const;
  // The speech endpoints of the signed-in account; null while nobody is signed in.
  [[nodiscard]] std::shared_ptr<SpeechServiceClient> signedInSpeechClient();
  // Opening and saving file attachments: the blob store, the transfer's download while
  // someone is signed in, the desktop's opener and the save dialog.
  [[nodiscard]] FileHandoff fileHandoff() const;
  // The root's own transfer and the session it reads; null when the root was handed a session.
  [[nodiscard]] AppTransferParts *transferParts() const;
  [[nodiscard]] SyncState &syncState() const { return *m_syncState; }
  // Follows the settings file's writes and the edits; null before the home is built.
  [[nodiscard]] SaveIndicator *saveIndicator() const;
  // The account session the settings' "Account & sync" section shows; null when the root
  // was handed a session of its own, or before the window opened.
  [[nodiscard]] AppAccount *account() const;

  // What the other units ask of the one that holds it; null or empty before it is made.
  [[nodiscard]] NotePaneEditors *paneEditors() const;
  [[nodiscard]] HiddenNotesLock *hiddenLock() const;
  [[nodiscard]] ArchiveWiring *archive() const;
  [[nodiscard]] SettingsPageInputs settingsPageInputs();
  [[nodiscard]] bool isWayland() const { return m_isWayland; }
  // The find palette over the window.
  void openFinder();

private:
  // What the shell writes before the settings file, whichever way the application quits.
  QFuture<void> saveOwnFilesBeforeQuit();
  void openWindow(std::shared_ptr<QPromise<void>> started);
  // The window with the quick capture editor, placed and shown before the stores load.
  void showQuickCapture();
  // A session that ends before the stores are ready keeps what was typed in this file; the
  // next start takes it back into the quick capture, and removes the file once it is saved.
  [[nodiscard]] QString captureDraftPath() const;
  void keepCaptureDraft();
  void takeBackCaptureDraft();
  // Moves the shown window to where it was saved and stores its bounds.
  QFuture<void> placeShownWindow();
  // Runs `action` after the window's first paint (or, should no paint come, soon anyway):
  // start-up work that frame does not show waits for it.
  void afterFirstFrame(std::function<void()> action);
  void runAfterFrame();
  void buildVoiceServices();
  [[nodiscard]] QString supportFolder() const;
  // The features' wiring, in the order they are made and run; torn down in reverse.
  void makeUnits();
  template <typename Unit>
  [[nodiscard]] Unit *unit() const;
  // What `member` of the unit gives, or nothing while the unit is not made.
  template <typename Unit, typename Member>
  [[nodiscard]] auto held(Member member) const;
  void buildRoot();
  void askAboutUnsaved(QuitDone done);
  // Minimum size for the interface zoom; a smaller window grows, kept on its display.
  void fitWindowToZoomLevel();

  QStringList m_arguments;
  AppEntryOptions m_options;
  std::unique_ptr<PlatformChannels> m_ownChannels;
  PlatformChannels *m_channels = nullptr;
  std::unique_ptr<KeychainSecureStorage> m_keychain;
  std::unique_ptr<JsonFileStore> m_settingsFile;
  std::unique_ptr<NoteStore> m_notes;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<ShortcutSettings> m_shortcuts;
  std::unique_ptr<StoredExchangeRates> m_rates;
  std::unique_ptr<UpdateChecker> m_updates;
  std::unique_ptr<SyncState> m_syncState;
  std::unique_ptr<TaskTracker> m_tasks;
  std::unique_ptr<VoiceSettings> m_voiceSettings;
  std::unique_ptr<RootRefreshers> m_refreshers;
  std::unique_ptr<AppVoiceServices> m_voiceServices;
  std::unique_ptr<AppVoiceRecorder> m_voiceRecorder;
  std::unique_ptr<TagStore> m_tags;
  std::unique_ptr<FolderStore> m_folders;
  std::unique_ptr<NoteDayStore> m_noteDays;
  std::unique_ptr<DayTabsStore> m_dayTabs;
  std::unique_ptr<ChatStore> m_chats;
  std::unique_ptr<LinkRouter> m_links;
  std::unique_ptr<WindowHomeToasts> m_toasts;
  std::unique_ptr<WindowHomeDialogs> m_dialogs;
  std::unique_ptr<AppContext> m_context;
  // The units made before the root come first; the root goes between them and the rest.
  std::vector<std::unique_ptr<WiringUnit>> m_units;
  std::size_t m_unitsBeforeRoot = 0;
  std::unique_ptr<AppRoot> m_root;
  std::unique_ptr<QWidget> m_window;
  // Start-up work waiting for the window's first paint; the watch goes once it came.
  std::vector<std::function<void()>> m_afterFrame;
  QObject *m_frameWatch = nullptr;
  bool m_framePainted = false;
  AppShellView *m_shellView = nullptr;
  std::unique_ptr<QtWindowManager> m_windowManager;
  std::unique_ptr<HomeAssembly> m_home;
  // What is typed before the stores are ready, and the window's page for it until then.
  QString m_captureText;
  QPointer<QuickCaptureWindow> m_quickCapture;
  // Where the window was put before it was first shown.
  std::optional<QPoint> m_placedAt;
  bool m_draftTakenBack = false;
  bool m_started = false;
  bool m_isWayland = false;
  std::optional<double> m_fittedZoom;
};

}  // namespace tuvo
