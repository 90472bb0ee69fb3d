/*
 * Runs a loopback HTTP server that gives out byte arrays held in memory and damages them on
 * request. Each accepted socket goes to an HttpConnection, which calls handle() back for a parsed
 * request. handle() logs the request, looks its path up in the table that serve() and setFault()
 * fill, and describes the answer as an HttpResponse. Pacing, stalls and dropped bodies are only
 * set as fields there; the connection layer carries them out.
 */
#include "testing/stand_in/model_mirror_stand_in.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace tuvo::standin {

namespace {

// The start of "bytes=N-", or -1 when the header is missing or not of that form.
qint64 mirrorRangeStart(const QByteArray &header) {
  // Only the open-ended form counts: "bytes=0-99" does not end in a dash, so it gives -1 and the
  // whole file is sent.
  if (!header.startsWith("bytes=") || !header.endsWith('-')) return -1;
  bool ok = false;
  // Cuts off the 6 characters of "bytes=" and the closing dash: "bytes=100-" has 10 characters, so
  // mid(6, 3) is "100". For "bytes=-" the middle is empty and the conversion fails.
  const qint64 start = header.mid(6, header.size() - 7).toLongLong(&ok);
  return ok && start >= 0 ? start : -1;
}

}  // namespace

ModelMirrorStandIn::ModelMirrorStandIn(QObject *parent) : QObject(parent), m_tcp(new QTcpServer(this)) {
  connect(m_tcp, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
      new HttpConnection(
          socket, HttpConnection::Limits{}, [](const HttpRequest &) { return qint64(0); },
          [this](const HttpRequest &r) { return handle(r); },
          [](const HttpRequest &, HttpResponse *refusal) {
            refusal->status = 404;
            return false;
          },
          [](QTcpSocket *s) { s->deleteLater(); }, this);
    }
  });
}

ModelMirrorStandIn::~ModelMirrorStandIn() {
  m_tcp->close();
  // The connections hold callbacks into this object. As plain children they would be deleted by
  // the QObject base, after m_files and m_log are gone, so they go first.
  qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

bool ModelMirrorStandIn::listen(quint16 port) {
  return m_tcp->listen(QHostAddress::LocalHost, port);
}

quint16 ModelMirrorStandIn::port() const {
  return m_tcp->serverPort();
}

QString ModelMirrorStandIn::urlOf(const QString &path) const {
  return u"http://127.0.0.1:%1/%2"_qs.arg(port()).arg(path);
}

void ModelMirrorStandIn::serve(const QString &path, QByteArray bytes) {
  // Replaces the bytes only; a fault set earlier for the path stays until setFault() or reset().
  m_files[path].bytes = std::move(bytes);
}

void ModelMirrorStandIn::setFault(const QString &path, Fault fault, int value) {
  // Creates the entry if need be, so a path with a fault but no bytes is found and is not answered
  // 404.
  Entry &e = m_files[path];
  e.fault = fault;
  e.value = value;
}

void ModelMirrorStandIn::setPacing(int pieces, int delayMs) {
  m_pieces = pieces;
  m_pieceDelayMs = delayMs;
}

void ModelMirrorStandIn::reset() {
  m_files.clear();
  m_log.clear();
  m_pieces = 0;
  m_pieceDelayMs = 0;
}

int ModelMirrorStandIn::requestCount(const QString &path) const {
  int n = 0;
  // The space after the path keeps a count for "a" from taking in "ab" or "a/b".
  for (const QString &line : m_log)
    if (line.startsWith(u"GET /"_qs + path + u' ')) ++n;
  return n;
}

HttpResponse ModelMirrorStandIn::handle(const HttpRequest &request) {
  const QByteArray range = request.header("range");
  // Logged before any check, so refused requests show up in the log too.
  m_log.append(QString::fromLatin1(request.method) + u" /"_qs + request.path + u" range="_qs +
               QString::fromLatin1(range));
  HttpResponse r;
  r.contentType = "application/octet-stream";
  r.pieces = m_pieces;
  r.pieceDelayMs = m_pieceDelayMs;
  const auto it = m_files.constFind(request.path);
  if (request.method != "GET" || it == m_files.constEnd()) {
    r.status = request.method != "GET" ? 405 : 404;
    r.body = "not here";
    r.pieces = 0;
    return r;
  }
  const Entry &e = *it;
  QByteArray bytes = e.bytes;
  switch (e.fault) {
    case Fault::none:
    case Fault::ignoreRange:
    case Fault::stall:
    case Fault::dropBody: break;
    // Added before the range is cut: with a 100-byte file and value 5, "bytes=100-" gets a 206
    // with the 5 extra bytes. A value of 0 still adds one.
    case Fault::extraBytes: bytes += QByteArray(std::max(1, e.value), 'x'); break;
    case Fault::corrupt:
      // The position is that of the whole file: of 10 bytes the one at index 5 changes, so a range
      // from 6 on arrives intact.
      if (!bytes.isEmpty()) bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
      break;
    case Fault::status:
      r.status = e.value;
      r.body = "refused";
      r.pieces = 0;
      return r;
  }
  const qint64 start = e.fault == Fault::ignoreRange ? -1 : mirrorRangeStart(range);
  // A start equal to the size is still a 206, with an empty body; a start beyond it falls through
  // to the whole file with 200.
  if (start >= 0 && start <= bytes.size()) {
    r.status = 206;
    r.body = bytes.mid(start);
  } else {
    r.body = bytes;
  }
  if (e.fault == Fault::stall) {
    // Replaces the piece count of setPacing() but keeps its delay. Pieces count from 0, so only
    // the first of four goes out.
    r.pieces = 4;
    r.stallAfterPiece = 0;
  } else if (e.fault == Fault::dropBody) {
    r.pieces = 2;
    r.dropAfterPiece = 0;
  }
  return r;
}

}  // namespace tuvo::standin
