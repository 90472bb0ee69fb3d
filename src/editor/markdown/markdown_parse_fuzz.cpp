// Any byte string, read as UTF-8 and as raw UTF-16, must parse and render without a
// crash, and every node range must lie inside the text.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace tuvo::markdown;
  if (size > 64 * 1024) return 0;
  const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const QString utf16(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(size / 2));
  for (const QString &text : {utf8, utf16}) {
    for (const bool own : {false, true}) {
      const Document doc = parse(text, own ? ParseOptions::withOwnSyntaxes() : ParseOptions{});
      for (NodeId i = 0; i < doc.nodeCount(); ++i) {
        const Node &n = doc.node(i);
        if (n.start < 0 || n.end > text.size() || n.start > n.end) std::abort();
        for (const Range &m : n.markers)
          if (m.start < 0 || m.end > text.size() || m.start > m.end) std::abort();
      }
      (void)renderHtml(doc);
    }
  }
  return 0;
}
