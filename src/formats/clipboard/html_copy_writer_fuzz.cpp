// Any note text (shared notes carry other people's text) must write as HTML without a crash
// or a hang, no stand-in character of a placeholder may reach the HTML, and what is written
// must import again.
#include "formats/blocks/html_writer.h"
#include "formats/html_import/html_importer.h"
#include "formats/html_import/import_text.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  if (size > 64 * 1024) return 0;
  QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  // A control character stands for an attachment, so that random input holds some.
  text.replace(QChar(1), QChar(0xFFFC));
  QMap<qsizetype, QString> replacements;
  for (qsizetype i = text.indexOf(QChar(0xFFFC)); i >= 0; i = text.indexOf(QChar(0xFFFC), i + 1)) {
    if (i % 2 == 0) replacements.insert(i, QStringLiteral("<img src=\"data:image/png;base64,AA==\" alt=\"\">"));
  }
  const tuvo::ProtectedPlaceholders protectedText = tuvo::protectPlaceholders(text);
  for (const bool markdown : {true, false}) {
    const QString html = tuvo::writeNoteHtml(text, replacements, {}, markdown);
    for (const QChar c : html) {
      const char16_t u = c.unicode();
      if (u >= protectedText.base && u < protectedText.base + protectedText.positions.size() &&
          !text.contains(c))
        std::abort();
    }
    (void)tuvo::HtmlImporter().importHtml(html);
  }
  return 0;
}
