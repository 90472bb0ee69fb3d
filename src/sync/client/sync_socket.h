#pragma once

// The one websocket to the sync server ("sync/ws"): authenticates like the requests, pings
// while open, reconnects by itself after a growing randomised wait, sends JSON frames and
// hands every JSON object it receives to its listeners. Closed is final.
#include "account/crypto/sealed_box.h"
#include "core/json/json_value.h"
#include "core/time/scheduler.h"
#include "sync/client/sync_api_client.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <utility>

class QWebSocket;

namespace tuvo::sync {

enum class SocketEventKind { connected, disconnected, message };

struct SyncSocketEvent {
  SocketEventKind kind = SocketEventKind::connected;
  json::Object frame;  // message events only
};

inline constexpr qint64 kMaxSocketMessageBytes = SyncApiClient::kMaxJsonReplyBytes;

struct SyncSocketOptions {
  QUrl url;
  TokenSource tokenProvider;
  QList<std::pair<QByteArray, QByteArray>> headers;  // sent in this order, then authorization
  Scheduler *scheduler = nullptr;                      // the Qt scheduler when null
  std::function<double()> random;                      // uniform in [0, 1); the global generator when null
  std::chrono::milliseconds baseDelay{1000};
  std::chrono::milliseconds maxDelay{60000};
  std::chrono::milliseconds pingInterval{25000};
  std::chrono::milliseconds connectTimeout{20000};
  // A larger frame or message closes the connection: the server's frames are small JSON
  // objects, and nothing it sends may hold more memory than one JSON reply of the client.
  qint64 maxFrameBytes = kMaxSocketMessageBytes;
  qint64 maxMessageBytes = kMaxSocketMessageBytes;
};

class SyncSocket : public QObject {
  Q_OBJECT
public:
  explicit SyncSocket(SyncSocketOptions options, QObject *parent = nullptr);
  ~SyncSocket() override;

  [[nodiscard]] const QUrl &url() const { return m_options.url; }
  [[nodiscard]] bool isConnected() const { return m_connected; }
  [[nodiscard]] bool isClosed() const { return m_closed; }
  [[nodiscard]] int attempt() const { return m_attempt; }

  void start();
  // Opens a connection when started, not closed and without one.
  QCoro::Task<void> connectSocket();
  // True when the frame was handed to the open connection.
  bool send(const json::Object &frame);
  bool sendPresence(const QString &spaceId, bool active, const crypto::SealedBox &payload);
  void close();
  void reconnectLater();
  // The network came back: the waiting attempt is made now, and the waits start again from
  // the shortest.
  void reconnectNow();

  // The wait before attempt n (0-based), before the random factor.
  [[nodiscard]] static std::chrono::milliseconds baseDelayFor(int n, std::chrono::milliseconds base,
                                                              std::chrono::milliseconds max);

signals:
  void socketEvent(const tuvo::sync::SyncSocketEvent &event);

private:
  void watchAnswerHead(QWebSocket *ws);
  void onOpened(QWebSocket *ws);
  void onFailed(QWebSocket *ws, const QString &error);
  void onLost(QWebSocket *ws);
  void onText(const QString &text);
  void reportDisconnected();
  void dropChannel();

  SyncSocketOptions m_options;
  Scheduler *m_scheduler;
  int m_attempt = 0;
  bool m_started = false;
  bool m_closed = false;
  bool m_connected = false;
  bool m_disconnectReported = false;
  bool m_connecting = false;
  QPointer<QWebSocket> m_channel;
  QPointer<QWebSocket> m_pending;
  TimerHandle m_retryTimer;
  TimerHandle m_handshakeTimer;
  TimerHandle m_pingTimer;
};

}  // namespace tuvo::sync
