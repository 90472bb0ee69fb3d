/*
 * Wraps the drawing editor view as a pane: records are handed on to the view, and the accessors
 * read from it, so no second copy is kept here.
 */
#include "ui/home/views/drawing_pane.h"

#include "drawings/views/drawing_canvas_view.h"
#include "drawings/views/drawing_editor_view.h"

namespace tuvo {

DrawingPane::DrawingPane(DrawingEditorPane pane, QWidget *parent) : QWidget(parent) {
  // The key is read before the record is moved into the view; the same order holds in setPane.
  setObjectName(pane.key);
  m_view = new DrawingEditorView(std::move(pane), this);
  // Made ready to type, the pane hands the keyboard to its title.
  setFocusProxy(m_view);
}

DrawingPane::~DrawingPane() = default;

void DrawingPane::setPane(DrawingEditorPane pane) {
  setObjectName(pane.key);
  m_view->setPane(std::move(pane));
}

const DrawingEditorPane &DrawingPane::pane() const {
  return m_view->pane();
}

QLineEdit *DrawingPane::titleField() const {
  return m_view->titleField();
}

QLabel *DrawingPane::subtitle() const {
  return m_view->subtitle();
}

DrawingCanvasView *DrawingPane::canvas() const {
  return m_view->canvas();
}

QString DrawingPane::subtitleText(const QString &editedLabel, qsizetype shapes) {
  return DrawingEditorView::subtitleText(editedLabel, shapes);
}

void DrawingPane::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // No layout manages the view, so it follows the pane's size only through this call.
  m_view->setGeometry(rect());
}

}  // namespace tuvo
