/*
 * Shows a popup menu of actions over an editor or text field and closes it again.
 * showEditorContextMenu() pushes a barrier onto the window's overlay layer, places the menu inside
 * it and gives it focus. A chosen row, Escape and a dismissal of the barrier all go through
 * hideMenu(), whose signal then closes the barrier. The text field functions at the end build the
 * usual editing actions and open this menu on a context menu request.
 */
#include "kit/views/editor_context_menu_bar.h"
#include "kit/views/popover.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <memory>

#include "kit/menu_placement.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"
#include "kit/theme/font_library.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

constexpr int kRowHeight = 32;
constexpr int kRowPadding = 8;
constexpr int kRowRadius = 10;
constexpr int kMinWidth = 144;
constexpr int kMargin = 4;

QFont rowFont() {
  return FontLibrary::fontFor(makeTextStyle(currentUiTheme().text, std::nullopt, 13, 400));
}

}  // namespace

EditorContextActionButton::EditorContextActionButton(const ContextMenuItem &item, QWidget *parent)
    : QAbstractButton(parent) {
  const QString label = item.shownLabel();
  setText(label);
  setObjectName(QStringLiteral("editor-context-action-") + label);
  setAccessibleName(label);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setFont(rowFont());
}

QSize EditorContextActionButton::sizeHint() const {
  // The padding counts on both sides: a label 100 wide asks for 116.
  return {fontMetrics().horizontalAdvance(text()) + kRowPadding * 2, kRowHeight};
}

void EditorContextActionButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Keyboard focus and the pointer give the same highlight, so two rows can be lit at once.
  if (underMouse() || hasFocus()) {
    p.setPen(Qt::NoPen);
    p.setBrush(PopoverCard::hoverColour());
    p.drawRoundedRect(QRectF(rect()), kRowRadius, kRowRadius);
  }
  p.setPen(ui.text.toQColor());
  const QRect area = rect().adjusted(kRowPadding, 0, -kRowPadding, 0);
  // The label is shortened with an ellipsis when the row is narrower than its text.
  p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

void EditorContextActionButton::keyPressEvent(QKeyEvent *event) {
  // Return and Enter activate the row as well, in addition to the keys the base class handles.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

// Only the visible items are kept. With none left, the menu has no card or rows and a fixed size
// of 0 by 0.
EditorContextMenuBar::EditorContextMenuBar(QList<ContextMenuItem> items, QWidget *parent)
    : QWidget(parent), m_items(visibleContextMenuItems(items)) {
  setAccessibleName(QStringLiteral("Popup menu"));
  if (m_items.isEmpty()) {
    setFixedSize(0, 0);
    return;
  }
  auto *column = new QWidget;
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const ContextMenuItem &item : std::as_const(m_items)) {
    auto *row = new EditorContextActionButton(item, column);
    layout->addWidget(row);
    m_rows.append(row);
    // The menu hides and reports it before the action runs, so the action no longer finds it on
    // screen. An item without an action just closes the menu.
    connect(row, &QAbstractButton::clicked, this, [this, action = item.action] {
      hideMenu();
      if (action) action();
    });
  }
  m_card = new PopoverCard(column, QMargins(kMargin, kMargin, kMargin, kMargin), kMinWidth, this);
  m_card->setObjectName(QStringLiteral("editor-context-menu"));
  m_card->move(0, 0);
  resize(sizeHint());
  m_card->resize(size());
  // Focus given to the menu lands on its first row, ready for the keyboard.
  setFocusProxy(m_rows.first());
}

QSize EditorContextMenuBar::sizeHint() const {
  return m_card ? m_card->sizeHint() : QSize(0, 0);
}

// The flag is set before anything else happens, so the signal goes out once even if closing the
// barrier leads back here.
void EditorContextMenuBar::hideMenu() {
  if (m_hidden) return;
  m_hidden = true;
  hide();
  emit hidden();
}

void EditorContextMenuBar::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // A held Escape closes nothing by its repeats; only a fresh press does. The repeats are
      // still accepted, so they go no further.
      if (!event->isAutoRepeat()) hideMenu();
      event->accept();
      return;
    case Qt::Key_Down:
      focusNextPrevChild(true);
      return;
    case Qt::Key_Up:
      focusNextPrevChild(false);
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

// Every Escape event is spent here so that none reaches the note below.
void EditorContextMenuBar::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

QPointer<EditorContextMenuBar> showEditorContextMenu(QWidget *context, QPoint globalAnchor,
                                                     QList<ContextMenuItem> items) {
  // Checked before anything is pushed, since an empty menu would otherwise leave a barrier over
  // the window with nothing to choose.
  if (visibleContextMenuItems(items).isEmpty()) return {};
  OverlayLayer *layer = OverlayLayer::of(context);
  if (!layer) return {};
  // The barrier needs its dismiss callback before the menu exists, and the menu needs the barrier
  // as its parent. The shared holder breaks this circle: the callback reads it later, once it has
  // been filled in.
  auto holder = std::make_shared<QPointer<EditorContextMenuBar>>();
  OverlayBarrier *barrier = layer->push({QStringLiteral("Dismiss menu"), true, std::nullopt, {}}, [holder] {
    if (auto *h = holder->data()) h->hideMenu();
  });
  auto *bar = new EditorContextMenuBar(std::move(items), barrier);
  *holder = bar;
  QWidget *window = layer->window();
  MenuAnchor anchor;
  // Placement works in the window's coordinates, so the global point is converted first.
  anchor.position = window->mapFromGlobal(globalAnchor);
  anchor.screenPadding = screenPaddingOf(window);
  placeAtMenuAnchor(bar, anchor);
  QPointer<OverlayBarrier> weakBarrier(barrier);
  // The barrier is closed from the menu's signal, so each way of hiding the menu also removes the
  // barrier. The layer is looked up anew at that moment, and nothing happens if either is gone.
  QObject::connect(bar, &EditorContextMenuBar::hidden, barrier, [weakBarrier] {
    if (OverlayBarrier *b = weakBarrier.data()) {
      if (OverlayLayer *l = OverlayLayer::of(b)) l->close(b);
    }
  });
  bar->show();
  bar->setFocus(Qt::PopupFocusReason);
  return bar;
}

// The field must not be null. Its state is read once, when the menu is built, while the actions
// hold weak pointers and do nothing if the field has been destroyed by then. A read-only field
// with a selection and normal echo gets copy and select all here, but neither cut nor paste.
QList<ContextMenuItem> textFieldContextMenu(QLineEdit *field) {
  using K = ContextMenuItem::Kind;
  QPointer<QLineEdit> weak(field);
  const bool readOnly = field->isReadOnly();
  // Each echo mode other than the normal one counts as hidden, so a password can't be cut or
  // copied from the menu; paste and select all remain available.
  const bool hidden = field->echoMode() != QLineEdit::Normal;
  QList<ContextMenuItem> defaults;
  if (field->hasSelectedText() && !hidden) {
    if (!readOnly) defaults.append({K::cut, {}, [weak] {
                                      if (auto *w = weak.data()) w->cut();
                                    }});
    defaults.append({K::copy, {}, [weak] {
                       if (auto *w = weak.data()) w->copy();
                     }});
  }
  if (!readOnly) defaults.append({K::paste, {}, [weak] {
                                    if (auto *w = weak.data()) w->paste();
                                  }});
  if (!field->text().isEmpty()) defaults.append({K::selectAll, {}, [weak] {
                                                   if (auto *w = weak.data()) w->selectAll();
                                                 }});
  // Plain paste: only the clipboard's text, replacing the selection.
  const auto plainPaste = [weak] {
    // Read-only is tested again here because the field may have changed since the menu was built.
    if (weak && !weak->isReadOnly()) weak->insert(QGuiApplication::clipboard()->text());
  };
  return textFieldMenuItems(defaults, readOnly, plainPaste);
}

void installTextFieldContextMenu(QLineEdit *field) {
  field->setContextMenuPolicy(Qt::CustomContextMenu);
  // With the field as the connection's context, the handler goes away together with it, so the
  // plain pointer it captures doesn't outlive the field. The menu is built anew for each request
  // and thus reflects the current selection and text.
  QObject::connect(field, &QWidget::customContextMenuRequested, field, [field](const QPoint &pos) {
    showEditorContextMenu(field, field->mapToGlobal(pos), textFieldContextMenu(field));
  });
}

}  // namespace tuvo
