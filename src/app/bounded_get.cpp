/*
 * Runs one GET and turns its end into a single BoundedReply. The timer, the header check, the body
 * reads and the reply's own end all lead to one closure, `finish`, and whichever calls it first
 * settles the promise. The shared BoundedExchange keeps the promise, the body so far and the
 * `done` mark alive for as long as a handler of the reply needs them.
 */
#include "app/bounded_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

struct BoundedExchange {
  QPromise<BoundedReply> promise;
  BoundedReply reply;
  bool done = false;
};

}  // namespace

QFuture<BoundedReply> boundedGet(QNetworkAccessManager &client, const QUrl &url, qint64 maxBodyBytes,
                                 std::chrono::milliseconds deadline) {
  auto exchange = std::make_shared<BoundedExchange>();
  exchange->promise.start();
  QFuture<BoundedReply> future = exchange->promise.future();
  QNetworkRequest request(url);
  QNetworkReply *reply = client.get(request);
  auto *timer = new QTimer(reply);
  timer->setSingleShot(true);

  const auto finish = [exchange, reply, timer](std::optional<QString> error) {
    // abort() below can emit finished() at once and so re-enter the handlers; `done` is already
    // set by then, so the promise is not settled twice.
    if (exchange->done) return;
    exchange->done = true;
    timer->stop();
    if (error) {
      exchange->reply.status = 0;
      exchange->reply.body.clear();
      exchange->reply.error = std::move(error);
    }
    exchange->promise.addResult(std::move(exchange->reply));
    exchange->promise.finish();
    if (reply->isRunning()) reply->abort();
    reply->deleteLater();
  };
  const auto tooLarge = [maxBodyBytes] {
    return u"the reply is larger than %1 bytes"_s.arg(maxBodyBytes);
  };

  QObject::connect(timer, &QTimer::timeout, reply, [finish] { finish(u"timed out"_s); });
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBodyBytes, finish, tooLarge] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > maxBodyBytes) finish(tooLarge());
  });
  QObject::connect(reply, &QIODevice::readyRead, reply, [exchange, reply, maxBodyBytes, finish, tooLarge] {
    if (exchange->done) return;
    // Asks for one byte more than the cap leaves: with a cap of 10 and 8 bytes held it reads up to
    // 3, and an 11th byte proves the body too large.
    exchange->reply.body += reply->read(maxBodyBytes + 1 - exchange->reply.body.size());
    if (exchange->reply.body.size() > maxBodyBytes) finish(tooLarge());
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [exchange, reply, maxBodyBytes, finish, tooLarge] {
    if (exchange->done) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer came; a 404 has one and is returned as an answer, with no
    // error.
    if (!status.isValid()) {
      finish(reply->errorString().isEmpty() ? u"no answer"_s : reply->errorString());
      return;
    }
    exchange->reply.body += reply->read(maxBodyBytes + 1 - exchange->reply.body.size());
    if (exchange->reply.body.size() > maxBodyBytes) {
      finish(tooLarge());
      return;
    }
    exchange->reply.status = status.toInt();
    finish(std::nullopt);
  });
  timer->start(deadline);
  return future;
}

}  // namespace tuvo
