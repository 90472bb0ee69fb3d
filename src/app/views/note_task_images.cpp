#include "app/views/note_task_images.h"

namespace tuvo {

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
