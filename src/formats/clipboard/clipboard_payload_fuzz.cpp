// Any clipboard content must read and interpret without a crash or a hang: the bytes are
// taken as the CF_HTML envelope, as HTML beside a plain text, and as a code editor's flavour.
#include "formats/clipboard/clipboard_payload.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <QVariantMap>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  if (size > 64 * 1024) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  (void)tuvo::parseCfHtml(QStringLiteral("Version:0.9\r\n") + text);
  const qsizetype half = text.size() / 2;
  QVariantMap map{{QStringLiteral("html"), text.left(half)},
                  {QStringLiteral("text"), text.mid(half)},
                  {QStringLiteral("sourceUrl"), QStringLiteral("https://example.com/a/")}};
  (void)tuvo::ClipboardPayload::fromMap(map).interpret();
  map.insert(QStringLiteral("vscode"), text);
  (void)tuvo::ClipboardPayload::fromMap(map).interpret();
  return 0;
}
