// Argon2id at the fixed parameters every device writes (unlock, set-up, PIN check) and
// sealing of large payloads (snapshots, attachment blobs).
#include "account/crypto/kdf_params.h"
#include "account/crypto/primitives.h"
#include "account/crypto/sealed_box.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo::crypto;

void argon2idFixedParameters(benchmark::State &state) {
  // Drawn once before the loop, so the timing holds the derivation alone, and each pass repeats
  // the same one.
  const QByteArray salt = randomBytes(KdfParams::kDefaultSaltSize);
  const Argon2Params params{quint32(KdfParams::kDefaultMemoryKiB), quint32(KdfParams::kDefaultIterations),
                            quint32(KdfParams::kDefaultLanes)};
  for (auto _ : state)
    benchmark::DoNotOptimize(argon2id("correct horse battery staple", salt, params));
}
BENCHMARK(argon2idFixedParameters)->Unit(benchmark::kMillisecond);

void sealBytesOfSize(benchmark::State &state) {
  const QByteArray key = randomBytes(kKeySize);
  // One repeated byte, allocated before the loop, so filling the buffer is not timed.
  const QByteArray data(state.range(0), 'x');
  for (auto _ : state)
    benchmark::DoNotOptimize(sealBytes(data, key));
  // Counts the bytes of the plain data, not those of the sealed box, so the rates for sealing and
  // opening compare directly.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
// 1 << 20 is 1,048,576 bytes (1 MiB) and 50 << 20 is 52,428,800 (50 MiB).
BENCHMARK(sealBytesOfSize)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

void openSealedBoxOfSize(benchmark::State &state) {
  const QByteArray key = randomBytes(kKeySize);
  // Sealed once, outside the timing, and with the key the loop opens it with.
  const SealedBox box = sealBytes(QByteArray(state.range(0), 'x'), key);
  for (auto _ : state)
    benchmark::DoNotOptimize(openSealedBox(box, key));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(openSealedBoxOfSize)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
