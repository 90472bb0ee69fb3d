// The main of the benchmarks over Qt code: an application object for the code under test,
// a widgets application on the offscreen platform (unless another is asked for) when built
// with TUVO_BENCH_GUI.
#include <benchmark/benchmark.h>

#ifdef TUVO_BENCH_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

int main(int argc, char **argv) {
#ifdef TUVO_BENCH_GUI
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
