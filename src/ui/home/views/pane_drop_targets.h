#pragma once

#include "ui/home/views/pane_header.h"
#include "ui/home/workspace/pane_drop.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class PaneDropHighlight;

struct PaneDropTargetsConfig {
  int index = 0;
  int count = 1;
  int paneId = 0;
  bool active = false;
  QString title;
  bool shared = false;
  std::optional<NoteDragData> drag;
  std::function<void()> onPointerDown;
  std::function<void()> onHeaderTap;
  std::function<std::optional<PaneDrop>(const NoteDragData &, PaneDropZone)> preview;
  std::function<void(const NoteDragData &, PaneDropZone)> onDrop;
  std::function<void()> onClose;  // only when the tab has more than one pane
  QString closeHint;
};

// One pane: its header (when it can be closed), its content, and the highlight that shows
// what dropping a dragged note here would do.
class PaneDropTargets final : public QWidget {
  Q_OBJECT

public:
  explicit PaneDropTargets(PaneDropTargetsConfig config, QWidget *parent = nullptr);
  ~PaneDropTargets() override;

  void setConfig(PaneDropTargetsConfig config);
  [[nodiscard]] const PaneDropTargetsConfig &config() const { return m_config; }
  // The content is reparented here; the previous one is hidden and returned.
  QWidget *setContent(QWidget *content);
  [[nodiscard]] QWidget *content() const { return m_content; }
  // Forgets the content without hiding it: it is about to move to another pane.
  void takeContent() { m_content = nullptr; }
  [[nodiscard]] PaneHeader *header() const { return m_header; }

  [[nodiscard]] const std::optional<PaneDrop> &currentPreview() const { return m_current; }
  [[nodiscard]] const std::optional<PaneDrop> &lastShownPreview() const { return m_lastShown; }
  [[nodiscard]] PaneDropHighlight *highlight() const { return m_highlight; }

  // The drag events' work, callable from tests without a platform drag.
  void dragMovedTo(const NoteDragData &data, double x);
  void dragLeft();
  void droppedAt(const NoteDragData &data, double x);

protected:
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void place();
  void showPreview();

  PaneDropTargetsConfig m_config;
  QPointer<PaneHeader> m_header;
  QPointer<QWidget> m_content;
  PaneDropHighlight *m_highlight = nullptr;
  std::optional<PaneDrop> m_current;
  std::optional<PaneDrop> m_lastShown;
};

}  // namespace tuvo
