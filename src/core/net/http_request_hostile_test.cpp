// Requests that one reader could take differently from another.
#include "core/net/http_request_parser.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Each head goes to a fresh parser in a single feed, so a refusal comes from the head's content
// and not from how its bytes were split.
TEST(HttpRequestHostileTest, OneHostOnly) {
  struct Case {
    const char *name;
    QByteArray head;
    HttpRequestParser::Status status;
  };
  // Some rows vary the case of the name and are caught because names are lower-cased before the
  // check. The parser counts Host headers without comparing values, so an equal or empty second
  // one is refused too.
  const Case cases[] = {
      {"one host", "GET / HTTP/1.1\r\nHost: 127.0.0.1:9\r\n\r\n", HttpRequestParser::Status::ready},
      {"two hosts", "GET / HTTP/1.1\r\nHost: 127.0.0.1:9\r\nHost: evil.example\r\n\r\n",
       HttpRequestParser::Status::malformed},
      {"the same host twice", "GET / HTTP/1.1\r\nHost: 127.0.0.1:9\r\nhost: 127.0.0.1:9\r\n\r\n",
       HttpRequestParser::Status::malformed},
      {"two hosts apart", "GET / HTTP/1.1\r\nHOST: a\r\nAccept: */*\r\nhOsT: b\r\n\r\n", HttpRequestParser::Status::malformed},
      {"an empty second host", "GET / HTTP/1.1\r\nHost: a\r\nHost:\r\n\r\n", HttpRequestParser::Status::malformed},
  };
  for (const Case &c : cases) {
    HttpRequestParser parser;
    parser.feed(c.head);
    EXPECT_EQ(parser.readHead(), c.status) << c.name;
  }
}

}  // namespace
}  // namespace tuvo
