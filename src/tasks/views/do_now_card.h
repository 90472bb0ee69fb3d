#pragma once

#include "tasks/views/task_cards.h"

namespace tuvo {

// A fixed gap inside a row of a pill.
[[nodiscard]] QWidget *taskGap(int width, QWidget *parent = nullptr);

// The key cap that shows which key answers a card.
class KeyHint final : public TaskSurface {
  Q_OBJECT

public:
  KeyHint(const TaskViewEnv &env, QString label, QWidget *parent = nullptr);
  [[nodiscard]] const QString &label() const { return m_label; }
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskViewEnv m_env;
  QString m_label;
  QFont m_font;
};

// The note and the added label under a task.
class TaskMetaLine final : public QWidget {
  Q_OBJECT

public:
  TaskMetaLine(const TaskViewEnv &env, const TaskItem &item, const std::optional<QString> &noteLabel,
               const std::optional<QString> &addedLabel, QWidget *parent = nullptr);
  [[nodiscard]] TaskText *text() const { return m_text; }
  [[nodiscard]] NoteTagSquare *square() const { return m_square; }
  [[nodiscard]] QWidget *requeueGlyph() const { return m_requeue; }

private:
  TaskText *m_text;
  NoteTagSquare *m_square = nullptr;
  QWidget *m_requeue = nullptr;
};

struct DoNowCardInputs {
  explicit DoNowCardInputs(TaskItem task) : item(std::move(task)) {}

  TaskItem item;
  std::optional<QString> noteLabel;  // none for a task of the tasks note
  std::function<void()> onOpenDetails;
  std::function<void()> onNotFinished;
  std::function<void()> onDone;  // none when the note may only be viewed
};

// The one task to do now, its note, a look at its details, and "Not finished" and "Done".
class DoNowCard final : public TaskCardFrame {
  Q_OBJECT

public:
  DoNowCard(const TaskViewEnv &env, DoNowCardInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] bool isWide() const { return m_wide; }
  // Narrow and too narrow for both answers on one line.
  [[nodiscard]] bool answersWrap() const { return m_wrapped; }
  [[nodiscard]] double contentWidth() const;
  [[nodiscard]] TaskText *taskText() const { return m_text; }
  [[nodiscard]] TaskText *noteText() const { return m_note; }
  [[nodiscard]] NoteTagSquare *square() const { return m_square; }
  [[nodiscard]] TaskThumbnail *thumbnail() const { return m_thumbnail; }
  [[nodiscard]] TaskText *previewText() const { return m_preview; }
  [[nodiscard]] TaskPillButton *notFinishedButton() const { return m_notFinished; }
  [[nodiscard]] TaskPillButton *doneButton() const { return m_done; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  // Before the window's zoom.
  static constexpr int kLeftInset = 16;
  static constexpr int kRightInset = 14;
  static constexpr int kAnswerGap = 6;

  void build();

  DoNowCardInputs m_inputs;
  bool m_wide = true;
  bool m_wrapped = false;

  QWidget *m_inner = nullptr;
  TaskText *m_text = nullptr;
  TaskText *m_note = nullptr;
  NoteTagSquare *m_square = nullptr;
  TaskThumbnail *m_thumbnail = nullptr;
  TaskText *m_preview = nullptr;
  TaskPillButton *m_notFinished = nullptr;
  TaskPillButton *m_done = nullptr;
};

}  // namespace tuvo
