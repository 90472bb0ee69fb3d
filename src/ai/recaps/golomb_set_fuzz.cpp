// Arbitrary stored parts of a read set: a claimed count or scale never sizes an allocation,
// and what is accepted writes the same text back and answers membership.
#include "ai/recaps/golomb_set.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace tuvo;
  if (size < 9) return 0;
  qint32 count = 0, scale = 0;
  std::memcpy(&count, data, 4);
  std::memcpy(&scale, data + 4, 4);
  const bool allNotes = data[8] & 1;
  const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
  const std::optional<GolombSet> set = GolombSet::fromParts(count, scale, text, allNotes);
  if (!set) return 0;
  if (set->toBase64() != text || set->values()->size() != count) {
    std::fprintf(stderr, "golomb fuzz: an accepted set does not write itself back\n");
    std::abort();
  }
  (void)set->contains(text);
  (void)set->falsePositiveRate();
  if (!(set->fit(1) == *set)) std::abort();
  return 0;
}
