// Arbitrary bytes as a chat's "recap": reading never crashes, and what reads writes a record
// that reads back to the same period and facts.
#include "ai/recaps/recap_record.h"
#include "core/json/json.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace tuvo;
  json::Value value;
  try {
    value = json::parseUtf8(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
  } catch (const json::ParseError &) {
    return 0;
  }
  const std::optional<Recap> recap = readRecap(value);
  if (!recap) return 0;
  const std::optional<Recap> again = readRecap(recap->toJson());
  if (!again || !(again->period == recap->period) || !(again->facts.counts == recap->facts.counts) ||
      again->facts.chart != recap->facts.chart) {
    std::fprintf(stderr, "recap record fuzz: a readable record did not read back\n");
    std::abort();
  }
  return 0;
}
