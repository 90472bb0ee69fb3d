/*
 * Runs HTTP/1.1 on one socket as a state machine, one request at a time. onReadyRead moves from
 * Head to Body or Drain, then the answer goes through respond() and writeResponse(), which sends
 * it whole, feeds it as the socket drains, or hands it to writePieces(). While an answer is
 * pending the phase is Waiting and input stays unread; endResponse() then closes or returns to
 * Head. m_buffer carries bytes read past one request over to the next. A websocket handshake
 * leaves this path: its socket is given away with the handshake unread.
 */
#include "testing/stand_in/http_connection.h"

#include "core/net/http_request_parser.h"

#include <QTcpSocket>

#include <algorithm>
#include <QTimer>
#include <QUrl>

namespace tuvo::standin {

namespace {

// 4 MiB, used both as the size above which a body is fed gradually and as the largest single
// write. A body of exactly 4 MiB still goes out in one write.
constexpr qsizetype kFedBodyBytes = qsizetype(4) << 20;

// The reason phrase in lower case becomes the error text, so 413 gives {"error":"payload too
// large"}.
HttpResponse plainError(int status) {
  HttpResponse r;
  r.status = status;
  r.body = R"({"error":")" + reasonPhrase(status).toLower() + R"("})";
  return r;
}

}  // namespace

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 426:
      return "Upgrade Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

HttpConnection::HttpConnection(QTcpSocket *socket, Limits limits, BodyLimit bodyLimit, Handler handler,
                               UpgradeCheck upgradeCheck, Adopt adopt, QObject *parent)
    : QObject(parent),
      m_socket(socket),
      m_limits(limits),
      m_bodyLimit(std::move(bodyLimit)),
      m_handler(std::move(handler)),
      m_upgradeCheck(std::move(upgradeCheck)),
      m_adopt(std::move(adopt)) {
  socket->setParent(this);
  connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
  connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::feedBody);
  // The socket is a child of this object and is the sender here, so deletion is deferred until its
  // signal has returned.
  connect(socket, &QTcpSocket::disconnected, this, [this] {
    m_phase = Phase::Closed;
    deleteLater();
  });
  // Bytes that came before the connects above raise no new readyRead, so one look at the socket is
  // queued.
  QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

void HttpConnection::onReadyRead() {
  if (!m_socket) return;
  for (;;) {
    switch (m_phase) {
      case Phase::Closed:
      case Phase::Waiting:
        return;
      case Phase::Head: {
        // A transaction from the first byte of a request lets a websocket handshake be
        // handed on unread.
        if (m_buffer.isEmpty() && !m_inTransaction) {
          m_socket->startTransaction();
          m_inTransaction = true;
        }
        m_buffer += m_socket->readAll();
        if (!parseHead()) return;
        break;
      }
      case Phase::Body: {
        m_buffer += m_socket->readAll();
        // A request without a body passes here too: with a length of 0 the test fails at once and
        // the handler runs in the same pass.
        if (m_buffer.size() < m_bodyLength) return;
        m_request.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
        finishRequest();
        break;
      }
      case Phase::Drain: {
        // The head's read may already have taken part of the body. With 100 bytes to drop, 30 in
        // m_buffer and 50 on the socket, 80 are dropped and 20 are left for the next readyRead.
        // Anything beyond the body stays buffered as the next request.
        m_buffer += m_socket->read(m_drainLeft);
        const qint64 take = std::min<qint64>(m_buffer.size(), m_drainLeft);
        m_buffer.remove(0, take);
        m_drainLeft -= take;
        if (m_drainLeft > 0) return;
        respond(plainError(413), !m_keepAlive);
        break;
      }
    }
  }
}

bool HttpConnection::parseHead() {
  // The one request parser of the product reads the head; the stand-in keeps its own body
  // rules (no chunked bodies, limits per endpoint) and the websocket hand-over.
  HttpRequestParser parser(HttpRequestParser::Limits{m_limits.maxHeaderBytes, 100});
  parser.feed(m_buffer);
  const HttpRequestParser::Status status = parser.readHead();
  if (status == HttpRequestParser::Status::needMore) return false;
  if (status == HttpRequestParser::Status::headTooLarge) {
    respond(plainError(431), true);
    return false;
  }
  const HttpHead &head = parser.head();
  m_request = HttpRequest{};
  m_keepAlive = head.keepAlive();
  // Only targets that start with a slash are served; "*" or a full URL gets 400. Errors found in
  // the head close the connection whatever the client asked for.
  if (status != HttpRequestParser::Status::ready || !head.target.startsWith('/')) {
    respond(plainError(400), true);
    return false;
  }
  // The parser got a copy of m_buffer, so the head's length is what it used up: 120 bytes buffered
  // with 20 left over make a head of 100.
  const qsizetype headBytes = m_buffer.size() - parser.takeBuffered().size();
  m_request.method = head.method;
  const QByteArray target = head.target;
  const qsizetype q = target.indexOf('?');
  // "/a%20b?x=1" gives the path "a b" and the query "x=1".
  m_request.path = QUrl::fromPercentEncoding(target.left(q < 0 ? target.size() : q)).mid(1);
  if (q >= 0) m_request.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
  for (const auto &[name, value] : head.headers) {
    m_request.headers.insert(name, value);
    m_request.headerList.append({name, value});
  }

  if (m_request.header("upgrade").toLower() == "websocket") {
    HttpResponse refusal = plainError(400);
    // The hand-over needs the transaction, since only a rollback can put the handshake back on the
    // socket. If the request began with bytes left in m_buffer there is none, so the check is not
    // asked and the answer is 400.
    if (m_inTransaction && m_upgradeCheck(m_request, &refusal)) {
      m_socket->rollbackTransaction();
      m_inTransaction = false;
      QTcpSocket *socket = m_socket;
      socket->disconnect(this);
      m_socket = nullptr;
      m_phase = Phase::Closed;
      // The socket is still a child of this object, so the adopter must give it another parent
      // before the deferred deletion runs, or it is destroyed as well.
      m_adopt(socket);
      deleteLater();
      return false;
    }
    if (m_inTransaction) m_socket->commitTransaction();
    m_inTransaction = false;
    respond(refusal, true);
    return false;
  }
  if (m_inTransaction) m_socket->commitTransaction();
  m_inTransaction = false;
  m_buffer.remove(0, headBytes);
  startBody();
  // True when a body is to be read or drained, which tells onReadyRead to go on with its loop.
  return m_phase != Phase::Closed && m_phase != Phase::Waiting;
}

void HttpConnection::startBody() {
  if (m_request.headers.contains("transfer-encoding")) {
    respond(plainError(411), true);
    return;
  }
  qint64 length = 0;
  const QByteArray text = m_request.header("content-length");
  if (!text.isEmpty()) {
    bool ok = false;
    // 15 digits always fit a qint64; longer text is refused with 400, like a negative or malformed
    // number. A missing header counts as 0.
    length = text.size() <= 15 ? text.toLongLong(&ok) : -1;
    if (!ok || length < 0) {
      respond(plainError(400), true);
      return;
    }
  }
  // A body over the endpoint's limit but within maxDrainBytes is read and dropped before the 413,
  // because closing with unread input can reset the connection and lose the answer. A larger one
  // is refused at once.
  if (length > m_bodyLimit(m_request)) {
    if (length > m_limits.maxDrainBytes) {
      respond(plainError(413), true);
      return;
    }
    m_drainLeft = length;
    m_phase = Phase::Drain;
    return;
  }
  m_bodyLength = length;
  m_phase = Phase::Body;
}

void HttpConnection::finishRequest() {
  HttpResponse response;
  try {
    response = m_handler(m_request);
  } catch (const std::exception &) {
    // A handler fault must not take the service down with it.
    response = plainError(500);
  }
  respond(response, !m_keepAlive);
}

void HttpConnection::respond(const HttpResponse &response, bool close) {
  // A stalled answer is never written: the connection stays in Waiting until the client
  // disconnects.
  if (response.stall) {
    m_phase = Phase::Waiting;
    return;
  }
  if (response.delayMs > 0) {
    m_phase = Phase::Waiting;
    QTimer::singleShot(response.delayMs, this, [this, response, close] { writeResponse(response, close); });
    return;
  }
  writeResponse(response, close);
}

void HttpConnection::writePieces(const HttpResponse &response, bool close) {
  if (!m_socket) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
  for (const auto &[name, value] : response.headers) head += name + ": " + value + "\r\n";
  if (response.chunked) {
    head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  } else {
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
  }
  m_socket->write(head);
  m_phase = Phase::Waiting;
  const qsizetype size = response.body.size();
  const int pieces = std::max(1, response.pieces);
  for (int i = 0; i < pieces; ++i) {
    // Piece numbers start at 0. With 4 pieces and a limit of 1, pieces 0 and 1 are sent; a stall
    // then leaves the connection open, while a drop closes it with the body incomplete.
    if (response.stallAfterPiece >= 0 && i > response.stallAfterPiece) break;
    if (response.dropAfterPiece >= 0 && i > response.dropAfterPiece) break;
    // Multiplying before dividing spreads the remainder: 10 bytes in 3 pieces are cut at 0, 3, 6
    // and 10.
    const qsizetype from = size * i / pieces;
    const qsizetype to = size * (i + 1) / pieces;
    QByteArray piece = response.body.mid(from, to - from);
    const bool last = i == pieces - 1 || i == response.dropAfterPiece;
    if (response.chunked) {
      // An empty piece gets no chunk of its own, since a chunk of size 0 ends the body.
      if (!piece.isEmpty()) piece = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
      if (i == pieces - 1) piece += "0\r\n\r\n";
    }
    QTimer::singleShot(response.pieceDelayMs * i, this, [this, piece, last, close] {
      QTcpSocket *socket = m_socket.data();
      if (!socket) return;
      socket->write(piece);
      if (last) {
        m_phase = Phase::Closed;
        socket->disconnectFromHost();
      }
    });
  }
  Q_UNUSED(close);
}

void HttpConnection::writeResponse(const HttpResponse &response, bool close) {
  if (!m_socket) return;
  if (response.pieces > 0) {
    writePieces(response, close);
    return;
  }
  QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
  if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
  for (const auto &[name, value] : response.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
  out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  // A long body goes out as the socket drains, so serving a model of hundreds of
  // megabytes does not copy it whole into the socket's buffer first.
  if (response.body.size() > kFedBodyBytes) {
    m_socket->write(out);
    m_bodyLeft = response.body;
    m_bodyAt = 0;
    m_closeAfterBody = close;
    m_phase = Phase::Waiting;
    feedBody();
    return;
  }
  out += response.body;
  m_socket->write(out);
  endResponse(close);
}

void HttpConnection::feedBody() {
  QTcpSocket *socket = m_socket.data();
  if (!socket || m_bodyLeft.isEmpty()) return;
  // Writing goes on while less than 4 MiB is pending and adds at most 4 MiB, so the socket's
  // buffer stays below 8 MiB. bytesWritten calls this again for the rest.
  while (m_bodyAt < m_bodyLeft.size() && socket->bytesToWrite() < kFedBodyBytes) {
    const qsizetype n = std::min(kFedBodyBytes, m_bodyLeft.size() - m_bodyAt);
    socket->write(m_bodyLeft.constData() + m_bodyAt, n);
    m_bodyAt += n;
  }
  if (m_bodyAt < m_bodyLeft.size()) return;
  // Cleared before the response ends, so that later bytesWritten signals return at the top and do
  // not end it a second time.
  m_bodyLeft = QByteArray();
  m_bodyAt = 0;
  endResponse(m_closeAfterBody);
}

void HttpConnection::endResponse(bool close) {
  QTcpSocket *socket = m_socket.data();
  if (!socket) return;
  if (close) {
    m_phase = Phase::Closed;
    socket->disconnectFromHost();
    return;
  }
  m_phase = Phase::Head;
  // Input that arrived during Waiting has already raised its readyRead, so without this call a
  // request sent early could lie unanswered.
  if (!m_buffer.isEmpty() || socket->bytesAvailable() > 0)
    QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

}  // namespace tuvo::standin
