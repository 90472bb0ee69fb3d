#pragma once

// A private copy of a shared note: every blob it uses is brought onto this device first,
// then the note is copied with its attachments cut loose from the server's ids, so that the
// copy uploads them anew when it syncs.
#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {
class Note;
class NoteStore;
}  // namespace tuvo

namespace tuvo::sharing {

// What the private copy needs of the attachment transfer.
class AttachmentTransfer {
public:
  virtual ~AttachmentTransfer() = default;
  // True when the blob store already holds a file for the hash.
  [[nodiscard]] virtual bool hasLocalBlob(const QString &hash) const = 0;
  // Downloads, opens and stores the shared attachment; nothing when that fails. Never throws.
  virtual QCoro::Task<std::optional<QByteArray>> cachedBytes(QString hash) = 0;
};

// The shared note with every blob on this device and its attachments cut loose, not yet in
// the store: what NoteStore::privateCopyOf copies. Fails as makePrivateCopy does.
QCoro::Task<Note> sharedNoteCopy(NoteStore &notes, AttachmentTransfer &transfer, QString noteId);

// Fails with BadReplyError "no such shared note" or UnreachableError "could not fetch
// attachment <hash>"; the note store is changed only on success.
QCoro::Task<Note> makePrivateCopy(NoteStore &notes, AttachmentTransfer &transfer, QString noteId);

}  // namespace tuvo::sharing
