/*
 * Paints rounded cards around a single child and sizes them without a layout. A card adds its
 * scaled padding to the child's preferred size for its own hint, and sets the child's geometry
 * whenever it is resized. The outline is drawn by a separate CardBorder widget kept above the
 * child, while the card itself paints just the fill. Both card classes follow the interface scale
 * notifier, since a new scale changes the padding even where the size stays the same.
 * preferredSize is the common measure here and for the popover placements.
 */
#include "kit/views/popover_card.h"

#include <QLayout>
#include <QPainter>
#include <functional>

#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

// One plain flag for the whole process, without a lock.
bool g_animationsDisabled = false;

// Draws a card's side above its content, where the content's own painting cannot reach it.
class CardBorder final : public QWidget {
public:
  // `paint` is called unchecked at each repaint, so it must not be empty.
  CardBorder(QWidget *card, std::function<void(QPainter &, QRectF)> paint)
      : QWidget(card), m_paint(std::move(paint)) {
    // The border covers the whole card; without this it would take the clicks meant for the
    // content.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_paint(p, QRectF(rect()));
  }

private:
  std::function<void(QPainter &, QRectF)> m_paint;
};

// `width` includes the padding. With 300 and 12 on each side the child is asked for its height at
// 276; if that is 80, the result is 104. Without a child just the vertical padding remains.
int childHeightFor(const QWidget *child, int width, const QMargins &padding) {
  if (!child) return padding.top() + padding.bottom();
  const int inner = std::max(0, width - padding.left() - padding.right());
  const int h = child->hasHeightForWidth() ? child->heightForWidth(inner) : preferredSize(child).height();
  return h + padding.top() + padding.bottom();
}

// The child gets the padded area, the border the full card. Raising it each time keeps the outline
// on top even if the child was raised meanwhile.
void placeChild(QWidget *child, QWidget *border, const QRect &area) {
  if (child) child->setGeometry(area);
  border->setGeometry(QRect(QPoint(0, 0), border->parentWidget()->size()));
  border->raise();
}

// Whether a layout of the card's holder places the card, at any depth.
bool laidOutByHolder(const QWidget &card) {
  const QWidget *holder = card.parentWidget();
  QLayout *top = holder ? holder->layout() : nullptr;
  if (!top) return false;
  if (top->indexOf(&card) >= 0) return true;
  // indexOf sees a layout's direct items only, so nested layouts are searched one by one;
  // findChildren reaches them at any depth.
  for (const QLayout *inner : top->findChildren<QLayout *>())
    if (inner->indexOf(&card) >= 0) return true;
  return false;
}

}  // namespace

// The maximum never falls below the minimum: 248 and 200 give 248. The quarter of Qt's largest
// widget size leaves room for the scale to multiply it.
PopoverCard::PopoverCard(QWidget *child, QMargins padding, int minWidth, QWidget *parent, int maxWidth)
    : QWidget(parent), m_child(child), m_padding(padding), m_minWidth(minWidth),
      m_maxWidth(std::max(minWidth, std::min(maxWidth, QWIDGETSIZE_MAX / 4))) {
  if (m_child) m_child->setParent(this);
  m_border = new CardBorder(this, [](QPainter &p, QRectF r) {
    const BorderSide side = currentUiTheme().borderSide();
    // A pen is centred on its path. A side 2 wide is inset by 1 so that none of it is cut off, and
    // the radius shrinks by the same 1 to keep the outer edge on the curve of the fill.
    const double half = side.width / 2;
    const double radius = interfaceScale().length(kRadius);
    p.setPen(QPen(side.colour.toQColor(), side.width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(half, half, -half, -half), radius - half, radius - half);
  });
  setScaledMinimumWidth(*this, minWidth);
  setScaledMaximumWidth(*this, m_maxWidth);
  // After the kept widths are set again: the card measures itself with them.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &PopoverCard::followScale);
  // Gives a card that no layout holds a usable size from the start.
  resize(sizeHint());
}

QMargins PopoverCard::padding() const { return interfaceScale().marginsPx(m_padding); }

void PopoverCard::followScale() {
  updateGeometry();
  // A card that nothing lays out (a popover placed at its anchor) sizes itself.
  if (!laidOutByHolder(*this)) {
    const QSize hint = preferredSize(this);
    // For wrapping content the height is taken at the chosen width, as the hint's own height may
    // belong to another width.
    resize(hint.width(), hasHeightForWidth() ? heightForWidth(hint.width()) : hint.height());
  }
  // Called directly because an unchanged size brings no resize event, although the padding may
  // have changed.
  placeChild(m_child, m_border, rect().marginsRemoved(padding()));
  update();
}

// At scale 1 with a minimum of 248 and 12 of padding, content 100 wide gives 248 and content 300
// wide gives 324. The stored limits are unscaled, so they are scaled here; std::clamp relies on
// the order of the two that the constructor ensures.
QSize PopoverCard::sizeHint() const {
  const QSize content = m_child ? preferredSize(m_child) : QSize(0, 0);
  const QMargins pad = padding();
  const InterfaceScale &k = interfaceScale();
  const int w = content.width() + pad.left() + pad.right();
  return {std::clamp(w, k.lengthPx(m_minWidth), k.lengthPx(m_maxWidth)),
          content.height() + pad.top() + pad.bottom()};
}

bool PopoverCard::hasHeightForWidth() const {
  return m_child && m_child->hasHeightForWidth();
}

int PopoverCard::heightForWidth(int width) const {
  return childHeightFor(m_child, width, padding());
}

QColor PopoverCard::hoverColour() {
  const UiTheme &ui = currentUiTheme();
  return ui.hoverFill(ui.card).toQColor();
}

void PopoverCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(currentUiTheme(this).card.toQColor());
  const double radius = interfaceScale().length(kRadius);
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

bool PopoverCard::event(QEvent *event) {
  // The card has no layout: a child that asks for another size is passed on to whatever
  // holds the card, so that it can grow (an error line appearing in a dialog).
  if (event->type() == QEvent::LayoutRequest) updateGeometry();
  return QWidget::event(event);
}

void PopoverCard::resizeEvent(QResizeEvent *) {
  placeChild(m_child, m_border, rect().marginsRemoved(padding()));
}

OutlinedCard::OutlinedCard(QWidget *child, OutlinedCardStyle style, QWidget *parent)
    : QWidget(parent), m_child(child), m_style(std::move(style)) {
  if (m_child) m_child->setParent(this);
  // The border is a child of this card, so the captured `this` is valid whenever it paints. The
  // style is read at each repaint.
  m_border = new CardBorder(this, [this](QPainter &p, QRectF r) {
    p.setPen(QPen(m_style.borderColour.value_or(currentUiTheme().divider.toQColor()), 1));
    p.setBrush(Qt::NoBrush);
    const double radius = interfaceScale().length(m_style.radius);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
  });
  // Unlike PopoverCard, this card does not resize itself on a scale change; updateGeometry leaves
  // that to the layout holding it.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    updateGeometry();
    placeChild(m_child, m_border, rect().marginsRemoved(padding()));
    update();
  });
  resize(sizeHint());
}

QMargins OutlinedCard::padding() const { return interfaceScale().marginsPx(m_style.padding); }

// There are no width limits here: without a child the hint is the padding alone.
QSize OutlinedCard::sizeHint() const {
  const QSize content = m_child ? preferredSize(m_child) : QSize(0, 0);
  return content.grownBy(padding());
}

bool OutlinedCard::hasHeightForWidth() const {
  return m_child && m_child->hasHeightForWidth();
}

int OutlinedCard::heightForWidth(int width) const {
  return childHeightFor(m_child, width, padding());
}

void OutlinedCard::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The theme's fill is looked up at paint time, so a repaint is enough to pick up another theme.
  p.setBrush(m_style.fill.value_or(currentUiTheme(this).fill.toQColor()));
  const double radius = interfaceScale().length(m_style.radius);
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

void OutlinedCard::resizeEvent(QResizeEvent *) {
  placeChild(m_child, m_border, rect().marginsRemoved(padding()));
}

// With a minimum of 0 the panel is as narrow as its content and grows up to maxWidth.
PopoverCard *makeRoundedPanel(QWidget *child, QMargins padding, int maxWidth, QWidget *parent) {
  return new PopoverCard(child, padding, 0, parent, maxWidth);
}

// A widget without a layout may have no valid hint, and its current size then fills in: a hint of
// 120 by -1 on a widget of 100 by 30 gives 120 by 30. The maximum is applied last, so it wins over
// the minimum.
QSize preferredSize(const QWidget *widget) {
  QSize size = widget->sizeHint();
  if (!size.isValid()) size = size.expandedTo(QSize(0, 0)).expandedTo(widget->size());
  return size.expandedTo(widget->minimumSize()).boundedTo(widget->maximumSize());
}

// One device pixel in logical units: 0.5 at a ratio of 2. Without a context, or with a ratio that
// is not positive, it is 1.
double hairlineWidth(const QWidget *context) {
  const double ratio = context ? context->devicePixelRatioF() : 1.0;
  return ratio > 0 ? 1.0 / ratio : 1.0;
}

// The widget is ignored; the answer is the same for all of them.
bool animationsDisabled(const QWidget *) {
  return g_animationsDisabled;
}

void setAnimationsDisabled(bool disabled) {
  g_animationsDisabled = disabled;
}

}  // namespace tuvo
