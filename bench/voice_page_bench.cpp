// One keystroke in the voice note page's transcript search over a 2-hour recording (goal
// < 16 ms): the matches alone, and the page with its find bar and highlighted rows (argument
// 1: painted as well).
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "voice/view/views/voice_note_view.h"
#include "voice/view/voice_page_model.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
using namespace tuvo;

// A segment every 4 s for two hours, with a pause now and then.
Transcript twoHourTranscript() {
  static const QStringList words{u"plan"_s,   u"budget"_s, u"launch"_s, u"team"_s, u"review"_s,
                                 u"Planning"_s, u"next"_s,   u"week"_s,   u"hiring"_s, u"PLAN"_s};
  Transcript t;
  t.lang = u"en"_s;
  qint64 at = 0;
  for (int i = 0; at < 2 * 3600 * 1000; ++i) {
    QStringList text;
    for (int w = 0; w < 12; ++w) text.append(words[(i * 7 + w * 3) % words.size()]);
    t.segments.append({at, at + 3500, text.join(u' '), i % 3 == 0 ? 1 : 0});
    at += (i % 9 == 8) ? 6000 : 4000;
  }
  return t;
}

void BM_TranscriptSearchModel(benchmark::State &state) {
  const auto paragraphs = transcriptParagraphs(twoHourTranscript());
  bool full = false;
  for (auto _ : state) {
    full = !full;
    benchmark::DoNotOptimize(searchTranscript(paragraphs, full ? u"plan"_s : u"pla"_s));
  }
  state.counters["paragraphs"] = double(paragraphs.size());
}
BENCHMARK(BM_TranscriptSearchModel)->Unit(benchmark::kMillisecond);

void BM_TranscriptSearchKeystroke(benchmark::State &state) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  VoiceAttachment v;
  v.durationMs = 2 * 3600 * 1000;
  v.transcript = twoHourTranscript();
  const Attachment recording(0, u"rec"_s, {}, u"audio/mp4"_s, 10, std::nullopt, v);
  VoiceNoteView view(recording, VoiceChipState::done, {}, std::nullopt, {});
  view.resize(620, 640);
  view.show();
  QApplication::processEvents();
  view.controller().openSearch();
  bool full = false;
  for (auto _ : state) {
    full = !full;
    view.controller().search(full ? u"plan"_s : u"pla"_s);
    if (state.range(0)) view.repaint();
  }
  QApplication::processEvents();
}
BENCHMARK(BM_TranscriptSearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
