// The info row's save chip as a narrow workspace hands it down: a sync notice keeps its place
// and the text gives way; "Saving…" goes when there is no room for it.
#include "editor/note/views/editor_info_row.h"

#include "testing/fake_clock.h"
#include "kit/views/inline_save_status.h"
#include "kit/views/popover.h"
#include "kit/views/save_state_label.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The row is a child of area, which deletes it. Clock, scheduler and indicator are each built from
// the one before, so their order of declaration must stay.
class EditorInfoRowStatusTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    const QDateTime edited(QDate(2026, 3, 10), QTime(9, 30));
    row = new EditorInfoRow(&area);
    // The long reason makes the text too wide for 160 pixels, which the tests below rely on when
    // they narrow the row.
    row->setContent(edited, edited, u"View only: shared with you by someone with a long name"_s);
    area.resize(900, 40);
    area.show();
  }
  void setWidth(int width) {
    // int(17.5) + 1 is 18, the height the row fixes for itself. The events are run so that posted
    // layout work is done before a test looks.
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
  // 12 is the gap kept before the chip.
  EXPECT_GE(row->saveChip()->x(), 12);

  // The notice reserves the chip's place, so the text is what has to go.
  setWidth(160);
  ASSERT_TRUE(chipShown());
  EXPECT_LE(row->saveChip()->geometry().right(), row->width());
  EXPECT_EQ(row->saveChip()->entry()->label, u"Offline"_s);

  status.set(false, std::nullopt);
  EXPECT_EQ(row->saveChip(), nullptr);
}

TEST_F(EditorInfoRowStatusTest, SavingIsDroppedFirstWhenTheRowIsFull) {
  // Shown without a notice: whether the chip is kept now depends on the indicator's state alone.
  status.set(true, std::nullopt);
  indicator.beginSaving();
  setWidth(900);
  ASSERT_TRUE(chipShown());
  EXPECT_EQ(row->saveChip()->entry()->label, u"Saving…"_s);
  setWidth(160);
  EXPECT_FALSE(chipShown());
  // A failed save is kept like a notice.
  indicator.setWriteState(StoreWrite::failed);
  // One pixel more than before, since setting the same geometry again would send no resize event.
  setWidth(161);
  EXPECT_TRUE(chipShown());
}

// The tag row comes from the tags scope around the editor; the scope decides what it holds.
// Every key moves the note's edit time; the row shows it to the minute.
TEST_F(EditorInfoRowStatusTest, AnEditInTheSameMinuteLeavesTheRowUnpainted) {
  setWidth(900);
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
      // Counts the paint events and returns false, so the row still receives them.
      count += event->type() == QEvent::Paint;
      return false;
    }
  } paints;
  row->installEventFilter(&paints);
  const QDate day(2026, 3, 10);
  const auto editAt = [&](QTime time) {
    // Dropping the fixture's read-only reason changes the words, so the first call does paint; the
    // count is reset after it.
    row->setContent(QDateTime(day, time), QDateTime(day, time), std::nullopt);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };
  editAt(QTime(9, 30, 5));
  const QString shown = row->text();
  ASSERT_TRUE(shown.contains(u"9:30"_s)) << shown.toStdString();
  paints.count = 0;
  // 35 seconds later the edit time differs but the words do not, so the call must end before any
  // update().
  editAt(QTime(9, 30, 40));
  EXPECT_EQ(paints.count, 0) << "the same words";
  EXPECT_EQ(row->text(), shown);
  editAt(QTime(9, 31, 2));
  EXPECT_TRUE(row->text().contains(u"9:31"_s)) << row->text().toStdString();
  EXPECT_GT(paints.count, 0);
}

TEST(EditorInfoRowTagsTest, TheTagRowFollowsTheTextOnlyUnderAScopeAndGivesWayToAKeptSaveChip) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  const QDateTime edited(QDate(2026, 3, 10), QTime(9, 30));
  QWidget bare;
  auto *plain = new EditorInfoRow(&bare);
  plain->setContent(edited, edited, std::nullopt);
  plain->setNoteId(u"n"_s);
  bare.show();
  plain->show();
  EXPECT_EQ(plain->tagRow(), nullptr) << "no scope: neither chips nor the button";
  EXPECT_EQ(plain->height(), 18);

  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  SaveIndicator indicator{scheduler, StoreWrite::written};
  QWidget area;
  area.resize(900, 60);
  InlineSaveStatus status{indicator, &area};
  QStringList built;
  new TagsScope({}, &area, [&](const QString &noteId) {
    built << noteId;
    auto *stub = new QWidget;
    stub->setObjectName(u"tags-of-"_s + noteId);
    // A bare QWidget has no size hint of its own, so this minimum is what the row measures.
    stub->setMinimumSize(60, 22);
    return stub;
  });
  auto *row = new EditorInfoRow(&area);
  row->setContent(edited, edited, std::nullopt);
  row->setGeometry(10, 20, 600, 18);
  area.show();
  row->show();
  EXPECT_EQ(row->tagRow(), nullptr) << "no note yet";
  row->setNoteId(u"n"_s);
  ASSERT_TRUE(row->tagRow());
  EXPECT_EQ(row->tagRow()->objectName(), u"tags-of-n"_s);
  EXPECT_EQ(row->height(), 22) << "as tall as the chips";
  // The row grew by 4 from 18 to 22, half of it upwards: 20 - 2 = 18.
  EXPECT_EQ(row->y(), 18) << "the text line stays where it was";
  const int tagLeft = row->tagRow()->x();
  EXPECT_GT(tagLeft, 40) << "after the text";
  EXPECT_TRUE(row->tagRow()->isVisible());

  row->tagRow()->setMinimumSize(90, 22);
  // With no layout in the row, this posts it a LayoutRequest, which arrives in processEvents() and
  // places the tags again.
  row->tagRow()->updateGeometry();
  QCoreApplication::processEvents();
  EXPECT_EQ(row->tagRow()->width(), 90) << "placed again when it grows";

  // The same id returns at once; only the next call builds. The earlier show events added no build
  // either, as the list checked below proves.
  row->setNoteId(u"n"_s);
  row->setNoteId(u"m"_s);
  EXPECT_EQ(built, (QStringList{u"n"_s, u"m"_s})) << "built again only for another note";

  status.set(true, SaveStatus{iconCloudOff(), u"Offline"_s, u"Saved on this device."_s});
  ASSERT_TRUE(row->saveChip() && row->saveChip()->isVisible());
  EXPECT_GE(row->saveChip()->x(), row->tagRow()->geometry().right() + 12) << "the save chip comes last";
  // One pixel less than tags, gap and chip need together. The tags of "m" are a new stub, 60 wide
  // again, and start at the same tagLeft because the text has not changed.
  row->resize(tagLeft + row->tagRow()->width() + 12 + row->saveChip()->width() - 1, row->height());
  QCoreApplication::processEvents();
  EXPECT_FALSE(row->tagRow()->isVisible()) << "no room beside a kept notice: the tags give way";
  EXPECT_TRUE(row->saveChip()->isVisible());
}

}  // namespace
}  // namespace tuvo
