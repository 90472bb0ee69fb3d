#pragma once

// What the sidebar's recap rows say: a group's counts line, the periods as screen readers hear
// them, and the stage and label of a period's recap icon.
#include "ai/recaps/recap_material.h"
#include "ai/recaps/recap_period.h"

#include <QStringList>

#include <optional>
#include <utility>

namespace tuvo {

inline constexpr qsizetype kRecapGroupCountsChars = 40;

// "5–11 January", "30 January – 5 February", "January", "2026"; a day by its label.
[[nodiscard]] QString recapPeriodSpokenLabel(const RecapPeriod &period);
// "4 notes, 1 task done, 2 voice notes"; empty when all are 0.
[[nodiscard]] QString recapCountsPhrase(const RecapCounts &counts);
// The parts of a group's counts line, shown joined by " · "; past 40 characters the voice
// notes part is left out.
[[nodiscard]] QStringList recapGroupCountParts(const RecapCounts &counts);
[[nodiscard]] QString recapGroupCounts(const RecapCounts &counts);
// "January, 4 notes, 1 task done, open".
[[nodiscard]] QString recapGroupSpokenLabel(const RecapPeriod &period, const RecapCounts &counts, bool open);

// The icon's stage: a making under way, else a kept recap, else the schedule's stage unless it
// claims made or making, which the store then did not confirm.
[[nodiscard]] RecapStage recapRowStage(const RecapPeriod &period, const RecapState &state,
                                       const std::optional<std::pair<int, int>> &progress, bool hasRecap,
                                       QDate today);
// A period's recap icon: its stage, the share its pie shows (a going period's time passed, a
// making's parts done) and what screen readers hear.
struct RecapRowIcon {
  RecapStage stage = RecapStage::ready;
  double fraction = 0;
  QString label;
};
[[nodiscard]] RecapRowIcon recapRowIcon(const RecapPeriod &period, const RecapState &state,
                                        const std::optional<std::pair<int, int>> &progress, bool hasRecap,
                                        QDate today);
// "Make a recap of June", "Making the recap of June, 2 of 5 parts done", …
[[nodiscard]] QString recapRowLabel(const RecapPeriod &period, RecapStage stage,
                                    const std::optional<std::pair<int, int>> &progress);
// "Earlier in March", "Earlier in 2025", "Earlier years".
[[nodiscard]] QString recapEarlierHeading(const std::optional<RecapPeriod> &period);

}  // namespace tuvo
