#pragma once

// The texts around an answer in the chat thread: its route line, the line above the notes it
// read and their dates, and the sentences of an empty chat about a period.
#include "ai/chats/chat.h"
#include "ai/recaps/recap_material.h"
#include "core/time/instant.h"

#include <QString>
#include <QTimeZone>

#include <optional>

namespace tuvo {

// "On this device", "Tuvo AI Cloud", … by the kind of the answer's model; none without one.
[[nodiscard]] std::optional<QString> answerRouteLabel(const ChatMessage &message);

// "Read the 3 matching notes", "Read 12 of the 40 matching notes", "Read the 5 notes from
// March". periodNotes: the notes of the chat's period, when known.
[[nodiscard]] QString sourcesLine(const ChatMessage &message, const std::optional<RecapPeriod> &scope,
                                  std::optional<qint64> periodNotes);

// "5 Mar", or "5 Mar 2025" in another year than now's; English month names whatever the locale.
[[nodiscard]] QString sourceDateText(Instant time, Instant now, const QTimeZone &zone = QTimeZone::systemTimeZone());
// A source chip's date: "Today" on now's local day, else sourceDateText.
[[nodiscard]] QString sourceChipDate(Instant edited, Instant now, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The tasks a period's notes list that are still open (its open task items).
[[nodiscard]] qint64 listedTaskCount(const PeriodSummary &summary);
// "Answers come only from your 2 notes and 1 voice note from March. Hidden notes are never used."
[[nodiscard]] QString periodScopeSentence(const PeriodSummary &summary);
// The scope sentence without a summary.
[[nodiscard]] QString periodScopeSentence(const RecapPeriod &period);
// Past 12 notes: that each answer reads only the 12 that fit best.
[[nodiscard]] std::optional<QString> periodSizeNote(const PeriodSummary &summary);

}  // namespace tuvo
