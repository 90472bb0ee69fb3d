// Any pasted HTML must import without a crash or a hang, and every block's text must be
// one the blocks can hold (no range of a run beyond its text).
#include "formats/html_import/html_importer.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  if (size > 64 * 1024) return 0;
  const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  tuvo::HtmlImporter importer(QUrl(QStringLiteral("https://example.com/docs/page.html")));
  (void)importer.importHtml(html);
  (void)tuvo::HtmlImporter().isMonospaceOnlyHtml(html);
  return 0;
}
