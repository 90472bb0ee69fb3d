#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace tuvo {

// One GET with no extra headers: an answer with its status and body, or the reason there
// was none (time-out, network, or a body above the cap, which is not read further).
struct BoundedReply {
  int status = 0;
  QByteArray body;
  std::optional<QString> error;
};

inline constexpr qint64 kSmallBodyCap = 1024 * 1024;
inline constexpr qint64 kChangelogBodyCap = 4 * 1024 * 1024;

// Ends on the thread of `client`; the whole exchange is abandoned after `deadline`.
[[nodiscard]] QFuture<BoundedReply> boundedGet(QNetworkAccessManager &client, const QUrl &url, qint64 maxBodyBytes,
                                               std::chrono::milliseconds deadline);

}  // namespace tuvo
