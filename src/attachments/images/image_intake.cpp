/*
 * Turns a picked file or bytes in memory into a PreparedImage or an ImageRejection, and fetches
 * pasted images from the clipboard. readImageFile refuses by extension and size before reading,
 * reads on a worker and passes the bytes to readImageHeader, which runs readImageHeaderNow on a
 * worker as well. The PreparedImage then goes through process, the slow stage, or through
 * storeAsIs, which saves its bytes unchanged.
 */
#include "attachments/images/image_intake.h"

#include "attachments/attachment_store.h"
#include "core/log.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

struct ImageExtension {
  const char16_t *extension;
  const char16_t *mime;
};
// isImageExtension and imageMimeForName both search this table by exact comparison, so entries are
// in lower case and without the dot.
constexpr ImageExtension kImageExtensions[] = {
    {u"png", u"image/png"},   {u"jpg", u"image/jpeg"}, {u"jpeg", u"image/jpeg"}, {u"webp", u"image/webp"},
    {u"gif", u"image/gif"},   {u"bmp", u"image/bmp"},  {u"tif", u"image/tiff"},  {u"tiff", u"image/tiff"},
    {u"heic", u"image/heic"}, {u"heif", u"image/heif"},
};

// Carries the file's error text from the worker to readImageFile, which catches it as a
// std::exception and logs it.
struct ReadFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

QByteArray readPickedBytes(const PickedFile &file) {
  // Bytes already in memory win over the path. Their size is not checked here but in
  // readImageHeaderNow.
  if (file.bytes) return *file.bytes;
  QFile f(file.path);
  if (!f.open(QIODevice::ReadOnly)) throw ReadFailure(f.errorString().toStdString());
  // One byte past the limit is enough to refuse a file that grew after it was measured.
  QByteArray bytes = f.read(kMaxImageInputBytes + 1);
  // A read that breaks off returns fewer bytes just as a short file does; only the error state
  // tells them apart.
  if (f.error() != QFileDevice::NoError) throw ReadFailure(f.errorString().toStdString());
  return bytes;
}

// Builds a fresh ImageAttachment and does not copy the template's, so the preparing flag and the
// pending bytes are not carried into the stored result.
Attachment preparedResult(const PreparedImage &prepared, const QString &hash) {
  const ImageAttachment *from = prepared.templateAttachment.image();
  ImageAttachment image;
  image.width = from ? from->width : 1;
  image.height = from ? from->height : 1;
  image.widthFactor = 1.0;
  return Attachment(prepared.templateAttachment.offset(), hash, prepared.templateAttachment.key(), prepared.mime,
                    prepared.bytes.size(), std::nullopt, image);
}

}  // namespace

// Expects lower case: "PNG" is not found, so callers convert first.
bool isImageExtension(QStringView extension) {
  for (const ImageExtension &e : kImageExtensions)
    if (extension == QStringView(e.extension)) return true;
  return false;
}

QString imageMimeForName(QStringView name) {
  // The last dot counts: "a.b.PNG" gives "png". A name that ends in a dot gives an empty
  // extension, which matches nothing in the table.
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return u"application/octet-stream"_s;
  const QString extension = name.mid(dot + 1).toString().toLower();
  for (const ImageExtension &e : kImageExtensions)
    if (extension == QStringView(e.extension)) return QString::fromUtf16(e.mime);
  return u"application/octet-stream"_s;
}

ImageHeaderResult readImageHeaderNow(const QByteArray &bytes, const QString &mime) {
  // The size checks come first because they cost nothing; only bytes within the limit reach a
  // decoder.
  if (bytes.isEmpty()) return ImageRejection::empty;
  if (bytes.size() > kMaxImageInputBytes) return ImageRejection::tooLarge;
  try {
    const auto header = readImageHeaderInfo(bytes);
    if (!header) {
      logFailure(u"image header could not be read: "_s, u"no decoder knows it, or it is too large"_s);
      return ImageRejection::unreadable;
    }
    ImageAttachment image;
    image.width = header->size.width();
    image.height = header->size.height();
    image.widthFactor = 1.0;
    image.preparing = true;
    image.pendingBytes = bytes;
    // The hash is that of the incoming bytes, and each call draws a new random key, so the same
    // picture added twice gets two keys.
    return PreparedImage{
        Attachment(0, sha256Hex(bytes), randomBytes32(), mime, bytes.size(), std::nullopt, image), bytes, mime};
  } catch (const std::exception &e) {
    logFailure(u"image header could not be read: "_s, e);
    return ImageRejection::unreadable;
  }
}

// The arguments are taken by value because the coroutine can outlive the caller's own variables.
QCoro::Task<ImageHeaderResult> readImageHeader(QByteArray bytes, QString mime) {
  // Hashing the bytes is the slow part of the header stage; it runs on a worker.
  QFuture<ImageHeaderResult> work = QtConcurrent::run([bytes, mime] { return readImageHeaderNow(bytes, mime); });
  co_return co_await work;
}

QCoro::Task<ImageHeaderResult> readImageFile(PickedFile file) {
  const qsizetype slash = file.path.lastIndexOf(u'/');
  // Without a slash, lastIndexOf gives -1 and the whole path is the name.
  const QString name = file.path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(u'.');
  // A name with no dot, or with nothing after it, is let through, and the header decides later.
  if (dot >= 0) {
    const QString extension = name.mid(dot + 1).toLower();
    if (!extension.isEmpty() && !isImageExtension(extension)) co_return ImageRejection::unreadable;
  }
  // A type reported with the file wins over the one derived from its name.
  const QString mime = file.mimeType ? *file.mimeType : imageMimeForName(name);
  // A missing file measures 0 and passes; opening it then fails on the worker and ends as
  // unreadable.
  if (!file.bytes && QFileInfo(file.path).size() > kMaxImageInputBytes) co_return ImageRejection::tooLarge;
  QByteArray bytes;
  QString failure;
  try {
    QFuture<QByteArray> reading = QtConcurrent::run([file] { return readPickedBytes(file); });
    bytes = co_await reading;
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!failure.isEmpty()) {
    logFailure(u"could not read "_s + name + u": "_s, failure);
    co_return ImageRejection::unreadable;
  }
  co_return co_await readImageHeader(bytes, mime);
}

QCoro::Task<Attachment> PreparedImage::storeAsIs(AttachmentStore &store) const {
  // The copy lives in the coroutine's frame, so the object this was called on may go away while
  // the task is suspended.
  const PreparedImage self = *this;
  const QString hash = co_await store.saveBytes(self.bytes);
  co_return preparedResult(self, hash);
}

QCoro::Task<ImageIntakeResult> PreparedImage::process(AttachmentStore &store) const {
  // Copied for the same reason as in storeAsIs: prepareImage works on members that must last until
  // it ends.
  const PreparedImage self = *this;
  co_return co_await prepareImage(self.bytes, self.mime, store, self.templateAttachment.key());
}

std::optional<QByteArray> systemClipboardImage() {
  const QClipboard *clipboard = QGuiApplication::clipboard();
  const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
  if (!data) return std::nullopt;
  // PNG data is handed on as it is, without decoding and encoding it again. If it is empty, the
  // general image below is tried.
  if (data->hasFormat(u"image/png"_s)) {
    const QByteArray png = data->data(u"image/png"_s);
    if (!png.isEmpty()) return png;
  }
  if (!data->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) return std::nullopt;
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return std::nullopt;
  return out;
}

QCoro::Task<std::optional<PastedImage>> readPastedImage(ClipboardImageSource source) {
  try {
    // An empty source means the system clipboard; no bytes and an empty array both end as nothing
    // pasted.
    const std::optional<QByteArray> bytes = source ? source() : systemClipboardImage();
    if (!bytes || bytes->isEmpty()) co_return std::nullopt;
    co_return PastedImage{*bytes, u"pasted.png"_s};
  } catch (const std::exception &e) {
    logFailure(u"could not read the clipboard: "_s, e);
  }
  co_return std::nullopt;
}

}  // namespace tuvo
