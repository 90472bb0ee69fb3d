#include "testing/stand_in/scripted_client.h"

#include "testing/stand_in/service.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tuvo::standin::testing {

namespace {

// Runs the event loop in slices of 5 ms and tests the condition between them, so a server living
// in the same thread can answer meanwhile. A condition that already holds returns at once, without
// handling events; the time-out can be overrun by about one slice.
void spinUntil(const std::function<bool()> &done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < timeoutMs) {
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

}  // namespace

ScriptedClient::ScriptedClient(QUrl base, QString deviceId) : device(std::move(deviceId)), m_base(std::move(base)) {}

Reply ScriptedClient::rawCall(const QByteArray &method, const QUrl &target, const QByteArray &body,
                              const QMap<QByteArray, QByteArray> &headers) {
  QNetworkRequest request(target);
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) request.setRawHeader(it.key(), it.value());
  // A null body is not the same as an empty one here: only a GET with a null body takes the plain
  // get() path.
  QNetworkReply *reply =
      body.isNull() && method == "GET" ? m_nam.get(request) : m_nam.sendCustomRequest(request, method, body);
  bool finished = false;
  // Ties the lambda to this call: when the context dies on return, the connection goes with it and
  // nothing can write to the dead local.
  QObject context;
  QObject::connect(reply, &QNetworkReply::finished, &context, [&finished] { finished = true; });
  spinUntil([&] { return finished; }, timeoutMs);
  Reply out;
  if (!finished) {
    // abort() emits finished itself, so the handler is taken off first.
    QObject::disconnect(reply, nullptr, &context, nullptr);
    reply->abort();
    reply->deleteLater();
    return out;
  }
  // After a network failure the attribute is not set and converts to 0.
  out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  out.body = reply->readAll();
  reply->deleteLater();
  try {
    // A body that is not JSON is no failure of the call: the status and the raw bytes are still
    // given.
    out.json = json::parseUtf8(out.body);
  } catch (const json::ParseError &) {
  }
  // "error" wins over "code". The service's 401 for sync calls carries both, and gives
  // "unauthorized" here, not "UNAUTHORIZED".
  out.error = out.json[u"error"].toString(out.json[u"code"].toString());
  return out;
}

Reply ScriptedClient::call(const QByteArray &method, const QString &path, const std::optional<json::Value> &body) {
  QMap<QByteArray, QByteArray> headers;
  if (!token.isEmpty()) headers.insert("authorization", "Bearer " + token.toUtf8());
  headers.insert("accept", "application/json");
  if (syncHeaders) {
    headers.insert("x-veverized-device", device.toUtf8());
    headers.insert("x-veverized-protocol", protocol.toUtf8());
    headers.insert("x-veverized-key-generation", QByteArray::number(generation));
  }
  // Stays null when there is no body, which is what rawCall() tests for.
  QByteArray bytes;
  if (body) {
    headers.insert("content-type", "application/json");
    bytes = json::encodeUtf8(*body);
  }
  return rawCall(method, url(path), bytes, headers);
}

QString ScriptedClient::signIn(Service &service, const QString &email) {
  // Both sign-in calls go out without the device headers; the caller's setting is put back
  // afterwards.
  const bool sync = syncHeaders;
  syncHeaders = false;
  call("POST", u"api/auth/email-otp/send-verification-otp"_qs,
       json::Object{{u"email"_qs, email}, {u"type"_qs, u"sign-in"_qs}});
  // The code is read straight from the service object, so it must be the one that serves the base
  // address.
  const Reply r = call("POST", u"api/auth/sign-in/email-otp"_qs,
                       json::Object{{u"email"_qs, email}, {u"otp"_qs, service.latestCode(email)}});
  syncHeaders = sync;
  token = r.json[u"token"].toString();
  return r.json[u"user"][u"id"].toString();
}

SocketClient::SocketClient(const ScriptedClient &client, int timeoutMs) : m_ws(std::make_unique<QWebSocket>()) {
  QUrl target = client.url(u"sync/ws"_qs);
  target.setScheme(u"ws"_qs);
  QNetworkRequest request(target);
  request.setRawHeader("authorization", "Bearer " + client.token.toUtf8());
  request.setRawHeader("x-veverized-device", client.device.toUtf8());
  request.setRawHeader("x-veverized-protocol", client.protocol.toUtf8());
  request.setRawHeader("x-veverized-key-generation", QByteArray::number(client.generation));
  // Connected before open(), so no early frame is missed. Text that is not a JSON object is
  // dropped silently.
  QObject::connect(m_ws.get(), &QWebSocket::textMessageReceived, [this](const QString &text) {
    try {
      const json::Value v = json::parse(text);
      if (v.isObject()) m_frames.append(v.toObject());
    } catch (const json::ParseError &) {
    }
  });
  bool done = false;
  QObject context;
  // Success and failure both end the wait, so a refused upgrade doesn't use up the time-out.
  QObject::connect(m_ws.get(), &QWebSocket::connected, &context, [&done] { done = true; });
  QObject::connect(m_ws.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &context,
                   [&done] { done = true; });
  m_ws->open(request);
  spinUntil([&] { return done; }, timeoutMs);
}

SocketClient::~SocketClient() {
  // m_frames is declared after m_ws and so destroyed before it; the socket is shut while the list
  // its handler appends to still exists.
  m_ws->abort();
}

void SocketClient::send(const json::Object &frame) {
  m_ws->sendTextMessage(json::encode(frame));
}

json::Object SocketClient::take(const QString &t, int timeoutMs) {
  qsizetype found = -1;
  spinUntil(
      [&] {
        for (qsizetype i = 0; i < m_frames.size(); ++i)
          if (m_frames[i].value(u"t").toString() == t) {
            found = i;
            return true;
          }
        return false;
      },
      timeoutMs);
  if (found < 0) return {};
  const json::Object frame = m_frames[found];
  // Earlier frames of other kinds are lost: with a, b, c, b queued, taking b leaves c, b. A test
  // that needs them must take them in order of arrival.
  m_frames.remove(0, found + 1);
  return frame;
}

QList<json::Object> SocketClient::drain(int waitMs) {
  // The condition never holds, so this lasts the full time even if frames come at once.
  spinUntil([] { return false; }, waitMs);
  QList<json::Object> out;
  out.swap(m_frames);
  return out;
}

}  // namespace tuvo::standin::testing
