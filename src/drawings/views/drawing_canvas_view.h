#pragma once

#include "drawings/drawing_editor.h"
#include "drawings/drawing_renderer.h"
#include "drawings/drawing_sprite_cache.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <optional>

#include <functional>

namespace tuvo {

// The drawing surface: paints with the renderer, repainting only when its inputs change, and
// routes mouse, touch, wheel, trackpad and keys to the editor.
class DrawingCanvasView final : public QWidget {
  Q_OBJECT

public:
  DrawingCanvasView(DrawingEditor &editor, QWidget *parent = nullptr);

  // Rebuilds the renderer's inputs from the editor and repaints when they differ.
  void refresh();
  [[nodiscard]] const DrawingRenderer &renderer() const { return m_renderer; }
  [[nodiscard]] int paintCount() const { return m_paints; }
  [[nodiscard]] int basePaintCount() const { return m_basePaints; }
  // Before a press reaches the editor (the title may keep the focus on touch).
  std::function<bool()> titleHasFocus;

protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  [[nodiscard]] DrawingRenderer buildRenderer() const;
  // For a canvas of this size, or of a guessed one when empty.
  void prepareFirstFrame(QSize canvas);
  void updateCursor();
  void takeFocusFor(bool touch);

  DrawingEditor &m_editor;
  DrawingRenderer m_renderer;
  // The grid and the elements as last painted: while only what is in progress changes (a
  // stroke being drawn, a selection being moved) a frame repaints just that over it.
  QImage m_base;
  std::optional<DrawingRenderer> m_baseOf;
  std::shared_ptr<DrawingSpriteCache> m_sprites = std::make_shared<DrawingSpriteCache>();
  // A frame drawn from images of another scale, or stroked for want of images, is painted
  // again once the view rests.
  QTimer m_settle;
  QTimer m_prepare;
  bool m_baseStale = false;
  int m_paints = 0;
  int m_basePaints = 0;
};

}  // namespace tuvo
