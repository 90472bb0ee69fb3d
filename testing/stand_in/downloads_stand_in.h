#pragma once

// A loopback stand-in for the download host, the service host's changelog and the two
// exchange-rate services, on the stand-in's HTTP layer. Each path answers what a test put
// there (404 otherwise), with the fault modes the clients must survive, and every request
// is logged.
#include "testing/stand_in/http_connection.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

class QTcpServer;

namespace tuvo::standin {

class DownloadsStandIn : public QObject {
  Q_OBJECT
public:
  // The paths it knows, as requested.
  static constexpr char kManifest[] = "/latest-linux.json";
  static constexpr char kChangelog[] = "/changelog.json";
  static constexpr char kChangelogPage[] = "/changelog";
  static constexpr char kFrankfurter[] = "/v2/rates?base=USD";
  static constexpr char kExchangeRateApi[] = "/v6/latest/USD";

  explicit DownloadsStandIn(QObject *parent = nullptr);
  ~DownloadsStandIn() override;

  bool listen(quint16 port = 0);
  [[nodiscard]] quint16 port() const;
  [[nodiscard]] QUrl baseUrl() const;

  void serve(const QString &path, QByteArray body, int status = 200);
  // Fault modes: a status with a small error body, a body that is not JSON, an answer that
  // comes late, and a body of `bytes` bytes (JSON white space around an empty object).
  void failWith(const QString &path, int status);
  void serveBadJson(const QString &path);
  void delay(const QString &path, int ms);
  void serveOversized(const QString &path, qint64 bytes);

  // "GET /latest-linux.json", in the order they came.
  [[nodiscard]] const QStringList &requestLog() const { return m_log; }
  [[nodiscard]] int requestCount(const QString &path) const;

private:
  HttpResponse handle(const HttpRequest &request);

  QTcpServer *m_tcp = nullptr;
  QHash<QString, HttpResponse> m_responses;
  QStringList m_log;
};

}  // namespace tuvo::standin
