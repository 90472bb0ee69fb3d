#include "app/wiring/attachments_wiring.h"

#include "account/session/controller/session_controller.h"
#include "app/app_account.h"
#include "app/app_attachment_transfer.h"
#include "app/app_home_session.h"
#include "app/app_image_uploads.h"
#include "app/app_upload_progress.h"
#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/window_home_dialogs.h"
#include "attachments/file_handoff.h"
#include "attachments/views/camera/camera_screen.h"
#include "attachments/views/camera/platform_camera_channel.h"
#include "attachments/views/camera/system_camera.h"
#include "attachments/views/file_attachment_menu.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "platform/rich_clipboard_channel.h"
#include "sharing/space_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/note_pickers.h"
#include "ui/home/views/home_workspace_view.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

#include <qcoro/qcorofuture.h>

namespace tuvo {

namespace {

QCoro::Task<std::optional<QByteArray>> fetchAttachmentFrom(RootAttachmentTransfer *transfer, QString hash) {
  QFuture<std::optional<QByteArray>> fetching = transfer->cachedBytes(hash);
  co_return co_await fetching;
}

// Asks whoever is signed in at the time of the call; nothing while nobody is, so that the
// tiles show such bytes as not on this device yet.
QCoro::Task<std::optional<QByteArray>> fetchSignedIn(RootAttachmentTransfer *transfer, QString hash) {
  if (!transfer) co_return std::nullopt;
  QFuture<std::optional<QByteArray>> fetching = transfer->cachedBytes(hash);
  co_return co_await fetching;
}

QCoro::Task<std::optional<QString>> chosenSaveLocation(std::function<std::optional<QString>(const QString &)> choose,
                                                       QString suggestedName) {
  co_return choose(suggestedName);
}

// The system's save dialog over the window, starting in the home folder with the name given.
std::optional<QString> askSaveLocation(QWidget *window, const QString &suggestedName) {
  const QString chosen = QFileDialog::getSaveFileName(window, QStringLiteral("Save a copy"),
                                                      QDir::home().filePath(suggestedName));
  return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
}

}  // namespace

AttachmentsWiring::AttachmentsWiring(AppContext &context) : m_context(context) {}

AttachmentsWiring::~AttachmentsWiring() = default;

RootAttachmentTransfer *AttachmentsWiring::attachmentTransfer() const {
  if (RootSession *session = m_context.options.services.session)
    if (RootAttachmentTransfer *running = session->attachmentTransfer()) return running;
  return m_transferParts ? m_transferParts->signedInTransfer() : nullptr;
}

sync::AttachmentTransfer *AttachmentsWiring::pictureUploadTransfer() const {
  if (const AppAccount *account = m_context.entry.account()) {
    const session::SessionController &controller = account->controller();
    if (sync::AttachmentTransfer *running = controller.attachmentTransfer()) return running;
    // A session on its way up brings its own transfer: uploading now would send twice.
    const session::AccountState state = controller.state();
    if (state != session::AccountState::locked && state != session::AccountState::signedOut) return nullptr;
  }
  return m_transferParts && m_transferParts->signedInTransfer() ? &m_transferParts->transfer->transfer() : nullptr;
}

FileHandoff AttachmentsWiring::fileHandoff() const {
  const AppContext &c = m_context;
  FileHandoff handoff;
  handoff.store = c.voiceServices ? &c.voiceServices->blobs() : nullptr;
  if (RootAttachmentTransfer *transfer = attachmentTransfer()) {
    handoff.fetch = [transfer](QString hash) { return fetchAttachmentFrom(transfer, std::move(hash)); };
  }
  handoff.openUrl = c.options.openUrl ? c.options.openUrl : [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  std::function<std::optional<QString>(const QString &)> choose = c.options.chooseSaveLocation;
  if (!choose) {
    choose = [window = QPointer<QWidget>(&c.window)](const QString &name) { return askSaveLocation(window.data(), name); };
  }
  handoff.saveFileAs = [choose](QString name) { return chosenSaveLocation(choose, std::move(name)); };
  if (c.options.scheduler) handoff.clock = &c.options.scheduler->clock();
  return handoff;
}

void AttachmentsWiring::transferMayHaveChanged() {
  if (m_uploadProgress) m_uploadProgress->follow();
  RootAttachmentTransfer *now = attachmentTransfer();
  if (now == std::exchange(m_shownTransfer, now)) return;
  NotePaneEditors *editors = m_context.entry.paneEditors();
  // The tiles' upload badges follow the transfer of the account ready now, or go.
  if (editors) editors->refreshMediaServices();
  if (!now) return;
  // Someone signed in: what was not on this device may be had now, and what waited goes up.
  if (editors) editors->reloadMissingMedia();
  if (m_imageUploads) m_imageUploads->retryFailed();
}

void AttachmentsWiring::addPorts(HomeBuild &home) {
  AppContext &c = m_context;
  c.dialogs.setCameraOpener([this](QWidget *window, const CameraRequest &request, std::function<void(QStringList)> done) {
    openCamera(window, request, std::move(done));
  });
  // Only the account session built here leaves room for the root's own transfer: a locked
  // device downloads with the stored token until the session runs one of its own.
  if ((!c.options.services.session || c.entry.account()) && c.voiceServices) {
    AppAttachmentTransferOptions transfer;
    transfer.serviceAddress = c.serviceHost;
    transfer.store = &c.voiceServices->blobs();
    transfer.notes = &c.notes;
    transfer.clock = &c.scheduler.clock();
    try {
      m_transferParts = std::make_unique<AppTransferParts>(c.keyring, c.syncState, std::move(transfer));
    } catch (const std::exception &e) {
      logFailure(QStringLiteral("no attachment downloads: "), e);
    }
  }
  // The account's own limit and the spaces' come with the signed-in session's spaces.
  home.ports.attachmentLimits = [&entry = c.entry, &notes = c.notes](const QString &noteId) {
    const AppAccount *account = entry.account();
    const sharing::SpaceStore *spaces = account ? account->controller().spaces() : nullptr;
    const std::optional<Note> note = notes.findNote(noteId);
    return attachmentLimitsIn(spaces ? spaces->spaces() : QList<sharing::Space>{}, note ? (*note)->spaceId : std::nullopt);
  };
}

void AttachmentsWiring::openCamera(QWidget *window, const CameraRequest &request, std::function<void(QStringList)> done) {
  if (!m_cameraBackend) {
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath(QStringLiteral("tuvo-camera"));
    QDir().mkpath(folder);
    m_cameraBackend = systemCameraBackend(folder);
  }
  CameraSessionInputs inputs;
  inputs.maxVideoBytes = request.maxBytes;
  inputs.startInVideo = request.startInVideo;
  inputs.onModeChanged = [setVideo = request.setVideo](bool video) {
    if (setVideo) (void)setVideo(video);
  };
  inputs.channel = platformCameraChannel(m_context.channels);
  CameraScreen *screen = CameraScreen::open(window, std::move(inputs), *m_cameraBackend);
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
}

void AttachmentsWiring::addEditorOptions(HomeBuild &home) {
  AppContext &c = m_context;
  NotePaneEditors::Options &options = home.editors;
  options.openCamera = [&entry = c.entry](const QString &noteId) {
    if (HomeWorkspace *workspace = entry.home()) workspace->openCameraForNote(noteId);
  };
  home.keys.insertImage = [&entry = c.entry] {
    if (HomeWorkspaceView *shown = entry.homeView()) (void)shown->insertImageInActiveNote();
  };
  if (c.voiceServices) {
    m_fileMenu = std::make_unique<FileAttachmentMenu>([this] { return fileHandoff(); });
    options.context.fileAttachmentMenu = [menu = m_fileMenu.get()](QWidget *over, const Attachment &file, QPoint at,
                                                                   std::function<void()> remove) {
      menu->show(over, file, at, {{}, {}, std::move(remove)});
    };
    m_clipboard = std::make_unique<QtRichClipboardChannel>();
    options.context.attachmentStore = &c.voiceServices->blobs();
    options.context.richClipboard = m_clipboard.get();
    options.context.media.fileHandoff = [this] { return fileHandoff(); };
    options.context.media.fetchAttachment = [this](QString hash) { return fetchSignedIn(attachmentTransfer(), std::move(hash)); };
    m_uploadProgress = std::make_unique<AppUploadProgress>([this] { return attachmentTransfer(); });
    AppUploadProgress *uploads = m_uploadProgress.get();
    // No account ready, no upload to show: a picture is not shown as waiting for one.
    options.context.media.uploadProgress = [this, uploads](const QString &hash) -> AppUploadProgress::Value * {
      return attachmentTransfer() ? uploads->progressOf(hash) : nullptr;
    };
    if (AppHomeSession *session = c.entry.homeSession())
      connect(session, &Observable::changed, uploads, [this] { transferMayHaveChanged(); });
    if (m_transferParts) {
      m_imageUploads = std::make_unique<AppImageUploads>(c.notes, [this] { return pictureUploadTransfer(); });
      connect(&c.notes, &Observable::changed, m_imageUploads.get(), &AppImageUploads::schedule);
      m_imageUploads->schedule();
      m_transferParts->session->setOnSignedInChanged([alive = QPointer<AppUploadProgress>(uploads), this] {
        if (alive) transferMayHaveChanged();
      });
    }
  }
  // The pane's choosers and its attachment limit are the workspace's, for its note.
  options.pickForNote = [workspace = QPointer<HomeWorkspace>(home.workspace)](
                            NotePicker kind, const QString &noteId, std::function<void(QStringList)> done) {
    if (HomeWorkspace *w = workspace.data()) w->pickForNote(kind, noteId, std::move(done));
    else done({});
  };
  options.context.attachmentLimit = [workspace = QPointer<HomeWorkspace>(home.workspace)](const QString &noteId) {
    const HomeWorkspace *w = workspace.data();
    return w ? w->attachmentLimit(noteId) : kDefaultAttachmentLimit;
  };
}

void AttachmentsWiring::started() {
  const AppAccount *account = m_context.entry.account();
  if (!account) return;
  session::SessionController *controller = &account->controller();
  // A restart of the services keeps the state but replaces the transfer.
  if (m_uploadProgress) connect(controller, &Observable::changed, m_uploadProgress.get(), &AppUploadProgress::follow);
  // The pictures' transfer follows the session's state: a look once it settles.
  if (m_imageUploads) connect(controller, &Observable::changed, m_imageUploads.get(), &AppImageUploads::schedule);
}

}  // namespace tuvo
