/*
 * Writes a note drag to a private byte format and reads it back. Both functions must keep the same
 * field order: version, note id, label, id count, then the ids. A layout change needs a new
 * kVersion, because the reader accepts exactly that one and refuses the rest.
 */
#include "ui/home/views/note_drag_mime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace tuvo {

namespace {
constexpr int kVersion = 1;
constexpr qsizetype kMaxBytes = 1 << 20;
constexpr qsizetype kMaxIds = 20000;
constexpr qsizetype kMaxText = 4096;
}  // namespace

QMimeData *noteDragMimeData(const NoteDragData &data) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << qint32(kVersion) << data.noteId << data.label.left(kMaxText) << qint32(data.ids.size());
  for (const QString &id : data.ids) out << id;
  // No parent is set, so the caller owns the result until it hands it on, as to
  // QDrag::setMimeData().
  auto *mime = new QMimeData;
  mime->setData(kNoteDragMime, bytes);
  mime->setText(data.label);
  return mime;
}

std::optional<NoteDragData> noteDragFromMime(const QMimeData *mime) {
  if (!mime || !mime->hasFormat(kNoteDragMime)) return std::nullopt;
  const QByteArray bytes = mime->data(kNoteDragMime);
  if (bytes.size() > kMaxBytes) return std::nullopt;
  QDataStream in(bytes);
  qint32 version = 0;
  in >> version;
  if (version != kVersion) return std::nullopt;
  NoteDragData data;
  qint32 count = 0;
  in >> data.noteId >> data.label >> count;
  // The count is read by hand: a container read would reserve whatever the bytes claim.
  if (in.status() != QDataStream::Ok || data.noteId.isEmpty() || data.noteId.size() > kMaxText || count < 0 ||
      count > kMaxIds)
    return std::nullopt;
  for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    QString id;
    in >> id;
    data.ids.append(id);
  }
  // A stream cut short inside the ids ends the loop early, and the partial list is dropped here.
  if (in.status() != QDataStream::Ok) return std::nullopt;
  return data;
}

}  // namespace tuvo
