/*
 * Fetches the image behind a pasted address and hands it, or nothing, to a callback. File
 * addresses are read at once, and only from the temporary directory or the list of allowed files.
 * Web addresses wait for one of a limited number of slots, then download under a deadline, a type
 * check and a size limit. Every way a download can end goes through one finish step, which runs
 * the callback once, and the slot is handed on just before the caller hears the result.
 */
#include "formats/clipboard/pasted_image_fetcher.h"

#include "attachments/images/image_intake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tuvo {
namespace {

Q_LOGGING_CATEGORY(lcPastedImages, "tuvo.clipboard.images")

QString resolvedFilePath(const QString &path) {
  // Links and ".." are resolved, so later comparisons are between real locations. A path that does
  // not exist gives an empty string, which callers must test for.
  QString resolved = QFileInfo(path).canonicalFilePath();
  // A trailing slash is removed so that callers can add their own; the root "/" is kept as it is.
  if (resolved.size() > 1 && resolved.endsWith(u'/')) resolved.chop(1);
  return resolved;
}

// One download's state; the reply, the client and the deadline go with it.
struct ImageDownload {
  std::unique_ptr<QNetworkAccessManager> client;
  // The reply belongs to the client and goes with it; this pointer then becomes null instead of
  // dangling.
  QPointer<QNetworkReply> reply;
  QTimer deadline;
  QByteArray bytes;
  QString mime;
  // Set once the headers have passed the checks. Until then no body bytes are taken.
  bool accepted = false;
  bool refused = false;  // aborted by us: nothing, and no log line
  PastedImageFetcher::Done done;
};

}  // namespace

// "image/PNG; q=1" becomes "image/png", so the type can be compared directly.
QString contentTypeOf(const QByteArray &header) {
  const qsizetype semicolon = header.indexOf(';');
  return QString::fromLatin1(semicolon < 0 ? header : header.left(semicolon)).trimmed().toLower();
}

// Gives nothing for a file outside the allowed places, a missing, empty or too large file, or a
// name that is not an image's.
std::optional<FetchedImage> readLocalImage(const QUrl &url, const QStringList &allowedFiles) {
  if (!url.isLocalFile()) return std::nullopt;
  const QString path = resolvedFilePath(url.toLocalFile());
  if (path.isEmpty()) return std::nullopt;
  bool allowed = false;
  const QString temp = resolvedFilePath(QDir::tempPath());
  // The added slash keeps a neighbour out: with "/tmp" as the directory, "/tmp/a.png" matches but
  // "/tmpfiles/a.png" does not.
  if (!temp.isEmpty() && path.startsWith(temp + u'/')) allowed = true;
  for (qsizetype i = 0; !allowed && i < allowedFiles.size(); ++i) {
    const QString listed = resolvedFilePath(allowedFiles[i]);
    if (!listed.isEmpty() && listed == path) allowed = true;
  }
  if (!allowed) return std::nullopt;
  QFile file(path);
  if (file.size() > PastedImageFetcher::kMaxImageBytes || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // The size can change between the check and the read.
  const QByteArray bytes = file.read(PastedImageFetcher::kMaxImageBytes + 1);
  // One byte more than the limit was asked for, so a longer result shows that the file is too
  // large without reading all of it.
  if (bytes.isEmpty() || bytes.size() > PastedImageFetcher::kMaxImageBytes) return std::nullopt;
  // The attachments' own table: only kinds an image attachment can hold.
  const QString mime = imageMimeForName(QFileInfo(path).fileName());
  if (!mime.startsWith(u"image/")) return std::nullopt;
  return FetchedImage{bytes, mime};
}

PastedImageFetcher::PastedImageFetcher(QObject *parent) : QObject(parent) {}

PastedImageFetcher &PastedImageFetcher::instance() {
  static PastedImageFetcher *fetcher = new PastedImageFetcher;  // lives as long as the application
  return *fetcher;
}

// The callback runs before this returns for file addresses and for those that are refused
// outright, but later for web downloads, so callers must be ready for both.
void PastedImageFetcher::fetch(const QString &text, const QStringList &allowedFiles, Done done) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (text.trimmed().isEmpty() || !url.isValid()) {
    done(std::nullopt);
    return;
  }
  const QString scheme = url.scheme().toLower();
  if (scheme == u"file") {
    done(readLocalImage(url, allowedFiles));
    return;
  }
  if (scheme != u"http" && scheme != u"https") {
    done(std::nullopt);
    return;
  }
  takeSlot([this, url, done = std::move(done)]() mutable {
    download(url, [this, done = std::move(done)](std::optional<FetchedImage> image) {
      // The slot is returned before the callback runs, so a callback that asks for another image
      // finds the count and the queue already up to date.
      giveSlotBack();
      done(std::move(image));
    });
  });
}

// Starts at once while fewer than kMaxActive downloads run, and otherwise queues the start in
// order of arrival. Each start must be matched by one giveSlotBack, or the slot is lost for good.
void PastedImageFetcher::takeSlot(std::function<void()> start) {
  if (m_active >= kMaxActive) {
    m_waiters.enqueue(std::move(start));
    return;
  }
  ++m_active;
  start();
}

void PastedImageFetcher::giveSlotBack() {
  if (!m_waiters.isEmpty()) {
    // The slot passes straight to the first waiter; the count stays.
    const std::function<void()> next = m_waiters.dequeue();
    // Started from the event loop, because this runs inside the finish step of the previous
    // download.
    QTimer::singleShot(0, this, next);
    return;
  }
  --m_active;
}

void PastedImageFetcher::download(const QUrl &url, Done done) {
  // Shared by the connections made below, which keep the state alive while the download runs.
  auto d = std::make_shared<ImageDownload>();
  d->client = std::make_unique<QNetworkAccessManager>();
  d->done = std::move(done);
  QNetworkRequest request(url);
  request.setRawHeader("Accept", "image/*");
  // Redirects from https to http are not followed.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(kMaxRedirects);
  d->reply = d->client->get(request);
  QNetworkReply *reply = d->reply;
  // Without a bound the client keeps buffering whatever the server pushes, however slowly
  // the body is taken from it.
  reply->setReadBufferSize(1024 * 1024);

  auto finish = [this, d](std::optional<FetchedImage> image) {
    // Only the first outcome counts; a late signal after a timeout or a refusal finds no callback
    // and stops here.
    if (!d->done) return;
    Done callback = std::move(d->done);
    // A moved-from function is not sure to be empty, so it is cleared for the check above to work.
    d->done = nullptr;
    d->deadline.stop();
    // Dropping the connections also drops their hold on this state.
    QObject::disconnect(&d->deadline, nullptr, this, nullptr);
    // Disconnected first, because abort makes the reply report that it has finished, which would
    // come back into this step.
    if (QNetworkReply *r = d->reply) {
      QObject::disconnect(r, nullptr, this, nullptr);
      r->abort();
    }
    // The client goes once the call stack has left its reply.
    QTimer::singleShot(0, this, [d] { d->client.reset(); });
    // Comes last, when the download is already shut down, so the callback is free to start another
    // fetch.
    callback(std::move(image));
  };

  d->deadline.setSingleShot(true);
  connect(&d->deadline, &QTimer::timeout, this, [finish] { finish(std::nullopt); });
  // One deadline for the whole download, redirects included; arriving data does not extend it.
  d->deadline.start(m_timeout);

  connect(reply, &QNetworkReply::metaDataChanged, this, [d, reply, finish] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) return;  // a redirect on its way
    d->mime = contentTypeOf(reply->rawHeader("Content-Type"));
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A missing length passes, because the limit is enforced again as the bytes are read.
    const bool fits = !length.isValid() || length.toLongLong() <= kMaxImageBytes;
    d->accepted = status == 200 && d->mime.startsWith(u"image/") && fits;
    // Anything else is not read: the outcome is nothing either way.
    if (!d->accepted) finish(std::nullopt);
  });
  connect(reply, &QNetworkReply::readyRead, this, [d, reply, finish] {
    if (!d->accepted) return;
    // Reads at most one byte past the limit in total: with n bytes held, it asks for
    // kMaxImageBytes + 1 - n. That one byte is enough to tell too large from just fitting.
    d->bytes += reply->read(kMaxImageBytes + 1 - d->bytes.size());
    if (d->bytes.size() > kMaxImageBytes) finish(std::nullopt);
  });
  connect(reply, &QNetworkReply::finished, this, [d, reply, finish] {
    if (reply->error() != QNetworkReply::NoError) {
      qCDebug(lcPastedImages).noquote() << "VeveRized: could not fetch a pasted image: " + reply->errorString();
      finish(std::nullopt);
      return;
    }
    if (!d->accepted) {
      finish(std::nullopt);
      return;
    }
    // Takes what was still in the reply's buffer since the last readyRead; without this the end of
    // the image could be missing.
    d->bytes += reply->read(kMaxImageBytes + 1 - d->bytes.size());
    if (d->bytes.isEmpty() || d->bytes.size() > kMaxImageBytes) {
      finish(std::nullopt);
      return;
    }
    finish(FetchedImage{d->bytes, d->mime});
  });
}

}  // namespace tuvo
