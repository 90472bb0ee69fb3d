#pragma once

#include "editor/markdown/lines/task_lines.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class EditorTextField;
class UiTheme;

// The chevron beside a task that has details: folded or open; a click toggles the fold.
class TaskFoldChevron final : public QAbstractButton {
  Q_OBJECT

public:
  // Before the window's zoom, which the chevron follows.
  static constexpr int kSize = 22;
  static constexpr int kGlyphSize = 18;
  TaskFoldChevron(bool folded, QColor colour, QWidget *parent);
  void setFolded(bool folded);
  [[nodiscard]] bool folded() const { return m_folded; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  bool m_folded;
  QColor m_colour;
};

// The one-line preview drawn over a folded task's first details line, with an image or video
// mark when the details hold one.
class TaskDetailsPreview final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kHeight = 22;
  TaskDetailsPreview(QString text, bool image, bool video, QColor colour, QWidget *parent);
  void setContent(QString text, bool image, bool video);
  [[nodiscard]] const QString &text() const { return m_text; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString m_text;
  bool m_image;
  bool m_video;
  QColor m_colour;
};

// Over the text field: the chevrons of the tasks that have details, the previews of folded
// ones, the guide bar beside the details the caret is in, and the one-time hint on an empty
// task line. Children of `host`, placed from the field's lines on every build and scroll.
class TaskDetailsOverlay {
public:
  struct Inputs {
    QString text;
    qsizetype caret = -1;
    QList<TaskLine> tasks;
    std::function<bool(const TaskLine &)> isFolded;
    std::function<void(const TaskLine &)> toggle;
    bool showHint = false;
  };
  static inline const QString kHint = QStringLiteral("Shift+Enter adds details");

  explicit TaskDetailsOverlay(QWidget &host);
  ~TaskDetailsOverlay();

  void setTheme(const UiTheme &theme);
  void set(Inputs inputs);
  // `origin`: the text's top-left in the host, scrolled; `right`: the column's right edge.
  void place(EditorTextField *field, QPointF origin, double right, const QRectF &clip);

  [[nodiscard]] QList<TaskFoldChevron *> chevrons() const;
  [[nodiscard]] QList<TaskDetailsPreview *> previews() const;
  [[nodiscard]] QWidget *guide() const { return m_guide; }
  [[nodiscard]] QWidget *hint() const { return m_hint; }

private:
  QWidget &m_host;
  QColor m_muted;
  QColor m_guideColour;
  Inputs m_inputs;
  QList<QPointer<TaskFoldChevron>> m_chevrons;
  QList<QPointer<TaskDetailsPreview>> m_previews;
  QPointer<QWidget> m_guide;
  QPointer<QWidget> m_hint;
};

// Whether the offset's line is a task line or lies inside a task's details.
[[nodiscard]] bool caretInTaskDetails(const QList<TaskLine> &tasks, QStringView text, qsizetype offset);

}  // namespace tuvo
