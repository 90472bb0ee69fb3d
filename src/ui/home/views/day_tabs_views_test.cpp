// The day strip in the page header and the tab menu's pins, over a workspace on fakes.
#include "model/note.h"
#include "testing/home/home_fixture.h"
#include "testing/kit/menu_probe.h"
#include "ui/days/views/day_strip_bar.h"
#include "ui/home/views/day_strip_slot.h"
#include "ui/home/note_tab_items.h"
#include "ui/home/views/note_tab_strip.h"
#include "kit/views/menu_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimeZone>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

class DayTabsViewTest : public HomeFixture {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(900, 200);
  }
  void TearDown() override {
    for (MenuView *m : window.findChildren<MenuView *>()) m->dismiss();
    HomeFixture::TearDown();
  }
  static Instant noon(QDate d) { return Instant::fromDateTime(QDateTime(d, QTime(12, 0), QTimeZone::utc())); }
  // The store's notes as the strip counts them: by their last change, unless placed.
  DayStripSlotServices services() {
    DayStripSlotServices s;
    s.notes = [this](const QStringList &ids) {
      QList<Note> out;
      for (const QString &id : ids) {
        if (!library.notes.contains(id)) continue;
        NoteData data;
        data.id = id;
        data.createdAt = noon(lastChange.value(id, today()));
        data.updatedAt = data.createdAt;
        out.append(Note(std::move(data)));
      }
      return out;
    };
    s.dayOf = [](Instant at) { return at.toDateTime(QTimeZone::utc()).date(); };
    return s;
  }
  [[nodiscard]] MenuView *openMenu() const { return lastMenuIn(window); }
  static QStringList labels(const MenuView *menu) { return menuLabels(menu); }

  QWidget window;
  QMap<QString, QDate> lastChange;
};

TEST_F(DayTabsViewTest, TheStripCountsTheWorkspacesNotesAndPicksDays) {
  const QDate day = today().addDays(1);
  add("d1", {.day = day});
  add("d2", {.day = day});
  lastChange = {{"d1", day}, {"d2", day}};
  add("placed", {.day = day, .dayPlaced = true});  // changed today, placed on the day
  start();
  auto *slot = new DayStripSlot(*home, services(), &window);
  slot->setGeometry(0, 0, 860, 40);
  window.show();
  ASSERT_TRUE(slot->bar());
  EXPECT_EQ(slot->bar()->model().noteCounts({day}).value(day), 3);

  slot->bar()->model().selectDay(day);
  EXPECT_EQ(ws().dayInTabs(), day);
  EXPECT_EQ(tabs(), "placed d1 d2");  // made first
  // The rebuilt strip chose the day: choosing it again goes back to the ordinary tabs.
  slot->bar()->model().selectDay(day);
  EXPECT_FALSE(ws().dayInTabs().has_value());

  // The compact form is a new bar without the strip of chips.
  DayStripBar *wide = slot->bar();
  slot->setCompact(true);
  ASSERT_TRUE(slot->bar());
  EXPECT_NE(slot->bar(), wide);
  EXPECT_EQ(slot->bar()->strip(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Where no strip is shown the slot keeps what it had; the header hides it.
  DayStripBar *compact = slot->bar();
  home->showCollection(NotesShow::archive);
  EXPECT_EQ(slot->bar(), compact);
}

TEST_F(DayTabsViewTest, TheTabMenuPinsTabsOfTheShownDayOnly) {
  const QDate day = today().addDays(-2);
  add("d1", {.day = day});
  add("d2", {.day = day});
  start();
  NoteTabStrip strip(&window);
  strip.setGeometry(0, 0, 860, 40);
  window.show();
  const auto rebuild = [&] { strip.setInputs(noteTabStripInputs(*home, library)); };
  const auto entries = [&] { return strip.inputs().tabs; };
  const auto menuOf = [&](int i) -> MenuView * {
    return strip.tabViews()[i]->showTabMenu(window.mapToGlobal(QPoint(20, 20)));
  };
  home->pickDayInTabs(day, {"d1", "d2"});
  rebuild();
  ASSERT_EQ(entries().size(), 2);
  EXPECT_EQ(entries()[1].pinned, false);

  MenuView *menu = menuOf(1);
  ASSERT_TRUE(menu);
  EXPECT_EQ(labels(menu), (QStringList{"Pin tab", "Close tab", "Close other tabs"}));
  EXPECT_EQ(menu->navigator().entries()[0].key, "tab-menu-pin");
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(0).center());
  EXPECT_EQ(tabs(), "d2 d1");
  rebuild();
  EXPECT_EQ(entries()[0].pinned, true);
  EXPECT_EQ(entries()[1].pinned, false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  menu = menuOf(0);
  ASSERT_TRUE(menu);
  EXPECT_EQ(labels(menu).first(), "Unpin tab");
  QTest::keyClick(menu, Qt::Key_Escape);  // dismissed: nothing changes
  EXPECT_EQ(home->pinnedDayNotes(), QSet<QString>{"d2"});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Outside day tabs, or for a tab holding more than one note, there is nothing to pin.
  home->openBeside("a");  // into the active tab, d1's
  rebuild();
  ASSERT_EQ(entries().size(), 2);
  EXPECT_EQ(entries()[0].pinned, true);
  EXPECT_FALSE(entries()[1].pinned.has_value());
  home->leaveDayTabs();
  rebuild();
  for (const NoteTabItem &entry : entries()) EXPECT_FALSE(entry.pinned.has_value());
  ASSERT_FALSE(entries().isEmpty());
  menu = menuOf(0);
  ASSERT_TRUE(menu);
  EXPECT_EQ(labels(menu), (QStringList{"Close tab", "Close other tabs"}));
}

}  // namespace
}  // namespace tuvo
