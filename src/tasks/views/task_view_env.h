#pragma once

#include "tasks/views/task_palette.h"
#include "tasks/views/task_view_rules.h"

#include <QImage>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace tuvo {

class Scheduler;
class UiTheme;

// Where the task screens read attachment pictures from; the application's note images
// stand behind it. `done` runs once, with none when the picture cannot be read.
class TaskImageSource {
public:
  virtual ~TaskImageSource() = default;
  virtual void load(const QString &hash, QSize size, std::function<void(std::optional<QImage>)> done) = 0;
};

// The sizes every task piece scales with the person's text size.
struct TaskViewStyle {
  double textScale = 1;  // s: the scaled 12 px over 12
  double s16 = 1;        // the scaled 16 px over 16; the same under linear scaling
};

// What every task piece is built with: the theme's roles, the palette, the style and the
// few services the pieces read.
struct TaskViewEnv {
  TaskThemeRoles theme;
  TaskPalette palette;
  TaskViewStyle style;
  TaskNoteTagsFn noteTags;                // none: no surrounding note list
  TaskImageSource *images = nullptr;  // none: pictures show their placeholder
  Scheduler *animations = nullptr;    // none: the shared Qt scheduler
  QTimeZone zone = QTimeZone::systemTimeZone();

  [[nodiscard]] static TaskViewEnv fromTheme(const UiTheme &theme, TaskViewStyle style = {});
  [[nodiscard]] double s() const { return style.textScale; }
  [[nodiscard]] double s16() const { return style.s16; }
};

}  // namespace tuvo
