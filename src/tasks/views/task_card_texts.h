#pragma once

// The words and layout choices of the task cards and the ranking card.

#include "core/time/instant.h"
#include "tasks/up_next.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace tuvo {

// "Mon 5 Jan", with the year when it differs from the reference's.
[[nodiscard]] QString taskShortDate(QDate day, QDate reference);
// "Mon 5".
[[nodiscard]] QString taskDayLabel(QDate day);

[[nodiscard]] QString endOfDayLeftoverText(int rows);
[[nodiscard]] QString endOfDayBodyText(int finishedCount, int rows);
[[nodiscard]] QString doneTodayLabel(int count);
[[nodiscard]] QString tasksEmptyMessage(bool anyFinishedToday);
[[nodiscard]] QString waitingCountText(int count);
// The item that opens: the earliest day, the earlier item on equal days; none without days.
[[nodiscard]] std::optional<int> waitingFirstIndex(const QList<std::optional<QDate>> &days);
[[nodiscard]] QString waitingAccessibleLabel(int count, QDate firstDay);

[[nodiscard]] bool doNowCardIsWide(double width, double s16);
[[nodiscard]] bool doneRowLinkBelow(double bodyWidth, double s16);
// At most 220 at the window's zoom.
[[nodiscard]] double doneRowChipMaxWidth(double bodyWidth, double zoom = 1);
// The note label and the added label that exist, joined by " · ".
[[nodiscard]] QString taskMetaText(const std::optional<QString> &noteLabel, const std::optional<QString> &addedLabel);

// What the ranking card says for one pair.
struct RankingTexts {
  bool firstComparison = false;
  QString leftCaption;
  QString rightCaption;
  std::optional<QString> explanation;
  QString footer;
  QString chipLabel;
  bool showRing = false;
};
[[nodiscard]] RankingTexts rankingTexts(const UpNextPair &pair, bool explanationFlag);
// "added …" under a pick card's task, or none.
[[nodiscard]] std::optional<QString> rankingAddedLabel(const TaskItem &item, bool rightCard, bool newOnly, Instant now,
                                                       const QTimeZone &zone);
[[nodiscard]] QString justDoneText(const TaskItem &item);
[[nodiscard]] bool pickCardsStacked(double width, double s16);
[[nodiscard]] QString stopChoosingAccessibleLabel(const QString &championText);

}  // namespace tuvo
