#pragma once

#include "editor/field/selection_handles.h"
#include "kit/context_menu_items.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tuvo {

class EditorContextMenuBar;
class FieldClipboard;

// The field's selection overlay: the context toolbar (the kit's context menu bar) and the
// handle state of a touch selection. The field creates it at the first selection change
// after focus, calls update() after each frame and deletes it when focus goes.
class SelectionOverlay final : public QObject {
  Q_OBJECT

public:
  // Builds the toolbar's entries; the default is fieldToolbarItems.
  using ToolbarBuilder = std::function<QList<ContextMenuItem>()>;

  SelectionOverlay(QWidget *field, FieldHost &host, FieldClipboard &clipboard);
  ~SelectionOverlay() override;

  void setToolbarBuilder(ToolbarBuilder builder) { m_builder = std::move(builder); }
  void setShowHandles(bool show) { m_showHandles = show; }
  [[nodiscard]] bool showHandles() const { return m_showHandles; }

  // After each frame: which handles show (visibleBox in content coordinates).
  void update(QRectF visibleBox);
  [[nodiscard]] HandleVisibility visibility() const { return m_visibility; }

  // The toolbar at a point of the field (viewport coordinates); false when already shown.
  bool showToolbar(QPointF fieldAnchor);
  void hideToolbar(bool hideHandles = true);
  void toggleToolbar(QPointF fieldAnchor);
  [[nodiscard]] bool toolbarShown() const;
  [[nodiscard]] EditorContextMenuBar *toolbar() const;

  // Handle drags, points in content coordinates.
  void handleTapped(QPointF fieldAnchor);
  void handleDragStart(bool isStart, QPointF pointer);
  void handleDragUpdate(QPointF pointer);
  void handleDragEnd(QPointF fieldAnchor);

private:
  QWidget *m_field;
  FieldHost &m_host;
  FieldClipboard &m_clipboard;
  ToolbarBuilder m_builder;
  QPointer<EditorContextMenuBar> m_bar;
  bool m_showHandles = false;
  HandleVisibility m_visibility;
  HandleDrag m_drag;
};

// The field's own toolbar entries: cut, copy, paste, select all as they are enabled, each
// with cause toolbar; empty while the clipboard status is unknown and paste is offered.
[[nodiscard]] QList<ContextMenuItem> fieldToolbarItems(FieldHost &host, FieldClipboard &clipboard);

}  // namespace tuvo
