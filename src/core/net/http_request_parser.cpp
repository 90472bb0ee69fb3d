/*
 * Takes one request at a time off a growing byte buffer, steered by a phase that the methods
 * share. readHead() cuts off the head, checks it and picks the body phase from the framing
 * headers; readBodyPiece() then moves through the sized or chunk phases and hands out what has
 * arrived. nextMessage() goes back to the head phase and leaves the buffer alone, so it belongs
 * after bodyDone(). A failure is final: later reads answer malformed.
 */
#include "core/net/http_request_parser.h"

#include <limits>

namespace tuvo {

namespace {

// Counted without the CRLF. A longer size line, extensions included, is malformed even before its
// end has arrived.
constexpr qsizetype kMaxChunkLine = 1024;

bool isToken(QByteArrayView s) {
  if (s.isEmpty()) return false;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) return false;
  }
  return true;
}

std::optional<qint64> decimal(QByteArrayView s) {
  // Eighteen digits stay below the qint64 maximum of about 9.2e18, so the sum cannot overflow.
  if (s.isEmpty() || s.size() > 18) return std::nullopt;
  qint64 v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<qint64> hex(QByteArrayView s) {
  // Fifteen hex digits fill at most 60 bits, so the value stays positive in a qint64.
  if (s.isEmpty() || s.size() > 15) return std::nullopt;
  qint64 v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

// The name must be given in lower case: stored names are lower-cased and the comparison is exact.
std::optional<QByteArray> HttpHead::header(QByteArrayView lowerName) const {
  for (const auto &[name, value] : headers)
    if (name == lowerName) return value;
  return std::nullopt;
}

QByteArray HttpHead::path() const {
  const qsizetype q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

bool HttpHead::keepAlive() const {
  const QByteArray connection = header("connection").value_or(QByteArray()).toLower();
  if (version == "HTTP/1.0") return connection.contains("keep-alive");
  return !connection.contains("close");
}

HttpRequestParser::Status HttpRequestParser::fail(Status why) {
  m_phase = Phase::failed;
  return why;
}

HttpRequestParser::Status HttpRequestParser::readHead() {
  if (m_phase == Phase::failed) return Status::malformed;
  if (m_phase != Phase::head) return Status::ready;
  // Blank lines before a request are allowed and skipped.
  while (m_buffer.startsWith("\r\n")) m_buffer.remove(0, 2);
  const qsizetype end = m_buffer.indexOf("\r\n\r\n");
  if (end < 0) {
    // The limits hold for an unfinished head as well, or one without a blank line could grow the
    // buffer without end.
    if (m_buffer.size() > m_limits.maxHeadBytes || m_buffer.count('\n') > m_limits.maxHeaderLines)
      return fail(Status::headTooLarge);
    return Status::needMore;
  }
  if (end + 4 > m_limits.maxHeadBytes) return fail(Status::headTooLarge);
  QList<QByteArray> lines;
  // The last line's CRLF is the first half of the terminator, hence `<=`. For "GET /
  // HTTP/1.1\r\nA: b\r\n\r\n" end is 20: lines start at 0 and 16, then at becomes 22 and the loop
  // stops.
  for (qsizetype at = 0; at <= end;) {
    const qsizetype eol = m_buffer.indexOf("\r\n", at);
    lines.append(m_buffer.mid(at, eol - at));
    at = eol + 2;
    // The one extra is the request line.
    if (lines.size() > m_limits.maxHeaderLines + 1) return fail(Status::headTooLarge);
  }
  m_buffer.remove(0, end + 4);

  HttpHead head;
  // Splits at each single space, so a doubled space makes a fourth part and is refused.
  const QList<QByteArray> parts = lines[0].split(' ');
  if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty() ||
      (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0"))
    return fail(Status::malformed);
  head.method = parts[0];
  head.target = parts[1];
  head.version = parts[2];
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray &line = lines[i];
    // A bare line feed or carriage return inside a line would split it differently elsewhere.
    if (line.contains('\n') || line.contains('\r') || line.contains('\0')) return fail(Status::malformed);
    const qsizetype colon = line.indexOf(':');
    // A space is no token character, which refuses both "Host : x" and a folded line that begins
    // with a space.
    if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) return fail(Status::malformed);
    head.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
  }
  bool sawLength = false;
  bool sawHost = false;
  for (const auto &[name, value] : head.headers) {
    // Two hosts let each reader judge the request by a different one.
    if (name == "host") {
      if (sawHost) return fail(Status::malformed);
      sawHost = true;
    } else if (name == "content-length") {
      const std::optional<qint64> length = decimal(value);
      // A repeated length passes only when equal: 3 and 3 are accepted, 3 and 4 are not.
      if (!length || (sawLength && head.contentLength != length)) return fail(Status::malformed);
      head.contentLength = length;
      sawLength = true;
    } else if (name == "transfer-encoding") {
      // A list such as "gzip, chunked" is refused too, as only the plain chunked framing can be
      // read here.
      if (value.toLower() != "chunked") return fail(Status::malformed);
      head.chunked = true;
    }
  }
  // Both framings at once is how requests are smuggled: refused.
  if (head.chunked && sawLength) return fail(Status::malformed);
  // Stored after the last check, so head() does not show the fields of a refused request.
  m_head = std::move(head);
  if (m_head.chunked) {
    m_phase = Phase::chunkSize;
  } else {
    m_left = m_head.contentLength.value_or(0);
    m_phase = m_left > 0 ? Phase::sized : Phase::done;
  }
  return Status::ready;
}

// Loops only through steps that yield no bytes. The last piece of a sized body sets done in the
// same call; after the last chunk's data a further call must still read the zero chunk and the
// trailers.
HttpRequestParser::Status HttpRequestParser::readBodyPiece(QByteArray &piece) {
  piece.clear();
  for (;;) {
    switch (m_phase) {
      case Phase::head: return Status::needMore;
      case Phase::failed: return Status::malformed;
      case Phase::done: return Status::ready;
      case Phase::sized:
      case Phase::chunkData: {
        if (m_buffer.isEmpty()) return Status::needMore;
        const qsizetype take = qsizetype(std::min<qint64>(m_left, m_buffer.size()));
        piece = m_buffer.left(take);
        m_buffer.remove(0, take);
        m_left -= take;
        if (m_left == 0) m_phase = m_phase == Phase::sized ? Phase::done : Phase::chunkEnd;
        return Status::ready;
      }
      case Phase::chunkSize: {
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0) return m_buffer.size() > kMaxChunkLine ? fail(Status::malformed) : Status::needMore;
        if (eol > kMaxChunkLine) return fail(Status::malformed);
        QByteArrayView line(m_buffer.constData(), eol);
        if (const qsizetype semi = line.indexOf(';'); semi >= 0) line = line.first(semi);
        const std::optional<qint64> size = hex(line.trimmed());
        if (!size) return fail(Status::malformed);
        m_buffer.remove(0, eol + 2);
        m_left = *size;
        // Size 0 marks the last chunk; as chunkData it would give an empty piece before the body
        // has ended.
        m_phase = m_left == 0 ? Phase::trailers : Phase::chunkData;
        break;
      }
      case Phase::chunkEnd:
        // A lone CR must wait for its LF and not be judged malformed.
        if (m_buffer.size() < 2) return Status::needMore;
        if (!m_buffer.startsWith("\r\n")) return fail(Status::malformed);
        m_buffer.remove(0, 2);
        m_phase = Phase::chunkSize;
        break;
      case Phase::trailers: {
        const qsizetype eol = m_buffer.indexOf("\r\n");
        if (eol < 0) return m_buffer.size() > m_limits.maxHeadBytes ? fail(Status::headTooLarge) : Status::needMore;
        m_buffer.remove(0, eol + 2);
        // The empty line ends the trailers. Lines before it are counted and dropped, not added to
        // the headers.
        if (eol == 0) {
          m_phase = Phase::done;
          break;
        }
        if (++m_trailerLines > m_limits.maxHeaderLines) return fail(Status::headTooLarge);
        break;
      }
    }
  }
}

void HttpRequestParser::nextMessage() {
  // After a failure there is no known place in the buffer where a next request would begin.
  if (m_phase == Phase::failed) return;
  m_head = HttpHead();
  m_phase = Phase::head;
  m_left = 0;
  m_trailerLines = 0;
}

}  // namespace tuvo
