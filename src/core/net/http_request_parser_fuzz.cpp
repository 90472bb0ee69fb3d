// Any bytes as a stream of requests: heads and bodies are taken apart without a crash, with
// every buffer bounded.
#include "core/net/http_request_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::HttpRequestParser parser;
  // Fed in two parts, so a split anywhere in the framing is tried too.
  const size_t half = size > 0 ? data[0] % (size + 1) : 0;
  parser.feed(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(half)));
  parser.feed(QByteArrayView(reinterpret_cast<const char *>(data + half), qsizetype(size - half)));
  for (int request = 0; request < 64; ++request) {
    if (parser.readHead() != tuvo::HttpRequestParser::Status::ready) break;
    QByteArray piece;
    while (parser.readBodyPiece(piece) == tuvo::HttpRequestParser::Status::ready && !parser.bodyDone()) {
    }
    if (!parser.bodyDone()) break;
    parser.nextMessage();
  }
  return 0;
}
