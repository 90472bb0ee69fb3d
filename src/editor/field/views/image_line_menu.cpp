/*
 * Builds the context menu of an image line from a set of callbacks and routes the chosen entry
 * back to one of them. The action id is the only link between the two halves, so the strings used
 * for building and for dispatch must stay equal.
 */
#include "editor/field/views/image_line_menu.h"

#include "kit/icon_glyph.h"
#include "kit/views/menu_view.h"

#include <cmath>

namespace tuvo {
namespace {

MenuAction action(const QString &id, const QString &label, const IconGlyph &icon) {
  MenuAction a;
  a.id = id;
  a.label = label;
  a.icon = icon;
  return a;
}

}  // namespace

const QList<ImageWidthPreset> &imageWidthPresets() {
  static const QList<ImageWidthPreset> presets = {
      {QStringLiteral("Small"), 0.35},
      {QStringLiteral("Medium"), 0.6},
      {QStringLiteral("Full width"), 1.0},
  };
  return presets;
}

QList<MenuAction> imageLineMenuActions(const ImageLineMenuConfig &config) {
  QList<MenuAction> actions;
  // Open and copy are listed even when their callbacks are empty; choosing them then does nothing.
  actions.append(action(QStringLiteral("open"), QStringLiteral("Open Image"), iconOpenImage()));
  actions.append(action(QStringLiteral("copy"), QStringLiteral("Copy Image"), iconCopy()));
  if (config.resizable && config.resize) {
    for (const ImageWidthPreset &preset : imageWidthPresets()) {
      // Not the current size: an empty glyph keeps the labels in one column.
      const bool current = std::abs(config.widthFraction - preset.fraction) < 0.02;
      // The label doubles as the id, so it must be unique among the presets and differ from the
      // fixed ids. A width of 0.36 is 0.01 from 0.35 and ticks Small; 0.5 ticks none.
      actions.append(action(preset.label, preset.label, current ? iconTick() : IconGlyph{}));
    }
  }
  if (config.moveUp) actions.append(action(QStringLiteral("up"), QStringLiteral("Move up"), iconChevronUp()));
  if (config.moveDown) actions.append(action(QStringLiteral("down"), QStringLiteral("Move down"), iconChevronDown()));
  if (config.remove) {
    MenuAction remove = action(QStringLiteral("remove"), QStringLiteral("Remove image"), iconTrash());
    remove.destructive = true;
    actions.append(remove);
  }
  return actions;
}

void runImageLineMenuChoice(const ImageLineMenuConfig &config, const std::optional<QString> &id) {
  if (!id) return;
  const auto run = [](const std::function<void()> &callback) {
    if (callback) callback();
  };
  if (*id == u"open") return run(config.open);
  if (*id == u"copy") return run(config.copy);
  if (*id == u"up") return run(config.moveUp);
  if (*id == u"down") return run(config.moveDown);
  if (*id == u"remove") return run(config.remove);
  for (const ImageWidthPreset &preset : imageWidthPresets()) {
    // An id that matches no preset falls through the loop without effect. The follow-up callback
    // runs only once the resize has been made, since it works on the resized state.
    if (*id != preset.label || !config.resize) continue;
    config.resize(preset.fraction);
    run(config.afterResize);
  }
}

QPointer<MenuView> showImageMenu(QWidget *context, QPoint globalPosition, ImageLineMenuConfig config) {
  ContextMenuConfig menu;
  menu.globalPosition = globalPosition;
  menu.entries = groupMenuEntries({imageLineMenuActions(config)}, std::nullopt,
                                  [](const QString &id) { return QStringLiteral("image-menu-") + id; });
  menu.style.iconGap = 10;
  // The handler holds its own copy of the config, so the callbacks still exist if the choice
  // arrives after this function has returned. Whatever they capture by reference must live as
  // long.
  menu.onResult = [config](std::optional<QString> id) { runImageLineMenuChoice(config, id); };
  return showContextMenu(context, std::move(menu));
}

}  // namespace tuvo
