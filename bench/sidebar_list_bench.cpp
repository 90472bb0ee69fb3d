// The sidebar's notes list with 5000 notes: a rebuild with a changed note (the workspace
// hands the whole list on every change) and the repaint that follows. Goal: < 16 ms.
// BM_SidebarRebuildAndFrame: the same through the event loop, as the window's next frame
// lays out and paints what the change left to do.
#include "ui/sidebar/views/sidebar.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 5000;

tuvo::Note makeNote(int i, int version) {
  tuvo::NoteData d;
  d.id = QString::number(i);
  d.body = QStringLiteral("Note %1\nLine of a note with some words in it, version %2").arg(i).arg(version);
  d.updatedAt = tuvo::Instant::fromMillis(1'700'000'000'000LL - qint64(i) * 60'000);
  d.createdAt = d.updatedAt;
  return tuvo::Note(std::move(d));
}

void BM_SidebarRebuildAndPaint(benchmark::State &state) {
  tuvo::installToolkitPalette(tuvo::toToolkitTheme(tuvo::ThemePalettes::riverbankLight()));
  tuvo::SidebarConfig config;
  for (int i = 0; i < kNotes; ++i) config.notes.append(makeNote(i, 0));
  config.rows.now = tuvo::Instant::fromMillis(1'700'000'000'000LL);
  config.rows.activeNoteId = QStringLiteral("0");
  config.openNote = [](const QString &) {};
  tuvo::Sidebar sidebar(config);
  sidebar.resize(344, 900);
  sidebar.show();
  QCoreApplication::processEvents();
  int version = 0;
  for (auto _ : state) {
    config.notes[0] = makeNote(0, ++version);
    sidebar.setConfig(config);
    sidebar.repaint();
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_SidebarRebuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_SidebarRebuildAndFrame(benchmark::State &state) {
  tuvo::installToolkitPalette(tuvo::toToolkitTheme(tuvo::ThemePalettes::riverbankLight()));
  tuvo::SidebarConfig config;
  for (int i = 0; i < kNotes; ++i) config.notes.append(makeNote(i, 0));
  config.rows.now = tuvo::Instant::fromMillis(1'700'000'000'000LL);
  config.rows.activeNoteId = QStringLiteral("0");
  config.openNote = [](const QString &) {};
  tuvo::Sidebar sidebar(config);
  sidebar.resize(344, 900);
  sidebar.show();
  QCoreApplication::processEvents();
  int version = 0;
  for (auto _ : state) {
    config.notes[1] = makeNote(1, ++version);
    sidebar.setConfig(config);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_SidebarRebuildAndFrame)->Unit(benchmark::kMillisecond);

}  // namespace
