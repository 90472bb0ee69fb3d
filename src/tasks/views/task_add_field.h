#pragma once

#include "tasks/views/task_controls.h"

#include <QPointer>

class QLineEdit;

namespace tuvo {

class GlyphIcon;
class MenuView;

// The note the next added task goes to, beside the add field; a press offers "No note" and
// the notes a task may be added to.
class TasksNoteChip final : public TaskSurface {
  Q_OBJECT

public:
  using LabelOf = std::function<QString(const Note &)>;
  using OnPick = std::function<void(const std::optional<QString> &noteId)>;

  TasksNoteChip(const TaskViewEnv &env, LabelOf labelOf, OnPick onPick, QWidget *parent = nullptr);

  void setInputs(const std::optional<Note> &note, QList<Note> candidates, bool showChevron, double maxWidth);
  // Opens the menu under the chip; nothing while the chip is not laid out.
  QPointer<MenuView> openMenu();
  [[nodiscard]] TaskText *label() const { return m_label; }
  [[nodiscard]] bool chevronShown() const;
  [[nodiscard]] double maxWidth() const { return m_maxWidth; }
  [[nodiscard]] const QList<Note> &candidates() const { return m_candidates; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskViewEnv m_env;
  LabelOf m_labelOf;
  OnPick m_onPick;
  QList<Note> m_candidates;
  double m_maxWidth = 200;
  NoteTagSquare *m_square;
  TaskText *m_label;
  GlyphIcon *m_chevron;
};

struct TaskAddFieldActions {
  std::function<void()> onSubmit;
  std::function<void()> onEscape;
  TasksNoteChip::OnPick onPickNote;
  TasksNoteChip::LabelOf labelOf;
};

// The one-line field at the top of the list: a plus, the text, the note chip and a key hint.
// Enter submits and keeps the focus so the next task can be typed at once.
class TaskAddField final : public QWidget {
  Q_OBJECT

public:
  TaskAddField(const TaskViewEnv &env, TaskAddFieldActions actions, QWidget *parent = nullptr);

  void setTarget(const std::optional<Note> &note, QList<Note> candidates);
  // The new-note shortcut's label, shown while the field is not focused.
  void setKeyHint(const std::optional<QString> &hint);
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  [[nodiscard]] TasksNoteChip *chip() const { return m_chip; }
  [[nodiscard]] TaskText *hint() const { return m_hint; }
  [[nodiscard]] GlyphIcon *plus() const { return m_plus; }
  [[nodiscard]] bool isFocused() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void restyle();

  TaskViewEnv m_env;
  TaskAddFieldActions m_actions;
  std::optional<Note> m_note;
  QList<Note> m_candidates;
  std::optional<QString> m_keyHint;
  GlyphIcon *m_plus;
  QLineEdit *m_field;
  TasksNoteChip *m_chip;
  TaskText *m_hint;
};

}  // namespace tuvo
