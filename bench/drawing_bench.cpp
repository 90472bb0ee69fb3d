// The drawing canvas: a whole frame of 2 000 elements holding 100 000 pen points at zoom 1 and
// 0.1 (goal < 8 ms), stroked anew or copied from the canvas's kept images, a frame while a
// stroke is drawn over them, the topmost element under the pointer over 2 000 elements (goal
// < 1 ms), and a 10 000-move pen stroke through the editor, whose time per move must stay flat.
#include "drawings/drawing_editor.h"
#include "drawings/drawing_hits.h"
#include "drawings/drawing_renderer.h"
#include "drawings/drawing_sprite_cache.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {

using namespace Qt::StringLiterals;
using namespace tuvo;

// 2 000 elements on a 2 000 × 1 200 canvas: every fourth a pen stroke of 200 points, so
// 100 000 pen points in all, the rest shapes and short texts.
QList<DrawingElement> benchDrawingElements() {
  QList<DrawingElement> out;
  for (int i = 0; i < 2000; ++i) {
    const double x = (i % 50) * 40.0;
    const double y = (i / 50) * 30.0;
    const std::optional<quint32> colour = i % 3 ? std::optional<quint32>(0xFF3F8796u) : std::nullopt;
    if (i % 4 == 0) {
      QList<double> points;
      for (int j = 0; j < 200; ++j) points << x + j * 0.2 << y + 10 * std::sin(j / 10.0);
      out.append(DrawingElement(u"p%1"_s.arg(i), DrawKind::pen, points, i, colour, 2));
    } else {
      const auto kind = std::array{DrawKind::rect, DrawKind::ellipse, DrawKind::arrow, DrawKind::line,
                                   DrawKind::text}[size_t(i % 5)];
      out.append(DrawingElement(u"e%1"_s.arg(i), kind, {x, y, x + 30, y + 20}, i, colour, 2, u"Note"_s, 16));
    }
  }
  return out;
}

// Modes: 0 strokes every element on every frame; 1 copies the kept images, as the canvas does
// after a pan by whole pixels or an edit; 2 is the frame that makes them (an element's second
// frame at a scale); 3 is a zoom gesture from a resting view, a new scale on every frame, which
// draws the images of the resting scale scaled; 4 is the same gesture with no images kept,
// every element stroked (the first frames of a drawing just opened); 5 is the first resting
// frame after a zoom, which makes a frame's budget of images and draws the rest scaled; 6 is
// the cold first frame of a drawing just opened, with nothing kept yet; 7 is that first frame
// as the canvas paints it, from images made on worker threads while the drawing opened (a
// first frame painted before they are made strokes the rest, as 6).
void BM_DrawingFrame(benchmark::State &state) {
  const double zoom = double(state.range(0)) / 100;
  const int mode = int(state.range(1));
  DrawingRenderer r;
  r.elements = benchDrawingElements();
  r.zoom = zoom;
  r.inkColour = Qt::black;
  r.dotColour = QColor(0, 0, 0, 20);
  r.accentColour = Qt::blue;
  if (mode > 0 && mode != 4) r.sprites = std::make_shared<DrawingSpriteCache>();
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  const auto frame = [&] {
    image.fill(Qt::white);
    QPainter p(&image);
    r.paint(p, image.size());
  };
  // The view rests: it paints until every image is made.
  const auto rest = [&] {
    frame();
    do frame();
    while (r.sprites->moreToMake());
  };
  int step = 0;
  if (mode == 3) rest();
  for (auto _ : state) {
    if (mode == 2) {
      state.PauseTiming();
      r.sprites = std::make_shared<DrawingSpriteCache>();
      frame();
      state.ResumeTiming();
    } else if (mode >= 6) {
      state.PauseTiming();
      r.sprites = std::make_shared<DrawingSpriteCache>();
      if (mode == 7) {
        r.prepareSprites(image.size(), 1);
        while (!r.sprites->takePrepared()) std::this_thread::yield();
      }
      state.ResumeTiming();
    } else if (mode == 5) {
      state.PauseTiming();
      r.sprites = std::make_shared<DrawingSpriteCache>();
      r.zoom = zoom;
      rest();
      r.zoom = zoom * 1.1;
      frame();  // the gesture's last frame
      state.ResumeTiming();
    } else if (mode >= 3) {
      r.zoom = zoom * (1 + 1e-4 * (++step % 1000));
    }
    frame();
  }
  if (r.sprites) {
    state.counters["images"] = double(r.sprites->spriteCount());
    state.counters["kB"] = double(r.sprites->bytes() / 1024);
  }
}
BENCHMARK(BM_DrawingFrame)->ArgsProduct({{100, 10}, {0, 1, 2, 3, 4, 5, 6, 7}})->Unit(benchmark::kMillisecond);

// Making the images of a drawing just opened on worker threads, as the canvas starts it: the
// time until all are made (off the interface thread).
void BM_PrepareImages(benchmark::State &state) {
  DrawingRenderer r;
  r.elements = benchDrawingElements();
  r.zoom = double(state.range(0)) / 100;
  r.inkColour = Qt::black;
  for (auto _ : state) {
    r.sprites = std::make_shared<DrawingSpriteCache>();
    r.prepareSprites(QSizeF(1200, 800), 1);
    while (!r.sprites->takePrepared()) std::this_thread::yield();
  }
}
BENCHMARK(BM_PrepareImages)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame while a stroke is drawn: the grid and the 2 000 elements as painted once, and a
// 300-point stroke in progress painted over them, as the canvas does.
void BM_StrokeFrame(benchmark::State &state) {
  DrawingRenderer r;
  r.elements = benchDrawingElements();
  r.inkColour = Qt::black;
  r.dotColour = QColor(0, 0, 0, 20);
  r.accentColour = Qt::blue;
  QImage base(1200, 800, QImage::Format_ARGB32_Premultiplied);
  base.fill(Qt::transparent);
  {
    QPainter p(&base);
    r.paintBase(p, base.size());
  }
  QList<double> points;
  for (int j = 0; j < 300; ++j) points << 100 + j * 2.0 << 400 + 60 * std::sin(j / 15.0);
  r.previews = {std::make_shared<const DrawingElement>(u"s"_s, DrawKind::pen, points, 9999, std::nullopt, 4)};
  QImage frame(1200, 800, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter p(&frame);
    p.drawImage(0, 0, base);
    r.paintOverlay(p);
  }
}
BENCHMARK(BM_StrokeFrame)->Unit(benchmark::kMillisecond);

void BM_TopElementAt(benchmark::State &state) {
  const QList<DrawingElement> elements = benchDrawingElements();
  int i = 0;
  for (auto _ : state) {
    // Points across the canvas, most of them between elements.
    const QPointF q((i * 37) % 2000, (i * 53) % 1200);
    benchmark::DoNotOptimize(topElementAt(elements, q, 8));
    ++i;
  }
}
BENCHMARK(BM_TopElementAt)->Unit(benchmark::kMicrosecond);

// One stroke of n moves over a drawing of 2 000 elements: the moves are timed, not the setup
// nor the release, so the time per move shows whether it stays flat as the stroke grows.
void BM_PenStroke(benchmark::State &state) {
  const int moves = int(state.range(0));
  const Drawing drawing = Drawing::create(benchDrawingElements());
  for (auto _ : state) {
    state.PauseTiming();
    DrawingEditor editor(drawing, false);
    editor.onPointerDown({1, DrawPointerDevice::mouse, Qt::LeftButton, {0, 0}, false});
    state.ResumeTiming();
    for (int i = 1; i <= moves; ++i) {
      editor.onPointerMove({1, DrawPointerDevice::mouse, Qt::LeftButton, {i * 2.0, std::sin(i) * 40}, false});
    }
    state.PauseTiming();
    editor.onPointerUp({1, DrawPointerDevice::mouse, Qt::LeftButton, {moves * 2.0, 0}, false});
    state.ResumeTiming();
  }
  state.SetComplexityN(moves);
}
BENCHMARK(BM_PenStroke)->Arg(1000)->Arg(3000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
