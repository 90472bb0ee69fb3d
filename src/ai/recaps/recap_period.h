#pragma once

#include "core/json/json_value.h"

#include <QDate>
#include <QDebug>
#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

enum class RecapKind { day, week, month, year };
// The notes, tasks done and voice notes together a period needs before a recap is offered.
[[nodiscard]] int recapMinimumItems(RecapKind kind);
[[nodiscard]] QString recapKindName(RecapKind kind);
[[nodiscard]] std::optional<RecapKind> recapKindNamed(QStringView name);

// Whole days from 1970-01-01 to the calendar day, so a clock change inside a period never
// changes its length.
[[nodiscard]] qint64 epochDay(QDate day);
// YYYY-MM-DD.
[[nodiscard]] QString formatIsoDate(QDate day);
// Only the exact YYYY-MM-DD of a real day: "2026-02-30" and "2026-1-5" give none.
[[nodiscard]] std::optional<QDate> parseIsoDate(QStringView text);

// One calendar day, week (seven days from any weekday), month or year. Its last day follows
// from the kind and the first, so equal kinds and first days are the same period.
struct RecapPeriod {
  RecapKind kind = RecapKind::day;
  QDate first;

  // The period of the kind that holds the day; weeks begin on `weekStart`.
  [[nodiscard]] static RecapPeriod containing(QDate day, RecapKind kind, Qt::DayOfWeek weekStart);
  // None unless an object of a known kind whose "first" and "last" make up a whole period.
  [[nodiscard]] static std::optional<RecapPeriod> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;

  [[nodiscard]] QDate last() const;
  // The neighbouring periods of the kind; a week keeps its own first weekday.
  [[nodiscard]] RecapPeriod previous() const;
  [[nodiscard]] RecapPeriod next() const;
  [[nodiscard]] qint64 dayCount() const;
  // Days from `first`; none outside the period.
  [[nodiscard]] std::optional<qint64> dayIndex(QDate day) const;
  [[nodiscard]] bool contains(QDate day) const { return dayIndex(day).has_value(); }
  // "Mon 5", "5–11 Jan" or "28 Feb – 6 Mar", "January", "2026".
  [[nodiscard]] QString label() const;
  // Seen from today: "today"/"this week"/… for the period holding today, "yesterday"/"last
  // week"/… for the one before it, else the label.
  [[nodiscard]] QString relativeLabel(QDate today) const;
  // The questions offered about the period: "What did I get done …?", "What’s still open
  // from …?" and, when `topic` is not empty, "What did I decide about <topic>?".
  [[nodiscard]] QStringList questions(QDate today, const QString &topic) const;
  // "Recap · " and the label: a recap chat's and story's title.
  [[nodiscard]] QString title() const;
  // "About " and the period written out with its year, then ":" ("About Mon 5 Jan 2026:",
  // "About 5–11 Jan 2026:", "About 29 Dec 2025 – 4 Jan 2026:", "About January 2026:").
  [[nodiscard]] QString aboutLine() const;
  // The about line, a line break and the question, at most 2000 characters in all; the
  // question is cut short, never inside a surrogate pair.
  [[nodiscard]] QString scopeQuestion(QStringView question) const;

  [[nodiscard]] bool isSame(const RecapPeriod &other) const { return *this == other; }
  friend bool operator==(const RecapPeriod &a, const RecapPeriod &b) {
    return a.kind == b.kind && epochDay(a.first) == epochDay(b.first);
  }
};

// "RecapPeriod(week, 4–10 Jan 2026)".
[[nodiscard]] QString debugText(const RecapPeriod &period);
QDebug operator<<(QDebug debug, const RecapPeriod &period);

// The schedule's stage of one period; `fraction` is the share of a going period passed.
enum class RecapStage { ready, made, tooLittle, going, making };
[[nodiscard]] QString recapStageName(RecapStage stage);
struct RecapState {
  RecapStage stage = RecapStage::ready;
  double fraction = 0;
  friend bool operator==(const RecapState &, const RecapState &) = default;
};
// "RecapState(going)".
[[nodiscard]] QString debugText(const RecapState &state);

// The question a chat scoped to the period sends.
[[nodiscard]] inline QString scopedQuestion(const RecapPeriod &period, QStringView question) {
  return period.scopeQuestion(question);
}

[[nodiscard]] inline size_t qHash(const RecapPeriod &p, size_t seed = 0) {
  return qHashMulti(seed, int(p.kind), epochDay(p.first), epochDay(p.last()));
}

}  // namespace tuvo
