// Other people's carets over a shared note: one frame of planning and painting ten
// co-editors with selections over a 100 000-character note (goal < 1 ms a frame), with the
// co-editors' text the same as the local one and with a local edit since.

#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "editor/field/coeditor_carets_overlay.h"
#include "editor/field/views/coeditor_carets_layer.h"
#include "editor/field/views/editor_text_field.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

QString note(qsizetype size) {
  QString text;
  text.reserve(size + 200);
  for (int i = 0; text.size() < size; ++i)
    text += QStringLiteral("Line %1 of the shared note with some words, ").arg(i) +
            QStringLiteral("more words ").repeated(i % 9) + u'\n';
  return text;
}

class TenPeople final : public tuvo::CoEditorPresenceSource {
public:
  TenPeople(QString text, tuvo::Instant now) : m_text(std::move(text)), m_now(now) {}
  tuvo::CoEditorPeers peersInNote(const QString &) override {
    tuvo::CoEditorPeers out{m_text, {}};
    // Spread over the first screen and a little below, each with a selection of a few words.
    for (int i = 0; i < 10; ++i) {
      const qsizetype start = 300 + i * 260;
      out.peers.append({QStringLiteral("p%1|d").arg(i), QStringLiteral("p%1").arg(i),
                        QStringLiteral("Person %1").arg(i), start, start + 40, true, false, m_now});
    }
    return out;
  }
  QList<tuvo::FooterCoEditor> typingInNote(const QString &) override {
    return {{QStringLiteral("p0"), QStringLiteral("Person 0")}, {QStringLiteral("p3"), QStringLiteral("Person 3")}};
  }

private:
  QString m_text;
  tuvo::Instant m_now;
};

void frame(benchmark::State &state, bool localEdit) {
  const QString text = note(100'000);
  tuvo::EditorTextField field;
  tuvo::EditorTextFieldStyle style;
  style.font = QFont(QStringLiteral("DejaVu Sans"));
  style.font.setPixelSize(15);
  field.setFieldStyle(style);
  field.setText(localEdit ? text.left(120) + QStringLiteral("typed here ") + text.mid(120) : text);
  field.resize(700, 900);
  field.show();
  QApplication::processEvents();
  tuvo::SystemClock clock;
  TenPeople people(text, clock.now());
  tuvo::CoEditorCaretsOverlay overlay(QStringLiteral("n"), tuvo::QtScheduler::instance());
  overlay.setSource(&people);
  overlay.setShown(true);
  tuvo::CoEditorCaretsLayer layer(field, overlay);
  layer.setNamed({QStringLiteral("p0"), QStringLiteral("p3")});
  QImage image(layer.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter painter(&image);
    layer.render(&painter);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["carets"] = double(layer.currentPlan().carets.size());
}

void BM_TenCoEditorsFrame(benchmark::State &state) {
  frame(state, false);
}
void BM_TenCoEditorsFrameAfterALocalEdit(benchmark::State &state) {
  frame(state, true);
}

BENCHMARK(BM_TenCoEditorsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TenCoEditorsFrameAfterALocalEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
