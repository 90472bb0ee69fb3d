#pragma once

// A loopback stand-in for the model mirrors, on the stand-in's HTTP layer: files served
// whole (200) or from "range: bytes=N-" (206), and per path the faults a download must
// survive. Every request is logged with its range header.
#include "testing/stand_in/http_connection.h"

#include <QHash>
#include <QStringList>
#include <QUrl>

class QTcpServer;

namespace tuvo::standin {

class ModelMirrorStandIn : public QObject {
  Q_OBJECT
public:
  enum class Fault {
    none,
    ignoreRange,  // answers 200 with the whole file to a range request
    extraBytes,   // sends `value` bytes more than the file
    stall,        // sends the head and the first quarter, then nothing
    dropBody,     // sends the head and half the body, then closes
    corrupt,      // flips one byte in the middle
    status,       // answers `value` with a short body
  };

  explicit ModelMirrorStandIn(QObject *parent = nullptr);
  ~ModelMirrorStandIn() override;

  bool listen(quint16 port = 0);
  [[nodiscard]] quint16 port() const;
  // "http://127.0.0.1:<port>/<path>"
  [[nodiscard]] QString urlOf(const QString &path) const;

  void serve(const QString &path, QByteArray bytes);
  void setFault(const QString &path, Fault fault, int value = 0);
  // Sends bodies in `pieces` pieces, `delayMs` apart (0 pieces: at once).
  void setPacing(int pieces, int delayMs);
  // Forgets every file, fault, pacing and logged request.
  void reset();

  // "GET /path range=bytes=N-" (range empty when none), in the order they came.
  [[nodiscard]] const QStringList &requestLog() const { return m_log; }
  [[nodiscard]] int requestCount(const QString &path) const;

private:
  HttpResponse handle(const HttpRequest &request);

  struct Entry {
    QByteArray bytes;
    Fault fault = Fault::none;
    int value = 0;
  };
  QTcpServer *m_tcp = nullptr;
  QHash<QString, Entry> m_files;
  QStringList m_log;
  int m_pieces = 0;
  int m_pieceDelayMs = 0;
};

}  // namespace tuvo::standin
