#pragma once

#include "core/time/scheduler.h"

#include <QAbstractButton>
#include <QMimeData>
#include <QObject>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

// Calls `onHover` once a note drag has rested on its area for half a second; leaving, or
// the owner going away, cancels the wait. It never accepts the drop itself.
class HoverOpenTarget final : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kHoverDelay{500};

  HoverOpenTarget(std::function<void()> onHover, Scheduler &scheduler, QObject *owner);

  void dragEntered();
  void dragLeft();
  [[nodiscard]] bool pending() const { return m_timer.isActive(); }

private:
  std::function<void()> m_onHover;
  Scheduler &m_scheduler;
  TimerHandle m_timer;
};

// The track at the sidebar's foot that chooses between the notes list and the folder tree.
// The chosen segment is raised and inert; the other takes clicks, Space and Enter.
class NotesFoldersSwitch final : public QWidget {
  Q_OBJECT

public:
  NotesFoldersSwitch(bool showingFolders, std::function<void(bool folders)> onShowFolders, double textScale = 1.0,
                     Scheduler *scheduler = nullptr, QWidget *parent = nullptr);

  [[nodiscard]] bool showingFolders() const { return m_showingFolders; }
  // The key of a segment ("notes-switch-notes", "notes-switch-folders") and its box.
  [[nodiscard]] QRect segmentRect(bool folders) const;
  // The icon shows only where the label fits beside it.
  [[nodiscard]] bool segmentShowsIcon(bool folders) const;
  [[nodiscard]] HoverOpenTarget *hoverTarget() const { return m_hoverOpen; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  [[nodiscard]] std::optional<bool> segmentAt(QPoint pos) const;
  void choose(bool folders);
  [[nodiscard]] QFont labelFont() const;

  bool m_showingFolders;
  std::function<void(bool)> m_onShowFolders;
  double m_textScale;
  std::optional<bool> m_hovered;
  HoverOpenTarget *m_hoverOpen = nullptr;
  bool m_dragOverFolders = false;
};

// "New folder", full width, above the tree.
class NewFolderButton final : public QAbstractButton {
  Q_OBJECT

public:
  NewFolderButton(std::function<void()> onPressed, double textScale = 1.0, QWidget *parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  double m_textScale;
  bool m_hovered = false;
};

}  // namespace tuvo
