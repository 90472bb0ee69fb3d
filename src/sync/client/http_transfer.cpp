/*
 * Runs one HTTP request under time and size limits and returns its outcome as a value. runTransfer
 * creates an Exchange, which starts the request, lets the reply's signals and three timers
 * compete, and emits finished() when one of them settles the outcome through end(). Uploads are
 * read from a PieceDevice, whose progress reports also feed the stall watchdog. Once m_done is
 * set, later signals are ignored. Callers pass the result to throwUnlessAnswered to turn transport
 * failures into exceptions, and to decodeReplyObject for the body.
 */
#include "sync/client/http_transfer.h"

#include "core/json/json.h"
#include "sync/client/service_error.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tuvo::sync {

namespace {

// Hands the bytes out in pieces and reports each piece once, however the transport reads.
class PieceDevice final : public QIODevice {
public:
  explicit PieceDevice(UploadBody body) : m_body(std::move(body)) {}
  // Random access gives the transport a known size and lets it rewind the body if it has to send
  // it again.
  [[nodiscard]] bool isSequential() const override { return false; }
  [[nodiscard]] qint64 size() const override { return m_body.bytes.size(); }
  bool seek(qint64 pos) override {
    if (pos < 0 || pos > size()) return false;
    // The base class keeps its own position; it is moved along with m_offset, the one readData
    // works from.
    QIODevice::seek(pos);
    m_offset = pos;
    return true;
  }
  bool reset() override { return seek(0); }
  [[nodiscard]] bool atEnd() const override { return m_offset >= size(); }
  [[nodiscard]] qint64 bytesAvailable() const override { return size() - m_offset; }

protected:
  qint64 readData(char *data, qint64 maxlen) override {
    const qint64 total = size();
    if (m_offset >= total) return 0;
    // A piece size of zero or less would break the division below, so it counts as 1.
    const qint64 piece = std::max<qint64>(1, m_body.pieceBytes);
    // The end of the piece that holds m_offset. With 70000 bytes and pieces of 65536, offset 0
    // gives 65536, and offset 65536 gives 131072, cut to 70000. A read never crosses this border,
    // so no piece's report is skipped.
    const qint64 pieceEnd = std::min(total, (m_offset / piece + 1) * piece);
    const qint64 n = std::min(maxlen, pieceEnd - m_offset);
    std::memcpy(data, m_body.bytes.constData() + m_offset, static_cast<size_t>(n));
    m_offset += n;
    // Small reads inside a piece report nothing until its border is reached. m_reported only
    // grows, so bytes read again after a rewind are not reported twice.
    if ((m_offset == pieceEnd) && m_offset > m_reported) {
      m_reported = m_offset;
      if (m_body.onPiece) m_body.onPiece(m_offset, total);
    }
    return n;
  }
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  UploadBody m_body;
  qint64 m_offset = 0;
  qint64 m_reported = 0;
};

// Drives one reply; emits finished() once, with the result filled in.
class Exchange final : public QObject {
  Q_OBJECT
public:
  Exchange(TransferLimits limits) : m_limits(limits) {
    m_headerTimer.setSingleShot(true);
    m_watchdog.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_headerTimer, &QTimer::timeout, this, [this] { end(TransferResult::End::timedOut); });
    connect(&m_deadline, &QTimer::timeout, this, [this] { end(TransferResult::End::timedOut); });
    connect(&m_watchdog, &QTimer::timeout, this, [this] { end(TransferResult::End::stalled); });
  }
  // Disconnecting comes first because abort() can emit finished() at once, which would call back
  // into an object being destroyed.
  ~Exchange() override {
    if (m_reply) {
      m_reply->disconnect(this);
      m_reply->abort();
      m_reply->deleteLater();
    }
  }

  void start(QNetworkAccessManager &nam, const QNetworkRequest &request, const QByteArray &method,
             const std::optional<QByteArray> &body, std::optional<UploadBody> upload) {
    if (m_limits.deadline.count() > 0) m_deadline.start(m_limits.deadline);
    // Either the header timer or the watchdog covers the wait for the headers, not both. With a
    // header timeout the watchdog starts in onHeaders.
    if (m_limits.headerTimeout.count() > 0) {
      m_headerTimer.start(m_limits.headerTimeout);
    } else {
      m_watchdog.start(m_limits.stallTimeout);
    }
    if (upload) {
      // The caller's callback is copied out before the wrapper takes its place, or the wrapper
      // would have nothing to forward to.
      auto user = upload->onPiece;
      upload->onPiece = [this, user](qint64 sent, qint64 total) {
        // An idle watchdog means the header timer is in charge; starting it here would add a stall
        // limit to that phase.
        if (m_watchdog.isActive()) m_watchdog.start(m_limits.stallTimeout);
        if (user) user(sent, total);
      };
      auto *device = new PieceDevice(std::move(*upload));
      // Unbuffered, so QIODevice does not read ahead into a buffer of its own and progress follows
      // what the transport asks for.
      device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
      m_reply = nam.sendCustomRequest(request, method, device);
      // The transport may still read it until the reply is gone.
      device->setParent(m_reply);
    } else if (body) {
      m_reply = nam.sendCustomRequest(request, method, *body);
    } else {
      m_reply = nam.sendCustomRequest(request, method);
    }
    // The manager deletes its replies when it goes, as when a sign-out ends the client. Its
    // owner is going too: the timers stop, and nobody is resumed into it.
    connect(m_reply, &QObject::destroyed, this, [this] {
      m_reply = nullptr;
      m_done = true;
      m_headerTimer.stop();
      m_watchdog.stop();
      m_deadline.stop();
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Exchange::onHeaders);
    connect(m_reply, &QNetworkReply::readyRead, this, &Exchange::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Exchange::onFinished);
  }

  [[nodiscard]] bool isDone() const { return m_done; }
  TransferResult result;

signals:
  void finished();

private:
  void onHeaders() {
    // metaDataChanged may come more than once; a second pass would append the headers again.
    if (m_done || m_headersSeen) return;
    m_headersSeen = true;
    m_headerTimer.stop();
    m_watchdog.start(m_limits.stallTimeout);
    result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &[name, value] : m_reply->rawHeaderPairs()) result.headers.append({name.toLower(), value});
    // Changes this exchange's own copy of the limits, so onReadyRead drops the error body and the
    // size check below is skipped.
    if (m_limits.discardErrorBodies && result.status >= 400) m_limits.discardBody = true;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // An announced length over the cap ends the exchange before the body is collected. Without a
    // Content-Length, the running count in onReadyRead enforces the cap.
    if (m_limits.maxBodyBytes >= 0 && !m_limits.discardBody && length.isValid() &&
        length.toLongLong() > m_limits.maxBodyBytes) {
      end(TransferResult::End::tooLarge);
    }
  }

  void onReadyRead() {
    if (m_done) return;
    if (!m_headersSeen) onHeaders();
    // onHeaders may just have ended the exchange as too large, and m_reply is null after that.
    if (m_done) return;
    m_watchdog.start(m_limits.stallTimeout);
    // The bytes are taken out even when they are to be discarded, so they do not pile up in the
    // reply.
    const QByteArray piece = m_reply->readAll();
    if (m_limits.discardBody) return;
    // With a cap of 100 and 80 bytes held, a piece of 20 still fits, while one of 30 ends the
    // exchange and is not appended.
    if (m_limits.maxBodyBytes >= 0 && result.body.size() + piece.size() > m_limits.maxBodyBytes) {
      end(TransferResult::End::tooLarge);
      return;
    }
    result.body += piece;
  }

  void onFinished() {
    if (m_done) return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived. Qt also sets an error for statuses such as 404, so
    // error() alone does not mean failure here: those answers go on and end as done.
    if (!status.isValid() || m_reply->error() == QNetworkReply::OperationCanceledError) {
      result.errorText = m_reply->errorString();
      end(TransferResult::End::failed);
      return;
    }
    if (!m_headersSeen) onHeaders();
    if (m_done) return;
    // A body cut short by a reset is a failure even though a status arrived.
    if (m_reply->error() == QNetworkReply::RemoteHostClosedError ||
        m_reply->error() == QNetworkReply::UnknownNetworkError) {
      result.errorText = m_reply->errorString();
      end(TransferResult::End::failed);
      return;
    }
    // Collects whatever is still unread before end() lets go of the reply. This restarts the
    // watchdog, which end() stops again.
    onReadyRead();
    if (m_done) return;
    result.status = status.toInt();
    end(TransferResult::End::done);
  }

  // The single way to settle an outcome; the first caller wins. m_done is set and the reply
  // disconnected before abort(), whose own finished() would otherwise come back in here. The emit
  // stays last because it may resume the waiting coroutine, which moves the result out.
  void end(TransferResult::End how) {
    if (m_done) return;
    m_done = true;
    result.end = how;
    m_headerTimer.stop();
    m_watchdog.stop();
    m_deadline.stop();
    if (m_reply) {
      QNetworkReply *reply = m_reply;
      m_reply = nullptr;
      reply->disconnect(this);
      if (how != TransferResult::End::done) reply->abort();
      reply->deleteLater();
    }
    emit finished();
  }

  TransferLimits m_limits;
  QTimer m_headerTimer;
  QTimer m_watchdog;
  QTimer m_deadline;
  QNetworkReply *m_reply = nullptr;
  bool m_headersSeen = false;
  bool m_done = false;
};

}  // namespace

std::optional<json::Object> decodeReplyObject(const QByteArray &body) {
  if (body.isEmpty()) return json::Object{};
  try {
    const json::Value value = json::parseUtf8(body);
    return value.isObject() ? value.toObject() : json::Object{};
  } catch (const json::ParseError &) {
    return std::nullopt;
  }
}

// An HTTP error status still counts as an answer and passes through; callers have to look at
// result.status themselves.
void throwUnlessAnswered(const TransferResult &result) {
  switch (result.end) {
    case TransferResult::End::timedOut:
      throw UnreachableError(QStringLiteral("timed out"));
    case TransferResult::End::stalled:
      throw UnreachableError(QStringLiteral("reply stalled"));
    case TransferResult::End::tooLarge:
      throw BadReplyError(QStringLiteral("response was too large"));
    case TransferResult::End::failed:
      throw UnreachableError(result.errorText);
    case TransferResult::End::done:
      break;
  }
}

QCoro::Task<TransferResult> runTransfer(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray method,
                                        std::optional<QByteArray> body, std::optional<UploadBody> upload,
                                        TransferLimits limits) {
  // Redirects are not followed: a 3xx comes back as the answer, with its headers.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  auto exchange = std::make_unique<Exchange>(limits);
  exchange->start(nam, request, method, body, std::move(upload));
  // An exchange that is already done has emitted its signal, and waiting for it now would never
  // end. If the coroutine is destroyed while waiting, the unique_ptr deletes the exchange, which
  // aborts the request.
  if (!exchange->isDone()) co_await qCoro(exchange.get(), &Exchange::finished);
  // We may be resumed from inside the exchange's own signal: it goes once that returns.
  Exchange *done = exchange.release();
  TransferResult out = std::move(done->result);
  done->deleteLater();
  co_return out;
}

}  // namespace tuvo::sync

#include "http_transfer.moc"
