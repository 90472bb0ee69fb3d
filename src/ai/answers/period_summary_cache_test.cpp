// The controller's cache of period figures that the answer cards read: filled on demand,
// emptied by new sources or a store's change, and every change told to the panel.
#include "ai/answers/testdata/assistant_harness.h"
#include "ai/assistant/assistant_sources.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace tuvo {
namespace {

class CountingSources final : public AssistantSources {
public:
  std::optional<PeriodSummary> periodSummary(const RecapPeriod &period) const override {
    ++asked;
    PeriodSummary summary;
    summary.period = period;
    summary.counts.notes = notes;
    return summary;
  }
  mutable int asked = 0;
  qint64 notes = 5;
};

using PeriodSummaryCache = testing::AssistantHarness;

TEST_F(PeriodSummaryCache, FilledOnDemandEmptiedByNewSourcesOrAChangeAndEachChangeTold) {
  const RecapPeriod march{RecapKind::month, QDate(2026, 3, 1)};
  CountingSources sources;
  QSignalSpy told(controller.get(), &Observable::changed);
  EXPECT_EQ(controller->periodSummary(march), std::nullopt) << "no sources yet; the none is kept";
  controller->attachSources(&sources);
  EXPECT_EQ(told.size(), 1);
  EXPECT_EQ(controller->periodSummary(march)->counts.notes, 5);
  EXPECT_EQ(controller->periodSummary(march)->counts.notes, 5);
  EXPECT_EQ(sources.asked, 1);

  sources.notes = 9;
  controller->clearPeriodSummaries();
  EXPECT_EQ(told.size(), 2) << "the panel rebuilds with the new figures";
  EXPECT_EQ(controller->periodSummary(march)->counts.notes, 9);
  EXPECT_EQ(sources.asked, 2);

  controller->dispose();
  controller->clearPeriodSummaries();
  controller->attachSources(nullptr);
  EXPECT_EQ(told.size(), 2) << "a disposed controller tells nobody";
}

}  // namespace
}  // namespace tuvo
