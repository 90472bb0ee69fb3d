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

#include <memory>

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

// The shown sidebar over kNotes notes, and the config it was made from.
struct ShownSidebar {
  ShownSidebar() {
    tuvo::installToolkitPalette(tuvo::toToolkitTheme(tuvo::ThemePalettes::riverbankLight()));
    for (int i = 0; i < kNotes; ++i) config.notes.append(makeNote(i, 0));
    config.rows.now = tuvo::Instant::fromMillis(1'700'000'000'000LL);
    config.rows.activeNoteId = QStringLiteral("0");
    config.openNote = [](const QString &) {};
    sidebar = std::make_unique<tuvo::Sidebar>(config);
    sidebar->resize(344, 900);
    sidebar->show();
    QCoreApplication::processEvents();
  }
  tuvo::SidebarConfig config;
  std::unique_ptr<tuvo::Sidebar> sidebar;
};

void BM_SidebarRebuildAndPaint(benchmark::State &state) {
  ShownSidebar s;
  int version = 0;
  for (auto _ : state) {
    s.config.notes[0] = makeNote(0, ++version);
    s.sidebar->setConfig(s.config);
    s.sidebar->repaint();
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_SidebarRebuildAndPaint)->Unit(benchmark::kMillisecond);

void BM_SidebarRebuildAndFrame(benchmark::State &state) {
  ShownSidebar s;
  int version = 0;
  for (auto _ : state) {
    s.config.notes[1] = makeNote(1, ++version);
    s.sidebar->setConfig(s.config);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_SidebarRebuildAndFrame)->Unit(benchmark::kMillisecond);

}  // namespace
