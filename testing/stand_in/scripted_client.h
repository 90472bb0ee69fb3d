#pragma once

// A small scripted client of the stand-in for its contract tests: blocking HTTP calls with
// the sync server's headers, and a websocket that queues the frames it receives.
#include "core/json/json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <memory>
#include <optional>

namespace tuvo::standin {
class Service;
}

namespace tuvo::standin::testing {

struct Reply {
  int status = 0;  // 0: no answer (time-out or network failure)
  QByteArray body;
  json::Value json;
  QString error;  // the reply's "error" or "code"
};

class ScriptedClient {
public:
  explicit ScriptedClient(QUrl base, QString device = u"device-a"_qs);

  QString token;
  QString device;
  QString protocol = u"7"_qs;
  qint64 generation = 1;
  bool syncHeaders = true;
  int timeoutMs = 5000;

  Reply call(const QByteArray &method, const QString &path, const std::optional<json::Value> &body = std::nullopt);
  Reply rawCall(const QByteArray &method, const QUrl &url, const QByteArray &body,
                const QMap<QByteArray, QByteArray> &headers = {});
  // Signs in with a one-time code through the test mailbox; gives the user id.
  QString signIn(Service &service, const QString &email);
  [[nodiscard]] QUrl url(const QString &path) const { return m_base.resolved(QUrl(path)); }

private:
  QUrl m_base;
  QNetworkAccessManager m_nam;
};

class SocketClient {
public:
  // Connects with the client's token and headers; check connected() afterwards.
  explicit SocketClient(const ScriptedClient &client, int timeoutMs = 5000);
  ~SocketClient();
  [[nodiscard]] bool connected() const { return m_ws->state() == QAbstractSocket::ConnectedState; }
  void send(const json::Object &frame);
  // The first queued frame of kind t (removed with all frames before it), waiting up to the
  // time-out; an empty object when none came.
  json::Object take(const QString &t, int timeoutMs = 5000);
  // Waits a little and gives every frame that arrived, clearing the queue.
  QList<json::Object> drain(int waitMs = 100);

private:
  std::unique_ptr<QWebSocket> m_ws;
  QList<json::Object> m_frames;
};

}  // namespace tuvo::standin::testing
