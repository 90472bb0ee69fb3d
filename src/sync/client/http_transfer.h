#pragma once

// One HTTP exchange with the limits the service clients need: a time-out on the arrival of
// the reply headers, a stall watchdog restarted by every piece that moves, an optional
// deadline over the whole exchange, a cap on the reply body, and uploads streamed in fixed
// pieces with a progress report after each.
#include <QByteArray>
#include <QList>
#include <QString>

#include "core/json/json_value.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkRequest;

namespace tuvo::sync {

struct TransferLimits {
  // Zero: no separate limit on the headers (the watchdog runs from the start instead).
  std::chrono::milliseconds headerTimeout{0};
  std::chrono::milliseconds stallTimeout{30000};
  // Zero: none. Otherwise the whole exchange, body included, ends by then (End::timedOut), so
  // a body that trickles in just fast enough for the watchdog still cannot hold the caller.
  std::chrono::milliseconds deadline{0};
  // Larger bodies are refused (also when announced by Content-Length); -1: no cap.
  qint64 maxBodyBytes = -1;
  // The body is read and thrown away (storage answers nobody looks at).
  bool discardBody = false;
  // Bodies of answers of 400 and more are read and thrown away, whatever their size.
  bool discardErrorBodies = false;
};

struct TransferResult {
  enum class End { done, timedOut, stalled, tooLarge, failed };
  End end = End::failed;
  int status = 0;
  QByteArray body;
  QString errorText;  // the transport's own words, for End::failed
  QList<std::pair<QByteArray, QByteArray>> headers{};  // of the reply, names in lower case

  // The first header of that lower-case name; empty when there is none.
  [[nodiscard]] QByteArray header(const QByteArray &name) const {
    for (const auto &[n, v] : headers) {
      if (n == name) return v;
    }
    return {};
  }
};

struct UploadBody {
  QByteArray bytes;
  qint64 pieceBytes = 65536;
  // Bytes handed over so far; called after each piece.
  std::function<void(qint64 sent, qint64 total)> onPiece;
};

// The reply body as a JSON object: empty is {}, another JSON value is {}, and text that is
// not UTF-8 JSON is nothing.
[[nodiscard]] std::optional<json::Object> decodeReplyObject(const QByteArray &body);

// The request cores' reading of a transfer that did not end with an answer.
void throwUnlessAnswered(const TransferResult &result);

// `body` is sent as it is; `upload` streams instead (one of the two at most).
[[nodiscard]] QCoro::Task<TransferResult> runTransfer(QNetworkAccessManager &nam, QNetworkRequest request,
                                                      QByteArray method, std::optional<QByteArray> body,
                                                      std::optional<UploadBody> upload, TransferLimits limits);

}  // namespace tuvo::sync
