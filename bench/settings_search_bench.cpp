// Settings search while typing: each keystroke rebuilds the page's index from the section
// rows (nothing is cached) and ranks it. Also the ranking alone over a 200-entry index, the
// size the page reaches once every section is in.
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "ui/settings/views/settings_page.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;

// Builds a real SettingsPage over a store in a temporary folder and measures the index function
// the page hands out, alone and together with rankSearchEntries. BenchSettings does the set-up and
// keeps that function in index, which the three benchmarks call. The queries are prefixes of the
// text below, one character longer each round, as if it were being typed. main has to create the
// application object and install the palette before a benchmark builds a page.
const QString kTyped = QStringLiteral("dark mode");

struct BenchSettings {
  QTemporaryDir dir;
  // Reads dir.path() in its initialiser, so dir must stay declared above it: members are
  // initialised in order of declaration.
  JsonFileStore file{QStringLiteral("tuvo-notes.json"), JsonFileStore::Options{dir.path(), nullptr, nullptr, {}}};
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<SettingsPage> page;
  SettingsIndexFn index;

  BenchSettings() {
    const QFuture<void> loaded = file.load();
    while (!loaded.isFinished()) QCoreApplication::processEvents();
    settings = std::make_unique<AppSettings>(file, nullptr);
    settings->load();
    SettingsPageInputs in;
    in.settings = settings.get();
    // Stores the function through the captured this, so the object must stay where it was built as
    // long as the receiver may be called.
    in.indexReceiver = [this](SettingsIndexFn fn) { index = std::move(fn); };
    page = std::make_unique<SettingsPage>(in);
  }
};

void BM_SettingsIndexBuild(benchmark::State &state) {
  BenchSettings b;
  for (auto _ : state) benchmark::DoNotOptimize(b.index());
  state.counters["entries"] = static_cast<double>(b.index().size());
}
BENCHMARK(BM_SettingsIndexBuild)->Unit(benchmark::kMicrosecond);

void BM_SettingsSearchKeystroke(benchmark::State &state) {
  BenchSettings b;
  int at = 1;
  for (auto _ : state) {
    const QString query = kTyped.left(at);
    // Runs from 1 to 9 and starts again, as the text has 9 characters: after 9, 9 % 9 + 1 is 1.
    at = at % kTyped.size() + 1;
    benchmark::DoNotOptimize(rankSearchEntries(query, b.index()));
  }
}
BENCHMARK(BM_SettingsSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_SettingsRank200(benchmark::State &state) {
  BenchSettings b;
  QList<SettingsSearchEntry> index = b.index();
  // The loop below appends to index, so it walks this unchanged copy instead.
  const QList<SettingsSearchEntry> base = index;
  // Adds altered copies of the base entries until there are exactly 200; base must hold at least
  // one. With 60 entries, two passes reach 180 and the third stops after 20.
  for (int copy = 0; index.size() < 200; ++copy) {
    for (SettingsSearchEntry e : base) {
      e.title += QStringLiteral(" %1").arg(copy);
      e.keywords.append(QStringLiteral("extra word %1").arg(copy));
      index.append(e);
      if (index.size() == 200) break;
    }
  }
  int at = 1;
  for (auto _ : state) {
    const QString query = kTyped.left(at);
    at = at % kTyped.size() + 1;
    benchmark::DoNotOptimize(rankSearchEntries(query, index));
  }
  state.counters["entries"] = static_cast<double>(index.size());
}
BENCHMARK(BM_SettingsRank200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  // Must come before QApplication, whose constructor picks the platform plugin. A platform already
  // set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
