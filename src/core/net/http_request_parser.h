#pragma once

// The server side of HTTP/1.1 requests, fed as bytes arrive: the head, then the body piece by
// piece (Content-Length or chunked), so a caller can refuse at the declared length and time
// each wait. Every size is bounded before it is kept.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <utility>

namespace tuvo {

struct HttpHead {
  QByteArray method;
  QByteArray target;   // as sent: path and query
  QByteArray version;  // "HTTP/1.1"
  QList<std::pair<QByteArray, QByteArray>> headers;  // names lower-cased, values trimmed, in order
  std::optional<qint64> contentLength;
  bool chunked = false;

  // The first value of the header, or none.
  [[nodiscard]] std::optional<QByteArray> header(QByteArrayView lowerName) const;
  [[nodiscard]] QByteArray path() const;  // the target without its query
  // HTTP/1.1 keeps the connection unless "connection: close"; 1.0 only with "keep-alive".
  [[nodiscard]] bool keepAlive() const;
};

class HttpRequestParser {
public:
  struct Limits {
    qsizetype maxHeadBytes = 32 * 1024;
    int maxHeaderLines = 100;
  };
  enum class Status { needMore, ready, headTooLarge, malformed };

  HttpRequestParser() = default;
  explicit HttpRequestParser(Limits limits) : m_limits(limits) {}

  void feed(QByteArrayView bytes) { m_buffer.append(bytes.data(), bytes.size()); }
  [[nodiscard]] bool hasBufferedBytes() const { return !m_buffer.isEmpty(); }

  // ready once the whole head is in; then head() holds it.
  Status readHead();
  [[nodiscard]] const HttpHead &head() const { return m_head; }

  // The next piece of the body that has arrived (ready with a non-empty piece), needMore, or
  // ready with an empty piece once the body has ended (bodyDone()).
  Status readBodyPiece(QByteArray &piece);
  [[nodiscard]] bool bodyDone() const { return m_phase == Phase::done; }

  // Forgets the request; bytes of a following one stay buffered.
  void nextMessage();

private:
  enum class Phase { head, sized, chunkSize, chunkData, chunkEnd, trailers, done, failed };
  Status fail(Status why);

  Limits m_limits;
  QByteArray m_buffer;
  HttpHead m_head;
  Phase m_phase = Phase::head;
  qint64 m_left = 0;  // of the sized body or the current chunk
  int m_trailerLines = 0;
};

}  // namespace tuvo
