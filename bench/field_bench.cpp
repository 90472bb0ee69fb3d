// The note's text field: a key press until its repaint is done on a 100 000-character note
// (goal < 4 ms), and the layout work of one 60 Hz scroll frame through a 1 MB note (goal:
// no frame over 8 ms; the worst frame is reported as max_frame_ms).

#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

namespace {

QString note(qsizetype size) {
  QString text;
  text.reserve(size + 200);
  for (int i = 0; text.size() < size; ++i) {
    text += QStringLiteral("Line %1 of the note with some words, ").arg(i) +
            QStringLiteral("more words ").repeated(i % 9) + u'\n';
  }
  return text;
}

void prepare(tuvo::EditorTextField &field, const QString &text) {
  tuvo::EditorTextFieldStyle style;
  style.font = QFont(QStringLiteral("DejaVu Sans"));
  style.font.setPixelSize(15);
  field.setFieldStyle(style);
  field.setText(text);
  field.resize(700, 900);
  field.show();
  QApplication::setActiveWindow(&field);
  field.setFocus();
  QApplication::processEvents();
}

void BM_KeyPressToRepaint100k(benchmark::State &state) {
  tuvo::EditorTextField field;
  prepare(field, note(100000));
  const qsizetype middle = field.lineIndex().lineStart(field.lineIndex().lineCount() / 2) + 10;
  field.setSelection(tuvo::markdown::EditorSelection::caret(middle), tuvo::SelectionCause::tap);
  QApplication::processEvents();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&field, &press);
    field.viewport()->repaint();
  }
}
BENCHMARK(BM_KeyPressToRepaint100k)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame1MB(benchmark::State &state) {
  tuvo::EditorTextField field;
  prepare(field, note(1 << 20));
  double worst = 0;
  double direction = 1;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    // A fast wheel: 16 px a frame, turning back at either end.
    field.scrollBy(16 * direction);
    field.layoutViewport();
    worst = std::max(worst, double(timer.nsecsElapsed()) / 1e6);
    if (field.scrollOffset() >= field.maxScrollOffset() || field.scrollOffset() <= 0) {
      direction = -direction;
    }
  }
  state.counters["max_frame_ms"] = worst;
}
BENCHMARK(BM_ScrollFrame1MB)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
