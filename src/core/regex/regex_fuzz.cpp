// Patterns and subjects from arbitrary bytes: translation and matching must never crash,
// whatever the pattern (the first line) or the subject (the rest) holds.
#include "core/regex/regex.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  // Two bytes per unit, so that lone surrogates and astral characters both occur.
  QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
  for (size_t i = 0; i + 1 < size; i += 2)
    text[static_cast<qsizetype>(i / 2)] = QChar(char16_t(data[i] | data[i + 1] << 8));
  const qsizetype split = text.indexOf(u'\n');
  const QStringView pattern = split < 0 ? QStringView(text) : QStringView(text).left(split);
  const QStringView subject = split < 0 ? QStringView() : QStringView(text).mid(split + 1);
  static const char16_t *const flagSets[] = {u"", u"g", u"giu", u"ms", u"y", u"imsuy"};
  const tuvo::Regex re = tuvo::Regex::withFlags(pattern, flagSets[data[0] % 6]);
  if (!re.isValid()) return 0;
  (void)re.matchAll(subject);
  (void)re.replace(subject, u"$1$<a>$&");
  (void)re.split(subject, 8);
  return 0;
}
