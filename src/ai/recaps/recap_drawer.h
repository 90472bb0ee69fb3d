#pragma once

// What the recap sheet's body shows for a period, and its texts, worked out from the store's
// answers so that every step and phrase is tested without a window.
#include "ai/answers/answer_routes.h"
#include "ai/recaps/recap_store.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

enum class RecapDrawerStep { ready, making, made, tooLittle, signIn, account, offline, failed };
// "ready", "making", …
[[nodiscard]] QString recapDrawerStepName(RecapDrawerStep step);

struct RecapDrawerFacts {
  std::optional<RecapRun> run;  // the store's run of the chosen period
  bool hasRecapChat = false;
  bool tooLittle = false;
  std::optional<RouteBlocker> blocker;  // of the job's model option
};
[[nodiscard]] RecapDrawerStep recapDrawerStep(const RecapDrawerFacts &facts);

// "1 note", "3 notes".
[[nodiscard]] QString recapCounted(qint64 count, const QString &one, const QString &many);
// "1 note and 2 tasks done"; "nothing yet" when all are 0.
[[nodiscard]] QString recapCountedList(const RecapCounts &counts);
// "Reading 3 notes, 2 tasks and 1 voice note"; "Reading " alone when there is nothing.
[[nodiscard]] QString recapReadingLine(const RecapCounts &counts, qint64 open);

// "today", "this week", … while the period runs, else its label.
[[nodiscard]] QString recapAboutWord(const RecapPeriod &period, QDate today);
// "this week’s notes", or "the notes from 5–11 Jan".
[[nodiscard]] QString recapNotesPhrase(const RecapPeriod &period, QDate today);
[[nodiscard]] QString recapAskLabel(const RecapPeriod &period, QDate today, bool longLabel);
// The note that another period's recap is being made; none otherwise.
[[nodiscard]] std::optional<QString> recapBusyNote(const std::optional<RecapRun> &current, const RecapPeriod &chosen);
// "Hidden notes are never used." and, while the period runs, when it can be made again.
[[nodiscard]] QString recapReadyHint(const RecapPeriod &period, QDate today);
[[nodiscard]] QString recapPrivacyLine(RecapKind kind, const ModelOption &option);
[[nodiscard]] QString recapReadyFootnote(const RecapPeriod &period, QDate today, const std::optional<QString> &busy);
// The tasks row's value, "2 done · 1 open", and the voice row's, "2 · 4 min".
[[nodiscard]] QString recapTasksValue(const RecapStats &stats);
[[nodiscard]] QString recapVoiceValue(const RecapCounts &counts);

// The step being made, 1-based and never past the last, and the part count that names it.
[[nodiscard]] int recapRunPart(const RecapRun &run);
[[nodiscard]] QString recapPartsText(const RecapRun &run);
// "today at 9:05", "yesterday at 21:07", "on Mon 3 Mar 2025 at 9:00".
[[nodiscard]] QString recapMadeAtText(const QDateTime &local, QDate today);
// "2 notes changed since then"; empty for none.
[[nodiscard]] QString recapChangedText(qint64 changed);
// How many notes changed since the recap: 0 while the fingerprint holds, else at least 1.
[[nodiscard]] qint64 recapChangedNotes(const Recap &recap, const RecapMaterial &material);

[[nodiscard]] QString recapTooLittleText(const RecapPeriod &period, const RecapCounts &counts);
[[nodiscard]] QString recapFailedText(const RecapRun &run);
struct RecapAccountTexts {
  QString title;
  QString text;
};
[[nodiscard]] RecapAccountTexts recapAccountTexts(TuvoAccountKind kind);

}  // namespace tuvo
