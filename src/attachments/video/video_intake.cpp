/*
 * Takes picked files through a series of checks into the attachment store and words the refusals
 * for the user. addVideos handles the files one after another: name, declared size, copy, stored
 * size, then the movie headers, so the cheap checks come before any bytes are copied. A file that
 * fails a step becomes a refusal and the loop moves on. videoRefusalMessage later turns a
 * refusal's reason into a sentence, leaving the too-large case to tooBigSentence.
 */
#include "attachments/video/video_intake.h"

#include "attachments/attachment_store.h"
#include "attachments/video/video_checks.h"
#include "core/log.h"
#include "core/text/formatters.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<QString> videoExtension(QStringView name) {
  // The last dot decides, so "a.b.m4v" gives ".m4v", while "clip." leaves an empty extension that
  // matches nothing.
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return std::nullopt;
  const QString ext = name.mid(dot + 1).toString().toLower();
  if (ext == u"mp4"_s || ext == u"m4v"_s || ext == u"mov"_s) return u"."_s + ext;
  return std::nullopt;
}

namespace {

QString videoMimeFor(const QString &extension) {
  if (extension == u".mov"_s) return u"video/quicktime"_s;
  if (extension == u".m4v"_s) return u"video/x-m4v"_s;
  return u"video/mp4"_s;
}

}  // namespace

// The store is used by reference across suspensions, so it must outlive the task; the list of
// files belongs to the coroutine.
QCoro::Task<AddedVideos> addVideos(QList<PickedFile> files, qint64 maxBytes, AttachmentStore &store) {
  AddedVideos out;
  // Sealing adds bytes to a file, so they are taken off the allowance up front.
  const qint64 limit = maxBytes - FileAttacher::kSealOverhead;
  QList<VideoRefusal> tooMany;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const PickedFile file = files[i];
    const QString name = file.displayName();
    // The position in the selection counts, not the number accepted: refused files use up places
    // too.
    if (i >= kMaxVideosPerBatch) {
      // Collected apart so that these refusals follow the others in the result.
      tooMany.append(VideoRefusal{0, name, VideoRejection::tooMany});
      continue;
    }
    const auto extension = videoExtension(name);
    if (!extension) {
      out.refusals.append(VideoRefusal{0, name, VideoRejection::unsupported});
      continue;
    }
    QString failure;
    try {
      // A declared length wins over bytes in memory, and those win over the size on disk.
      // QFileInfo gives 0 for a missing file, which is then refused as empty.
      const qint64 size = file.length ? *file.length : file.bytes ? file.bytes->size() : QFileInfo(file.path).size();
      if (size < 1) {
        out.refusals.append(VideoRefusal{0, name, VideoRejection::empty});
        continue;
      }
      if (size > limit) {
        out.refusals.append(VideoRefusal{size, name, VideoRejection::tooLarge});
        continue;
      }
      // Streamed into the store rather than read whole into memory.
      const QString hash = co_await FileAttacher::copyIn(store, file, *extension);
      // The stored copy is measured again, because the size checked above may have been only
      // declared. If the store returns no file, storedSize stays 0, passes both checks below and
      // ends as unreadable.
      const std::optional<QString> stored = co_await store.fileFor(hash);
      const qint64 storedSize = stored ? QFileInfo(*stored).size() : 0;
      if (stored && storedSize < 1) {
        out.refusals.append(VideoRefusal{0, name, VideoRejection::empty});
        continue;
      }
      if (storedSize > limit) {
        out.refusals.append(VideoRefusal{storedSize, name, VideoRejection::tooLarge});
        continue;
      }
      const std::optional<VideoInfo> info = stored ? co_await VideoChecks::readVideoInfo(*stored) : std::nullopt;
      if (!info) {
        out.refusals.append(VideoRefusal{0, name, VideoRejection::unreadable});
        continue;
      }
      // Each video gets its own random key, even when two files share the same content and hash.
      out.videos.append(Attachment(0, hash, randomBytes32(), videoMimeFor(*extension), storedSize, std::nullopt,
                                   VideoAttachment{info->width, info->height, info->durationMs, 1.0}));
      continue;
    } catch (const std::exception &e) {
      failure = QString::fromUtf8(e.what());
    } catch (...) {
      failure = u"unknown error"_s;
    }
    // Both handlers lead here, so an exception costs this one file and the loop goes on.
    logFailure(u"could not add video "_s + name + u": "_s, failure);
    out.refusals.append(VideoRefusal{0, name, VideoRejection::unreadable});
  }
  out.refusals.append(tooMany);
  co_return out;
}

QString tooBigSentence(const QString &adjective, qint64 maxBytes, qint64 size, const QString &pluralNoun,
                       const QString &noun, int moreRefused, const QString &name) {
  QString head;
  if (moreRefused < 1) {
    if (size < 1) {
      head = name + u" is too big"_s;
    } else {
      // Rounded up to the next tenth of a megabyte, never below the limit: a size just over
      // the limit must not read as the limit itself.
      const double shown = std::ceil(std::ceil(double(std::max(size, maxBytes + 1)) / 104857.6) * 104857.6);
      // With a limit of 26214400 and a size of 26214401, the division gives just over 250 tenths,
      // which rounds up to 251 and shows as 25.1 MB.
      head = name + u" ("_s + formatByteSize(std::int64_t(shown)) + u") is too big"_s;
    }
  } else {
    head = name + u" and "_s + QString::number(moreRefused) + (moreRefused == 1 ? u" other"_s : u" others"_s) +
           u" are too big"_s;
  }
  // One file gives "a shorter clip", several give "shorter clips"; the plural is a plain added s,
  // so the noun must allow it.
  const QString attempt = moreRefused < 1 ? u"a "_s + adjective + u' ' + noun : adjective + u' ' + noun + u's';
  return head + u" to add. "_s + pluralNoun + u" can be up to "_s + QString::number(maxBytes / 1048576) +
         u" MB. Try "_s + attempt + u'.';
}

QString videoRefusalMessage(VideoRejection reason, qint64 maxBytes, qint64 size, int moreRefused, const QString &name) {
  const QString shown = name.isEmpty() ? u"This video"_s : name;
  // Left out of the too-large sentence, which counts the other files in its own words.
  const QString more =
      moreRefused < 1 ? QString() : u" "_s + QString::number(moreRefused) + u" more could not be added."_s;
  switch (reason) {
    case VideoRejection::tooLarge:
      return tooBigSentence(u"shorter"_s, maxBytes, size, u"Videos"_s, u"clip"_s, moreRefused, shown);
    case VideoRejection::tooMany:
      // The 10 is part of the text, so it has to change together with kMaxVideosPerBatch.
      return shown + u" is beyond the 10-video selection limit."_s + more;
    case VideoRejection::unsupported:
      return shown + u" is not an MP4, M4V, or MOV video."_s + more;
    case VideoRejection::unreadable:
      return shown + u" is not a video this device can play."_s + more;
    case VideoRejection::empty:
      return shown + u" is empty."_s + more;
  }
  // Each enumerator returns above; this answers for a value outside them.
  return shown + u" is not a video this device can play."_s + more;
}

}  // namespace tuvo
