#pragma once

// A small HTTP/1.1 server side for the stand-in service: one request at a time per
// connection, Content-Length bodies only, and every size bounded before it is read.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <utility>

#include <functional>

class QTcpSocket;

namespace tuvo::standin {

struct HttpRequest {
  QByteArray method;
  QString path;  // without the leading slash and the query
  QUrlQuery query;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QList<std::pair<QByteArray, QByteArray>> headerList;  // as sent, in order, names in lower case
  QByteArray body;

  [[nodiscard]] QByteArray header(const QByteArray &name) const { return headers.value(name); }
};

struct HttpResponse {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  int delayMs = 0;
  bool stall = false;  // never answered; the connection stays open until the peer gives up
  // The body in this many pieces, pieceDelayMs apart; with stallAfterPiece >= 0 nothing comes
  // after that piece although the announced length is the whole body's.
  int pieces = 0;
  int pieceDelayMs = 0;
  int stallAfterPiece = -1;
  // With dropAfterPiece >= 0 the connection is closed after that piece, short of the length.
  int dropAfterPiece = -1;
  // The pieces go out as chunks of a chunked body, with no length announced; a stall leaves
  // out the last chunk.
  bool chunked = false;
  QList<std::pair<QByteArray, QByteArray>> headers{};  // added to the head as they are
};

class HttpConnection : public QObject {
  Q_OBJECT
public:
  struct Limits {
    qsizetype maxHeaderBytes = 32 * 1024;
    // Bodies above the limit are read and thrown away up to this size, so the client still
    // sees the 413 instead of a reset; beyond it the connection is closed.
    qint64 maxDrainBytes = 64 * 1024 * 1024;
  };
  // Body limit for a request, decided from its method and path before the body is read.
  using BodyLimit = std::function<qint64(const HttpRequest &)>;
  using Handler = std::function<HttpResponse(const HttpRequest &)>;
  // Decides on a websocket upgrade: true to accept, else fills the refusal.
  using UpgradeCheck = std::function<bool(const HttpRequest &, HttpResponse *refusal)>;
  // Takes the socket with the untouched handshake bytes still to be read.
  using Adopt = std::function<void(QTcpSocket *)>;

  HttpConnection(QTcpSocket *socket, Limits limits, BodyLimit bodyLimit, Handler handler, UpgradeCheck upgradeCheck,
                 Adopt adopt, QObject *parent);

private:
  void onReadyRead();
  // False when the request ended the connection or left it.
  bool parseHead();
  void startBody();
  void finishRequest();
  void respond(const HttpResponse &response, bool close);
  void writeResponse(const HttpResponse &response, bool close);
  void writePieces(const HttpResponse &response, bool close);
  // Hands the socket the rest of a long body as it drains, then ends the response.
  void feedBody();
  void endResponse(bool close);

  enum class Phase { Head, Body, Drain, Waiting, Closed };
  QPointer<QTcpSocket> m_socket;
  Limits m_limits;
  BodyLimit m_bodyLimit;
  Handler m_handler;
  UpgradeCheck m_upgradeCheck;
  Adopt m_adopt;
  Phase m_phase = Phase::Head;
  QByteArray m_buffer;
  bool m_inTransaction = false;
  HttpRequest m_request;
  qint64 m_bodyLength = 0;
  qint64 m_drainLeft = 0;
  bool m_keepAlive = true;
  QByteArray m_bodyLeft;  // of a long body, what the socket has not taken yet
  qsizetype m_bodyAt = 0;
  bool m_closeAfterBody = false;
};

[[nodiscard]] QByteArray reasonPhrase(int status);

}  // namespace tuvo::standin
