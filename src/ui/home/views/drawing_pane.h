#pragma once

#include "drawings/drawing_editor_pane.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tuvo {

class DrawingCanvasView;
class DrawingEditorView;

// The pane of a drawing note (key "drawing-" + note id): the drawing editor, fed by the
// workspace's pane record; each change goes out through the record's callbacks and the
// store's answer comes back through setPane.
class DrawingPane final : public QWidget {
  Q_OBJECT

public:
  explicit DrawingPane(DrawingEditorPane pane, QWidget *parent = nullptr);
  ~DrawingPane() override;

  void setPane(DrawingEditorPane pane);
  [[nodiscard]] const DrawingEditorPane &pane() const;
  [[nodiscard]] DrawingEditorView *editorView() const { return m_view; }
  [[nodiscard]] QLineEdit *titleField() const;
  [[nodiscard]] QLabel *subtitle() const;
  [[nodiscard]] DrawingCanvasView *canvas() const;
  // "Edited today, 09:41 · 3 shapes"; empty without shapes.
  [[nodiscard]] static QString subtitleText(const QString &editedLabel, qsizetype shapes);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  DrawingEditorView *m_view;
};

}  // namespace tuvo
