#pragma once

// What the task rows and controls show, worked out without drawing anything.

#include "core/tag_colour.h"
#include "core/time/instant.h"
#include "tasks/task_list.h"
#include "tasks/views/task_palette.h"
#include "kit/menu_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// Two weeks without a touch.
inline constexpr qint64 kTaskReviewAfterMs = 1'209'600'000;

[[nodiscard]] bool taskNeedsReview(const TaskItem &item, Instant now);
// The words, and "  n of m" for a task with steps.
[[nodiscard]] QString taskRowText(const TaskItem &item);

// Which parts a task row shows at a given width.
struct TaskRowPlan {
  bool underReview = false;
  bool hoverActive = false;
  bool wide = false;
  double reserve = 0;
  bool promptBelow = false;
  double rest = 0;
  bool linkBelow = false;
  double noteColumnWidth = 0;  // when the link is not below
  bool promptInline = false;
  bool stillWant = false;  // the question before the answers
  bool addedLabel = false;
  bool moreButton = false;
  bool requeueGlyph = false;
  bool detailsBadge = false;
  bool mutedText = false;
};

struct TaskRowInput {
  bool done = false;
  bool hovered = false;
  bool hasNoteLabel = false;
  double width = 0;
  double s = 1;    // text scale of 12 px
  double s16 = 1;  // text scale of 16 px
  double zoom = 1;  // the window's zoom, which every length follows
};

[[nodiscard]] TaskRowPlan planTaskRow(const TaskItem &item, Instant now, const TaskRowInput &input);

// The row's flash: 1 at the start, falling to 0 over 2 s on the ease-in curve.
inline constexpr qint64 kTaskFlashMs = 2000;
[[nodiscard]] double taskFlashValue(qint64 elapsedMs);
// The row background for a flash value (NaN counts as 0); none draws nothing.
[[nodiscard]] std::optional<Colour> taskRowBackground(double flashValue, bool hoverActive, const Colour &highlight,
                                                      const Colour &softFill);

struct TaskMenuEntry {
  QString label;
  std::function<void()> action;
};
// A missing entry stands for a separator.
using TaskMenuEntries = QList<std::optional<TaskMenuEntry>>;

[[nodiscard]] QString taskMenuKey(const QString &label);
// The menu's items; each item's id is its position in `entries`.
[[nodiscard]] QList<MenuEntry> taskMenuItems(const TaskMenuEntries &entries);
// Runs the entry at the chosen position; nothing when the menu closed without a choice.
void runTaskMenuChoice(const TaskMenuEntries &entries, const std::optional<QString> &chosenId);

// A note's tags as the surrounding note list gives them, in the note's order.
struct TaskNoteTag {
  std::optional<TagColour> colour;
  QString name;
};
using TaskNoteTagsFn = std::function<QList<TaskNoteTag>(const QString &noteId)>;

[[nodiscard]] double noteTagSquareRadius(double size);
[[nodiscard]] bool noteTagSquareHasBorder(double size);
// Only the first tag counts.
[[nodiscard]] Colour noteTagFill(const QList<TaskNoteTag> &tags, const TaskThemeRoles &theme);

struct TaskThumbnailPlan {
  bool shown = false;
  std::optional<QString> pictureHash;
  bool videoFound = false;
};
[[nodiscard]] TaskThumbnailPlan planTaskThumbnail(const Note &note, const TaskLineDetails &details);

struct TaskDetailsBadgeInfo {
  bool picture = false;
  QString tooltip;
};
[[nodiscard]] std::optional<TaskDetailsBadgeInfo> taskDetailsBadge(const TaskItem &item);

}  // namespace tuvo
