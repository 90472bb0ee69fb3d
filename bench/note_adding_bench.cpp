// Adding an 8 MB camera JPEG to a note as the editor does it: read, header, store, placeholder,
// then the worker's preparation and the swap to the final image. The goal is the interface
// thread's share (< 2 ms): "ui_thread_ms" is that thread's CPU time per add; the wall time
// includes the workers.
#include "attachments/attachment_store.h"
#include "attachments/images/testdata/image_fixtures.h"
#include "editor/note/media_adding.h"
#include "testing/editor/note_editor_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <ctime>

using namespace Qt::StringLiterals;

namespace {

class SilentToasts final : public tuvo::AddingToasts {
public:
  void show(const tuvo::ToastConfig &) override {}
  std::unique_ptr<tuvo::AddingProgress> progress(const QString &) override { return nullptr; }
};

double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A photo-like picture encoded near 8 MB.
const QByteArray &eightMegabyteJpeg() {
  static const QByteArray bytes = [] {
    QByteArray out;
    for (int width = 4000; width <= 9000; width += 500) {
      out = tuvo::testing::encoded(tuvo::testing::photoImage(width, width * 3 / 4), "jpeg", 95);
      if (out.size() >= 8'000'000) break;
    }
    return out;
  }();
  return bytes;
}

void BM_AddEightMegabyteJpeg(benchmark::State &state) {
  const QByteArray &jpeg = eightMegabyteJpeg();
  double uiMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"camera.jpg"_s);
    {
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) state.SkipWithError("could not write");
    }
    tuvo::AttachmentStore store(dir.filePath(u"support"_s));
    tuvo::testing::EditorFixture fixture;
    fixture.open(u"Holiday"_s);
    tuvo::MediaAddingPorts ports;
    ports.store = &store;
    tuvo::MediaAdding adding(*fixture.editor, std::make_shared<SilentToasts>(), ports);
    state.ResumeTiming();
    const double before = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    QCoro::Task<void> task = adding.addImages({tuvo::PickedFile{path, std::nullopt, std::nullopt, std::nullopt}});
    QCoro::waitFor(task);
    const auto end = std::chrono::steady_clock::now();
    uiMs += threadCpuMs() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const QList<tuvo::Attachment> added = fixture.editor->attachments();
    const tuvo::ImageAttachment *image = added.size() == 1 ? added.first().image() : nullptr;
    if (image == nullptr || image->pendingBytes.has_value()) state.SkipWithError("the image was not added");
  }
  state.counters["ui_thread_ms"] = benchmark::Counter(uiMs / double(state.iterations()));
  state.counters["input_MB"] = double(jpeg.size()) / 1e6;
}
BENCHMARK(BM_AddEightMegabyteJpeg)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace
