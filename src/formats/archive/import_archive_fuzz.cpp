// Any archive must read without a crash, within its limits, and plan without a crash;
// any manifest text must parse the same way.
#include "formats/archive/import_plan.h"
#include "testing/fuzz/fuzz_quiet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  tuvo::testing::quietFuzzLog();
  if (size > 256 * 1024) return 0;
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  const tuvo::Instant now = tuvo::Instant::fromMillis(1'700'000'000'000);
  tuvo::ArchiveLimits limits;
  limits.entries = 2000;
  limits.textBytes = 1 << 20;
  limits.keptTextBytes = 4 << 20;
  limits.fileBytes = 4 << 20;
  limits.totalBytes = 8 << 20;
  const tuvo::ImportArchive archive = tuvo::readImportArchive(bytes, now, limits);
  for (const tuvo::ImportMode mode : {tuvo::ImportMode::restore, tuvo::ImportMode::copies}) {
    const tuvo::ImportPlan plan = tuvo::planImport(archive, {}, mode, now, {});
    (void)tuvo::describeImportPlan(plan);
  }
  (void)tuvo::parseManifest(QString::fromUtf8(bytes), now);
  return 0;
}
