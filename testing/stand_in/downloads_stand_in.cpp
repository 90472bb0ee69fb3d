/*
 * Answers GET requests on a loopback port from a table that maps a path with its query to a
 * prepared response. The constructor gives each accepted socket an HttpConnection child, which
 * calls handle() with the parsed request. serve() and the fault modes just edit the table, so a
 * change counts from the next request on.
 */
#include "testing/stand_in/downloads_stand_in.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace tuvo::standin {

namespace {

// The request as a client wrote it: path with its leading slash and the query.
QString downloadsRequestKey(const HttpRequest &request) {
  // HttpRequest keeps the path without its slash: "v2/rates" with the query "base=USD" becomes
  // "/v2/rates?base=USD", the form the table is keyed by.
  QString key = u"/"_qs + request.path;
  const QString query = request.query.toString(QUrl::FullyEncoded);
  if (!query.isEmpty()) key += u"?"_qs + query;
  return key;
}

}  // namespace

DownloadsStandIn::DownloadsStandIn(QObject *parent) : QObject(parent), m_tcp(new QTcpServer(this)) {
  connect(m_tcp, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
      new HttpConnection(
          socket, HttpConnection::Limits{}, [](const HttpRequest &) { return qint64(64 * 1024); },
          [this](const HttpRequest &r) { return handle(r); },
          [](const HttpRequest &, HttpResponse *refusal) {
            refusal->status = 404;
            return false;
          },
          [](QTcpSocket *s) { s->deleteLater(); }, this);
    }
  });
}

DownloadsStandIn::~DownloadsStandIn() {
  // The connections' handlers use m_responses and m_log, so they are deleted here, while those
  // members still exist, and not later by QObject's destructor.
  m_tcp->close();
  qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

bool DownloadsStandIn::listen(quint16 port) {
  return m_tcp->listen(QHostAddress::LocalHost, port);
}

quint16 DownloadsStandIn::port() const {
  return m_tcp->serverPort();
}

QUrl DownloadsStandIn::baseUrl() const {
  return QUrl(u"http://127.0.0.1:%1/"_qs.arg(port()));
}

void DownloadsStandIn::serve(const QString &path, QByteArray body, int status) {
  HttpResponse r;
  r.status = status;
  r.body = std::move(body);
  if (path == QLatin1StringView(kChangelogPage)) r.contentType = "text/html";
  m_responses.insert(path, r);
}

void DownloadsStandIn::failWith(const QString &path, int status) {
  serve(path, R"({"error":"stand-in fault"})", status);
}

void DownloadsStandIn::serveBadJson(const QString &path) {
  serve(path, "{\"version\": \"1.5.0\", ");
}

void DownloadsStandIn::delay(const QString &path, int ms) {
  // Call this after serve(), which replaces the whole entry and with it the delay.
  m_responses[path].delayMs = ms;
}

void DownloadsStandIn::serveOversized(const QString &path, qint64 bytes) {
  QByteArray body(bytes, ' ');
  // The spaces lie between the braces, so 5 bytes give "{   }", still valid JSON.
  body[0] = '{';
  body[bytes - 1] = '}';
  serve(path, body);
}

int DownloadsStandIn::requestCount(const QString &path) const {
  return static_cast<int>(m_log.count(u"GET "_qs + path));
}

HttpResponse DownloadsStandIn::handle(const HttpRequest &request) {
  const QString key = downloadsRequestKey(request);
  // Logged before the method check, so a request refused with 405 is in the log too.
  m_log.append(QString::fromLatin1(request.method) + u" "_qs + key);
  if (request.method != "GET") {
    HttpResponse refused;
    refused.status = 405;
    return refused;
  }
  const auto it = m_responses.constFind(key);
  if (it == m_responses.constEnd()) {
    HttpResponse missing;
    missing.status = 404;
    missing.body = R"({"error":"not found"})";
    return missing;
  }
  return *it;
}

}  // namespace tuvo::standin
