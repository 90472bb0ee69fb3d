/*
 * Paints a popup menu, drives it by mouse and keyboard, and shows it over a window. `m_nav` holds
 * the entries and the highlight, and the input handlers change it there and repaint. `sizeHint`,
 * `entryRect`, `textRect` and `labelRect` share the same lengths, so measuring, painting and hit
 * testing must change together. Every way out ends in `finish`, which emits `finished` at most
 * once. `showContextMenu` puts the menu on an overlay barrier, places it, and on that signal
 * closes the barrier and passes the result on.
 */
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"

#include "kit/theme/interface_scale.h"
#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <memory>

#include "kit/views/entrance_animation.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_accessibility.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/toast_view.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

// Used for measuring and painting alike; a different font in either place would make the widths
// wrong.
QFont menuFont(const MenuStyle &style) {
  QFont font;
  font.setPixelSize(style.textSize);
  return font;
}

// The style's lengths at the window's zoom and its text at the interface text size too.
MenuStyle scaledMenuStyle(MenuStyle style) {
  const InterfaceScale &scale = interfaceScale();
  // `borderWidth` is not in the list and stays as given.
  for (int *length : {&style.minWidth, &style.padding, &style.radius, &style.iconSize, &style.iconGap, &style.hintGap,
                      &style.rowRadius})
    *length = scale.lengthPx(*length);
  // Rounded to a whole number because the font takes its pixel size as an integer.
  style.textSize = int(std::lround(scale.textSize(style.textSize)));
  return style;
}

// Whole pixels that hold the text's fractional advance: a rounded-down width would cut it.
int wholeWidth(const QFontMetricsF &fm, const QString &text) {
  return int(std::ceil(fm.horizontalAdvance(text)));
}

int entryHeight(const MenuEntry &entry) {
  return interfaceScale().lengthPx(entry.height());
}

}  // namespace

MenuView::MenuView(QList<MenuEntry> entries, QWidget *parent, MenuStyle style)
    : QWidget(parent), m_nav(std::move(entries)), m_style(scaledMenuStyle(style)) {
  installMenuAccessibility();
  setAccessibleName(QStringLiteral("Popup menu"));
  setFocusPolicy(Qt::StrongFocus);
  // Move events then arrive without a pressed button, which the hover highlight needs.
  setMouseTracking(true);
  // Sized at once, because the row rectangles depend on `width()` and placement happens before the
  // menu is shown.
  resize(sizeHint());
}

QSize MenuView::sizeHint() const {
  const QFontMetricsF fm(menuFont(m_style));
  int width = m_style.minWidth;
  int height = m_style.padding * 2;
  for (const MenuEntry &e : m_nav.entries()) {
    height += entryHeight(e);
    if (e.kind == MenuEntry::Kind::separator) continue;
    const QString text = e.kind == MenuEntry::Kind::header ? e.headerText : e.action.label;
    // Unscaled default style: a checked action with a 90 px label and a 30 px hint needs 8 + 90 +
    // 24 for the icon + 40 for the hint + 26 for the tick = 188, plus twice the horizontal
    // padding. The widest row sets the menu's width, but not below `minWidth`.
    int w = interfaceScale().lengthPx(MenuEntry::kHorizontalPadding) * 2 + m_style.padding * 2 + wholeWidth(fm, text);
    if (e.kind == MenuEntry::Kind::action) {
      w += m_style.iconSize + m_style.iconGap;
      if (e.action.hint) w += m_style.hintGap + wholeWidth(fm, *e.action.hint);
      if (e.action.checked.value_or(false)) w += m_style.hintGap + m_style.iconSize;
    }
    width = std::max(width, w);
  }
  return {width, height};
}

QRect MenuView::entryRect(int index) const {
  // Rows stack from the top padding. With padding 4 and rows 30 high, row 1 starts at 4 + 30 = 34.
  // An index with no row gives an empty rectangle.
  int y = m_style.padding;
  const auto &entries = m_nav.entries();
  for (int i = 0; i < entries.size(); ++i) {
    const int h = entryHeight(entries[i]);
    if (i == index) return {m_style.padding, y, width() - m_style.padding * 2, h};
    y += h;
  }
  return {};
}

QRect MenuView::textRect(int index) const {
  // `index` must be valid here and in `labelRect`, as the entries are indexed without a check.
  const QRect r = entryRect(index);
  const int inset = interfaceScale().lengthPx(MenuEntry::kHorizontalPadding);
  QRect text = r.adjusted(inset + m_style.iconSize + m_style.iconGap, 0, -inset, 0);
  // Room for the tick is kept just for a checked row, as in `sizeHint`; a checkable row that is
  // off uses the full width.
  if (m_nav.entries()[index].action.checked.value_or(false))
    text.setRight(text.right() - m_style.iconSize - m_style.hintGap);
  return text;
}

QRect MenuView::labelRect(int index) const {
  QRect text = textRect(index);
  // The hint shares the text area: 120 px with a 30 px hint and a gap of 10 leaves 80 for the
  // label.
  if (const std::optional<QString> &hint = m_nav.entries()[index].action.hint)
    text.setRight(text.right() - wholeWidth(QFontMetricsF(menuFont(m_style)), *hint) - m_style.hintGap);
  return text;
}

QString MenuView::shownLabel(int index) const {
  // Checked first because `labelRect` needs a valid index; other values give an empty string.
  if (index < 0 || index >= m_nav.entries().size()) return {};
  const QString &label = m_nav.entries()[index].action.label;
  return QFontMetrics(menuFont(m_style)).elidedText(label, Qt::ElideRight, labelRect(index).width());
}

int MenuView::entryAt(QPoint pos) const {
  for (int i = 0; i < m_nav.entries().size(); ++i)
    if (entryRect(i).contains(pos)) return i;
  // The padding around the rows and points outside the menu count as no entry.
  return -1;
}

void MenuView::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  const ToolkitTheme toolkit = toToolkitTheme(currentUiThemePtr());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Applies to everything drawn below, so card, rows and glyphs fade in together.
  p.setOpacity(entranceOpacity(this));
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // The look of a PopoverCard: card fill, the theme's border side, hovered rows tint the card.
  const BorderSide side = ui.borderSide();
  p.setPen(QPen(side.colour.toQColor(), side.width));
  p.setBrush(ui.card.toQColor());
  p.drawRoundedRect(card, m_style.radius, m_style.radius);
  p.setFont(menuFont(m_style));
  const auto &entries = m_nav.entries();
  for (int i = 0; i < entries.size(); ++i) {
    const MenuEntry &e = entries[i];
    const QRect r = entryRect(i);
    if (e.kind == MenuEntry::Kind::separator) {
      p.setPen(QPen(ui.divider.toQColor(), 1));
      p.drawLine(QPointF(r.left(), r.center().y() + 0.5), QPointF(r.right(), r.center().y() + 0.5));
      // Separators and headers end here or just below, so the highlight and the icon are drawn for
      // actions alone.
      continue;
    }
    const int inset = interfaceScale().lengthPx(MenuEntry::kHorizontalPadding);
    const QRect content = r.adjusted(inset, 0, -inset, 0);
    if (e.kind == MenuEntry::Kind::header) {
      p.setPen(ui.textMuted.toQColor());
      p.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, e.headerText);
      continue;
    }
    if (i == m_nav.current()) {
      p.setPen(Qt::NoPen);
      p.setBrush(ui.hoverFill(ui.card).toQColor());
      p.drawRoundedRect(r, m_style.rowRadius, m_style.rowRadius);
    }
    const MenuAction &a = e.action;
    // Disabled comes before destructive: a disabled destructive action looks muted, not red.
    const QColor label = !a.enabled      ? ui.textMuted.toQColor()
                         : a.destructive ? toolkit.scheme.error.toQColor()
                                         : ui.text.toQColor();
    const QColor icon = (!a.enabled || a.destructive) ? label : ui.textSecondary.toQColor();
    // Centres the icon in the row: (30 - 16) / 2 = 7 px from the top of a 30 px row. The tick uses
    // the same height.
    const int iy = content.top() + (content.height() - m_style.iconSize) / 2;
    paintGlyph(p, a.icon, QRectF(content.left(), iy, m_style.iconSize, m_style.iconSize), icon);
    if (a.checked.value_or(false))
      paintGlyph(p, iconTick(), QRectF(content.right() - m_style.iconSize, iy, m_style.iconSize, m_style.iconSize),
                 ui.textSecondary.toQColor());
    if (a.hint) {
      p.setPen(ui.textMuted.toQColor());
      p.drawText(textRect(i), Qt::AlignVCenter | Qt::AlignRight, *a.hint);
    }
    // Set after the hint, which may have left the muted pen in place.
    p.setPen(label);
    p.drawText(labelRect(i), Qt::AlignVCenter | Qt::AlignLeft, shownLabel(i));
  }
}

void MenuView::keyPressEvent(QKeyEvent *event) {
  switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Tab:
      m_nav.moveNext();
      break;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
      m_nav.movePrevious();
      break;
    case Qt::Key_Home:
      m_nav.moveFirst();
      break;
    case Qt::Key_End:
      m_nav.moveLast();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      // With no id from the navigator the menu stays open. The return skips the announcement and
      // repaint below, which are for moves of the highlight.
      if (auto id = m_nav.activate()) finish(id);
      return;
    case Qt::Key_Escape:
      finish(std::nullopt);
      return;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  announceCurrent();
  update();
}

void MenuView::announceCurrent() {
  // Nothing to announce without a highlighted row, and no event is built while accessibility is
  // inactive.
  if (m_nav.current() < 0 || !QAccessible::isActive()) return;
  QAccessibleEvent event(this, QAccessible::Focus);
  // The child number is the entry's index, the same numbering the accessible menu uses for its
  // rows.
  event.setChild(m_nav.current());
  QAccessible::updateAccessibility(&event);
}

// Accepted so that a press on the menu never reaches the barrier behind it.
void MenuView::mousePressEvent(QMouseEvent *event) {
  event->accept();
}

void MenuView::mouseMoveEvent(QMouseEvent *event) {
  // Over the padding this passes -1, as `leaveEvent` does when the pointer leaves the menu.
  m_nav.hover(entryAt(event->position().toPoint()));
  update();
}

void MenuView::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  // Acts on the row under the pointer at release, so a press can be dragged to another row first.
  if (auto id = m_nav.activateAt(entryAt(event->position().toPoint()))) finish(id);
}

void MenuView::leaveEvent(QEvent *) {
  m_nav.hover(-1);
  update();
}

void MenuView::dismiss() {
  finish(std::nullopt);
}

void MenuView::finish(std::optional<QString> id) {
  if (m_done) return;
  // Set before emitting: a handler closes the barrier, and a `dismiss` arriving from there must
  // not report a second result.
  m_done = true;
  emit finished(std::move(id));
}

QPointer<MenuView> showContextMenu(QWidget *context, ContextMenuConfig config) {
  OverlayLayer *layer = OverlayLayer::of(context);
  if (!layer) {
    // Without an overlay layer the caller still gets its answer, the same empty result as for a
    // dismissed menu.
    if (config.onResult) config.onResult(std::nullopt);
    return {};
  }
  QWidget *window = layer->window();
  // The barrier's callback needs the menu, but the menu needs the barrier as its parent. The
  // shared holder is filled once the menu exists, and its `QPointer` turns null when the menu is
  // destroyed.
  auto holder = std::make_shared<QPointer<MenuView>>();
  OverlayBarrier *barrier = layer->push({QStringLiteral("Dismiss menu"), true, std::nullopt, {}}, [holder] {
    if (auto *h = holder->data()) h->dismiss();
  });
  auto *menu = new MenuView(config.entries, barrier, config.style);
  *holder = menu;
  menu->setObjectName(QStringLiteral("tuvo-context-menu"));
  const auto toLocal = [window](const QRect &r) {
    return QRectF(QRectF(window->mapFromGlobal(r.topLeft()), window->mapFromGlobal(r.bottomRight())));
  };
  MenuAnchor anchor;
  // The configuration is in global coordinates, while placement works in those of the window.
  anchor.position = window->mapFromGlobal(config.globalPosition);
  if (config.region) anchor.region = toLocal(*config.region);
  if (config.avoid) anchor.avoid = toLocal(*config.avoid);
  anchor.screenPadding = screenPaddingOf(window);
  placeAtMenuAnchor(menu, anchor);
  QPointer<ToastCenter> toasts = config.pausesToasts ? toastCenterFor(window) : nullptr;
  // Paused here and resumed in the `finished` handler. The `QPointer` covers a toast centre
  // destroyed while the menu is open.
  if (ToastCenter *t = toasts.data()) t->setMenuOpen(true);
  QPointer<OverlayBarrier> weakBarrier(barrier);
  // Captures `config` by value, since the handler runs after this function has returned. The order
  // matters: geometry is read while the menu is still visible, then the barrier closes, and the
  // result comes last, so `onResult` runs with the menu already closed.
  QObject::connect(menu, &MenuView::finished, barrier, [weakBarrier, menu, config, toasts](std::optional<QString> id) {
    if (ToastCenter *t = toasts.data()) t->setMenuOpen(false);
    if (config.onGeometry && menu->isVisible()) {
      const QRect rect(menu->mapToGlobal(QPoint(0, 0)), menu->size());
      config.onGeometry({QRectF(rect), MenuGeometry::directionFor(config.globalPosition, QRectF(rect)),
                         config.region ? std::optional<QRectF>(QRectF(*config.region)) : std::nullopt});
    }
    if (OverlayBarrier *b = weakBarrier.data()) {
      if (OverlayLayer *l = OverlayLayer::of(b)) l->close(b);
    }
    if (config.onResult) config.onResult(id);
  });
  menu->show();
  // The menu needs keyboard focus for its arrow, Enter and Escape keys to arrive.
  menu->setFocus(Qt::PopupFocusReason);
  startEntrance(menu);
  return menu;
}

}  // namespace tuvo
