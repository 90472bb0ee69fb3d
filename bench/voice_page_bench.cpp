// One keystroke in the voice note page's transcript search over a 2-hour recording (goal
// < 16 ms): the matches alone, and the page with its find bar and highlighted rows (argument
// 1: painted as well). And the moments of a 3000-character answer about the same recording,
// found once per answer on the UI thread (goal < 16 ms).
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

// An answer of about 3000 characters in many short clauses: some name the recording's words,
// most name nothing in it, so every clause is matched against every paragraph.
QString longAnswer() {
  static const QStringList clauses{u"The team agreed to review the launch budget next week"_s,
                                   u"hiring waits until the plan is signed"_s,
                                   u"Maria asked about the office move in spring"_s,
                                   u"nobody mentioned the marketing numbers"_s,
                                   u"the vendors want an answer by Thursday"_s,
                                   u"travel costs stay as they were"_s};
  QString answer;
  for (int i = 0; answer.size() < 3000; ++i) answer += clauses[i % clauses.size()] + (i % 2 ? u". "_s : u", "_s);
  return answer.left(3000);
}

void BM_AnswerMoments(benchmark::State &state) {
  // Words of their own in every segment, as a real talk has thousands of distinct words.
  Transcript transcript = twoHourTranscript();
  for (qsizetype i = 0; i < transcript.segments.size(); ++i)
    transcript.segments[i].t += u" topic%1 speaker%2's"_s.arg(i).arg(i % 97);
  const auto paragraphs = transcriptParagraphs(transcript);
  QList<QList<TranscriptSegment>> groups;
  for (const TranscriptParagraph &p : paragraphs) groups.append(p.segments);
  const QString answer = longAnswer();
  for (auto _ : state) benchmark::DoNotOptimize(answerMomentsOf(answer, groups));
  state.counters["groups"] = double(groups.size());
  state.counters["answer_chars"] = double(answer.size());
}
BENCHMARK(BM_AnswerMoments)->Unit(benchmark::kMillisecond);

}  // namespace
