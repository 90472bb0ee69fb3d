#pragma once

// A loopback stand-in for OpenRouter's API on the stand-in's HTTP layer: "key" accepts the
// keys it is told, "models" lists model ids, "chat/completions" answers in OpenRouter's
// shape. Each path can be given scripted replies (statuses, stalls, bodies in pieces), taken
// in order before the default; every request is kept as it came.
#include "testing/stand_in/http_connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <deque>

class QTcpServer;

namespace tuvo::standin {

class OpenRouterStandIn : public QObject {
  Q_OBJECT
public:
  explicit OpenRouterStandIn(QObject *parent = nullptr);
  ~OpenRouterStandIn() override;

  bool listen(quint16 port = 0);
  // "http://127.0.0.1:<port>/api/v1/": what the client resolves its paths against.
  [[nodiscard]] QString base() const;

  void acceptKey(const QString &key) { m_keys.insert(key); }
  void listModels(QStringList ids) { m_models = std::move(ids); }
  void setAnswer(QString text) { m_answer = std::move(text); }
  // The next request to `path` ("key", "models", "chat/completions") gets this instead.
  void script(const QString &path, HttpResponse response) { m_scripted[path].push_back(std::move(response)); }

  [[nodiscard]] const QList<HttpRequest> &requests() const { return m_requests; }
  [[nodiscard]] int requestCount(const QString &path) const;

private:
  HttpResponse handle(const HttpRequest &request);

  QTcpServer *m_tcp = nullptr;
  QSet<QString> m_keys;
  QStringList m_models;
  QString m_answer = QStringLiteral("An answer from your key.");
  QHash<QString, std::deque<HttpResponse>> m_scripted;
  QList<HttpRequest> m_requests;
};

}  // namespace tuvo::standin
