#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "kit/context_menu_items.h"

class QLineEdit;

namespace tuvo {

class OverlayBarrier;

// One row of the text context menu: 32 high, the label in one line, tinted on hover.
class EditorContextActionButton final : public QAbstractButton {
  Q_OBJECT

public:
  explicit EditorContextActionButton(const ContextMenuItem &item, QWidget *parent = nullptr);

  [[nodiscard]] QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
};

// The context menu of text fields: a narrow card of rows at the pointer. A click hides the
// menu first, then runs the item; Escape hides it and never reaches the text below.
class EditorContextMenuBar final : public QWidget {
  Q_OBJECT

public:
  EditorContextMenuBar(QList<ContextMenuItem> items, QWidget *parent = nullptr);

  [[nodiscard]] QList<EditorContextActionButton *> rows() const { return m_rows; }
  [[nodiscard]] QSize sizeHint() const override;
  void hideMenu();

signals:
  void hidden();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;

private:
  QList<ContextMenuItem> m_items;
  QList<EditorContextActionButton *> m_rows;
  QWidget *m_card = nullptr;
  bool m_hidden = false;
};

// Opens the bar at a global point; a list without labelled items shows nothing (null).
QPointer<EditorContextMenuBar> showEditorContextMenu(QWidget *context, QPoint globalAnchor,
                                                     QList<ContextMenuItem> items);

// The items of a plain line field: its standard ones, with paste as plain text when editable.
[[nodiscard]] QList<ContextMenuItem> textFieldContextMenu(QLineEdit *field);
// Makes the field open the kit's menu on right click.
void installTextFieldContextMenu(QLineEdit *field);

}  // namespace tuvo
