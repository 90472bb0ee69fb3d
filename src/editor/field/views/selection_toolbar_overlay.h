#pragma once

// The selection toolbar over the window, drawn from its controller (LinkEditorPanel): the
// bubble with the turn-into button and the format buttons, or the link row while a link is
// edited, and the turn-into menu while it is open. Nothing here takes the focus from the
// note except the link field.

#include "editor/field/link_editor_panel.h"

#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace tuvo {

class OverlayTapRegion;
struct IconGlyph;

struct SelectionToolbarPlacement {
  QRectF bubble;
  std::optional<QRectF> menu;
  bool bubbleAbove = false;
};

// Places the bubble by the selection (below it, above when below does not fit and above
// does, else clamped) and the menu on the bubble's far side, the other side of the
// selection, or the roomier side; everything inside the visible part of an overlay of `size`.
[[nodiscard]] SelectionToolbarPlacement selectionToolbarLayout(QSizeF size, QMarginsF safeArea, QRectF firstBox,
                                                               QRectF lastBox, QRectF visibleRect, QSizeF bubble,
                                                               std::optional<QSizeF> menu);

// A 30 by 30 icon button; its tooltip is the label, or the label, two spaces and the shortcut.
class FormatButton final : public QWidget {
  Q_OBJECT

public:
  FormatButton(const IconGlyph *icon, QString label, std::optional<QString> shortcut, bool active,
               std::function<void()> onPressed, QWidget *parent);
  [[nodiscard]] bool active() const { return m_active; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  const IconGlyph *m_icon;
  bool m_active;
  bool m_hovered = false;
  bool m_pressed = false;
  std::function<void()> m_onPressed;
};

// The link row of the bubble: address field, apply and back.
class LinkEditorPanelView final : public QWidget {
  Q_OBJECT

public:
  LinkEditorPanelView(LinkEditorPanel &panel, QWidget *parent);
  [[nodiscard]] QLineEdit *field() const { return m_field; }
  // The field's text without surrounding white space goes to the editor; nothing when empty.
  void apply();
  void sync();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  LinkEditorPanel &m_panel;
  QLineEdit *m_field = nullptr;
  bool m_focused = false;
};

class SelectionToolbarOverlay final : public QObject {
  Q_OBJECT

public:
  // Follows `panel` over `window` while it shows.
  SelectionToolbarOverlay(LinkEditorPanel &panel, QWidget *window);
  ~SelectionToolbarOverlay() override;

  [[nodiscard]] QWidget *bubble() const { return m_bubble; }
  [[nodiscard]] QWidget *menu() const { return m_menu; }
  [[nodiscard]] LinkEditorPanelView *linkRow() const { return m_linkRow; }
  [[nodiscard]] const SelectionToolbarPlacement &placement() const { return m_placement; }
  void sync();

private:
  void rebuildBubble();
  void rebuildMenu();
  void place();
  void keepPlacedTogether(QWidget *card);
  [[nodiscard]] QString bubbleSignature() const;
  [[nodiscard]] QString menuSignature() const;

  LinkEditorPanel &m_panel;
  QPointer<QWidget> m_window;
  QPointer<QWidget> m_bubble;
  QPointer<QWidget> m_menu;
  QPointer<LinkEditorPanelView> m_linkRow;
  OverlayTapRegion *m_tap = nullptr;
  QString m_bubbleSig;
  QString m_menuSig;
  SelectionToolbarPlacement m_placement;
};

}  // namespace tuvo
