// Arbitrary model answers for every kind of period: parsing never fails, keeps to the limits,
// never leaves half of a surrogate pair, and its text parses to a text no longer than itself.
#include "ai/recaps/recap_answer.h"
#include "core/text/text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborting is what makes the fuzzer record the input as a failure.
[[noreturn]] void failure(const char *what) {
  std::fprintf(stderr, "recap answer fuzz: %s\n", what);
  std::abort();
}

// The items carry no recording, so QUOTE lines are parsed here but never kept.
tuvo::RecapItemIndex sampleIndex(const tuvo::RecapPeriod &period) {
  using namespace tuvo;
  RecapMaterial material;
  material.period = period;
  const char16_t *titles[] = {u"Plan", u"Trip", u"Standup"};
  for (const char16_t *title : titles) {
    RecapItem item;
    item.note = ContextNote{QString::fromUtf16(title).toLower(), QString::fromUtf16(title), QString(), Instant()};
    item.day = period.first;
    material.items.append(item);
  }
  return RecapItemIndex::build(material);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace tuvo;
  // fromUtf8 puts a replacement character for invalid bytes, so the answer holds no lone surrogate
  // to begin with; one found later comes from a cut.
  const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  // Each kind accepts other tags, so every input runs through all four.
  for (const RecapKind kind : {RecapKind::day, RecapKind::week, RecapKind::month, RecapKind::year}) {
    const RecapPeriod period = RecapPeriod::containing(QDate(2026, 3, 4), kind, Qt::Sunday);
    const RecapItemIndex index = sampleIndex(period);
    const RecapAnswer parsed = parseRecapAnswer(answer, period, index);
    // The limits are written out because the parser's constants are private to its source file.
    if (parsed.highlights.size() > 3 || parsed.topics.size() > 3) failure("too many entries");
    if (parsed.title && parsed.title->size() > 60) failure("title too long");
    for (const RecapTopic &t : parsed.topics)
      if (t.name.size() > 32 || t.text.size() > 140 || t.text.isEmpty()) failure("topic out of bounds");
    const QString text = parsed.toText();
    if (text::hasLoneSurrogate(text)) failure("a cut split a surrogate pair");
    // Compares lengths only: a second pass may drop or shorten something, but must not add.
    if (parseRecapAnswer(text, period, index).toText().size() > text.size()) failure("the text grew");
  }
  return 0;
}
