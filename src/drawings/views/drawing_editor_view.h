#pragma once

#include "drawings/drawing_editor.h"
#include "drawings/drawing_editor_pane.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tuvo {

class AppIconButton;
class DrawingCanvasView;
class DrawingStyleButton;
class DrawingToolbarCard;

// The screen of a drawing pane: canvas, title and edit line, the in-place text field, the hint
// on an empty drawing, and the floating toolbar with its colour and size panel.
class DrawingEditorView final : public QWidget {
  Q_OBJECT

public:
  explicit DrawingEditorView(DrawingEditorPane pane, QWidget *parent = nullptr);
  ~DrawingEditorView() override;

  // A new configuration from the host.
  void setPane(DrawingEditorPane pane);
  [[nodiscard]] const DrawingEditorPane &pane() const { return m_pane; }
  [[nodiscard]] DrawingEditor &editor() { return *m_editor; }
  [[nodiscard]] DrawingCanvasView *canvas() const { return m_canvas; }
  [[nodiscard]] QLineEdit *titleField() const { return m_title; }
  [[nodiscard]] QLabel *subtitle() const { return m_subtitle; }
  [[nodiscard]] QLabel *hint() const { return m_hint; }
  [[nodiscard]] QPlainTextEdit *textField() const { return m_textField; }
  [[nodiscard]] int toolbarRows() const { return m_rows; }

  // "Edited today, 09:41 · 3 shapes"; empty without shapes.
  [[nodiscard]] static QString subtitleText(const QString &subtitle, qsizetype shapes);
  // The text under the title line stays when the title is edited.
  [[nodiscard]] static QString titleOf(const QString &body);
  [[nodiscard]] static QString withTitle(const QString &body, const QString &title);
  // One row when the width holds the tools, the actions and the zoom button.
  [[nodiscard]] static bool toolbarFitsOneRow(int width, int tools);

protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void stateChanged();
  void rebuildToolbar();
  void updateToolbar();
  void updateChrome();
  void layoutChildren();
  void placeTextField();
  void onTitleEdited(const QString &title);

  DrawingEditorPane m_pane;
  std::unique_ptr<DrawingEditor> m_editor;
  DrawingCanvasView *m_canvas = nullptr;
  QWidget *m_titleBlock = nullptr;
  QLineEdit *m_title = nullptr;
  QLabel *m_subtitle = nullptr;
  QLabel *m_hint = nullptr;
  QPlainTextEdit *m_textField = nullptr;
  QWidget *m_toolbar = nullptr;
  QList<AppIconButton *> m_toolButtons;
  DrawingStyleButton *m_styleButton = nullptr;
  AppIconButton *m_undo = nullptr;
  AppIconButton *m_redo = nullptr;
  AppIconButton *m_delete = nullptr;
  QPushButton *m_zoom = nullptr;
  QPointer<DrawingToolbarCard> m_panel;
  int m_rows = 0;
  bool m_builtReadOnly = false;
  std::optional<QString> m_textFieldFor;  // the id the text field was filled for
  bool m_inStateChange = false;
};

}  // namespace tuvo
