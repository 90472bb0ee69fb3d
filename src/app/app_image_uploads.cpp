#include "app/app_image_uploads.h"

#include "editor/note/media_tiles.h"
#include "model/note_store.h"
#include "sync/engine/attachment_transfer.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

namespace tuvo {

namespace {

// One picture's upload; the result is written back only while the uploads still exist.
QCoro::Task<void> uploadOnePicture(sync::AttachmentTransfer *transfer, Note note, Attachment picture,
                                   std::shared_ptr<bool> alive,
                                   std::function<void(std::optional<Attachment>)> done) {
  QCoro::Task<std::optional<Attachment>> uploading = sync::uploadImage(*transfer, std::move(note), std::move(picture));
  std::optional<Attachment> uploaded = co_await std::move(uploading);
  if (!*alive) co_return;
  done(std::move(uploaded));
}

}  // namespace

AppImageUploads::AppImageUploads(NoteStore &notes, std::function<sync::AttachmentTransfer *()> current,
                                 QObject *parent)
    : QObject(parent), m_notes(notes), m_current(std::move(current)) {}

AppImageUploads::~AppImageUploads() { *m_alive = false; }

void AppImageUploads::schedule() {
  if (m_scheduled) return;
  m_scheduled = true;
  QTimer::singleShot(0, this, [this] {
    m_scheduled = false;
    scan();
  });
}

void AppImageUploads::retryFailed() {
  m_failed.clear();
  schedule();
}

void AppImageUploads::scan() {
  sync::AttachmentTransfer *transfer = m_current ? m_current() : nullptr;
  if (!transfer) return;
  // Collected first: an upload that ends at once changes the note list being read.
  QList<std::pair<Note, Attachment>> due;
  for (const Note &note : m_notes.notes()) {
    for (const Attachment &a : note->attachments) {
      const ImageAttachment *image = a.image();
      // A picture still being prepared carries its bytes in memory: it goes up once stored.
      if (!image || image->preparing || image->pendingBytes || !imageNeedsUpload(a)) continue;
      if (m_running.contains(a.hash()) || m_failed.contains(a.hash())) continue;
      m_running.insert(a.hash());
      due.append({note, a});
    }
  }
  for (const auto &[note, picture] : std::as_const(due)) {
    const QString noteId = note->id;
    const QString hash = picture.hash();
    auto done = [this, noteId, hash, key = picture.key()](std::optional<Attachment> uploaded) {
      if (uploaded) {
        // The stored picture may have been resized or moved meanwhile: only the ids change.
        m_notes.updateAttachment(
            noteId, hash,
            [uploaded](const Attachment &stored) { return stored.withUploadedIds(*uploaded); },
            false, key);
      }
      finished(hash, uploaded && uploaded->isUploaded());
    };
    uploadOnePicture(transfer, note, picture, m_alive, std::move(done));
  }
}

void AppImageUploads::finished(const QString &hash, bool uploaded) {
  m_running.remove(hash);
  if (!uploaded) m_failed.insert(hash);
  schedule();
}

}  // namespace tuvo
