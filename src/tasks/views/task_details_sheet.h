#pragma once

#include "tasks/task_details_writer.h"
#include "tasks/views/task_controls.h"

#include <memory>

class QPlainTextEdit;

namespace tuvo {

class TaskListController;

// The panel beside the list with one task's details: the indented lines under its line in
// its note, edited in place as the person types.
class TaskDetailsSheet final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kWidth = 300;  // before the window's zoom

  TaskDetailsSheet(const TaskViewEnv &env, TaskItem item, TaskListController &controller,
                   std::function<void()> onClose, std::function<void()> onOpenNote, QWidget *parent = nullptr);
  ~TaskDetailsSheet() override;

  // A newer item of the same task, or another task.
  void setItem(TaskItem item);
  [[nodiscard]] const TaskItem &item() const { return m_item; }
  [[nodiscard]] const QString &taskId() const { return m_item.id(); }
  [[nodiscard]] bool editable() const { return m_editable; }
  [[nodiscard]] bool inAddState() const;
  [[nodiscard]] QPlainTextEdit *field() const { return m_field; }
  [[nodiscard]] TaskPillButton *addButton() const { return m_add; }
  [[nodiscard]] TaskPillButton *closeButton() const { return m_close; }
  [[nodiscard]] TaskPillButton *openNoteButton() const { return m_openNote; }
  [[nodiscard]] TaskText *hintText() const { return m_hint; }
  [[nodiscard]] TaskText *wordsText() const { return m_words; }
  [[nodiscard]] TaskDetailsWriter &writer() { return *m_writer; }
  // Over the whole pane, where the list beside it would not fit: as wide as it is given, and
  // Escape closes it as its close button does.
  void setCoversList(bool covers);
  [[nodiscard]] bool coversList() const { return m_covers; }

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void fill(const QString &text);
  void addDetails();
  void refreshState();
  void rebuildThumbnail();

  TaskViewEnv m_env;
  TaskItem m_item;
  TaskListController &m_controller;
  std::unique_ptr<TaskDetailsWriter> m_writer;
  bool m_editable = false;
  bool m_adding = false;
  bool m_filling = false;
  bool m_covers = false;
  std::function<void()> m_onClose;
  TaskText *m_words;
  QWidget *m_thumbSlot;
  TaskThumbnail *m_thumbnail = nullptr;
  TaskPillButton *m_add;
  QPlainTextEdit *m_field;
  TaskText *m_hint;
  TaskPillButton *m_close;
  TaskPillButton *m_openNote;
};

}  // namespace tuvo
