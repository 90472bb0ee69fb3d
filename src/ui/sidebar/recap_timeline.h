#pragma once

#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"
#include "core/observable.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// "day-2025-3-7": kind, year, month and day of the first day, without leading zeros.
[[nodiscard]] QString recapPeriodKey(const RecapPeriod &period);

// One entry of the recap timeline, in the schedule's order.
struct RecapTimelineEntry {
  enum class Kind { day, periodCard, earlier };
  Kind kind = Kind::day;
  std::optional<RecapPeriod> period;  // none only for "Earlier years"
  int depth = 0;
  bool hasRecap = false;
  QStringList noteIds;  // a day's notes
  int noteCount = 0;    // a card's
  bool open = false;    // a card's
  RecapCounts counts = {};  // a card's
  // The recap icon at the row's end, when there is one: its stage, and the share of a going
  // period passed or of a making's parts done.
  bool icon = false;
  RecapStage stage = RecapStage::ready;
  double fraction = 0;
  QString iconLabel = {};  // as screen readers hear it
};

// The schedule of recaps over all notes: its timeline for a set of opened periods.
class RecapSchedule {
public:
  virtual ~RecapSchedule() = default;
  [[nodiscard]] virtual QList<RecapTimelineEntry> timeline(const QSet<RecapPeriod> &opened) const = 0;
  // The innermost closed-by-default period that holds the note's day, or none.
  [[nodiscard]] virtual std::optional<RecapPeriod> periodHolding(const QString &noteId) const = 0;
  [[nodiscard]] virtual bool canMakeRecaps() const = 0;
};

// The opened periods; toggling notifies, so the timeline is built again.
class RecapFoldState final : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  [[nodiscard]] const QSet<RecapPeriod> &opened() const { return m_opened; }
  [[nodiscard]] bool isOpen(const RecapPeriod &period) const { return m_opened.contains(period); }
  void toggle(const RecapPeriod &period);
  // Opens quietly: asked while the list is being built.
  void openWithoutNotice(const RecapPeriod &period) { m_opened.insert(period); }

private:
  QSet<RecapPeriod> m_opened;
};

}  // namespace tuvo
