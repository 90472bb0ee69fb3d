/*
 * Checks that image menu entries follow the supplied callbacks, that a chosen id reaches the right
 * callback, and that the field toolbar follows selection, clipboard and read-only state. The menu
 * tests call the model functions directly and open no menu; the toolbar test runs on a fake host
 * and an in-memory clipboard.
 */
#include "editor/field/views/image_line_menu.h"

#include "editor/field/field_clipboard.h"
#include "editor/field/views/selection_overlay.h"
#include "testing/editor/field_test_support.h"
#include "testing/test_environment.h"
#include "kit/icon_glyph.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::MemoryClipboard;

QStringList ids(const QList<MenuAction> &actions) {
  QStringList out;
  for (const MenuAction &a : actions) out << a.id;
  return out;
}

// Reports the first ticked entry only, so a second tick would go unnoticed here.
QString checkedPreset(const QList<MenuAction> &actions) {
  for (const MenuAction &a : actions) {
    if (a.icon == iconTick()) return a.id;
  }
  return {};
}

TEST(ImageLineMenuTest, EntriesFollowTheCallbacksAndTheCurrentWidth) {
  const auto noop = [] {};
  ImageLineMenuConfig config;
  config.resizable = true;
  config.resize = [](double) {};
  config.moveDown = noop;
  config.remove = noop;
  // 0.61 is off Medium by 0.01, inside the 0.02 limit; the 0.5 used further down is 0.1 away from
  // it and 0.15 from Small.
  config.widthFraction = 0.61;
  QList<MenuAction> actions = imageLineMenuActions(config);
  EXPECT_EQ(ids(actions), (QStringList{"open", "copy", "Small", "Medium", "Full width", "down", "remove"}));
  EXPECT_EQ(checkedPreset(actions), "Medium");
  EXPECT_TRUE(actions.last().destructive);
  EXPECT_EQ(actions.last().label, "Remove image");
  config.widthFraction = 0.5;
  EXPECT_EQ(checkedPreset(imageLineMenuActions(config)), "");
  // The resize callback stays set, which shows that clearing the flag alone is enough to drop the
  // presets.
  config.resizable = false;
  config.moveDown = nullptr;
  config.remove = nullptr;
  EXPECT_EQ(ids(imageLineMenuActions(config)), (QStringList{"open", "copy"}));
}

TEST(ImageLineMenuTest, ChoicesRunTheirCallbacks) {
  QList<double> resized;
  int reapplied = 0;
  ImageLineMenuConfig config;
  config.resizable = true;
  config.resize = [&](double f) { resized << f; };
  config.afterResize = [&] { ++reapplied; };
  runImageLineMenuChoice(config, QStringLiteral("Small"));
  // Neither the dismissed menu nor the id without a callback may add to the one resize and one
  // follow-up counted below.
  runImageLineMenuChoice(config, std::nullopt);
  runImageLineMenuChoice(config, QStringLiteral("up"));  // no callback: nothing
  EXPECT_EQ(resized, QList<double>{0.35});
  EXPECT_EQ(reapplied, 1);
}

TEST(FieldToolbarTest, DefaultEntriesFollowThePredicates) {
  testing::FakeFieldHost host(QStringLiteral("abc"));
  MemoryClipboard system;
  FieldClipboard clipboard(host, system);
  host.setSelection(0, 2);
  EXPECT_TRUE(fieldToolbarItems(host, clipboard).isEmpty()) << "clipboard not known yet";
  // Until this call the toolbar offers nothing, not even cut or copy for the existing selection.
  clipboard.refreshStatus();
  QList<ContextMenuItem::Kind> kinds;
  for (const ContextMenuItem &item : fieldToolbarItems(host, clipboard)) kinds << item.kind;
  EXPECT_EQ(kinds, (QList<ContextMenuItem::Kind>{ContextMenuItem::Kind::cut, ContextMenuItem::Kind::copy,
                                                  ContextMenuItem::Kind::paste, ContextMenuItem::Kind::selectAll}));
  // Read-only takes away the two entries that would change the text, cut and paste.
  host.m_readOnly = true;
  kinds.clear();
  for (const ContextMenuItem &item : fieldToolbarItems(host, clipboard)) kinds << item.kind;
  EXPECT_EQ(kinds, (QList<ContextMenuItem::Kind>{ContextMenuItem::Kind::copy, ContextMenuItem::Kind::selectAll}));
  // Copy is now the first entry, and the selection from 0 to 2 in "abc" puts "ab" on the
  // clipboard.
  fieldToolbarItems(host, clipboard).first().action();
  EXPECT_EQ(system.content, "ab");
}

}  // namespace
}  // namespace tuvo
