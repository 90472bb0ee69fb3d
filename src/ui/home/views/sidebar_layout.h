#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tuvo {

struct SidebarLayoutInputs {
  double storedWidth = 344;  // "sidebar.v1"
  // Called once at the end of a drag (or its cancel) with the width reached.
  std::function<void(double)> onWidthChanged;
  std::function<void()> onHide;
  bool shown = true;
  // A narrow window: the sidebar opens over the page, above a scrim.
  bool overlay = false;
};

// The strip over the docked sidebar's right edge: dragging resizes, a click hides.
class SidebarResizeHandle final : public QAbstractButton {
  Q_OBJECT

public:
  explicit SidebarResizeHandle(QWidget *parent = nullptr);

  [[nodiscard]] bool hovered() const { return m_hovered; }
  [[nodiscard]] bool dragging() const { return m_dragging; }
  // The line's emphasis, 0 (invisible) ... 1 (accent, thick).
  [[nodiscard]] double emphasis() const { return m_emphasis; }

  std::function<double()> currentWidth;
  std::function<void(double dx)> onDragStart;
  std::function<void(double dx)> onDragUpdate;
  std::function<void()> onDragEnd;
  std::function<void()> onTap;

  // Ends a running drag as a cancel does (the width reached is still stored).
  void cancelDrag();

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void setHovered(bool hovered);
  void updateEmphasis();

  bool m_hovered = false;
  bool m_pressed = false;
  bool m_dragging = false;
  double m_lastX = 0;
  double m_pressX = 0;
  double m_emphasis = 0;
  QVariantAnimation *m_fade;
};

// The sidebar beside the page (docked: it slides in and out and its edge resizes it) or
// over it in a narrow window (above a scrim that closes it; Escape closes it too).
class SidebarLayout final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kSlideMs = 160;

  SidebarLayout(QWidget *sidebar, QWidget *content, QWidget *parent = nullptr);

  void setInputs(SidebarLayoutInputs inputs);
  [[nodiscard]] const SidebarLayoutInputs &inputs() const { return m_inputs; }

  [[nodiscard]] double upperLimit() const;
  // The width the sidebar is laid out at.
  [[nodiscard]] double sidebarWidth() const;
  [[nodiscard]] std::optional<double> dragWidth() const { return m_dragWidth; }
  // The docked slot's width now and where its slide ends.
  [[nodiscard]] int slotWidth() const;
  [[nodiscard]] int slotTargetWidth() const;
  [[nodiscard]] bool sliding() const;
  // Ends a running slide at its end.
  void finishSlide();

  [[nodiscard]] QWidget *sidebar() const { return m_sidebar; }
  [[nodiscard]] QWidget *content() const { return m_content; }
  // The clip around the sidebar; in the overlay it takes the focus when the sidebar opens.
  [[nodiscard]] QWidget *slot() const;
  [[nodiscard]] SidebarResizeHandle *handle() const { return m_handle; }
  [[nodiscard]] QWidget *scrim() const { return m_scrim; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  class Slot;
  void relayout();
  void slideTo(int width);
  void placeSlot(int slotWidth);
  void dragStart();
  void dragUpdate(double dx);
  void dragEnd();

  SidebarLayoutInputs m_inputs;
  QPointer<QWidget> m_sidebar;
  QPointer<QWidget> m_content;
  Slot *m_slot;
  SidebarResizeHandle *m_handle;
  QWidget *m_scrim;
  QVariantAnimation *m_slide;
  std::optional<double> m_dragWidth;
  double m_lastUpperLimit = 420;
  int m_slotWidth = -1;  // none yet: the first layout does not slide
};

}  // namespace tuvo
