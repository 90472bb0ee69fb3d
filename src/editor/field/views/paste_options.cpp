/*
 * Draws the offer that follows a formatted paste, works out where it sits and turns clicks and
 * keys into callbacks. The overlay owns a chip and, while open, a menu, to which it hands the
 * callbacks last given to set(). New inputs and a changed open state both end in place(), which
 * gets its rectangles from placePasteOptions() and raises the widgets. A filter on the application
 * notices keys and presses elsewhere and queues the dismissal without consuming the event. The
 * highlight works apart from the overlay: it lies behind the text field and asks for its band
 * afresh at each painting.
 */
#include "editor/field/views/paste_options.h"

#include "editor/field/views/editor_text_field.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/theme/text_style.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kChipHeight = 24;
constexpr int kRowHeight = 32;
constexpr int kMenuPadding = 6;

// Every length here is written before the window's zoom; these give it at the current one.
double zoomed(double px) { return interfaceScale().length(px); }
int zoomedPx(double px) { return interfaceScale().lengthPx(px); }

// The card's text at the interface text size, kept there when the zoom changes.
void setPasteOptionsFont(QWidget &view, const Colour &colour, double size) {
  // The ratio times the size is 16 for either size in use: 14 gives about 1.14, 12 about 1.33.
  setInterfaceFont(view, makeTextStyle(colour, 16.0 / size, size, 400));
}

}  // namespace

// Chip and menu each try the place below first and flip above when their bottom would pass the
// area's. At zoom 1, with an anchor from 560 to 580 in an area 600 high, a chip of 24 would end at
// 620, so its top becomes 560 - 16 - 24 = 520. A menu of 90 would then run from 550 to 640, so it
// flips to 520 - 6 - 90 = 424.
PasteOptionsPlacement placePasteOptions(QRectF anchor, QSizeF chip, QSizeF menu, QSizeF area, double zoom) {
  const double w = area.width();
  const double h = area.height();
  const double below = 16 * zoom;
  const double gap = 6 * zoom;
  double chipTop = anchor.bottom() + below;
  if (chipTop + chip.height() > h) chipTop = anchor.top() - below - chip.height();
  // The outer max wins when the chip is wider than the area: it then starts at 0 and overflows to
  // the right. An anchor at 10 would give -8 and is held at 0 too.
  const double chipLeft = std::max(0.0, std::min(anchor.left() - 18 * zoom, w - chip.width()));
  // The menu lines up with the chip until it would cross the right edge: 250 wide in an area of
  // 300, a chip at 200 puts it at 50.
  const double menuLeft = std::max(0.0, std::min(chipLeft, w - menu.width()));
  double menuTop = chipTop + chip.height() + gap;
  if (menuTop + menu.height() > h) menuTop = chipTop - gap - menu.height();
  return {QRectF(QPointF(chipLeft, chipTop), chip), QRectF(QPointF(menuLeft, menuTop), menu)};
}

QString pasteShortcutLabel(const QString &label) {
  // replace() edits the string in place, so it works on a copy and the caller's label stays as it
  // was.
  QString out = label;
  return out.replace(u" + "_s, u"+"_s);
}

// --- PickerOptionRow ---

PickerOptionRow::PickerOptionRow(const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_selected(selected) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(label);
  setCheckable(false);
  setPasteOptionsFont(*this, currentUiTheme(this).text, 14);
  setAttribute(Qt::WA_Hover);
}

// The row never tints itself on hover: it emits hovered(), and the menu then sets both rows. The
// tint therefore stays on the last row entered when the pointer leaves.
void PickerOptionRow::setHighlighted(bool highlighted) {
  if (m_highlighted == highlighted) return;
  m_highlighted = highlighted;
  update();
}

QSize PickerOptionRow::sizeHint() const {
  // Left padding, tick and gap add up to 31 before zoom. paintEvent() starts the label at the same
  // sum, so change both together or the text gets elided at its own size hint.
  return {zoomedPx(8 + 14 + 9) + fontMetrics().horizontalAdvance(text()) + zoomedPx(8), zoomedPx(kRowHeight)};
}

void PickerOptionRow::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  emit hovered();
}

void PickerOptionRow::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_highlighted) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), zoomed(7), zoomed(7));
    p.fillPath(path, ui.hoverFill(ui.surface).toQColor());
  }
  const double glyph = zoomed(14);
  const QRectF tick(zoomed(8), (height() - glyph) / 2.0, glyph, glyph);
  // An unselected row leaves the tick's slot empty, so the labels of all rows start at the same x.
  if (m_selected) paintGlyph(p, iconTick(), tick, ui.accent.toQColor());
  p.setPen(ui.text.toQColor());
  p.setFont(font());
  const int labelLeft = zoomedPx(8 + 14 + 9);
  const QRect label(labelLeft, 0, width() - labelLeft - zoomedPx(8), height());
  p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideRight, label.width()));
}

// --- PasteOptionsChip ---

PasteOptionsChip::PasteOptionsChip(QWidget *parent) : QAbstractButton(parent) {
  setObjectName(u"paste-chip"_s);
  setText(u"Formatted"_s);
  setAccessibleName(u"Formatted"_s);
  setAccessibleDescription(u"Paste options"_s);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setPasteOptionsFont(*this, currentUiTheme(this).text, 12);
  setAttribute(Qt::WA_Hover);
}

void PasteOptionsChip::setOpen(bool open) {
  if (m_open == open) return;
  m_open = open;
  update();
}

QSize PasteOptionsChip::sizeHint() const {
  // The parts follow paintEvent() from left to right: padding 8, glyph 13, gap 5, text, gap 5,
  // chevron 11, padding 7. A width changed in one place has to change in the other.
  return {zoomedPx(8 + 13 + 5) + fontMetrics().horizontalAdvance(text()) + zoomedPx(5 + 11 + 7), zoomedPx(kChipHeight)};
}

void PasteOptionsChip::enterEvent(QEnterEvent *event) {
  QAbstractButton::enterEvent(event);
  m_hovered = true;
  update();
}

void PasteOptionsChip::leaveEvent(QEvent *event) {
  QAbstractButton::leaveEvent(event);
  m_hovered = false;
  update();
}

void PasteOptionsChip::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel of inset centres the one-pixel border inside the widget, where its outer half
  // would otherwise be cut off.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), zoomed(7), zoomed(7));
  p.fillPath(path, (m_hovered ? ui.hoverFill(ui.surface) : ui.surface).toQColor());
  p.setPen(QPen(ui.border.toQColor(), 1));
  p.drawPath(path);
  double x = zoomed(8);
  const double glyph = zoomed(13);
  paintGlyph(p, iconText(), QRectF(x, (height() - glyph) / 2.0, glyph, glyph), ui.textSecondary.toQColor());
  x += glyph + zoomed(5);
  const int textWidth = fontMetrics().horizontalAdvance(text());
  p.setPen(ui.text.toQColor());
  p.setFont(font());
  p.drawText(QRectF(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  x += textWidth + zoomed(5);
  const double chevron = zoomed(11);
  paintGlyph(p, iconChevronDown(), QRectF(x, (height() - chevron) / 2.0, chevron, chevron), ui.textMuted.toQColor());
}

// --- PasteOptionsMenu ---

PasteOptionsMenu::PasteOptionsMenu(std::optional<QString> shortcut, std::function<void()> keepFormatting,
                                   std::function<void()> plainInstead, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"paste-menu"_s);
  setScaledFixedWidth(*this, kWidth);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, kMenuPadding, kMenuPadding, kMenuPadding, kMenuPadding);
  column->setSpacing(0);
  m_keep = new PickerOptionRow(u"Keep formatting"_s, true, this);
  m_keep->setObjectName(u"paste-keep-formatting"_s);
  m_plain = new PickerOptionRow(u"Plain text instead"_s, false, this);
  m_plain->setObjectName(u"paste-plain-text"_s);
  column->addWidget(m_keep);
  column->addWidget(m_plain);
  // The menu opens with the tint on the row that carries the tick.
  highlightPlain(false);
  connect(m_keep, &PickerOptionRow::hovered, this, [this] { highlightPlain(false); });
  connect(m_plain, &PickerOptionRow::hovered, this, [this] { highlightPlain(true); });
  // The lambda holds its own copy of the callback, and the test matters because calling an empty
  // std::function throws. The menu does not close itself after a choice; that is left to the
  // callback.
  connect(m_keep, &QAbstractButton::clicked, this, [keepFormatting] {
    if (keepFormatting) keepFormatting();
  });
  connect(m_plain, &QAbstractButton::clicked, this, [plainInstead] {
    if (plainInstead) plainInstead();
  });
  // Without a shortcut there is neither divider nor footer, and m_footer stays null, which is what
  // hasFooter() reports.
  if (shortcut) {
    const UiTheme &ui = currentUiTheme(this);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::Window, ui.divider.toQColor());
    divider->setPalette(pal);
    addScaledSpacing(*column, 4);
    auto *inset = new QHBoxLayout;
    setScaledMargins(*inset, 6, 0, 6, 0);
    inset->addWidget(divider);
    column->addLayout(inset);
    addScaledSpacing(*column, 4);
    m_footer = new QWidget(this);
    auto *line = new QHBoxLayout(m_footer);
    setScaledMargins(*line, 8, 4, 8, 4);
    setScaledSpacing(*line, 6);
    auto *hint = new QLabel(u"Next time, paste plain with"_s, m_footer);
    setPasteOptionsFont(*hint, ui.textMuted, 12);
    QPalette hintPal = hint->palette();
    hintPal.setColor(QPalette::WindowText, ui.textMuted.toQColor());
    hint->setPalette(hintPal);
    line->addWidget(hint);
    line->addWidget(new KeyCapLabel(*shortcut, false, m_footer));
    line->addStretch(1);
    column->addWidget(m_footer);
  }
  adjustSize();
}

// Both rows are set together, so one of them is tinted at any time and never both.
void PasteOptionsMenu::highlightPlain(bool plain) {
  m_keep->setHighlighted(!plain);
  m_plain->setHighlighted(plain);
}

void PasteOptionsMenu::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), zoomed(12), zoomed(12));
  p.fillPath(path, ui.surface.toQColor());
  p.setPen(QPen(ui.border.toQColor(), 1));
  p.drawPath(path);
}

// --- PasteOptionsOverlay ---

PasteOptionsOverlay::PasteOptionsOverlay(QWidget *area, std::function<void()> dismiss)
    : QObject(area), m_area(area), m_dismiss(std::move(dismiss)) {
  m_chip = new PasteOptionsChip(area);
  m_chip->resize(m_chip->sizeHint());
  connect(m_chip, &QAbstractButton::clicked, this, [this] { setOpen(!isOpen()); });
  m_chip->show();
  // Installed on the application, the filter also sees events of widgets outside the area, which a
  // filter on the area would miss. The destructor takes it off again.
  qApp->installEventFilter(this);
}

PasteOptionsOverlay::~PasteOptionsOverlay() {
  qApp->removeEventFilter(this);
  delete m_menu;
  delete m_chip;
}

void PasteOptionsOverlay::set(Inputs inputs) {
  m_inputs = std::move(inputs);
  place();
}

void PasteOptionsOverlay::setOpen(bool open) {
  if (open == isOpen()) return;
  if (open) {
    // Shortcut and callbacks are taken as they stand at opening. A set() while the menu is open
    // moves it but does not replace what its rows run.
    m_menu = new PasteOptionsMenu(m_inputs.shortcut, m_inputs.keepFormatting, m_inputs.plainInstead, m_area.data());
    m_menu->show();
  } else {
    // Deletion waits for the event loop, because closing may be asked for from a click handler of
    // the menu's own rows. Clearing the pointer at once makes isOpen() false and keeps place()
    // away from the old menu.
    m_menu->deleteLater();
    m_menu->hide();
    m_menu = nullptr;
  }
  m_chip->setOpen(open);
  place();
}

void PasteOptionsOverlay::place() {
  QWidget *area = m_area.data();
  // The area is held weakly: once it is gone there is nothing to place in.
  if (!area) return;
  // A menu shown across a zoom change takes its new size here.
  if (m_menu) m_menu->adjustSize();
  // A closed menu counts with its zoomed width and no height; just the chip's rectangle is used
  // then.
  const QSizeF menuSize = m_menu ? QSizeF(m_menu->size()) : QSizeF(zoomed(PasteOptionsMenu::kWidth), 0);
  const PasteOptionsPlacement at =
      placePasteOptions(m_inputs.anchor, m_chip->sizeHint(), menuSize, area->size(), interfaceScale().zoom);
  m_chip->setGeometry(at.chip.toRect());
  m_chip->raise();
  if (m_menu) {
    // Only the corner is rounded. Rounding the whole rectangle could alter the size that
    // adjustSize() has just settled.
    m_menu->setGeometry(QRect(at.menu.topLeft().toPoint(), m_menu->size()));
    // Raised after the chip, so the menu lies on top where the two overlap.
    m_menu->raise();
  }
}

bool PasteOptionsOverlay::inside(QObject *watched) const {
  // A press is delivered to the innermost widget, such as a row or the footer's label, so the
  // search climbs the parents until it meets the chip or the menu.
  for (QObject *o = watched; o; o = o->parent()) {
    if (o == m_chip || (m_menu && o == m_menu)) return true;
  }
  return false;
}

bool PasteOptionsOverlay::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  // Qt hands a press to the native window object before the widget. That object is no widget and
  // has neither chip nor menu above it, so without the type test a press on the chip would count
  // as outside.
  const bool outsideClick = type == QEvent::MouseButtonPress && watched->isWidgetType() && !inside(watched);
  if (outsideClick || type == QEvent::KeyPress) {
    // The dismissal may delete this overlay: it runs after the event went on unhandled.
    QMetaObject::invokeMethod(
        this, [this] { if (m_dismiss) m_dismiss(); }, Qt::QueuedConnection);
  }
  // False lets the key or press travel on to its target. With this overlay as the context object,
  // a queued dismissal is dropped if the overlay is destroyed first.
  return false;
}

// --- PastedRangeHighlight ---

PastedRangeHighlight::PastedRangeHighlight(EditorTextField &field, std::function<std::optional<QRectF>()> band)
    : QWidget(field.parentWidget()), m_field(field), m_band(std::move(band)) {
  // Parented next to the field rather than inside it, since stackUnder() in follow() orders
  // siblings only.
  setObjectName(u"paste-highlight"_s);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  field.viewport()->installEventFilter(this);
  // Scrolling needs a repaint but no new geometry: shownBand() reads the offset each time it is
  // called.
  connect(&field, &EditorTextField::scrolled, this, [this] { update(); });
  follow();
  show();
}

void PastedRangeHighlight::follow() {
  QWidget *viewport = m_field.viewport();
  QWidget *area = parentWidget();
  if (!area) return;
  setGeometry(QRect(viewport->mapTo(area, QPoint(0, 0)), viewport->size()));
  // Behind the text: the field paints over it.
  stackUnder(&m_field);
  update();
}

std::optional<QRectF> PastedRangeHighlight::shownBand() const {
  const std::optional<QRectF> band = m_band ? m_band() : std::nullopt;
  if (!band) return std::nullopt;
  // From content to viewport coordinates: a band at y 500 with the field scrolled by 480 shows at
  // 20.
  return band->translated(0, -m_field.scrollOffset());
}

void PastedRangeHighlight::paintEvent(QPaintEvent *) {
  const std::optional<QRectF> band = shownBand();
  if (!band) return;
  QColor tint = currentUiTheme(this).selection.toQColor();
  // The factor scales the theme's own alpha instead of replacing it: 0.8 becomes 0.28.
  tint.setAlphaF(tint.alphaF() * 0.35f);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(tint);
  const double x = zoomed(6);
  const double y = zoomed(2);
  // The band grows by 6 at the sides and 2 above and below, before zoom, and the side margin
  // doubles as the corner radius.
  p.drawRoundedRect(band->adjusted(-x, -y, x, y), x, x);
}

bool PastedRangeHighlight::eventFilter(QObject *watched, QEvent *event) {
  // Covers changes of the viewport itself. When the field moves as a whole the viewport keeps its
  // place within it and gets no Move, so follow() has to be called from outside.
  if (watched == m_field.viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) follow();
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
