#pragma once

#include "drawings/drawing_editor_pane.h"

#include <QPointF>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace tuvo {

struct DrawingPaneStyle {
  int titleSize = 30;
  int subtitleSize = 12;
  int margin = 24;
  double penWidth = 4;  // a new stroke: the medium width, in the ink colour
  double fitPadding = 16;
};

class DrawingCanvas;

// The pane of a drawing note (key "drawing-" + note id): the title line, the edited line with
// the number of shapes, and the canvas that paints the drawing. While the pane may be edited
// the title takes typing and the canvas takes freehand strokes; each change goes out through
// the pane's callbacks, the store's answer comes back through setPane.
class DrawingPane final : public QWidget {
  Q_OBJECT

public:
  explicit DrawingPane(DrawingEditorPane pane, QWidget *parent = nullptr, DrawingPaneStyle style = {});
  ~DrawingPane() override;

  void setPane(DrawingEditorPane pane);
  [[nodiscard]] const DrawingEditorPane &pane() const { return m_pane; }
  [[nodiscard]] QLineEdit *titleField() const { return m_title; }
  [[nodiscard]] QLabel *subtitle() const { return m_subtitle; }
  [[nodiscard]] DrawingCanvas *canvas() const { return m_canvas; }
  // "Edited today, 09:41 · 3 shapes"; empty without shapes.
  [[nodiscard]] static QString subtitleText(const QString &editedLabel, qsizetype shapes);

private:
  friend class DrawingCanvas;
  void apply();
  void onTitleEdited(const QString &title);
  void commitDrawing(Drawing drawing);

  DrawingEditorPane m_pane;
  DrawingPaneStyle m_style;
  QLineEdit *m_title = nullptr;
  QLabel *m_subtitle = nullptr;
  DrawingCanvas *m_canvas = nullptr;
};

// The drawing's surface: the elements under a view transform fitted once to the first
// drawing it shows, and a freehand stroke while the pointer is held.
class DrawingCanvas final : public QWidget {
  Q_OBJECT

public:
  DrawingCanvas(DrawingPane &pane, const DrawingPaneStyle &style, QWidget *parent);

  void drawingChanged();
  [[nodiscard]] double zoom() const { return m_zoom; }
  [[nodiscard]] QPointF pan() const { return m_pan; }
  [[nodiscard]] QPointF toCanvas(QPointF screen) const { return (screen - m_pan) / m_zoom; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  void fit();

  DrawingPane &m_pane;
  const DrawingPaneStyle &m_style;
  bool m_fitted = false;
  double m_zoom = 1;
  QPointF m_pan;
  std::optional<QList<double>> m_stroke;  // canvas units, while a stroke is drawn
};

}  // namespace tuvo
