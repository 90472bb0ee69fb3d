// The editor's tag row: the note's chips and the "Tag" button, and the picker the button opens.
#include "ui/sidebar/views/note_tag_row.h"

#include "model/records/tag_store.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/views/tag_chip.h"
#include "ui/sidebar/views/tag_picker_list.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include "testing/model/record_store_fixture.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Gives each test a loaded tag store, a palette for the widgets and a bare window to put the row
// in. Tests that pass a tap callback collect the reported tag ids in shown.
class NoteTagRowTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  QStringList shown;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }

  TagPickerScope scope() {
    TagPickerScope s;
    s.store = store.get();
    // Reads the store at each call, so the picker gets the tags as they are when it asks, not as
    // they were when the scope was made.
    s.tagEntries = [this] {
      QList<TagFilterEntry> out;
      for (const Tag &t : store->tags()) out.append({0, t});
      return out;
    };
    return s;
  }

  // Declared after the store and shown, so it is destroyed before them: the rows inside it point
  // at the store, and their callbacks write to shown.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(NoteTagRowTest, TheButtonOpensThePickerBelowItselfWithinTheWindowAndClosesIt) {
  window->resize(400, 300);
  auto *row = new NoteTagRow(scope(), u"n"_s, {}, window.get());
  window->show();
  AddTagButton *add = row->addButton();
  EXPECT_EQ(add->objectName(), u"note-add-tag"_s);
  EXPECT_EQ(add->text(), u"Tag"_s);

  struct Case {
    QPoint at;
    const char *why;
  };
  const Case cases[] = {{QPoint(20, 20), "room enough: just below the button's bottom-left corner"},
                        {QPoint(360, 280), "near the corner: moved left and up, 8 px inside"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    row->move(c.at);
    // The window has no layout, so the row has to be given its size by hand after the move.
    row->resize(row->sizeHint());
    add->click();
    ASSERT_TRUE(add->isOpen());
    QWidget *panel = add->overlayPanel();
    ASSERT_TRUE(panel && add->picker());
    const QWidget *area = panel->parentWidget();
    const QPoint corner = area->mapFromGlobal(add->mapToGlobal(add->rect().bottomLeft() + QPoint(0, 1)));
    // For an area 400 px wide and a panel 240 px wide, right is 400 - 8 - 240 = 152, so a corner
    // at x 360 is expected to move to 152, while one at x 20 stays. The outer max keeps a panel
    // larger than the area at 0.
    const int right = area->width() - 8 - panel->width();
    const int bottom = area->height() - 8 - panel->height();
    EXPECT_EQ(panel->pos(), QPoint(std::max(0, std::min(corner.x(), right)), std::max(0, std::min(corner.y(), bottom))));
    // Keyboard focus is demanded only when the window is active, since a test platform may never
    // activate it.
    EXPECT_TRUE(add->picker()->field()->hasFocus() || !window->isActiveWindow());
    add->click();
    EXPECT_FALSE(add->isOpen()) << "a second press closes it";
  }

  add->click();
  ASSERT_TRUE(add->isOpen());
  QTest::keyClick(add->picker()->field(), Qt::Key_Escape);
  EXPECT_FALSE(add->isOpen()) << "Escape closes it";

  add->click();
  OverlayLayer *layer = OverlayLayer::of(window.get());
  ASSERT_TRUE(layer && layer->top());
  QTest::mouseClick(layer->top(), Qt::LeftButton, {}, QPoint(2, 2));
  // Lets events still queued by the press run before the state is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(add->isOpen()) << "a press outside the picker closes it";
}

TEST_F(NoteTagRowTest, ChipsTapAndRemoveThroughTheStore) {
  // The tag is made and attached before the row, so its chip is there to be found as soon as the
  // row is built.
  const auto a = store->createTag(u"A"_s);
  ASSERT_TRUE(a && addNoteTag(*store, u"n"_s, a->id));
  auto *row = new NoteTagRow(scope(), u"n"_s, [this](const QString &id) { shown << id; }, window.get());
  window->show();
  TagChip *chip = row->findChild<TagChip *>(u"tag-chip-"_s + a->id);
  ASSERT_TRUE(chip);
  // Presses near the chip's left edge, to hit its body and not the remove mark.
  QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(4, chip->height() / 2));
  EXPECT_EQ(shown, QStringList{a->id});
  const QPointF at(chip->removeRect().center());
  // The hover is sent by hand, so the chip gets it before the second click wherever the real
  // pointer is.
  QEnterEvent enter(at, at, QPointF(chip->mapToGlobal(at.toPoint())));
  QCoreApplication::sendEvent(chip, &enter);
  QTest::mouseClick(chip, Qt::LeftButton, {}, at.toPoint());
  EXPECT_TRUE(store->tagsOf(u"n"_s).isEmpty());
  // isVisibleTo asks whether the button is hidden within its row, which does not depend on the
  // window being on screen.
  EXPECT_TRUE(row->addButton()->isVisibleTo(row)) << "the button stays without tags";
}

}  // namespace
}  // namespace tuvo
