#pragma once

#include "kit/menu_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class MenuView;

// The menu of one image line; a missing callback removes its entry.
struct ImageLineMenuConfig {
  double widthFraction = 1.0;
  bool resizable = false;
  std::function<void()> open;
  std::function<void()> copy;
  std::function<void(double)> resize;
  std::function<void()> moveUp;
  std::function<void()> moveDown;
  std::function<void()> remove;
  // Runs after a resize so the note editor re-applies text and format spans.
  std::function<void()> afterResize;
};

// The width presets: label and fraction of the text width.
struct ImageWidthPreset {
  QString label;
  double fraction = 1.0;
};
[[nodiscard]] const QList<ImageWidthPreset> &imageWidthPresets();

// The entries in order: open, copy, the presets (checked within 0.02), move up, move down,
// remove.
[[nodiscard]] QList<MenuAction> imageLineMenuActions(const ImageLineMenuConfig &config);
// Runs the callback of a chosen id; a dismissed menu (none) or a vanished callback does nothing.
void runImageLineMenuChoice(const ImageLineMenuConfig &config, const std::optional<QString> &id);

// Opens the menu at a global position over the window of `context`.
QPointer<MenuView> showImageMenu(QWidget *context, QPoint globalPosition, ImageLineMenuConfig config);

}  // namespace tuvo
