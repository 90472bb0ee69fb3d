#pragma once

#include "drawings/drawing.h"
#include "drawings/drawing_renderer.h"
#include "drawings/drawing_tool.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QSizeF>

#include <functional>
#include <optional>
#include <variant>

namespace tuvo {

// id → the element it becomes, or none to remove it.
using DrawingChangeMap = QMap<QString, std::optional<DrawingElement>>;

// One undo step: the values applied and what working held for the same ids just before.
struct DrawingChange {
  DrawingChangeMap after;
  DrawingChangeMap before;
};

struct PanGesture {
  QPointF last;  // screen pixels
};
struct EraseGesture {
  QSet<QString> erased;
  std::optional<QPointF> last;
};
struct MarqueeGesture {
  QPointF start;
  QPointF current;
  [[nodiscard]] QRectF rect() const { return QRectF(start, current).normalized(); }
};
struct MoveGesture {
  QPointF start;
  QList<DrawingElement> original;  // the selection as it was at the press
  QPointF offset;
  QList<DrawingElementRef> moved;  // the originals moved by the offset, made once per offset
};
struct CreateGesture {
  DrawingElement begun;  // id, kind, z, colour and width as pressed
  QList<double> points;  // grows with the stroke: appending stays cheap until a view asks
  // The element as drawn so far: one object until the points change, then a new one.
  [[nodiscard]] DrawingElementRef element() const;
  mutable DrawingElementRef shown;
};
using DrawingGesture = std::variant<PanGesture, EraseGesture, MarqueeGesture, MoveGesture, CreateGesture>;

struct DrawingPinch {
  double startDistance = 1;
  QPointF startMidpoint;
  QPointF startPan;
  double startZoom = 1;
};

enum class DrawPointerDevice { mouse, touch, stylus, trackpad };

struct DrawPointerEvent {
  int pointer = 0;
  DrawPointerDevice device = DrawPointerDevice::mouse;
  Qt::MouseButtons buttons = Qt::LeftButton;
  QPointF position;  // canvas screen pixels
  bool shift = false;
};

enum class DrawKeyAction { down, repeat, up };
struct DrawKeyEvent {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  QString text;
  DrawKeyAction action = DrawKeyAction::down;
};

// The live editor of one drawing pane, without widgets: working and committed drawing, undo,
// tools, view transform, text editing, keys and pointer gestures. Every finished gesture is one
// undo step and goes out through onChanged at once.
class DrawingEditor {
public:
  static constexpr int kUndoLimit = 200;
  static constexpr double kMinZoom = 0.1;
  static constexpr double kMaxZoom = 8;

  DrawingEditor(Drawing drawing, bool readOnly);

  // Host hooks.
  std::function<void(const Drawing &)> onChanged;
  std::function<void()> onActivate;
  // The view rebuilds; called after every state change.
  std::function<void()> onStateChanged;
  // The text field should take the focus once the view shows it.
  std::function<void()> onFocusTextField;
  // Runs work after the next frame; without it the work runs at once.
  std::function<void(std::function<void()>)> afterFrame;

  // A new configuration from the host.
  void setHostDrawing(const Drawing &drawing);
  void setReadOnly(bool readOnly);

  [[nodiscard]] const Drawing &working() const { return m_working; }
  [[nodiscard]] const Drawing &committed() const { return m_committed; }
  [[nodiscard]] const QList<DrawingChange> &undoStack() const { return m_undo; }
  [[nodiscard]] const QList<DrawingChange> &redoStack() const { return m_redo; }
  [[nodiscard]] bool readOnly() const { return m_readOnly; }
  [[nodiscard]] DrawTool tool() const { return m_tool; }
  [[nodiscard]] const std::optional<quint32> &colour() const { return m_colour; }
  [[nodiscard]] double width() const { return m_width; }
  [[nodiscard]] bool stylePanelOpen() const { return m_stylePanelOpen; }
  [[nodiscard]] QPointF pan() const { return m_pan; }
  [[nodiscard]] double zoom() const { return m_zoom; }
  [[nodiscard]] bool fittedOnce() const { return m_fittedOnce; }
  [[nodiscard]] QSizeF canvasSize() const { return m_canvasSize; }
  [[nodiscard]] const QSet<QString> &selection() const { return m_selection; }
  [[nodiscard]] const std::optional<DrawingGesture> &gesture() const { return m_gesture; }
  [[nodiscard]] const std::optional<DrawingPinch> &pinch() const { return m_pinch; }
  [[nodiscard]] bool suppressGestures() const { return m_suppress; }
  [[nodiscard]] bool spaceHeld() const { return m_spaceHeld; }
  [[nodiscard]] const std::optional<QString> &editingId() const { return m_editingId; }
  [[nodiscard]] const std::optional<QPointF> &editingAt() const { return m_editingAt; }
  [[nodiscard]] const QString &editingText() const { return m_editingText; }
  [[nodiscard]] qsizetype pointerCount() const { return m_pointers.size(); }

  [[nodiscard]] QPointF toWorld(QPointF screen) const { return (screen - m_pan) / m_zoom; }
  [[nodiscard]] QPointF toScreen(QPointF canvas) const { return canvas * m_zoom + m_pan; }

  void applyChanges(const DrawingChangeMap &changes, bool record = true);
  void undo();
  void redo();
  void deleteSelection();
  void setSelection(QSet<QString> ids);

  void setTool(DrawTool tool);
  void setColour(std::optional<quint32> colour);
  void setWidth(double width);
  void toggleStylePanel();
  void closeStylePanel();

  void zoomAt(QPointF focal, double target);
  void zoomToFit();
  struct View {
    QPointF pan;
    double zoom = 1;
  };
  // Where zoomToFit puts the drawing on a canvas of this size (at zoom 1 without elements).
  [[nodiscard]] View fittedView(QSizeF size) const;
  void setCanvasSize(QSizeF size);

  void beginTextEdit(const DrawingElement &text);
  void startNewText(QPointF at);
  void setEditingText(const QString &text) { m_editingText = text; }
  void commitTextEdit();
  [[nodiscard]] static double fontSizeForWidth(double width);

  // True when handled; ignored keys travel on.
  bool onKey(const DrawKeyEvent &event);

  void onPointerDown(const DrawPointerEvent &event);
  void onPointerMove(const DrawPointerEvent &event);
  void onPointerUp(const DrawPointerEvent &event, bool cancelled = false);
  void onScroll(QPointF position, QPointF delta, Qt::KeyboardModifiers modifiers);
  void onScale(QPointF position, double scale);
  void onPanZoomStart();
  void onPanZoomUpdate(QPointF position, double scale, QPointF panDelta);

  // What the surface paints besides the elements.
  [[nodiscard]] QSet<QString> hiddenIds() const;
  [[nodiscard]] QList<DrawingElementRef> previews() const;
  [[nodiscard]] QList<QRectF> selectionFrames() const;
  [[nodiscard]] std::optional<QRectF> marquee() const;

private:
  void changed();
  void beginGesture(QPointF q, bool shift);
  void updateGesture(QPointF q, bool shift);
  void finishGesture(bool shift);
  void eraseAlong(EraseGesture &gesture, QPointF a, QPointF b);
  void pruneSelection();

  Drawing m_working;
  Drawing m_committed;
  QList<DrawingChange> m_undo;
  QList<DrawingChange> m_redo;
  bool m_readOnly = false;
  DrawTool m_tool = DrawTool::pen;
  std::optional<quint32> m_colour;
  double m_width = 4;
  bool m_stylePanelOpen = false;
  QPointF m_pan;
  double m_zoom = 1;
  bool m_fittedOnce = false;
  QSizeF m_canvasSize{0, 0};
  QSet<QString> m_selection;
  std::optional<DrawingGesture> m_gesture;
  QList<std::pair<int, QPointF>> m_pointers;  // in the order they went down
  std::optional<DrawingPinch> m_pinch;
  bool m_suppress = false;
  double m_panZoomStartZoom = 1;
  bool m_spaceHeld = false;
  std::optional<QString> m_editingId;
  std::optional<QPointF> m_editingAt;
  QString m_editingText;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace tuvo
