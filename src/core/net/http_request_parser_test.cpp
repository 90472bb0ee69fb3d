/*
 * Drives the parser as a connection would: byte by byte for the body framings, in one block for
 * two requests in a row, and with unfinished heads that exceed the limits. For the framing table
 * bodyOf() keeps the order of calls, readHead() until ready and then readBodyPiece() until
 * bodyDone(), and turns a refusal into nullopt.
 */
#include "core/net/http_request_parser.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using Status = HttpRequestParser::Status;

// Feeds the bytes one at a time, as the slowest peer would, and gives the body.
std::optional<QByteArray> bodyOf(HttpRequestParser &p, const QByteArray &bytes) {
  QByteArray body;
  bool headDone = false;
  for (char c : bytes) {
    p.feed(QByteArrayView(&c, 1));
    if (!headDone) {
      const Status s = p.readHead();
      if (s == Status::needMore) continue;
      if (s != Status::ready) return std::nullopt;
      headDone = true;
    }
    QByteArray piece;
    for (;;) {
      const Status s = p.readBodyPiece(piece);
      if (s == Status::needMore) break;
      if (s != Status::ready) return std::nullopt;
      body += piece;
      // Asked before the next read, since reading on after the end would give ready with an empty
      // piece each time and the loop would not stop.
      if (p.bodyDone()) return body;
    }
  }
  // The bytes ran out with the head or body still open. This gives nullopt just like a refusal, so
  // a row of the table cannot tell the two apart.
  return headDone && p.bodyDone() ? std::optional<QByteArray>(body) : std::nullopt;
}

TEST(HttpRequestParser, FramingsByteByByte) {
  struct Case {
    const char *name;
    QByteArray bytes;
    std::optional<QByteArray> body;
  };
  // In the chunked row the sizes 3 and A (ten) give 13 body bytes, and neither the extension nor
  // the trailer may show up in them.
  const Case cases[] = {
      {"sized", "POST /a HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", QByteArray("hello")},
      {"no body", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", QByteArray()},
      {"chunked with extension and trailer",
       "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: 1\r\n\r\n",
       QByteArray("abc0123456789")},
      {"both framings", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", std::nullopt},
      {"two different lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", std::nullopt},
      {"signed length", "POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", std::nullopt},
      {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", std::nullopt},
      {"chunk without its end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\naXY", std::nullopt},
      {"space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", std::nullopt},
      {"bare line feed inside", "GET / HTTP/1.1\r\nA: b\nC: d\r\n\r\n", std::nullopt},
      {"unknown version", "GET / HTTP/2.0\r\n\r\n", std::nullopt},
  };
  for (const Case &c : cases) {
    HttpRequestParser parser;
    EXPECT_EQ(bodyOf(parser, c.bytes), c.body) << c.name;
  }
}

TEST(HttpRequestParser, HeadsAndKeptConnections) {
  HttpRequestParser p;
  // The first request owns only the two bytes "{}" after its head; what follows must stay buffered
  // until nextMessage().
  p.feed("POST /mcp?x=1 HTTP/1.1\r\nHOST:  127.0.0.1:9 \r\nContent-Length: 2\r\n\r\n{}GET /next HTTP/1.0\r\n\r\n");
  ASSERT_EQ(p.readHead(), Status::ready);
  EXPECT_EQ(p.head().path(), "/mcp");
  EXPECT_EQ(p.head().header("host"), "127.0.0.1:9") << "names lower-cased, values trimmed";
  EXPECT_TRUE(p.head().keepAlive());
  QByteArray piece;
  ASSERT_EQ(p.readBodyPiece(piece), Status::ready);
  EXPECT_EQ(piece, "{}");
  EXPECT_TRUE(p.bodyDone());
  p.nextMessage();
  ASSERT_EQ(p.readHead(), Status::ready) << "the next request was already buffered";
  EXPECT_EQ(p.head().target, "/next");
  EXPECT_FALSE(p.head().keepAlive()) << "HTTP/1.0 without keep-alive";
}

TEST(HttpRequestParser, HeadLimits) {
  HttpRequestParser lines;
  QByteArray many = "GET / HTTP/1.1\r\n";
  // With the request line this makes 102 line feeds and no blank line, so only the check on an
  // unfinished head can refuse it.
  for (int i = 0; i < 101; ++i) many += "a: b\r\n";
  lines.feed(many);
  EXPECT_EQ(lines.readHead(), Status::headTooLarge) << "refused before the head ends";
  HttpRequestParser bytes;
  // There is just one line feed here, so the 32 KiB limit has to do the refusing.
  bytes.feed("GET / HTTP/1.1\r\nx: " + QByteArray(33 * 1024, 'a'));
  EXPECT_EQ(bytes.readHead(), Status::headTooLarge);
}

}  // namespace
}  // namespace tuvo
