/*
 * Answers a small part of OpenRouter's API on loopback from values set beforehand. HttpConnection
 * parses each request and calls handle(), which records it, then takes the next scripted reply for
 * its path, and only without one computes the default answer. Accepted keys, model ids and the
 * answer text are plain members read at that moment, so a change applies from the next request on.
 */
#include "testing/stand_in/open_router_stand_in.h"

#include "core/json/json.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace tuvo::standin {

namespace {

constexpr auto kPrefix = "api/v1/";

HttpResponse jsonReply(int status, const json::Value &body) {
  HttpResponse response;
  response.status = status;
  response.body = json::encodeUtf8(body);
  return response;
}

}  // namespace

OpenRouterStandIn::OpenRouterStandIn(QObject *parent) : QObject(parent), m_tcp(new QTcpServer(this)) {
  connect(m_tcp, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket *socket = m_tcp->nextPendingConnection()) {
      new HttpConnection(
          socket, HttpConnection::Limits{}, [](const HttpRequest &) { return qint64(1024 * 1024); },
          [this](const HttpRequest &r) { return handle(r); },
          [](const HttpRequest &, HttpResponse *refusal) {
            refusal->status = 404;
            return false;
          },
          [](QTcpSocket *s) { s->deleteLater(); }, this);
    }
  });
}

OpenRouterStandIn::~OpenRouterStandIn() {
  m_tcp->close();
  // Deleted here, while the members that handle() uses through the captured pointer still exist;
  // the base class would delete these children only after them.
  qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

bool OpenRouterStandIn::listen(quint16 port) {
  return m_tcp->listen(QHostAddress::LocalHost, port);
}

QString OpenRouterStandIn::base() const {
  return u"http://127.0.0.1:%1/"_s.arg(m_tcp->serverPort()) + QString::fromLatin1(kPrefix);
}

int OpenRouterStandIn::requestCount(const QString &path) const {
  int n = 0;
  // Callers leave the prefix out, as in script(). The method and the status don't matter: a
  // refused POST to "key" counts like a good GET.
  for (const HttpRequest &r : m_requests) n += r.path == QString::fromLatin1(kPrefix) + path ? 1 : 0;
  return n;
}

HttpResponse OpenRouterStandIn::handle(const HttpRequest &request) {
  // Kept before anything is decided, so requests that end in 404 or 401 or take a scripted reply
  // are recorded as well.
  m_requests.append(request);
  const QString prefix = QString::fromLatin1(kPrefix);
  if (!request.path.startsWith(prefix)) return jsonReply(404, json::Object{{u"error"_s, u"not found"_s}});
  const QString path = request.path.mid(prefix.size());
  // Scripted replies come before the checks of method and key, so a scripted 200 for "key" is
  // given even for an unknown key. A used-up queue stays in the hash, hence the test for empty
  // before front() is read.
  if (auto scripted = m_scripted.find(path); scripted != m_scripted.end() && !scripted->empty()) {
    HttpResponse response = std::move(scripted->front());
    scripted->pop_front();
    return response;
  }
  const QByteArray auth = request.header("authorization");
  // Without a "Bearer " header the key is empty and is looked up like any other. The 7 is the
  // length of that word with its space.
  const QString key = auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
  if (path == u"key"_s && request.method == "GET") {
    if (!m_keys.contains(key)) return jsonReply(401, json::Object{{u"error"_s, u"No auth credentials found"_s}});
    return jsonReply(200, json::Object{{u"data"_s, json::Object{{u"label"_s, u"sk-or-v1-…"_s}}}});
  }
  // The model list needs no key, unlike the other two paths.
  if (path == u"models"_s && request.method == "GET") {
    json::Array data;
    for (const QString &id : std::as_const(m_models)) data.append(json::Object{{u"id"_s, id}, {u"name"_s, id}});
    return jsonReply(200, json::Object{{u"data"_s, data}});
  }
  if (path == u"chat/completions"_s && request.method == "POST") {
    if (!m_keys.contains(key)) return jsonReply(401, json::Object{{u"error"_s, u"No auth credentials found"_s}});
    // The request's body is not read: the same m_answer comes back whatever was asked.
    const json::Object message{{u"role"_s, u"assistant"_s}, {u"content"_s, m_answer}};
    return jsonReply(200,
                     json::Object{{u"id"_s, u"gen-1"_s},
                                  {u"choices"_s, json::Array{json::Object{{u"index"_s, 0}, {u"message"_s, message}}}}});
  }
  // A known path with another method ends here too, as 404 and not 405.
  return jsonReply(404, json::Object{{u"error"_s, u"not found"_s}});
}

}  // namespace tuvo::standin
