#include "ai/answers/answer_context.h"

#include "model/note_store.h"

namespace tuvo {

ContextBudget contextBudgetFor(const ModelOption &option) {
  return option.kind == TuvoModelKind::device ? kDeviceContextBudget : kCloudContextBudget;
}

int scoreNote(const QString &, const QString &, const QStringList &) { return 0; }

std::optional<InstantRange> questionDateRange(QStringView, Instant, const QTimeZone &) { return std::nullopt; }

ContextSelection selectContextNotes(const ContextBudget &, const std::optional<QString> &, QStringView,
                                    const std::optional<PeriodScope> &, const NoteStore &, Instant,
                                    const QTimeZone &) {
  return {};
}

QList<ContextNote> fitContextBudget(const QList<ContextNote> &, const ContextBudget &) { return {}; }

QList<ContextNote> formatTasksForContext(const QList<RecapItem> &, const NoteStore &, Instant, const QTimeZone &) {
  return {};
}

PeriodScope periodScopeFrom(const PeriodSummary &, const std::optional<ContextNote> &, const NoteStore &, Instant,
                            const QTimeZone &) {
  return {};
}

QList<ContextNote> formatContextNotes(const QList<ContextNote> &notes) { return notes; }

}  // namespace tuvo
