// Typing through the whole note editor in an offscreen window: a key press on the text
// field through the core, the styling of the visible lines and the note store's update,
// then the painted frame.
//  - BM_Keystroke/100000 and /1000000: one key typed in the middle of a markdown note of
//    that many characters, words typed on, from the key press to the styled and laid-out
//    visible lines and the store's update, with no frame painted (goals: 2 ms and 4 ms a key);
//  - BM_KeystrokeEventLoopFrame/100000 and /1000000: a key typed, then taken back with
//    Backspace, with the frame the event loop paints;
//  - BM_KeystrokeWholeRepaint/100000 and /1000000: the same keys with the event loop's frame
//    and one more repaint of the whole window;
//  - BM_KeystrokeLongParagraph: the same in a 100 KB note without blank lines, one paragraph
//    from top to bottom, which every key parses whole;
//  - BM_OpenMegabyteNote/0 and /1: the editor's memory for a 1 MB note (markdown, then one
//    paragraph of plain lines), as bytes per byte of its UTF-16 text: the editor's whole heap
//    with its window, and the note's share of it beside the same window on a short note
//    (goal: at most 6);
//  - BM_KeyToPaintedFrame: key press to the painted frame with 5,000 notes in the store, a
//    100 KB note, p95 (goal: 8 ms): timed until the event loop has painted what the key
//    damaged, with no forced repaint of the whole window.
//  - BM_MillionLineKeyToFrame/0, /1 and /2: the same in a note of a million plain lines once
//    its whole-text work is done, a key typed at its start, in its middle and at its end; median
//    and p95 (goal: a frame, 16 ms).
//  - BM_MillionLineEnterJoin/0, /1 and /2: the same note, Enter splitting a line, then
//    Backspace joining the two lines again, at its start, middle and end; each key to its painted
//    frame, median and p95 of both keys and of each (goal: a frame, 16 ms).
#include "editor/field/views/editor_line_layout.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "note_editor_rig.h"
#include "paint_counter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>

namespace {

using namespace tuvo;
using tuvo::bench::EditorBench;
using tuvo::bench::longParagraph;
using tuvo::bench::markdownNote;


void BM_Keystroke(benchmark::State &state) {
  EditorBench bench(markdownNote(state.range(0)), 0);
  // Words typed on: every key gives its line a text it never had, so no laid-out line is
  // found again in the field's cache as it is when a key is taken back.
  static const QString kWords = QStringLiteral("quick brown fox jumps over the lazy dog ");
  qsizetype next = 0;
  const qint64 layoutsBefore = bench.editor->textField().lineLayout().layoutCount();
  {
    EditorBench::FrameBlocker noFrames;
    for (auto _ : state) {
      bench.type(kWords[next]);
      next = (next + 1) % kWords.size();
    }
  }
  state.counters["chars"] = double(bench.editor->core().value().text.size());
  state.counters["layouts_per_key"] =
      double(bench.editor->textField().lineLayout().layoutCount() - layoutsBefore) / double(state.iterations());
}
BENCHMARK(BM_Keystroke)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWholeRepaint(benchmark::State &state) {
  EditorBench bench(markdownNote(state.range(0)), 0);
  bool type = true;
  for (auto _ : state) {
    bench.key(type);
    type = !type;
  }
}
BENCHMARK(BM_KeystrokeWholeRepaint)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The same keys with only the frame the event loop paints: no second, whole-window repaint.
void BM_KeystrokeEventLoopFrame(benchmark::State &state) {
  EditorBench bench(markdownNote(state.range(0)), 0);
  bool type = true;
  for (auto _ : state) {
    bench.key(type, false);
    type = !type;
  }
}
BENCHMARK(BM_KeystrokeEventLoopFrame)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_KeystrokeLongParagraph(benchmark::State &state) {
  EditorBench bench(longParagraph(100'000), 0);
  bool type = true;
  for (auto _ : state) {
    bench.key(type);
    type = !type;
  }
}
BENCHMARK(BM_KeystrokeLongParagraph)->Unit(benchmark::kMillisecond);

// Bytes the heap holds for live allocations: what the editor keeps, not the peak it
// touched while opening (freed memory stays in the process and would count in its
// resident size).
qint64 liveHeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return qint64(info.uordblks + info.hblkhd);
}

// The resident size now, and the highest it has been since the peak was last reset.
qint64 statusKilobytes(QByteArrayView field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
  return 0;
}
qint64 residentBytes() { return statusKilobytes("VmRSS:") * 1024; }
qint64 peakResidentBytes() { return statusKilobytes("VmHWM:") * 1024; }
// The kernel starts the peak again from the present resident size.
void resetPeakResident() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

// What an editor holds on the heap once it has opened `text` and taken 20 keys, with the
// store's own copy of the text left out.
qint64 editorHeapBytes(const QString &text) {
  const qint64 before = liveHeapBytes();
  auto bench = std::make_unique<EditorBench>(text, 0);
  for (int i = 0; i < 20; ++i) bench->key(i % 2 == 0);
  // A write of the store still running holds its encoded file: the store's, not the editor's.
  const QFuture<bool> written = bench->file.flush();
  while (!written.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return liveHeapBytes() - before - text.size() * 2;
}

void BM_OpenMegabyteNote(benchmark::State &state) {
  const QString text = state.range(0) == 0 ? markdownNote(1'000'000) : longParagraph(1'000'000);
  const QString small = markdownNote(1000);
  {
    EditorBench warm(small, 0);  // fonts, styles and caches of the process
  }
  const double textBytes = double(text.size() * 2);
  double ratio = 0;
  double noteRatio = 0;
  double residentRatio = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The same window on a short note: what the editor holds whatever its note (the window's
    // backing store, widgets, fonts), so the difference is what the long note costs.
    const qint64 window = editorHeapBytes(small);
    // Freed pages go back first, so that opening the note cannot hide in them.
    malloc_trim(0);
    resetPeakResident();
    const qint64 residentBefore = residentBytes();
    state.ResumeTiming();
    const qint64 editor = editorHeapBytes(text);
    state.PauseTiming();
    ratio = double(editor) / textBytes;
    noteRatio = double(editor - window) / textBytes;
    // The peak while the editor was open, everything the process took to open the note: read
    // after the editor is gone, less a copy of the text it may never have made, it went below zero.
    residentRatio = double(peakResidentBytes() - residentBefore) / textBytes;
    state.ResumeTiming();
  }
  // The editor's whole heap for the note, its window included, and the note's share of it.
  state.counters["bytes_per_utf16_byte"] = ratio;
  state.counters["note_bytes_per_utf16_byte"] = noteRatio;
  state.counters["resident_per_utf16_byte"] = residentRatio;
}
// Argument 1: a note that is one paragraph of plain lines.
BENCHMARK(BM_OpenMegabyteNote)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeyToPaintedFrame(benchmark::State &state) {
  EditorBench bench(markdownNote(100'000), 5000);
  const EditorBench::PaintCounter painted;
  QList<double> samples;
  bool type = true;
  for (auto _ : state) {
    samples.append(bench.keyToFrame(type, painted));
    type = !type;
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.isEmpty()) {
    state.counters["p95_ms"] = samples[std::min<qsizetype>(samples.size() - 1, samples.size() * 95 / 100)];
    state.counters["max_ms"] = samples.back();
  }
  state.counters["notes"] = double(bench.store.notes().size());
  state.counters["paints_per_key"] = double(painted.paints) / double(std::max<qsizetype>(1, samples.size()));
}
BENCHMARK(BM_KeyToPaintedFrame)->Iterations(300)->Unit(benchmark::kMillisecond);

// Opened once for every case: the whole-text work of a million lines takes seconds.
EditorBench &millionLineBench() {
  static EditorBench *const bench = [] {
    auto *made = new EditorBench(longParagraph(40'000'000), 0);
    while (!made->editor->controller().settled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EditorBench::settle();
    return made;
  }();
  return *bench;
}

// The caret at the start (`at` 0, after the title's first letters), in the middle (at a line's
// end) or at the end of the million-line note, the editor left quiet.
void placeMillionLineCaret(EditorBench &bench, int64_t at) {
  const qsizetype size = bench.editor->core().value().text.size();
  const qsizetype lineBreak = bench.editor->core().value().text.indexOf(u'\n', size / 2);
  const qsizetype caret = at == 0 ? 7 : at == 1 ? lineBreak : size;
  bench.editor->textField().setSelection(markdown::EditorSelection::caret(caret), SelectionCause::tap);
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void reportPercentiles(benchmark::State &state, QList<double> samples, const std::string &prefix = {}) {
  std::sort(samples.begin(), samples.end());
  if (samples.isEmpty()) return;
  state.counters[prefix + "median_ms"] = samples[samples.size() / 2];
  state.counters[prefix + "p95_ms"] = samples[std::min<qsizetype>(samples.size() - 1, samples.size() * 95 / 100)];
}

void BM_MillionLineKeyToFrame(benchmark::State &state) {
  EditorBench *const bench = &millionLineBench();
  placeMillionLineCaret(*bench, state.range(0));
  const EditorBench::PaintCounter painted;
  QList<double> samples;
  bool type = true;
  for (auto _ : state) {
    samples.append(bench->keyToFrame(type, painted));
    type = !type;
  }
  reportPercentiles(state, samples);
  state.counters["lines"] = double(bench->editor->core().value().text.count(u'\n') + 1);
}
BENCHMARK(BM_MillionLineKeyToFrame)->ArgName("at")->Arg(0)->Arg(1)->Arg(2)->Iterations(60)->Unit(benchmark::kMillisecond);

// Enter splits the line at the caret and Backspace joins the two lines again: each key moves
// every line after it by one, which a per-line cache kept by index would have to follow.
void BM_MillionLineEnterJoin(benchmark::State &state) {
  EditorBench &bench = millionLineBench();
  placeMillionLineCaret(bench, state.range(0));
  const EditorBench::PaintCounter painted;
  QList<double> enters;
  QList<double> joins;
  bool enter = true;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key_Backspace, Qt::NoModifier,
                    enter ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(&bench.editor->textField(), &press);
    const int before = painted.paints;
    for (int i = 0; i < 1000 && painted.paints == before; ++i) QCoreApplication::processEvents();
    (enter ? enters : joins).append(double(timer.nsecsElapsed()) / 1e6);
    EditorBench::settle();
    enter = !enter;
  }
  reportPercentiles(state, enters + joins);
  reportPercentiles(state, enters, "enter_");
  reportPercentiles(state, joins, "join_");
  state.counters["lines"] = double(bench.editor->core().value().text.count(u'\n') + 1);
}
BENCHMARK(BM_MillionLineEnterJoin)->ArgName("at")->Arg(0)->Arg(1)->Arg(2)->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
