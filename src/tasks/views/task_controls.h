#pragma once

#include "tasks/task_list.h"
#include "tasks/views/task_surface.h"
#include "tasks/views/task_view_env.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

struct IconGlyph;

// The glyphs the task screens draw, by what they stand for.
[[nodiscard]] const IconGlyph &taskGlyphRequeue();  // the circular arrow
[[nodiscard]] const IconGlyph &taskGlyphSunset();
[[nodiscard]] const IconGlyph &taskGlyphTextLines();

// A tooltip that shows its text as written, whatever it holds.
[[nodiscard]] QString taskTooltip(const QString &text);

// Lengths before the window's zoom.
struct TaskPillStyle {
  int hitHeight = 24;
  int pillHeight = 24;
  double cornerRadius = 4;
  int sideInset = 9;
};

// A pill that lights up under the pointer; without an action it still lights up.
class TaskPillButton final : public TaskSurface {
  Q_OBJECT

public:
  TaskPillButton(const TaskViewEnv &env, const QString &label, std::function<void()> onPressed,
                 QList<QWidget *> children, std::optional<Colour> fill, TaskPillStyle style, QWidget *parent = nullptr);

  [[nodiscard]] Colour currentFill() const;
  [[nodiscard]] QRectF pillRect() const;
  // On an ink surface the pill shows this colour over its fill while pressed; none: no effect.
  void setPressInk(std::optional<Colour> ink);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskThemeRoles m_theme;
  std::optional<Colour> m_fill;
  std::optional<Colour> m_pressInk;
  TaskPillStyle m_style;
};

class TaskTick final : public QWidget {
  Q_OBJECT

public:
  TaskTick(const TaskViewEnv &env, bool ticked, QWidget *parent = nullptr);
  [[nodiscard]] bool ticked() const { return m_ticked; }
  void setOpacity(double opacity);
  [[nodiscard]] double opacity() const { return m_opacity; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  static constexpr int kSize = 16;

  TaskThemeRoles m_theme;
  bool m_ticked;
  double m_opacity = 1;
};

// The tick in a 20 x 28 box; disabled (and at 40 %) without an action.
class TaskCheckBox final : public TaskSurface {
  Q_OBJECT

public:
  TaskCheckBox(const TaskViewEnv &env, std::function<void()> onToggle, const QString &label, bool ticked,
               QWidget *parent = nullptr);
  [[nodiscard]] TaskTick *tick() const { return m_tick; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void placeTick();

  TaskTick *m_tick;
  Colour m_focusRing;
};

// The square that stands for a note: its first tag's colour, an outline without a note.
class NoteTagSquare final : public QWidget {
  Q_OBJECT

public:
  NoteTagSquare(const TaskViewEnv &env, const std::optional<Note> &note, double size, QWidget *parent = nullptr);

  // Rebuilt with new inputs; repaints only when what it draws changes.
  void setNote(const TaskViewEnv &env, const std::optional<Note> &note);
  [[nodiscard]] double radius() const { return noteTagSquareRadius(m_size); }
  [[nodiscard]] bool hasBorder() const { return m_note.has_value() && noteTagSquareHasBorder(m_size); }
  [[nodiscard]] std::optional<Colour> fill() const { return m_fill; }
  [[nodiscard]] Colour outlineColour() const { return m_outline; }
  [[nodiscard]] int repaintRequests() const { return m_repaints; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void resolve(const TaskViewEnv &env);

  std::optional<Note> m_note;
  double m_size;
  std::optional<Colour> m_fill;
  Colour m_outline;
  Colour m_border;
  int m_repaints = 0;
};

class NoteLinkChip final : public TaskSurface {
  Q_OBJECT

public:
  NoteLinkChip(const TaskViewEnv &env, const Note &note, const QString &label, std::function<void()> onOpen,
               QWidget *parent = nullptr);
  [[nodiscard]] TaskText *label() const { return m_label; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskThemeRoles m_theme;
  TaskText *m_label;
};

// A glyph when the task has details: a picture, or lines of text.
class TaskDetailsBadge final : public QWidget {
  Q_OBJECT

public:
  TaskDetailsBadge(const TaskViewEnv &env, const TaskItem &item, QWidget *parent = nullptr);
  [[nodiscard]] bool isEmpty() const { return !m_info.has_value(); }
  [[nodiscard]] const std::optional<TaskDetailsBadgeInfo> &info() const { return m_info; }

private:
  std::optional<TaskDetailsBadgeInfo> m_info;
};

// The first picture of a task's details, or a placeholder, `size` px square before the zoom.
class TaskThumbnail final : public QWidget {
  Q_OBJECT

public:
  TaskThumbnail(const TaskViewEnv &env, const TaskItem &item, const TaskLineDetails &details, int size,
                QWidget *parent = nullptr);

  [[nodiscard]] bool isEmpty() const { return !m_plan.shown; }
  [[nodiscard]] const TaskThumbnailPlan &plan() const { return m_plan; }
  [[nodiscard]] bool showsPlaceholder() const { return m_plan.shown && m_image.isNull(); }
  // The placeholder's glyph: the play glyph when a video lies in the details.
  [[nodiscard]] bool placeholderIsPlay() const { return m_plan.videoFound; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskThemeRoles m_theme;
  TaskThumbnailPlan m_plan;
  int m_size;
  QImage m_image;
};

}  // namespace tuvo
