#include "app/views/note_task_images.h"

#include "attachments/attachment_store.h"
#include "attachments/images/image_decoding.h"

#include <QDir>
#include <QFile>

namespace tuvo {

std::optional<QByteArray> AttachmentImageBlobs::readLocal(const QString &hash) {
  // Hashes come from note text: only a well-formed one names a place in the store.
  if (!isAttachmentHash(hash)) return std::nullopt;
  const QDir shard(m_store.shardDirectory(hash));
  // A blob is stored as its hash with an optional ending; a ".tmp" copy is not finished.
  for (const QString &name : shard.entryList({hash + u'*'}, QDir::Files, QDir::Name)) {
    if (name != hash && (!name.startsWith(hash + u'.') || name.endsWith(u".tmp"))) continue;
    QFile file(shard.filePath(name));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxImageInputBytes) return std::nullopt;
    QByteArray bytes = file.readAll();
    return bytes.isEmpty() ? std::nullopt : std::optional(std::move(bytes));
  }
  return std::nullopt;
}

void AttachmentImageBlobs::store(const QString &hash, const QByteArray &bytes) {
  (void)hash;  // the store names bytes by their own hash, which the caller has checked
  // Kept when it can be; the picture shows either way.
  m_store.saveBytes(bytes).then([](const QString &) {}, [](const std::exception &) {});
}

NoteTaskImages::NoteTaskImages(NoteImageBlobs &blobs, NoteImageProvider::TransferHolder transfer, QObject *context)
    : m_blobs(blobs), m_transfer(std::move(transfer)), m_context(context) {}

void NoteTaskImages::load(const QString &hash, QSize size, std::function<void(std::optional<QImage>)> done) {
  QObject *context = m_context.data();
  if (!context) return done(std::nullopt);
  NoteImageProvider provider(m_blobs, m_transfer, {hash, std::nullopt, size.width(), size.height(), true});
  provider.decode()
      .then(context, [done](const QImage &image) { done(image.isNull() ? std::nullopt : std::optional(image)); })
      .onFailed(context, [done] { done(std::nullopt); });
}

}  // namespace tuvo
