/*
 * Turns a selection of a note into clipboard content, and such content back into a fragment a note
 * can insert. copy checks the range and the limits against the recorded sizes, buildContent then
 * reads the blobs and assembles the body, and write hands the result to the channel. storePasted
 * goes the other way, saving images directly and sending other attachments through clipPasteFile
 * or clipPasteMedia. An attachment is tied to its place by offset alone: a placeholder character
 * stands there in the body, so text and offsets have to be built in step.
 */
#include "editor/note/note_rich_clipboard.h"

#include "attachments/attachment_store.h"
#include "attachments/file_attacher.h"
#include "core/log.h"
#include "core/text/attachment_char.h"
#include "platform/rich_clipboard_channel.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace tuvo::noteclip {

namespace {

// The stored bytes of a blob, read on a worker; none when missing or past the clipboard's
// whole budget.
QCoro::Task<std::optional<QByteArray>> clipStoredBytes(AttachmentStore &store, QString hash) {
  const std::optional<QString> file = co_await store.fileFor(std::move(hash));
  if (!file) co_return std::nullopt;
  QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path = *file]() -> std::optional<QByteArray> {
    QFile in(path);
    // The size is checked before readAll, so an oversized blob is never loaded into memory.
    if (!in.open(QIODevice::ReadOnly) || in.size() > RichClipboard::kMaxBytes) return std::nullopt;
    QByteArray bytes = in.readAll();
    // readAll also returns an empty array when reading fails, so empty counts as missing.
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
  });
  co_return co_await reading;
}

// A placeholder with no attachment behind it arrives as null and reads "[Attachment]".
QString clipSubstitute(const Attachment *attachment) {
  return attachment && attachment->voice() ? QStringLiteral("[Voice note]") : QStringLiteral("[Attachment]");
}

// An image with a src is not copied as an image: buildContent writes its substitute text, and copy
// counts it among the other attachments.
bool clipIsLinkedImage(const Attachment &a) { return a.image() && a.image()->src; }

// ".png" for "image/png", ".jpg" for "image/jpeg"; empty when the subtype is no blob ending.
QString clipEndingForMime(const QString &mime, const QString &fallback) {
  // Parameters after the semicolon are cut off first: "video/quicktime; x=1" becomes "quicktime"
  // and then ".mov".
  QString subtype = mime.section(u'/', 1).section(u';', 0, 0).trimmed().toLower();
  if (subtype == u"jpeg") subtype = QStringLiteral("jpg");
  if (subtype == u"quicktime") subtype = QStringLiteral("mov");
  const QString ending = u'.' + subtype;
  return isBlobExtension(ending) ? ending : fallback;
}

// Writes the bytes as a new file; throws when that fails.
void clipWriteFile(const QString &path, const QByteArray &bytes) {
  QSaveFile out(path);
  // The order matters: commit runs only after a complete write, and until it succeeds nothing
  // appears under the final name.
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw std::runtime_error("could not write a pasted file");
}

// A pasted file through a private folder and the attacher's checks; none when refused.
QCoro::Task<std::optional<Attachment>> clipPasteFile(ClipboardAttachment copied, AttachmentStore &store,
                                                     qint64 maxBytes) {
  const QString folder = makePasteFolder();
  // The failure is held rather than thrown on at once, so that the folder is removed on success
  // and on error alike.
  std::optional<Attachment> added;
  std::exception_ptr failure;
  try {
    // The name from the clipboard is outside input: one sanitised segment, never a path.
    const QString name = fileSystemName(sanitizeFileName(copied.attachment.file()->name));
    const QString path = QDir(folder).filePath(name);
    QFuture<void> writing = QtConcurrent::run([path, bytes = copied.bytes] { clipWriteFile(path, bytes); });
    // The file has to be complete on disk before the attacher is given its path.
    co_await writing;
    PickedFile picked;
    picked.path = path;
    picked.mimeType = copied.attachment.mime();
    picked.length = copied.bytes.size();
    QList<PickedFile> files;
    files.append(picked);
    const AddedFiles result = co_await FileAttacher::addFiles(std::move(files), maxBytes, store);
    // The attacher knows nothing of the pasted text, so the copied offset is put back to match the
    // placeholder in the body.
    if (!result.attachments.isEmpty()) added = result.attachments.first().withOffset(copied.attachment.offset());
  } catch (...) {
    failure = std::current_exception();
  }
  QDir(folder).removeRecursively();
  if (failure) std::rethrow_exception(failure);
  co_return added;
}

// A copied voice note or video stored again under a new key, with everything else it had.
QCoro::Task<std::optional<Attachment>> clipPasteMedia(ClipboardAttachment copied, AttachmentStore &store,
                                                      qint64 maxBytes) {
  const Attachment &a = copied.attachment;
  // The limit applies to the sealed size, so the plain bytes must leave room for the overhead.
  if (copied.bytes.size() > maxBytes - FileAttacher::kSealOverhead) co_return std::nullopt;
  const QString fallback = a.voice() ? QStringLiteral(".m4a") : QStringLiteral(".mp4");
  // Voice notes are stored as ".m4a" whatever their MIME type says; a video's ending comes from
  // its type, with ".mp4" as the fallback.
  const QString hash = co_await store.saveBytes(copied.bytes, a.voice() ? fallback : clipEndingForMime(a.mime(), fallback));
  co_return Attachment(a.offset(), hash, randomBytes32(), a.mime(), copied.bytes.size(), std::nullopt, a.details());
}

}  // namespace

QCoro::Task<std::optional<RichClipboard>> buildContent(NoteClipSource note, qsizetype start, qsizetype end,
                                                       bool includeAttachments, AttachmentStore &store) {
  QHash<qsizetype, Attachment> byOffset;
  // Should two attachments share an offset, the later one in the list wins.
  for (const Attachment &a : note.attachments) byOffset.insert(a.offset(), a);
  RichClipboard clip;
  clip.markdown = note.markdown;
  QList<std::pair<qsizetype, qsizetype>> grown;  // placeholder offset, length added there
  qsizetype last = start;
  for (qsizetype i = note.text.indexOf(kAttachmentChar, start); i >= 0 && i < end;
       i = note.text.indexOf(kAttachmentChar, i + 1)) {
    // The text between placeholders is appended first, so that clip.body.size() is then the
    // attachment's offset in the copy. It must be read before the placeholder itself is appended.
    clip.body += QStringView(note.text).sliced(last, i - last);
    last = i + 1;
    const auto found = byOffset.constFind(i);
    const Attachment *a = found == byOffset.cend() ? nullptr : &*found;
    if (a && a->image() && !clipIsLinkedImage(*a)) {
      const std::optional<QByteArray> bytes = co_await clipStoredBytes(store, a->hash());
      // One unreadable image gives up the whole copy, unlike the other attachments below, which
      // fall through to their substitute text.
      if (!bytes) co_return std::nullopt;
      const ImageAttachment &image = *a->image();
      clip.images.append({clip.body.size(), *bytes, a->mime(), image.width, image.height, image.widthFactor});
      clip.body += kAttachmentChar;
      continue;
    }
    if (a && includeAttachments && !a->image() && !a->unknown()) {
      if (const std::optional<QByteArray> bytes = co_await clipStoredBytes(store, a->hash())) {
        clip.attachments.append({a->withOffset(clip.body.size()), *bytes});
        clip.body += kAttachmentChar;
        continue;
      }
    }
    const QString substitute = clipSubstitute(a);
    // The substitute replaces one character, so "[Voice note]" with its 12 characters adds 11.
    grown.append({i, substitute.size() - 1});
    clip.body += substitute;
  }
  clip.body += QStringView(note.text).sliced(last, end - last);
  // Maps a note offset to one in the body. Only placeholders strictly before the offset count: a
  // span starting at a placeholder starts at its substitute, and one ending just after it takes in
  // the whole substitute. With start 0 and a voice note left out at 1, offset 3 becomes 3 + 11 =
  // 14.
  const auto moved = [&](qsizetype at) {
    qsizetype out = at - start;
    for (const auto &[placeholder, added] : grown) {
      if (placeholder < at) out += added;
    }
    return out;
  };
  for (const FormatSpan &span : note.spans) {
    // Spans that merely touch the selection are dropped; the rest are clipped to it before being
    // mapped.
    if (span.end <= start || span.start >= end) continue;
    clip.formats.append({moved(std::max(span.start, start)), moved(std::min(span.end, end)), span.format});
  }
  clip.formats = normalizeFormatSpans(clip.formats, clip.body.size());
  co_return clip;
}

QCoro::Task<void> write(RichClipboard content, RichClipboardChannel &channel) {
  RichClipboardMap map;
  if (content.payloadSize() > RichClipboard::kWorkerWriteBytes) {
    // The worker gets its own copy of the content; the channel itself is used only after the map
    // is back.
    QFuture<RichClipboardMap> building = QtConcurrent::run([content] { return content.toPlatformMap(); });
    map = co_await building;
  } else {
    map = content.toPlatformMap();
  }
  channel.write(map);
}

QCoro::Task<RichCopyOutcome> copy(NoteClipSource note, qsizetype start, qsizetype end, AttachmentStore &store,
                                  RichClipboardChannel &channel) {
  using Icon = RichCopyOutcome::Icon;
  // An empty or out-of-range selection is no error: the default outcome has no toast, and the
  // clipboard stays as it was.
  if (start < 0 || end <= start || end > note.text.size()) co_return RichCopyOutcome{};
  int images = 0;
  qint64 imageBytes = 0;
  qint64 allBytes = 0;
  int all = 0;
  bool others = false;
  for (const Attachment &a : note.attachments) {
    if (a.offset() < start || a.offset() >= end) continue;
    ++all;
    // Recorded sizes are summed here, so a selection over the limits is refused before any blob is
    // read.
    allBytes += a.bytes();
    if (a.image() && !clipIsLinkedImage(a)) {
      ++images;
      imageBytes += a.bytes();
    } else {
      others = true;
    }
  }
  if (images > RichClipboard::kMaxEntries)
    co_return RichCopyOutcome{false, QStringLiteral("Copy up to 20 images at a time"), true, Icon::alert};
  if (imageBytes > RichClipboard::kMaxBytes)
    co_return RichCopyOutcome{false, QStringLiteral("That image selection is too large to copy at once"), true,
                              Icon::alert};
  // Images count towards this total too. Three images of 2 MiB with a file of 20 MiB exceed 24 MiB
  // together, so the images are copied and the file becomes text.
  const bool include = all <= RichClipboard::kMaxEntries && allBytes <= RichClipboard::kMaxBytes;
  try {
    const std::optional<RichClipboard> content = co_await buildContent(note, start, end, include, store);
    if (!content) co_return RichCopyOutcome{false, QStringLiteral("Could not copy that image"), true, Icon::alert};
    co_await write(*content, channel);
    RichCopyOutcome done{true, {}, false, Icon::none};
    // The first match wins, so the warning about left-out attachments takes precedence over the
    // success messages. Plain text matches none of them and is copied without a toast.
    if (!include && others) {
      done.toast = QStringLiteral("Copied without its attachments, which are too large to copy at once");
      done.icon = Icon::warning;
    } else if (content->images.size() == 1 && content->body == QString(kAttachmentChar)) {
      done.toast = QStringLiteral("Image copied");
    } else if (!content->attachments.isEmpty()) {
      done.toast = QStringLiteral("Copied with attachments");
    } else if (!content->images.isEmpty()) {
      done.toast = QStringLiteral("Copied with images");
    }
    co_return done;
  } catch (const std::exception &e) {
    // After logging, control leaves the handler and reaches the failure outcome at the end.
    logFailure(QStringLiteral("while copying from a note: "), e);
  }
  co_return RichCopyOutcome{false,
                            images > 0 ? QStringLiteral("Could not copy that image") : QStringLiteral("Could not copy that"),
                            true, Icon::alert};
}

QCoro::Task<std::optional<RichFragment>> storePasted(RichClipboard content, AttachmentStore &store, qint64 maxBytes) {
  // The body is taken over unchanged, which is why the copied offsets stay valid in the fragment.
  RichFragment out{content.body, content.formats, {}};
  try {
    for (const ClipboardImage &image : content.images) {
      // There is no fallback for images: an unrecognised subtype passes an empty ending to the
      // store.
      const QString hash = co_await store.saveBytes(image.bytes, clipEndingForMime(image.mime, QString()));
      ImageAttachment details;
      details.width = image.width;
      details.height = image.height;
      details.widthFactor = image.widthFactor;
      out.attachments.append(
          Attachment(image.offset, hash, randomBytes32(), image.mime, image.bytes.size(), std::nullopt, details));
    }
    for (const ClipboardAttachment &copied : content.attachments) {
      std::optional<Attachment> pasted;
      if (copied.attachment.file()) pasted = co_await clipPasteFile(copied, store, maxBytes);
      else if (copied.attachment.voice() || copied.attachment.video()) pasted = co_await clipPasteMedia(copied, store, maxBytes);
      // An attachment that is neither file, voice note nor video also ends here, since nothing was
      // pasted for it.
      if (!pasted) co_return std::nullopt;
      out.attachments.append(*pasted);
    }
  } catch (const std::exception &e) {
    logFailure(QStringLiteral("while pasting a rich note selection: "), e);
    co_return std::nullopt;
  }
  co_return out;
}

}  // namespace tuvo::noteclip
