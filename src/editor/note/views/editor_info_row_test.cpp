// The info row's save chip as a narrow workspace hands it down: a sync notice keeps its place
// and the text gives way; "Saving…" goes when there is no room for it.
#include "editor/note/views/editor_info_row.h"

#include "testing/fake_clock.h"
#include "ui/kit/views/inline_save_status.h"
#include "ui/kit/views/save_state_label.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class EditorInfoRowStatusTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    const QDateTime edited(QDate(2026, 3, 10), QTime(9, 30));
    row = new EditorInfoRow(&area);
    row->setContent(edited, edited, u"View only: shared with you by someone with a long name"_s);
    area.resize(900, 40);
    area.show();
  }
  void setWidth(int width) {
    row->setGeometry(0, 0, width, int(EditorInfoRow::kHeight) + 1);
    QCoreApplication::processEvents();
  }
  [[nodiscard]] bool chipShown() const { return row->saveChip() && row->saveChip()->isVisible(); }

  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  SaveIndicator indicator{scheduler, StoreWrite::written};
  QWidget area;
  InlineSaveStatus status{indicator, &area};
  EditorInfoRow *row = nullptr;
};

TEST_F(EditorInfoRowStatusTest, ANoticeKeepsItsPlaceAndTheTextGivesWay) {
  setWidth(900);
  EXPECT_EQ(row->saveChip(), nullptr) << "nothing handed down yet";
  status.set(true, SaveStatus{iconCloudOff(), u"Offline"_s, u"Saved on this device."_s});
  ASSERT_TRUE(chipShown());
  EXPECT_GE(row->saveChip()->x(), 12);

  setWidth(160);
  ASSERT_TRUE(chipShown());
  EXPECT_LE(row->saveChip()->geometry().right(), row->width());
  EXPECT_EQ(row->saveChip()->entry()->label, u"Offline"_s);

  status.set(false, std::nullopt);
  EXPECT_EQ(row->saveChip(), nullptr);
}

TEST_F(EditorInfoRowStatusTest, SavingIsDroppedFirstWhenTheRowIsFull) {
  status.set(true, std::nullopt);
  indicator.beginSaving();
  setWidth(900);
  ASSERT_TRUE(chipShown());
  EXPECT_EQ(row->saveChip()->entry()->label, u"Saving…"_s);
  setWidth(160);
  EXPECT_FALSE(chipShown());
  // A failed save is kept like a notice.
  indicator.setWriteState(StoreWrite::failed);
  setWidth(161);
  EXPECT_TRUE(chipShown());
}

}  // namespace
}  // namespace tuvo
