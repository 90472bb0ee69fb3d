/*
 * Shows a panel's request as a floating bubble of format buttons or a link field, with an optional
 * block menu beside it. Each change of the panel runs sync(), which compares content signatures,
 * rebuilds the cards that differ and then places bubble and menu together. Taps call back into the
 * panel, so a card can be replaced while one of its own buttons is still handling the event;
 * replaced cards are therefore hidden at once and deleted later. The cards are children of the
 * window, and the request's global rectangles are mapped into it before layout.
 */
#include "editor/field/views/selection_toolbar_overlay.h"

#include "editor/field/views/overlay_tap_region.h"
#include "editor/field/views/slash_command_views.h"
#include "kit/icon_glyph.h"
#include "kit/theme/interface_scale.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

// Used between selection and bubble as well as between bubble and menu.
constexpr double kToolbarGap = 6;
// Kept free between the cards and the edges of the usable area.
constexpr double kToolbarEdge = 8;
// A 30 high button plus the row's margins of 5 above and below.
constexpr int kBubbleHeight = 40;
constexpr int kToolbarButton = 30;
constexpr int kTurnIntoMenuWidth = 236;
constexpr int kTurnIntoRowHeight = 32;

// The bubble and the menu are made anew for each selection, at the window's zoom and the
// interface text size of the moment.
QFont toolbarFont(const QWidget *w, int pixels) {
  // Keeps the widget's family and weight and replaces the size, rounded because pixel sizes are
  // whole numbers.
  QFont f = w->font();
  f.setPixelSize(int(std::lround(interfaceScale().textSize(pixels))));
  return f;
}

// Whole pixels for widget sizes and margins; painting uses scaledF(), which keeps the fraction.
int scaled(int px) {
  return interfaceScale().lengthPx(px);
}

double scaledF(double px) {
  return interfaceScale().length(px);
}

// The popover look of the bubble and the menu.
void paintToolbarCard(QWidget &w) {
  const UiTheme &ui = currentUiTheme(&w);
  QPainter p(&w);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  // The half pixel inset keeps the 1 px outline, which is centred on the path, inside the widget;
  // otherwise its outer half would be clipped.
  card.addRoundedRect(QRectF(w.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p.fillPath(card, ui.card.toQColor());
  p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
  p.drawPath(card);
}

// Takes no focus and swallows presses, so a click on the gaps between buttons neither moves the
// focus away from the text nor reaches the window below.
class ToolbarCard final : public QWidget {
public:
  ToolbarCard(const QString &key, QWidget *parent) : QWidget(parent) {
    setObjectName(key);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoMousePropagation);
  }

protected:
  void paintEvent(QPaintEvent *) override { paintToolbarCard(*this); }
  void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// A tappable painted row or button with a hover tint.
class ToolbarTapWidget : public QWidget {
public:
  // Refuses focus so that a tap leaves the keyboard with the text being edited.
  ToolbarTapWidget(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void enterEvent(QEnterEvent *) override {
    m_hovered = true;
    update();
  }
  void leaveEvent(QEvent *) override {
    m_hovered = false;
    update();
  }
  void mousePressEvent(QMouseEvent *event) override {
    m_pressed = event->button() == Qt::LeftButton;
    // Accepted for other buttons too, so that no press falls through to what lies below.
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // A tap needs both a left press that began here and a release inside; dragging off before
    // letting go cancels it.
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (tap && m_onTap) {
      // Runs a copy, because the callback may lead to this widget's deletion and so destroy
      // m_onTap while it executes. No member is touched after the call.
      const std::function<void()> onTap = m_onTap;
      onTap();
    }
  }
  bool m_hovered = false;

private:
  bool m_pressed = false;
  std::function<void()> m_onTap;
};

class TurnIntoButton final : public ToolbarTapWidget {
public:
  TurnIntoButton(QString label, bool open, std::function<void()> onTap, QWidget *parent)
      : ToolbarTapWidget(std::move(onTap), parent), m_label(std::move(label)), m_open(open) {
    setObjectName(QStringLiteral("selection-block"));
    setAccessibleName(m_label + QStringLiteral(", Turn into"));
    setFixedHeight(scaled(kToolbarButton));
    // Rounded up, so the fraction of a pixel does not cut the label.
    const int text = int(std::ceil(QFontMetricsF(toolbarFont(this, 13)).horizontalAdvance(m_label)));
    // Left padding, gap, chevron and right padding. At scale 1 a 50 px label gives a width of 86:
    // text area 10 to 64, chevron 64 to 78, then 8 free. The offsets in paintEvent() rely on this
    // sum.
    setFixedWidth(text + scaled(10 + 4 + 14 + 8));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_open || m_hovered) {
      QColor tint = ui.hoverTint().toQColor();
      // The open state doubles the hover tint's opacity, capped at 1: 0.06 becomes 0.12.
      if (m_open) tint.setAlphaF(std::min(1.0f, tint.alphaF() * 2));
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawRoundedRect(QRectF(rect()), scaledF(7), scaledF(7));
    }
    p.setFont(toolbarFont(this, 13));
    p.setPen(ui.text.toQColor());
    p.drawText(QRectF(scaledF(10), 0, width() - scaledF(32), height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    const double glyph = scaledF(14);
    paintGlyph(p, iconChevronDown(), QRectF(width() - scaledF(22), (height() - glyph) / 2.0, glyph, glyph),
               ui.textSecondary.toQColor());
  }

private:
  QString m_label;
  bool m_open;
};

// The entry's glyph, else that of the slash command of the same name.
const IconGlyph *turnIntoGlyph(const TurnIntoEntry &entry) {
  if (const IconGlyph *glyph = slashGlyph(entry.icon)) return glyph;
  for (const SlashCommand &command : slashCommands())
    if (command.label == entry.label) return slashCommandGlyph(command);
  // A row without a glyph leaves the space empty, so its label still lines up with the others.
  return nullptr;
}

class TurnIntoRow final : public ToolbarTapWidget {
public:
  TurnIntoRow(const TurnIntoEntry &entry, bool current, bool markdownOn, std::function<void()> onTap, QWidget *parent)
      : ToolbarTapWidget(std::move(onTap), parent), m_entry(entry), m_current(current),
        m_needsMarkdown(entry.requiresMarkdown && !markdownOn) {
    // Sets up the name, the height and the hint at the right; glyph and label are painted by hand
    // in paintEvent().
    setObjectName(QStringLiteral("selection-block-") + entry.label);
    setFixedHeight(kTurnIntoRowHeight);
    setAccessibleName(m_needsMarkdown ? entry.label + QStringLiteral(", Requires Markdown") : entry.label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 10, 0);
    // The stretch pushes whatever follows to the right edge.
    row->addStretch(1);
    // The word takes the place of the key hint, so an entry that needs Markdown shows no shortcut
    // while it is off.
    if (m_needsMarkdown) {
      auto *word = new QLabel(QStringLiteral("Markdown"), this);
      word->setObjectName(QStringLiteral("selection-block-markdown"));
      word->setFont(toolbarFont(this, 11));
      QPalette pal = word->palette();
      pal.setColor(QPalette::WindowText, currentUiTheme(this).textMuted.toQColor());
      word->setPalette(pal);
      row->addWidget(word);
    } else if (entry.hint) {
      row->addWidget(new KeyCapLabel(*entry.hint, false, this));
    }
  }
  [[nodiscard]] bool needsMarkdown() const { return m_needsMarkdown; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_current || m_hovered) {
      p.setPen(Qt::NoPen);
      p.setBrush(ui.hoverTint().toQColor());
      p.drawRoundedRect(QRectF(rect()).adjusted(2, 1, -2, -1), 8, 8);
    }
    if (const IconGlyph *glyph = turnIntoGlyph(m_entry))
      paintGlyph(p, *glyph, QRectF(10, (height() - 16) / 2.0, 16, 16),
                 (m_current ? ui.textStrong : ui.textSecondary).toQColor());
    const QFont font = toolbarFont(this, 13);
    p.setFont(font);
    p.setPen(ui.text.toQColor());
    // Leaves 34 at the left for the glyph and 80 at the right for the hint. In the 236 wide menu
    // with margins of 4 a row is 228 wide, so 114 remain for the label before it is elided.
    const double room = std::max(0.0, width() - 34.0 - 80.0);
    p.drawText(QRectF(34, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(font).elidedText(m_entry.label, Qt::ElideRight, room));
  }

private:
  TurnIntoEntry m_entry;
  bool m_current;
  bool m_needsMarkdown;
};

// Moves `value` into [low, high], or to low when that range is empty.
double clampOrLow(double value, double low, double high) { return high < low ? low : std::clamp(value, low, high); }

}  // namespace

// Puts the bubble below the selection if it fits, else above if it fits there, else below and
// clamped. In an 800 by 600 window without insets, fully visible, the usable height is 8 to 592.
// For a selection at y 540 to 560 a 40 high bubble would end below at 606, so it goes above at
// 494.
SelectionToolbarPlacement selectionToolbarLayout(QSizeF size, QMarginsF safeArea, QRectF firstBox, QRectF lastBox,
                                                 QRectF visibleRect, QSizeF bubble, std::optional<QSizeF> menu) {
  const double W = size.width();
  const double H = size.height();
  // 16 is the edge distance on both sides; a card larger than the window shrinks to fit, and a
  // tiny window gives 0 instead of a negative size.
  const QSizeF loose(std::max(0.0, W - 16), std::max(0.0, H - 16));
  bubble = bubble.boundedTo(loose);
  if (menu) menu = menu->boundedTo(loose);
  // The tighter of the window's safe area and the visible part of the text sets each limit.
  const double top = std::max(safeArea.top(), visibleRect.top()) + kToolbarEdge;
  const double bottom = std::min(visibleRect.bottom(), H - safeArea.bottom()) - kToolbarEdge;
  const double left = std::max(visibleRect.left(), 0.0) + kToolbarEdge;
  // The edge distance is not taken off here as it is for the left; the clamps below subtract it.
  const double right = std::min(W, visibleRect.right());
  const double h = bubble.height();
  const double w = bubble.width();

  SelectionToolbarPlacement out;
  const double below = lastBox.bottom() + kToolbarGap;
  const double aboveTop = firstBox.top() - kToolbarGap - h;
  out.bubbleAbove = below + h > bottom && aboveTop >= top;
  const QRectF anchor = out.bubbleAbove ? firstBox : lastBox;
  // Clamped above as well: the selection's boxes may lie below a window that has since shrunk.
  const double bubbleTop = clampOrLow(out.bubbleAbove ? aboveTop : below, top, bottom - h);
  // In a window too narrow for the bubble the lower limit wins, so its left end stays in view.
  const double bubbleLeft = clampOrLow(anchor.left() - 9, left, right - kToolbarEdge - w);
  out.bubble = QRectF(bubbleLeft, bubbleTop, w, h);

  if (menu) {
    const double m = menu->height();
    const double u = menu->width();
    const auto fits = [&](double y) { return y >= top && y + m <= bottom; };
    // First choice is the far side of the bubble, away from the selection, so the menu does not
    // cover the selected text.
    double y = out.bubbleAbove ? bubbleTop - kToolbarGap - m : bubbleTop + h + kToolbarGap;
    if (!fits(y)) {
      // The second choice is across the selection, measured from its box and not from the bubble.
      const double other = out.bubbleAbove ? lastBox.bottom() + kToolbarGap : firstBox.top() - kToolbarGap - m;
      if (fits(other)) {
        y = other;
      } else {
        // Neither side holds the whole menu: take the roomier side of the bubble and let the clamp
        // pull it in, which may overlap the bubble. With a bubble at 126 to 166 and limits 8 and
        // 592, a 450 high menu has 112 above and 420 below; it starts at 172 and is pulled up to
        // 142.
        const double roomAbove = bubbleTop - kToolbarGap - top;
        const double roomBelow = bottom - (bubbleTop + h + kToolbarGap);
        y = roomAbove > roomBelow ? bubbleTop - kToolbarGap - m : bubbleTop + h + kToolbarGap;
      }
    }
    y = clampOrLow(y, top, bottom - m);
    const double x = clampOrLow(bubbleLeft, left, right - kToolbarEdge - u);
    out.menu = QRectF(x, y, u, m);
  }
  return out;
}

// --- FormatButton ---

FormatButton::FormatButton(const IconGlyph *icon, QString label, std::optional<QString> shortcut, bool active,
                           std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_active(active), m_onPressed(std::move(onPressed)) {
  setFixedSize(scaled(kToolbarButton), scaled(kToolbarButton));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label);
  // The shortcut shows in the tooltip alone; the accessible name stays the plain label.
  setToolTip(shortcut ? label + QStringLiteral("  ") + *shortcut : label);
}

void FormatButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (m_active || m_hovered) {
    QColor tint = ui.hoverTint().toQColor();
    // An active format is tinted even without the pointer over it, twice as strong as a mere
    // hover.
    if (m_active) tint.setAlphaF(std::min(1.0f, tint.alphaF() * 2));
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(rect()), scaledF(7), scaledF(7));
  }
  // A null icon leaves a button that still tints and can be pressed. The glyph of 16 sits centred
  // with 7 on either side of the 30.
  if (m_icon)
    paintGlyph(p, *m_icon, QRectF(scaledF(7), scaledF(7), scaledF(16), scaledF(16)),
               (m_active ? ui.textStrong : ui.textSecondary).toQColor());
}

void FormatButton::enterEvent(QEnterEvent *) {
  m_hovered = true;
  update();
}

void FormatButton::leaveEvent(QEvent *) {
  m_hovered = false;
  update();
}

void FormatButton::mousePressEvent(QMouseEvent *event) {
  m_pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void FormatButton::mouseReleaseEvent(QMouseEvent *event) {
  const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (tap && m_onPressed) {
    // Copied for the same reason as in ToolbarTapWidget: the action may end with this button being
    // deleted.
    const std::function<void()> pressed = m_onPressed;
    pressed();
  }
}

// --- LinkEditorPanelView ---

LinkEditorPanelView::LinkEditorPanelView(LinkEditorPanel &panel, QWidget *parent) : QWidget(parent), m_panel(panel) {
  setObjectName(QStringLiteral("selection-link-row"));
  const UiTheme &ui = currentUiTheme(this);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(scaled(8), scaled(5), scaled(5), scaled(5));
  row->setSpacing(scaled(6));
  row->addWidget(new GlyphIcon(iconLink(), scaled(16), ui.textSecondary.toQColor(), this));
  m_field = new QLineEdit(this);
  m_field->setObjectName(QStringLiteral("selection-link-field"));
  m_field->setPlaceholderText(QStringLiteral("Paste or type a link"));
  m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly);
  // Wide enough for its hint at any text size, so the hint is never cut.
  const int hintWidth = int(std::ceil(QFontMetricsF(m_field->font()).horizontalAdvance(m_field->placeholderText())));
  m_field->setFixedSize(std::max(scaled(230), hintWidth + scaled(24)), scaled(30));
  // The fields' usual padding is for taller fields: in 30 px it would cut the line of text.
  m_field->setStyleSheet(QStringLiteral("QLineEdit { padding-top: 0px; padding-bottom: 0px; }"));
  m_field->setText(panel.linkText());
  // The filter sees the keys before the line edit does, which lets Return and Escape act on the
  // panel.
  m_field->installEventFilter(this);
  // textEdited fires for the user's edits but not for setText(), so filling the field from code
  // does not write back into the panel.
  connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_panel.setLinkText(text); });
  row->addWidget(m_field);

  // The local variable hides the method of the same name, hence the explicit this in the lambda.
  auto *apply = new ToolbarTapWidget([this] { this->apply(); }, this);
  apply->setObjectName(QStringLiteral("selection-link-apply"));
  apply->setAccessibleName(QStringLiteral("Link"));
  // The tap widget paints nothing itself; its accent background comes from the palette's Window
  // colour.
  apply->setAutoFillBackground(true);
  QPalette pal = apply->palette();
  pal.setColor(QPalette::Window, ui.accent.toQColor());
  pal.setColor(QPalette::WindowText, ui.primaryButtonText.toQColor());
  apply->setPalette(pal);
  auto *applyRow = new QHBoxLayout(apply);
  applyRow->setContentsMargins(scaled(10), 0, scaled(6), 0);
  applyRow->setSpacing(scaled(6));
  auto *word = new QLabel(QStringLiteral("Link"), apply);
  word->setFont(toolbarFont(this, 13));
  // Presses on the word go to the tap widget around it.
  word->setAttribute(Qt::WA_TransparentForMouseEvents);
  applyRow->addWidget(word);
  applyRow->addWidget(new KeyCapLabel(QStringLiteral("↵"), false, apply));
  apply->setFixedHeight(scaled(kToolbarButton));
  row->addWidget(apply);

  auto *cancel = new FormatButton(&iconClose(), QStringLiteral("Back to formatting"), QStringLiteral("esc"), false,
                                  [this] { m_panel.closeLinkEditor(); }, this);
  cancel->setObjectName(QStringLiteral("selection-link-cancel"));
  row->addWidget(cancel);
  // The panel may already ask for focus when the row is made, so it is checked here and not just
  // at the next change.
  sync();
}

void LinkEditorPanelView::apply() {
  // Surrounding blanks are dropped, and an address of nothing but blanks leaves the editor open
  // and the panel untouched.
  const QString address = m_field->text().trimmed();
  if (address.isEmpty()) return;
  // applyLink() takes no address, so the trimmed text has to be in the panel before the call.
  m_panel.setLinkText(address);
  m_panel.applyLink();
}

void LinkEditorPanelView::sync() {
  // Takes the focus once in the life of this row; later panel changes do not pull it back after
  // the user has moved on.
  if (m_panel.linkFieldFocused() && !m_focused) {
    m_focused = true;
    m_field->setFocus(Qt::OtherFocusReason);
  }
}

bool LinkEditorPanelView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      apply();
      return true;
    }
    // The key is consumed whatever the panel answers, so Escape does not travel on to the widgets
    // around the field.
    if (key == Qt::Key_Escape) {
      (void)m_panel.handleLinkFieldEscape();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- SelectionToolbarOverlay ---

SelectionToolbarOverlay::SelectionToolbarOverlay(LinkEditorPanel &panel, QWidget *window)
    : QObject(window), m_panel(panel), m_window(window) {
  // With this object as context the connection ends when it is destroyed.
  connect(&panel, &Observable::changed, this, [this] { sync(); });
  // Covers a panel that is already showing when the overlay is made.
  sync();
}

// The cards belong to the window and not to this object, so they would stay on screen if not
// deleted here. The tap region was made on the bubble and goes before it.
SelectionToolbarOverlay::~SelectionToolbarOverlay() {
  delete m_tap;
  delete m_bubble.data();
  delete m_menu.data();
}

// Lists what forces a new bubble. The selection's rectangles and the link text are left out, so
// scrolling just moves the bubble and typing keeps the same field. With both editors closed, label
// Text and one active button b without a hint, it reads 00Text|b1.
QString SelectionToolbarOverlay::bubbleSignature() const {
  const SelectionToolbarRequest &r = m_panel.request();
  QString s = QString::number(m_panel.linkEditorOpen()) + QString::number(m_panel.turnIntoOpen()) + r.blockLabel;
  for (const ToolbarButton &b : r.buttons)
    s += u'|' + b.id + QString::number(b.active) + b.hint.value_or(QString());
  return s;
}

// The block label is part of it because it decides which row is marked as current.
QString SelectionToolbarOverlay::menuSignature() const {
  const SelectionToolbarRequest &r = m_panel.request();
  QString s = r.blockLabel + QString::number(r.markdownOn);
  for (const TurnIntoEntry &e : r.turnIntoEntries)
    s += u'|' + e.label + e.hint.value_or(QString()) + QString::number(e.requiresMarkdown);
  return s;
}

void SelectionToolbarOverlay::sync() {
  if (!m_window) return;
  if (!m_panel.isShown()) {
    // The region is held by a plain pointer, so it is cleared along with the deletion; a later
    // delete of null is harmless.
    delete m_tap;
    m_tap = nullptr;
    for (QPointer<QWidget> *w : {&m_bubble, &m_menu}) {
      if (QWidget *widget = w->data()) {
        widget->hide();
        // Deferred because the hiding may have been asked for from inside one of this card's own
        // event handlers.
        widget->deleteLater();
      }
      w->clear();
    }
    m_linkRow.clear();
    m_bubbleSig.clear();
    m_menuSig.clear();
    return;
  }
  if (!m_bubble || bubbleSignature() != m_bubbleSig) rebuildBubble();
  // The link editor takes precedence: while it is open the block menu is removed even if the panel
  // still counts it as open.
  if (m_panel.turnIntoOpen() && !m_panel.linkEditorOpen()) {
    if (!m_menu || menuSignature() != m_menuSig) rebuildMenu();
  } else if (QWidget *menu = m_menu.data()) {
    menu->hide();
    menu->deleteLater();
    m_menu.clear();
  }
  if (LinkEditorPanelView *row = m_linkRow.data()) row->sync();
  // Runs even when nothing was rebuilt, since the selection may have moved with the same content.
  place();
}

void SelectionToolbarOverlay::rebuildBubble() {
  m_bubbleSig = bubbleSignature();
  LinkEditorPanelView *oldRow = m_linkRow.data();
  // Focus and typed text must be read before the old row is let go. They carry over to a new link
  // row when a change elsewhere in the request rebuilds the bubble during typing.
  const bool hadFocus = oldRow && oldRow->field()->hasFocus();
  const QString text = oldRow ? oldRow->field()->text() : QString();
  if (QWidget *old = m_bubble.data()) {
    old->hide();
    old->deleteLater();
  }
  m_linkRow.clear();
  delete m_tap;
  m_tap = nullptr;
  auto *bubble = new ToolbarCard(QStringLiteral("selection-bubble"), m_window);
  m_bubble = bubble;
  auto *row = new QHBoxLayout(bubble);
  row->setSpacing(2);
  const SelectionToolbarRequest &r = m_panel.request();
  if (m_panel.linkEditorOpen()) {
    row->setContentsMargins(0, 0, 0, 0);
    auto *link = new LinkEditorPanelView(m_panel, bubble);
    // A field that was not focused starts from the panel's link text instead.
    if (hadFocus) {
      link->field()->setText(text);
      link->field()->setFocus();
    }
    m_linkRow = link;
    row->addWidget(link);
    // A press outside the bubble ends the link editing with the toolbar.
    m_tap = new OverlayTapRegion(bubble, [this] {
      // Acts after the current press has been handled and checks the state again then, because
      // that press may itself have hidden the panel or closed the link editor.
      QPointer<SelectionToolbarOverlay> self(this);
      QTimer::singleShot(0, this, [self] {
        SelectionToolbarOverlay *overlay = self.data();
        if (overlay && overlay->m_panel.isShown() && overlay->m_panel.linkEditorOpen()) overlay->m_panel.hide();
      });
    });
    m_tap->attach(m_window);
  } else {
    row->setContentsMargins(scaled(5), scaled(5), scaled(5), scaled(5));
    row->addWidget(new TurnIntoButton(r.blockLabel, m_panel.turnIntoOpen(), [this] { m_panel.toggleTurnInto(); },
                                      bubble));
    for (const ToolbarButton &b : r.buttons) {
      auto *button = new FormatButton(slashGlyph(b.icon), b.label, b.hint, b.active, b.action, bubble);
      button->setObjectName(QStringLiteral("selection-") + b.id);
      row->addWidget(button);
    }
  }
  // The fixed height leaves adjustSize() just the width to settle.
  bubble->setFixedHeight(scaled(kBubbleHeight));
  bubble->adjustSize();
  bubble->setFixedHeight(scaled(kBubbleHeight));
  bubble->show();
  bubble->raise();
  keepPlacedTogether(bubble);
}

void SelectionToolbarOverlay::rebuildMenu() {
  m_menuSig = menuSignature();
  if (QWidget *old = m_menu.data()) {
    old->hide();
    old->deleteLater();
  }
  auto *menu = new ToolbarCard(QStringLiteral("selection-block-menu"), m_window);
  m_menu = menu;
  auto *column = new QVBoxLayout(menu);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(0);
  auto *header = new QLabel(QStringLiteral("Turn into"), menu);
  header->setFont(toolbarFont(menu, 11));
  QPalette pal = header->palette();
  pal.setColor(QPalette::WindowText, currentUiTheme(menu).textMuted.toQColor());
  header->setPalette(pal);
  header->setContentsMargins(8, 4, 8, 4);
  column->addWidget(header);
  const SelectionToolbarRequest &r = m_panel.request();
  for (const TurnIntoEntry &entry : r.turnIntoEntries) {
    // The menu closes first; the choice runs after.
    auto choose = [this, action = entry.action] {
      // Checked first because a toggle on a closed menu would open it again.
      if (m_panel.turnIntoOpen()) m_panel.toggleTurnInto();
      if (action) action();
    };
    // The current block is recognised by its label, so entry labels and the request's block label
    // must use the same wording.
    column->addWidget(new TurnIntoRow(entry, entry.label == r.blockLabel, r.markdownOn, std::move(choose), menu));
  }
  // The width is fixed first, so adjustSize() settles the height from the rows.
  menu->setFixedWidth(kTurnIntoMenuWidth);
  menu->adjustSize();
  menu->show();
  menu->raise();
  keepPlacedTogether(menu);
}

// The bubble and the menu are placed as one: whichever grows (a zoom, a longer label) or a
// smaller window places both again.
void SelectionToolbarOverlay::keepPlacedTogether(QWidget *card) {
  // Held weakly, so a card that is still waiting to be deleted does not call into a destroyed
  // overlay.
  keepPlaced(card, [self = QPointer<SelectionToolbarOverlay>(this)](QWidget &, const QWidget &) {
    if (SelectionToolbarOverlay *overlay = self.data()) overlay->place();
  });
}

// Measures both cards, lays them out together and moves them. Without a window or bubble it does
// nothing, and without a menu it places the bubble alone.
void SelectionToolbarOverlay::place() {
  QWidget *window = m_window.data();
  QWidget *bubble = m_bubble.data();
  if (!window || !bubble) return;
  const SelectionToolbarRequest &r = m_panel.request();
  const auto local = [window](const QRectF &global) {
    // Only the corner is mapped; the size carries over as it is.
    return QRectF(window->mapFromGlobal(global.topLeft()), global.size());
  };
  // The sizes their content asks for now, at the zoom of the moment.
  const auto wanted = [](const QWidget &card) {
    // The hint is raised to the minimum and then cut to the maximum, so a fixed size wins over
    // what the content asks for. The current size is not used, as it may date from another zoom.
    return QSizeF(card.sizeHint().expandedTo(card.minimumSizeHint()).expandedTo(card.minimumSize()).boundedTo(
        card.maximumSize()));
  };
  // Set again before measuring, because the scale may have changed since the bubble was built.
  bubble->setFixedHeight(scaled(kBubbleHeight));
  std::optional<QSizeF> menuSize;
  if (QWidget *menu = m_menu.data()) menuSize = wanted(*menu);
  m_placement = selectionToolbarLayout(QSizeF(window->size()), screenPaddingOf(window), local(r.firstLineRect),
                                       local(r.lastLineRect), local(r.visibleRect), wanted(*bubble), menuSize);
  // Rounds outward to whole pixels, so the content does not lose a fraction at the edges.
  bubble->setGeometry(m_placement.bubble.toAlignedRect());
  bubble->raise();
  if (QWidget *menu = m_menu.data(); menu && m_placement.menu) {
    menu->setGeometry(m_placement.menu->toAlignedRect());
    // Raised after the bubble, so the menu lies on top where a cramped window makes them overlap.
    menu->raise();
  }
}

}  // namespace tuvo
