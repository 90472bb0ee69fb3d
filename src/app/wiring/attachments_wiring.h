#pragma once

#include "app/wiring/app_context.h"
#include "app/wiring/wiring_unit.h"

#include <QObject>

#include <memory>

namespace tuvo {

class AppImageUploads;
struct AppTransferParts;
class AppUploadProgress;
class CameraBackend;
struct CameraRequest;
class FileAttachmentMenu;
struct FileHandoff;
class QtRichClipboardChannel;
class RootAttachmentTransfer;

namespace sync {
class AttachmentTransfer;
}  // namespace sync

// Attachments and media: the downloads and uploads of the signed-in account, the file
// block's menu, rich copies, the camera, and the choosers and limits of a note's pane.
class AttachmentsWiring final : public QObject, public WiringUnit {
public:
  explicit AttachmentsWiring(AppContext &context);
  ~AttachmentsWiring() override;

  void addPorts(HomeBuild &home) override;
  void addEditorOptions(HomeBuild &home) override;
  void started() override;

  // See the entry point's accessors of the same names.
  [[nodiscard]] AppTransferParts *transferParts() const { return m_transferParts.get(); }
  [[nodiscard]] RootAttachmentTransfer *attachmentTransfer() const;
  [[nodiscard]] sync::AttachmentTransfer *pictureUploadTransfer() const;
  [[nodiscard]] FileHandoff fileHandoff() const;

private:
  // Someone may have signed in or out: the badges follow the transfer of the moment, and a
  // sign-in loads the pictures that were missing and starts the uploads that waited.
  void transferMayHaveChanged();
  void openCamera(QWidget *window, const CameraRequest &request, std::function<void(QStringList)> done);

  AppContext &m_context;
  // The root's own transfer over the stored token; null when the root was handed a session.
  std::unique_ptr<AppTransferParts> m_transferParts;
  // First among the home's pieces, so that they outlive the editors whose tiles use them.
  std::unique_ptr<AppUploadProgress> m_uploadProgress;
  std::unique_ptr<AppImageUploads> m_imageUploads;
  // The transfer last seen, to tell a sign-in from another notice of the session.
  RootAttachmentTransfer *m_shownTransfer = nullptr;
  std::unique_ptr<FileAttachmentMenu> m_fileMenu;
  std::unique_ptr<QtRichClipboardChannel> m_clipboard;
  std::unique_ptr<CameraBackend> m_cameraBackend;
};

}  // namespace tuvo
