#pragma once

#include "editor/field/field_host.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

enum class PointerKind : quint8 { mouse, touch, stylus, unknown };

// Counts consecutive clicks: a press within the interval and the slop of the previous one
// continues the sequence. Qt reports double clicks but never triple ones.
class ClickCounter {
public:
  ClickCounter(int intervalMs = 400, double slop = 4) : m_intervalMs(intervalMs), m_slop(slop) {}
  // The raw count of this press (1 for a new sequence).
  int press(QPointF point, qint64 timestampMs);
  void reset() { m_count = 0; }
  [[nodiscard]] int rawCount() const { return m_count; }
  // 1, 2, 3, then 1, 2, 3 again.
  [[nodiscard]] static int effectiveCount(int raw) { return raw <= 3 ? raw : (raw % 3 == 0 ? 3 : raw % 3); }

private:
  int m_intervalMs;
  double m_slop;
  int m_count = 0;
  qint64 m_lastTime = 0;
  QPointF m_lastPoint;
};

// Turns presses, clicks and drags into carets and selections the Linux desktop way: the
// selection is set on press, a double click selects a word, a triple click a line, Shift
// extends, the secondary button toggles the context toolbar. Points are field-local
// (viewport) coordinates; the handler adds the scroll offset itself, so a drag that scrolls
// keeps its origin on the text where it began.
class SelectionGestureHandler {
public:
  explicit SelectionGestureHandler(FieldHost &host, ClickCounter counter = {});

  // mousePressEvent and mouseDoubleClickEvent both call press (the handler counts).
  void press(QPointF local, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, qint64 timestampMs,
             PointerKind kind = PointerKind::mouse);
  // mouseMoveEvent with a button held; the drag begins after the slop.
  void move(QPointF local, Qt::KeyboardModifiers modifiers);
  void release(QPointF local, Qt::MouseButton button);
  // Touch long press (no touch on the desktop field yet; kept for completeness of the rules).
  void longPressStart(QPointF local);
  void longPressMove(QPointF local);
  void longPressEnd(bool cancelled);

  [[nodiscard]] int clickCount() const { return ClickCounter::effectiveCount(m_counter.rawCount()); }
  [[nodiscard]] bool dragging() const { return m_dragging; }
  [[nodiscard]] bool showHandles() const { return m_showHandles; }
  [[nodiscard]] bool showToolbarOnGesture() const { return m_showToolbarOnGesture; }
  [[nodiscard]] std::optional<QPointF> lastSecondaryTap() const { return m_lastSecondaryTap; }
  void setDragSlop(double slop) { m_dragSlop = slop; }

  // Selection operations (content coordinates).
  void selectPosition(QPointF from, std::optional<QPointF> to, SelectionCause cause);
  void selectWords(QPointF from, std::optional<QPointF> to, SelectionCause cause);
  void selectLines(QPointF from, std::optional<QPointF> to, SelectionCause cause);
  void extendSelection(QPointF to, SelectionCause cause);

  // The word at a position: a caret at the end when at or past it (upstream), else the word
  // boundary within the position's line (downstream).
  [[nodiscard]] EditorSelection wordAt(TextPosition position);
  // The visual row range around an offset for triple clicks.
  [[nodiscard]] TextRange lineRangeAt(qsizetype offset) const;
  // Rectangles of a range in content coordinates (the view maps them to global ones).
  [[nodiscard]] QList<QRectF> selectionRects(TextRange range) const;
  // Where the context toolbar goes (content coordinates): the secondary tap, or the caret,
  // or the selection's start and end.
  [[nodiscard]] QList<QPointF> contextMenuAnchors() const;

private:
  [[nodiscard]] QPointF toContent(QPointF local) const;
  [[nodiscard]] TextPosition positionAt(QPointF content) const { return m_host.positionAt(content); }
  void dragStart(QPointF local);
  void dragMove(QPointF local);
  void dragEnd();

  FieldHost &m_host;
  ClickCounter m_counter;
  double m_dragSlop = 4;
  bool m_showToolbarOnGesture = false;
  bool m_showHandles = false;
  bool m_shiftHeld = false;
  bool m_buttonDown = false;
  bool m_dragging = false;
  QPointF m_pressLocal;
  std::optional<EditorSelection> m_dragStartSelection;
  double m_dragStartScroll = 0;
  std::optional<QPointF> m_lastSecondaryTap;  // content coordinates
  std::optional<QPointF> m_longPressOrigin;   // content coordinates
};

}  // namespace tuvo
