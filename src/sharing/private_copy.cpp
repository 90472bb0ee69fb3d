/*
 * Produces a personal copy of a shared note in two stages: sharedNoteCopy fetches the missing
 * blobs and strips server ids, then makePrivateCopy hands the result to the store. Downloads
 * suspend the coroutine, so both stages check that the store still exists before going on.
 */
#include "sharing/private_copy.h"

#include "model/note.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

QCoro::Task<Note> sharedNoteCopy(NoteStore &notes, AttachmentTransfer &transfer, QString noteId) {
  QPointer<NoteStore> alive(&notes);
  const std::optional<Note> found = notes.findNote(noteId);
  if (!found || !found->data().spaceId) throw sync::BadReplyError(u"no such shared note"_s);
  const Note note = *found;

  QStringList hashes;
  for (const Attachment &attachment : note.data().attachments) {
    hashes.append(attachment.hash());
    // An image's thumbnail is a blob of its own and has to be fetched as well.
    if (const ImageAttachment *image = attachment.image(); image && image->thumbHash) hashes.append(*image->thumbHash);
  }
  for (const QString &hash : std::as_const(hashes)) {
    if (transfer.hasLocalBlob(hash)) continue;
    const std::optional<QByteArray> bytes = co_await transfer.cachedBytes(hash);
    // The first failed download ends the copy, before any note data is rebuilt.
    if (!bytes) throw sync::UnreachableError(u"could not fetch attachment "_s + hash);
  }
  if (!alive) throw sync::BadReplyError(u"no such shared note"_s);

  NoteData data = note.data();
  QList<Attachment> loose;
  for (const Attachment &attachment : std::as_const(data.attachments)) {
    // Going through JSON drops both server ids while the remaining serialized fields carry over.
    // If the trimmed object does not parse, the attachment is kept with its attachmentId cleared,
    // so none is lost.
    json::Object object = attachment.toJson();
    object.remove(u"attachmentId");
    object.remove(u"thumbId");
    std::optional<Attachment> rebuilt = Attachment::fromJson(object);
    loose.append(rebuilt ? std::move(*rebuilt) : attachment.withAttachmentId(std::nullopt));
  }
  data.attachments = std::move(loose);
  co_return Note(std::move(data));
}

QCoro::Task<Note> makePrivateCopy(NoteStore &notes, AttachmentTransfer &transfer, QString noteId) {
  QPointer<NoteStore> alive(&notes);
  Note loose = co_await sharedNoteCopy(notes, transfer, std::move(noteId));
  // The store may have gone while the inner task ran, and copyNote needs it alive.
  if (!alive) throw sync::BadReplyError(u"no such shared note"_s);
  co_return alive->copyNote(loose);
}

}  // namespace tuvo::sharing
