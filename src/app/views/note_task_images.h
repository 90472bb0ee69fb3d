#pragma once

#include "app/note_image_provider.h"
#include "tasks/views/task_view_env.h"

#include <QPointer>

namespace tuvo {

class AttachmentStore;

// The attachment store as note images read it: a stored blob's bytes by hash, and bytes
// fetched from the account kept in the store.
class AttachmentImageBlobs final : public NoteImageBlobs {
public:
  explicit AttachmentImageBlobs(AttachmentStore &store) : m_store(store) {}

  // None for a name that is no blob hash, a missing blob, or one too large to be a picture.
  [[nodiscard]] std::optional<QByteArray> readLocal(const QString &hash) override;
  void store(const QString &hash, const QByteArray &bytes) override;

private:
  AttachmentStore &m_store;
};

// The task screens' pictures, read as every note image is: local bytes, else the account's
// transfer; decoded to cover the requested square.
class NoteTaskImages final : public TaskImageSource {
public:
  // Results arrive on `context`'s thread and are dropped once it is gone.
  NoteTaskImages(NoteImageBlobs &blobs, NoteImageProvider::TransferHolder transfer, QObject *context);

  void load(const QString &hash, QSize size, std::function<void(std::optional<QImage>)> done) override;

private:
  NoteImageBlobs &m_blobs;
  NoteImageProvider::TransferHolder m_transfer;
  QPointer<QObject> m_context;
};

}  // namespace tuvo
