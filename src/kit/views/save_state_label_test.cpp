// The save-state label and the header's save-and-sync slot over one save indicator on a
// fake clock.

#include "kit/views/save_state_label.h"
#include "kit/views/sync_status_badge.h"

#include "testing/fake_clock.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover_card.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

SaveStatus offlineNotice() {
  return SaveStatus{iconCloudOff(), u"Offline"_s, u"Saved on this device. It syncs once you are back online."_s};
}

class SaveStateViewsTest : public ::testing::Test {
protected:
  // The palette goes in first because footerStyle() and the colour checks read the current theme.
  // Animations are on only for the length of each test: the switch is a free function, not fixture
  // state, so TearDown sets it back.
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    setAnimationsDisabled(false);
  }
  void TearDown() override { setAnimationsDisabled(true); }

  [[nodiscard]] TextStyle footerStyle() const {
    return plainTextStyle(currentUiTheme().textMuted, 12, 16);
  }
  // Saving, then written and past the hold and the "Saved" time: fading.
  void runToFading() {
    // The write is reported at once, so a single advance covers both waits, the hold and then the
    // time "Saved" stays. The ASSERT returns only from this helper; a calling test would run on
    // after a failure here.
    indicator.beginSaving();
    indicator.setWriteState(StoreWrite::written);
    scheduler.advance(SaveIndicator::kHold + SaveIndicator::kSaved);
    ASSERT_EQ(indicator.phase(), SavePhase::fading);
  }

  // The declaration order matters: the scheduler is built on the clock and the indicator on the
  // scheduler, and destruction runs the other way round.
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  SaveIndicator indicator{scheduler, StoreWrite::written};
};

TEST_F(SaveStateViewsTest, FadingHidesTheSavedLabelButANoticeSetMeanwhileShowsInFull) {
  SaveStateLabel label(indicator, footerStyle(), false);
  label.show();
  runToFading();
  // The entry keeps its text while the label fades, so the sighted user still sees "Saved" going,
  // while the accessible name is already empty.
  EXPECT_EQ(label.entry()->label, u"Saved"_s);
  EXPECT_TRUE(label.fadingOut());
  EXPECT_TRUE(label.accessibleName().isEmpty()) << "a fading label is gone for assistive technology";

  label.setNotice(offlineNotice());
  EXPECT_FALSE(label.fadingOut());
  EXPECT_EQ(label.entry()->label, u"Offline"_s);
  EXPECT_DOUBLE_EQ(label.opacity(), 1.0);
  EXPECT_EQ(label.toolTip(), u"Saved on this device. It syncs once you are back online."_s);
  // This passes the end of the fade that was running when the notice arrived. Reaching it must
  // neither clear the notice nor leave it half transparent.
  scheduler.advance(SaveIndicator::kFade);
  EXPECT_EQ(label.entry()->label, u"Offline"_s) << "the notice stays at rest";
  EXPECT_DOUBLE_EQ(label.opacity(), 1.0);
}

TEST_F(SaveStateViewsTest, AFailureWinsOverTheNoticeInTheErrorColourWithoutTheSavingWidth) {
  SaveStateLabel label(indicator, footerStyle(), true);
  // No write result is given yet, so the indicator stays at "Saving…" and the label asks for a
  // minimum text width. The failure below has to drop that minimum to 0.
  indicator.beginSaving();
  EXPECT_EQ(label.entry()->label, u"Saving…"_s);
  EXPECT_GT(label.textMinimumWidth(), 0);
  // The notice is set before the failure, so the checks below show which of the two wins when both
  // are present.
  label.setNotice(offlineNotice());
  indicator.setWriteState(StoreWrite::failed);
  ASSERT_TRUE(label.failed());
  EXPECT_EQ(label.entry()->label, u"Couldn't save"_s);
  EXPECT_EQ(label.textColour(), toToolkitTheme(currentUiThemePtr()).scheme.error.toQColor());
  EXPECT_EQ(label.textMinimumWidth(), 0);
  EXPECT_EQ(label.toolTip(), u"Couldn't save on this device. It tries again in a few seconds."_s);
  const double failedText = textWidth(u"Couldn't save"_s, label.textFont());
  // The bound is the text width plus 20 px, rounded up because a size hint has whole pixels: a
  // text of 70.3 px allows 91.
  EXPECT_LE(label.sizeHint().width(), int(std::ceil(16 + 4 + failedText)));

  // A later successful write is enough to leave the failed state, with no new beginSaving(). The
  // notice is still set, so the muted footer colour returns.
  indicator.setWriteState(StoreWrite::written);
  EXPECT_FALSE(label.failed());
  EXPECT_EQ(label.textColour(), currentUiTheme().textMuted.toQColor());
}

TEST_F(SaveStateViewsTest, SlotKeepsItsWidthWhateverItShowsAndGrowsWithTheTextScale) {
  QWidget header;
  auto *row = new QHBoxLayout(&header);
  auto *before = new QWidget;
  // The stretch of 1 gives this widget the room the badge leaves, so a change of the badge's width
  // would show up in its geometry.
  row->addWidget(before, 1);
  auto *badge = new SyncStatusBadge(indicator);
  row->addWidget(badge);
  header.resize(600, 32);
  header.show();
  // Layout changes normally wait for a posted event. Activating the layout applies them now, so
  // that the geometry read next is current.
  const auto settle = [&] { header.layout()->activate(); };

  // At rest: the box keeps its width, empty and without key.
  settle();
  const int restWidth = badge->width();
  EXPECT_FALSE(badge->shown().has_value());
  // Asked relative to the badge, this tells whether the label itself is hidden, whatever the state
  // of the header's window.
  EXPECT_FALSE(badge->label()->isVisibleTo(badge));
  EXPECT_TRUE(badge->objectName().isEmpty());
  EXPECT_GT(restWidth, 0);

  indicator.beginSaving();
  settle();
  EXPECT_EQ(badge->objectName(), u"page-saved"_s);
  // Both rectangles are taken during "Saving…" and compared once "Saved" has replaced it.
  const QRect saving = badge->label()->geometry();
  const QRect beforeSaving = before->geometry();
  indicator.setWriteState(StoreWrite::written);
  // The write has ended already, but "Saved" is expected only after the hold has passed.
  scheduler.advance(SaveIndicator::kHold);
  ASSERT_EQ(badge->shown()->label, u"Saved"_s);
  settle();
  EXPECT_EQ(badge->width(), restWidth);
  EXPECT_EQ(before->geometry(), beforeSaving) << "the header's other content never moves";
  EXPECT_EQ(badge->label()->geometry(), saving) << "the glyph stays put between Saving… and Saved";
  // QRect::right() is left + width - 1, hence the + 1. In a badge 120 px wide the label ends at
  // 108 and right() gives 107.
  EXPECT_EQ(badge->label()->geometry().right() + 1, badge->width() - 12);

  const int plainSlot = badge->slotWidth();
  badge->setTextScale(1.3);
  EXPECT_GT(badge->slotWidth(), plainSlot);
  // The slot must have room for the failure text in the scaled font although "Saved" is showing,
  // so its width cannot come from the current text.
  EXPECT_GE(badge->slotWidth(), int(textWidth(u"Couldn't save"_s, badge->label()->textFont())) + 20);
}

TEST_F(SaveStateViewsTest, ALabelWithNothingToSayTakesNoSpace) {
  SaveStateLabel label(indicator, footerStyle(), false);
  EXPECT_FALSE(label.entry().has_value());
  EXPECT_EQ(label.sizeHint(), QSize(0, 0));
  runToFading();
  // runToFading() stops where the fade begins; one more kFade ends it. The label then takes no
  // space, just as before the first save.
  scheduler.advance(SaveIndicator::kFade);
  EXPECT_EQ(label.sizeHint(), QSize(0, 0));
}

}  // namespace
}  // namespace tuvo
