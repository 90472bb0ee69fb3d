/*
 * Formats video durations, picks file extensions and finds a video's local file. The file comes
 * from the attachment store if it is there; otherwise the bytes are fetched, checked against the
 * hash, saved and looked up again.
 */
#include "editor/note/video_files.h"

#include "core/log.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace tuvo {

QString videoDurationText(qint64 microseconds) {
  const qint64 us = std::max<qint64>(0, microseconds);
  const qint64 minutes = us / 60'000'000;
  const qint64 hours = us / 3'600'000'000LL;
  // For 3,725 seconds, minutes is 62 and hours is 1, which leaves 5 seconds and gives "1:02:05".
  // Negative durations were raised to zero above and show as "0:00".
  const qint64 seconds = us / 1'000'000 - 60 * minutes;
  const QString ss = QString::number(seconds).rightJustified(2, u'0');
  if (hours < 1) return QString::number(minutes) + u':' + ss;
  return QString::number(hours) + u':' + QString::number(minutes - 60 * hours).rightJustified(2, u'0') + u':' + ss;
}

QString videoFileExtension(const QString &mime) {
  if (mime == u"video/quicktime") return u".mov"_s;
  if (mime == u"video/x-m4v") return u".m4v"_s;
  return u".mp4"_s;
}

QCoro::Task<std::optional<QString>> resolveVideoFile(Attachment video, AttachmentStore &store,
                                                     CachedBytesSource fetch) {
  const QString hash = video.hash();
  if (!isAttachmentHash(hash)) co_return std::nullopt;
  std::optional<QString> file = co_await store.fileFor(hash);
  if (file || !fetch) co_return file;
  std::optional<QByteArray> bytes;
  try {
    bytes = co_await fetch(hash);
  } catch (const std::exception &e) {
    logFailure(u"could not fetch video: "_s, e);
  }
  // A fetch that threw also ends here, since `bytes` is then still empty.
  if (!bytes || sha256Hex(*bytes) != hash) co_return std::nullopt;
  QString failure;
  try {
    (void)co_await store.saveBytes(*bytes, videoFileExtension(video.mime()));
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!failure.isEmpty()) {
    logFailure(u"could not store video: "_s, failure);
    co_return std::nullopt;
  }
  co_return co_await store.fileFor(hash);
}

}  // namespace tuvo
