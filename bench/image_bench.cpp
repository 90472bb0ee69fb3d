// Image intake: the worker's preparation of a 12 MP and a 48 MP camera JPEG (decode, cubic
// resize to 3200 px, JPEG 90 and the 600 px preview; goals < 0.6 s and < 2.5 s), and the
// header stage that puts the picture in the note at once (goal < 10 ms). The preparation's CPU
// column is the whole process's, its threads included.
#include "attachments/images/image_intake.h"
#include "attachments/images/image_optimiser.h"
#include "attachments/images/image_resize.h"
#include "attachments/images/testdata/image_fixtures.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray &cameraJpeg(int width, int height) {
  static QHash<qint64, QByteArray> made;
  const qint64 key = qint64(width) << 32 | height;
  if (!made.contains(key))
    made.insert(key, tuvo::testing::encoded(tuvo::testing::photoImage(width, height), "jpeg", 92));
  return made[key];
}

void BM_PrepareJpeg(benchmark::State &state) {
  const QByteArray &jpeg = cameraJpeg(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    auto out = tuvo::decodeAndOptimise(jpeg, u"image/jpeg"_s);
    if (!out) state.SkipWithError("not prepared");
    benchmark::DoNotOptimize(out);
  }
  state.counters["input_MB"] = double(jpeg.size()) / 1e6;
}
BENCHMARK(BM_PrepareJpeg)
    ->Args({4000, 3000})
    ->Args({8064, 6048})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The stored-size reduction of a 12 MP picture on 1 to 8 threads: how well the strips scale
// (wall time; on a loaded machine the extra threads wait for cores).
void BM_CubicResizeThreads(benchmark::State &state) {
  static const QImage source = tuvo::testing::photoImage(4000, 3000);
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::cubicResize(source, 3200, 2400, int(state.range(0))));
}
BENCHMARK(BM_CubicResizeThreads)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fast stage without its hash: the header read alone.
void BM_HeaderOnly(benchmark::State &state) {
  const QByteArray &jpeg = cameraJpeg(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::readImageHeaderInfo(jpeg));
}
BENCHMARK(BM_HeaderOnly)->Args({4000, 3000})->Args({8064, 6048})->Unit(benchmark::kMicrosecond);

// The whole header stage as the editor runs it, hashing the incoming bytes included.
void BM_HeaderStage(benchmark::State &state) {
  const QByteArray &jpeg = cameraJpeg(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::readImageHeaderNow(jpeg, u"image/jpeg"_s));
  state.counters["input_MB"] = double(jpeg.size()) / 1e6;
}
BENCHMARK(BM_HeaderStage)->Args({4000, 3000})->Args({8064, 6048})->Unit(benchmark::kMillisecond);

}  // namespace
