#pragma once

#include "ui/sidebar/note_actions_menu.h"
#include "ui/sidebar/sidebar_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

struct IconGlyph;

struct SelectionBarButton {
  enum class Kind { picked, tags, folder, selectAll, done, startSelecting, emptyCollection };
  Kind kind = Kind::picked;
  QString key;
  QString label;  // the tooltip of an icon button
  const IconGlyph *icon = nullptr;  // none: a text button ("Done")
  bool enabled = true;
  PickedAction action = PickedAction::archive;  // picked buttons
  QStringList ids;  // picked buttons: the notes the action applies to
};

// The width of `text` on one line at `pixelSize` and `weight`.
using SelectionBarMeasure = std::function<double(const QString &text, double pixelSize, int weight)>;

struct SelectionBarInputs {
  PickedScope scope;
  bool canEmpty = false;  // the sidebar has a way to empty the collection
  double availableWidth = 0;
  double textScale = 1;
  SelectionBarMeasure measure;
};

struct SelectionBarPlan {
  bool resting = false;  // Archive or Recently deleted outside selection mode
  bool compact = false;
  std::optional<QString> title;
  QList<SelectionBarButton> buttons;  // in order; "Done" last while selecting
};

// A 30 px button and the 6 px gap before it: the bar lays out both.
inline constexpr double kSelectionBarButtonStep = 36;
inline constexpr double kSelectionBarMargins = 20;
inline constexpr double kSelectionBarDoneGap = 12;
inline constexpr double kSelectionBarTitleSize = 12;
inline constexpr double kSelectionBarDoneSize = 13;
inline constexpr double kSelectionBarDonePadding = 24;

// Shown while selecting, and in Archive and Recently deleted whenever the list holds notes.
[[nodiscard]] bool selectionBarShown(const SidebarModel &model);
[[nodiscard]] SelectionBarPlan planSelectionBar(const SidebarModel &model, const SelectionBarInputs &in);

}  // namespace tuvo
