// The note editor's calculation state: results of the calculation lines and the total.

#include "calc/eval/result_format.h"
#include "calc/notes/calculator.h"
#include "core/log.h"
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/note_editor_core.h"

#include <limits>
#include <stdexcept>

namespace tuvo {

void NoteEditorCore::setCalcEnvironment(std::shared_ptr<Calculator> calculator) {
  if (calculator == m_calculator) return;
  m_calculator = std::move(calculator);
  ++m_calcRevision;
  if (!m_started) return;
  recalculate();
  m_view.rebuild();
}

bool NoteEditorCore::showsCalcResults() const { return m_pane.showCalcResults && !m_calc->lines.isEmpty(); }

void NoteEditorCore::recalculate() {
  const QString &text = m_value.text;
  if (m_calcKey && m_calcKey->calculator == m_calculator.get() && m_calcKey->markdown == m_pane.markdownInNotes &&
      m_calcKey->revision == m_doc.revision())
    return;
  const bool afterEdit =
      m_calcKey && m_calcKey->calculator == m_calculator.get() && m_calcKey->markdown == m_pane.markdownInNotes;
  m_calcKey = CalcKey{m_doc.revision(), m_calculator.get(), m_pane.markdownInNotes};
  m_calcSlice.cancel();
  m_calcHeld = false;
  if (m_calcBackground) m_calcBackground->stop();
  if (!m_calculator) {
    m_calc = std::make_shared<CalcDocumentResult>();
    m_calcTotal.reset();
    return;
  }
  m_calcParsing.reset();
  if (!m_services.parsedNote && text.size() >= kCalcOnWorkerChars && (!m_parseCache || m_parseCache->chunkCount() == 0)) {
    // Parsing a long note takes as long as its evaluation: both go to the worker.
    m_calcParsing = std::make_shared<CalcParsing>();
    m_calcReading = text;
    calculateInBackground(afterEdit);
    return;
  }
  // Markers are blanked in the calculation reading, which keeps offsets and line breaks.
  const ParsedNotePtr note = parsed(text);
  // The styling keeps the reading key by key; made here whole it costs the note's length.
  std::optional<QString> kept = m_services.plainReading ? m_services.plainReading(text, note) : std::nullopt;
  m_calcReading = kept ? std::move(*kept) : note && note->text() == text ? note->plainText() : text;
  if (m_calcReading.size() >= kCalcOnWorkerChars) {
    calculateInBackground(afterEdit);
    return;
  }
  try {
    m_calculator->begin(m_calcReading);
    m_calcRun = m_calculator->runId();
    calculateSlice(kCalcSliceLines);
  } catch (const std::exception &e) {
    // The previous results stay; the next edit tries again.
    m_calcKey.reset();
    logFailure(QStringLiteral("calculation failed: "), e);
  }
}

void NoteEditorCore::calculateSlice(int lines) {
  // The calculator is shared by the open notes: another one may have started since.
  if (!m_calculator->running() || m_calculator->runId() != m_calcRun) {
    m_calculator->begin(m_calcReading);
    m_calcRun = m_calculator->runId();
  }
  const bool first = m_calculator->linesDone() == 0;
  if (m_calculator->advance(lines)) {
    publishCalculation(m_calculator->finish());
    return;
  }
  // A note opened without results shows those of its first lines at once.
  if (first && m_calc->lines.isEmpty()) {
    auto partial = std::make_shared<CalcDocumentResult>();
    partial->lines = m_calculator->resultsSoFar();
    partial->grouping = m_calculator->grouping();
    m_calc = std::move(partial);
  }
  const std::weak_ptr<bool> alive = m_alive;
  // A timer, not a queued call: the events that came meanwhile (keys, paints) go first.
  m_calcSlice = m_tasks.timer(std::chrono::milliseconds(1), [this, alive] {
    if (!alive.lock() || !*m_alive) return;
    try {
      calculateSlice(kCalcSliceLines);
      if (!m_calcSlice.isActive()) m_view.rebuild();
    } catch (const std::exception &e) {
      m_calcKey.reset();
      logFailure(QStringLiteral("calculation failed: "), e);
    }
  });
}

void NoteEditorCore::publishCalculation(CalcDocumentResult result) {
  std::shared_ptr<CalcDocumentResult> shared;
  if (result.lines.size() >= kCalcResultsFreedOnWorker) {
    // Freeing tens of thousands of results (and the sheet their total explanation holds)
    // takes longer than a frame: whoever lets go of them last, a worker frees them.
    shared = std::shared_ptr<CalcDocumentResult>(new CalcDocumentResult(std::move(result)), [](CalcDocumentResult *r) {
      markdown::longNoteWorkers().start([r] { delete r; });
    });
  } else {
    shared = std::make_shared<CalcDocumentResult>(std::move(result));
  }
  m_calcTotal = shared->total ? std::optional<QString>(displayText(*shared->total, shared->grouping)) : std::nullopt;
  m_calc = std::move(shared);
  m_calcReading.clear();
}

void NoteEditorCore::calculateInBackground(bool afterEdit) {
  if (!m_calcBackground) m_calcBackground = std::make_unique<BackgroundCalculation>(markdown::longNoteWorkers());
  if (!afterEdit) {
    if (m_calc->lines.isEmpty()) showFirstScreenResults();
    return startBackgroundRun();
  }
  // The last results stay until then.
  m_calcHeld = true;
  const std::weak_ptr<bool> alive = m_alive;
  m_calcSlice = m_tasks.timer(std::chrono::milliseconds(kCalcPauseMs), [this, alive] {
    if (alive.lock() && *m_alive) startBackgroundRun();
  });
}

void NoteEditorCore::startBackgroundRun() {
  m_calcHeld = false;
  BackgroundCalculation::ReadingMaker toReading;
  if (m_calcParsing) {
    toReading = [parsing = m_calcParsing](const QString &text, std::shared_ptr<const std::atomic<bool>> stopped) {
      // A stopped run leaves off before its next chunk; the cache goes on with this parser here.
      parsing->cache = std::make_unique<markdown::MarkdownParseCache>([stopped](QStringView chunk) {
        if (stopped->load(std::memory_order_relaxed)) throw std::runtime_error("stopped");
        return markdown::parseMarkdownSpans(chunk);
      });
      return parsing->cache->parse(text)->plainText();
    };
  }
  m_calcBackground->start(m_calculator, m_calcReading, std::move(toReading));
  m_calcReading.clear();
  const std::weak_ptr<bool> alive = m_alive;
  // Asked on a timer rather than told from the worker: the fake scheduler of tests drives it too.
  m_calcSlice = m_tasks.timer(std::chrono::milliseconds(4), [this, alive] {
    if (alive.lock() && *m_alive) collectBackgroundResult();
  });
}

// A note opened without results shows those of its first lines at once, evaluated here: the
// worker's whole run takes seconds.
void NoteEditorCore::showFirstScreenResults() {
  qsizetype end = -1;
  for (int line = 0; line < kCalcSliceLines; ++line)
    if ((end = m_calcReading.indexOf(u'\n', end + 1)) < 0) break;
  try {
    QString head = end < 0 ? m_calcReading : m_calcReading.left(end);
    // The text itself when the worker parses it: these first lines read as if they stood alone.
    if (m_calcParsing) head = markdown::ParsedNote(head, markdown::parseMarkdownSpans(head)).plainText();
    auto partial = std::make_shared<CalcDocumentResult>();
    partial->lines = m_calculator->evaluate(head).lines;
    partial->grouping = m_calculator->grouping();
    m_calc = std::move(partial);
  } catch (const std::exception &e) {
    logFailure(QStringLiteral("calculation failed: "), e);
  }
}

void NoteEditorCore::collectBackgroundResult() {
  std::optional<BackgroundCalculation::Outcome> outcome = m_calcBackground->take();
  if (!outcome) {
    const std::weak_ptr<bool> alive = m_alive;
    m_calcSlice = m_tasks.timer(std::chrono::milliseconds(4), [this, alive] {
      if (alive.lock() && *m_alive) collectBackgroundResult();
    });
    return;
  }
  if (!outcome->result) {
    // The previous results stay; the next edit tries again.
    m_calcKey.reset();
    logFailure(QStringLiteral("calculation failed: "), std::runtime_error(outcome->error.toStdString()));
    return;
  }
  if (m_calcParsing && m_calcParsing->cache && (!m_parseCache || m_parseCache->chunkCount() == 0))
    m_parseCache = std::move(m_calcParsing->cache);
  m_calcParsing.reset();
  publishCalculation(std::move(*outcome->result));
  m_view.rebuild();
}

void NoteEditorCore::finishCalculation() {
  if (!m_calculator || !m_calcSlice.isActive()) return;
  m_calcSlice.cancel();
  if (m_calcHeld) {
    startBackgroundRun();
    m_calcSlice.cancel();
  }
  if (m_calcBackground && m_calcBackground->pending()) {
    m_calcBackground->wait();
    collectBackgroundResult();
    return;
  }
  calculateSlice(std::numeric_limits<int>::max());
}

}  // namespace tuvo
