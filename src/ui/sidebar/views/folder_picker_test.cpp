/*
 * Drives the picker with real key and mouse events against a folder store, both as a bare panel
 * and inside its popover. The fixture builds the store and a shown host window, and the tests read
 * results from the widgets by object name and from the callbacks. Between popovers the tests flush
 * deferred deletes, since a closed one could otherwise still be found by name.
 */
#include "ui/sidebar/views/folder_picker.h"

#include "model/records/folder_store.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "testing/model/record_store_fixture.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class FolderPickerViewTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<FolderStore> store;
  // Declared after the store, so it is destroyed first, along with popovers still inside it that
  // read the store.
  QWidget window;

  void SetUp() override {
    // The base comes first: it prepares the file and clock that the store is built on.
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // Popovers open and close without running transitions, so the checks can follow each event
    // directly.
    setAnimationsDisabled(true);
    store = std::make_unique<FolderStore>(*file, clock);
    (void)testing::waitFor(store->load());
    window.resize(800, 600);
    window.show();
  }
  // Gives the new folder's id, or an empty string when the store refuses the name.
  QString make(const QString &name, const std::optional<QString> &parent = std::nullopt) {
    const auto node = store->createFolder(name, parent);
    return node ? node->id : QString();
  }
  MenuGeometry anchor() const {
    return {QRectF(window.mapToGlobal(QPointF(100, 100)), QSizeF(144, 30)), {-1, -1}, std::nullopt};
  }
};

TEST_F(FolderPickerViewTest, ArrowsScrollTheListOneRowAtATimePastNineRows) {
  // Two padded digits give the names "Folder 00" to "Folder 11".
  for (int i = 0; i < 12; ++i) make(u"Folder %1"_s.arg(i, 2, 10, QLatin1Char('0')));
  FolderPicker picker({store.get(), {std::nullopt}, {}, {}, {}, {}});
  picker.show();
  QScrollBar *bar = picker.list()->verticalScrollBar();
  // Nine rows of 30.
  EXPECT_EQ(picker.list()->height(), 270);
  for (int i = 0; i < 8; ++i) QTest::keyClick(picker.field(), Qt::Key_Down);
  // Row 8 is the ninth row and ends at 270, the bottom of the view, so nothing has to scroll yet.
  EXPECT_EQ(picker.controller().activeIndex(), 8);
  EXPECT_EQ(bar->value(), 0);
  QTest::keyClick(picker.field(), Qt::Key_Down);
  // Row 9 ends at 300, which is 30 past the view.
  EXPECT_EQ(bar->value(), 30);
  QTest::keyClick(picker.field(), Qt::Key_Down);
  EXPECT_EQ(bar->value(), 60);
  // Up inside the view leaves it; typing goes back to the top.
  QTest::keyClick(picker.field(), Qt::Key_Up);
  // Row 9 spans 270 to 300 and the view now shows 60 to 330, so moving up to it needs no
  // scrolling.
  EXPECT_EQ(bar->value(), 60);
  QTest::keyClicks(picker.field(), u"folder"_s);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(picker.controller().activeIndex(), 0);
  auto *row = picker.findChild<QAbstractButton *>(u"folder-pick-top"_s);
  EXPECT_FALSE(row);  // "folder" is no piece of "my notes"
}

TEST_F(FolderPickerViewTest, PopoverReportsTheClickedFolderAndNamesStayPlainText) {
  const QString work = make(u"Work"_s);
  const QString odd = make(u"<b>&Odd</b>"_s);
  std::optional<FolderChoice> choice;
  int done = 0;
  QList<FolderPlace> asked;
  FolderPickerInputs in;
  in.folderStore = store.get();
  in.currentFolderIds = {std::nullopt};
  in.canPick = [&](const FolderPlace &place) {
    // Records each place asked about, to prove further down that one click asks once, and only for
    // the clicked folder.
    asked.append(place);
    return std::optional<FolderRefusal>();
  };
  QPointer<PopoverRoute> route = showFolderPicker(&window, anchor(), in, [&](std::optional<FolderChoice> c) {
    choice = c;
    ++done;
  });
  ASSERT_TRUE(route);
  auto *field = window.findChild<QLineEdit *>(u"folder-picker-field"_s);
  ASSERT_TRUE(field);
  EXPECT_EQ(field->placeholderText(), u"Find or create a folder"_s);
  auto *oddRow = window.findChild<QAbstractButton *>(u"folder-pick-"_s + odd);
  ASSERT_TRUE(oddRow);
  // The label keeps its markup and ampersand as typed.
  EXPECT_EQ(oddRow->text(), u"<b>&Odd</b>"_s);
  auto *workRow = window.findChild<QAbstractButton *>(u"folder-pick-"_s + work);
  ASSERT_TRUE(workRow);
  QTest::mouseClick(workRow, Qt::LeftButton);
  EXPECT_EQ(done, 1);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->folderId, work);
  EXPECT_EQ(asked, QList<FolderPlace>{work});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // "My notes" comes back as no folder; Escape closes with nothing.
  showFolderPicker(&window, anchor(), in, [&](std::optional<FolderChoice> c) {
    choice = c;
    ++done;
  });
  auto *top = window.findChild<QAbstractButton *>(u"folder-pick-top"_s);
  ASSERT_TRUE(top);
  QTest::mouseClick(top, Qt::LeftButton);
  EXPECT_EQ(done, 2);
  ASSERT_TRUE(choice);
  // The choice itself is present, checked above; only its folder id is missing.
  EXPECT_FALSE(choice->folderId);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  showFolderPicker(&window, anchor(), in, [&](std::optional<FolderChoice> c) {
    choice = c;
    ++done;
  });
  field = window.findChild<QLineEdit *>(u"folder-picker-field"_s);
  ASSERT_TRUE(field);
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(done, 3);
  // The choice still held a value from the click before, so this shows that done ran with nothing.
  EXPECT_FALSE(choice);
}

TEST_F(FolderPickerViewTest, RefusalShowsUnderTheListUntilTyping) {
  const QString work = make(u"Work"_s);
  FolderPickerInputs in;
  in.folderStore = store.get();
  in.currentFolderIds = {std::nullopt, work};
  in.canPick = [](const FolderPlace &place) -> std::optional<FolderRefusal> {
    // Folders refuse and the top level accepts, so Enter on the match for "wor" must be turned
    // down.
    if (place) return FolderRefusal::full;
    return std::nullopt;
  };
  int picked = 0;
  in.onPicked = [&](const FolderPlace &) { ++picked; };
  FolderPicker picker(in);
  picker.show();
  QTest::keyClicks(picker.field(), u"wor"_s);
  QTest::keyClick(picker.field(), Qt::Key_Return);
  EXPECT_EQ(picked, 0);
  auto *problem = picker.findChild<QLabel *>(u"folder-picker-problem"_s);
  ASSERT_TRUE(problem);
  // isHidden() reads the label's own flag, which is what rebuild() sets.
  EXPECT_FALSE(problem->isHidden());
  EXPECT_EQ(problem->text(), folderRefusalMessage(FolderRefusal::full));
  // The text becomes "work", which still matches the folder; the message goes because of the
  // typing, not because the row has gone.
  QTest::keyClick(picker.field(), Qt::Key_K);
  EXPECT_TRUE(problem->isHidden());
}

}  // namespace
}  // namespace tuvo
