/*
 * Draws the contents of the slash command menu and turns pointer and key input into calls on
 * SlashCommandMenu, which holds the query, the highlighted index and the table size.
 * SlashCommandPanel::sync() brings the views up to date: it rebuilds the body when signature() has
 * changed, and otherwise only moves the highlight and refreshes the key hints and the table
 * picker. Rows and tiles do not highlight themselves on hover; they call back into the menu with
 * their index, and the new highlight reaches them through the next sync(). Height flows the other
 * way: setMaxHeight() gives the limit, layoutBody() fits the list or the grid into it, and
 * sizeHint() reports the result.
 */
#include "editor/field/views/slash_command_views.h"

#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/kit_style.h"
#include "kit/views/popover_card.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

constexpr int kSlashTileHeight = 34;
constexpr int kSlashInsertPadding = 4;
constexpr int kSlashKeysHeight = 30;
constexpr int kSlashSearchHeight = 40;
constexpr int kSlashEmptyHeight = 40;
constexpr int kSlashPickerWidth = 252;
// The back button's 26 plus the header's margins of 4 above and 4 below make 34.
// TableSizePicker::sizeHint() adds this number instead of asking the layout, so the two have to
// change together.
constexpr int kSlashPickerHeader = 34;
constexpr int kSlashPickerCaption = 26;

QColor slashColour(const Colour &c) { return c.toQColor(); }

// Every length below is written before the window's zoom; these give it at the current one.
double zoomed(double px) { return interfaceScale().length(px); }
int zoomedPx(double px) { return interfaceScale().lengthPx(px); }

// The font for text that is painted directly, built from the widget's own font. The pixel size is
// kept at 1 or more because QFont refuses a size of zero or less.
QFont slashFont(const QWidget *w, int pixels, bool mono = false) {
  QFont f = w->font();
  if (mono) f.setFamilies({QStringLiteral("Geist Mono"), QStringLiteral("monospace")});
  f.setPixelSize(std::max(1, int(std::lround(interfaceScale().textSize(pixels)))));
  return f;
}

// A one-pixel line in the theme's divider colour.
class SlashDivider final : public QWidget {
public:
  explicit SlashDivider(QWidget *parent) : QWidget(parent) {
    // This height does not follow the zoom. The height sums in rebuild(), layoutBody() and
    // sizeHint() count a plain 1 for a divider and rely on that.
    setFixedHeight(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), slashColour(currentUiTheme(this).divider));
  }
};

QLabel *slashLabel(const QString &text, int pixels, const Colour &colour, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  setInterfaceFont(*label, parent->font(), pixels);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(p);
  // Without this QLabel guesses the format, and a text that looks like markup would be rendered as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The easing of the menu's entrance and scrolling.
QEasingCurve slashEasing() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // Starts fast and settles slowly. The last point is (1, 1), where an easing curve has to end.
  curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
  return curve;
}

// One cell of the table grid.
class TableSizeCell final : public QWidget {
public:
  // Row and column count from 1, like the menu's table size. A table of 3 rows and 4 columns
  // covers the cells (1, 1) to (3, 4), but not (4, 1).
  TableSizeCell(SlashCommandMenu &menu, int row, int column, QWidget *parent)
      : QWidget(parent), m_menu(menu), m_row(row), m_column(column) {
    setObjectName(QStringLiteral("table-size-cell-%1-%2").arg(row).arg(column));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("%1 columns by %2 rows").arg(column).arg(row));
    m_fill = new QVariantAnimation(this);
    // With a duration of 0 the fade jumps straight to its end value, so sync() needs no separate
    // path for disabled animations.
    m_fill->setDuration(animationsDisabled(this) ? 0 : 70);
    connect(m_fill, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // The start and end values are both set to the present state, so a new cell appears in its
    // final colour and does not fade in.
    m_on = covered();
    m_fill->setStartValue(m_on ? 1.0 : 0.0);
    m_fill->setEndValue(m_on ? 1.0 : 0.0);
  }
  [[nodiscard]] bool covered() const { return m_row <= m_menu.tableRows() && m_column <= m_menu.tableColumns(); }
  void sync() {
    const bool on = covered();
    // Leaves a fade alone that is already heading for the right colour; starting it again at each
    // sync would stretch it out.
    if (on == m_on) return;
    m_on = on;
    m_fill->stop();
    // Fades from the colour reached so far. A cell that is uncovered halfway through its fade
    // turns back from there instead of jumping to full colour first.
    m_fill->setStartValue(m_fill->currentValue());
    m_fill->setEndValue(on ? 1.0 : 0.0);
    m_fill->start();
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    const double t = m_fill->currentValue().isValid() ? m_fill->currentValue().toDouble() : (m_on ? 1.0 : 0.0);
    const QColor off = slashColour(ui.hoverTint());
    const QColor on = slashColour(ui.accent);
    // Mixes the two colours channel by channel, alpha included, as the hover tint may be
    // translucent. At t = 0.5 each channel lies halfway between them.
    const QColor c = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t,
                                      off.greenF() + (on.greenF() - off.greenF()) * t,
                                      off.blueF() + (on.blueF() - off.blueF()) * t,
                                      off.alphaF() + (on.alphaF() - off.alphaF()) * t);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double inset = zoomed(1.5);
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), zoomed(3), zoomed(3));
  }
  // Only a moving pointer sizes the table: the grid appearing under a resting one does not.
  void mouseMoveEvent(QMouseEvent *) override {
    // Many moves arrive while the pointer crosses a single cell; only the first one that changes
    // the size reaches the menu.
    if (m_row != m_menu.tableRows() || m_column != m_menu.tableColumns()) m_menu.setTableSize(m_row, m_column);
  }
  // Accepting the press makes this cell the one that receives the release, and keeps the press
  // from travelling on to the parent widgets.
  void mousePressEvent(QMouseEvent *event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // While the button is held the mouse events stay with the pressed cell, so letting go over
    // another cell lands outside this rectangle and confirms nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    // The size is set again before confirming because a click can come without a move, when the
    // grid opened under a resting pointer. Without it the previous size would be confirmed.
    m_menu.setTableSize(m_row, m_column);
    m_menu.confirmTableSize();
  }

private:
  SlashCommandMenu &m_menu;
  int m_row;
  int m_column;
  bool m_on = false;
  QVariantAnimation *m_fill;
};

// The back arrow of the table picker.
class SlashBackButton final : public QWidget {
public:
  SlashBackButton(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("table-size-back"));
    setToolTip(QStringLiteral("Back to commands"));
    setAccessibleName(QStringLiteral("Back to commands"));
    setScaledFixedSize(*this, 26, 26);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UiTheme &ui = currentUiTheme(this);
    // The hover state is read while painting, which is why entering and leaving only ask for a
    // repaint.
    if (underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(slashColour(ui.hoverTint()));
      p.drawRoundedRect(QRectF(rect()), zoomed(6), zoomed(6));
    }
    paintGlyph(p, iconArrowLeft(), QRectF(zoomed(5), zoomed(5), zoomed(16), zoomed(16)), slashColour(ui.textSecondary));
  }
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }
  void mousePressEvent(QMouseEvent *event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
      // Runs a copy, so the callable stays alive to its end even if the tap leads to the
      // destruction of this button and its member.
      const std::function<void()> tap = m_onTap;
      tap();
    }
  }

private:
  std::function<void()> m_onTap;
};

// Three pairs of a key and what it does.
class SlashKeyHints final : public QWidget {
public:
  explicit SlashKeyHints(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("slash-command-keys"));
    setScaledFixedHeight(*this, kSlashKeysHeight);
    auto *row = new QHBoxLayout(this);
    setScaledMargins(*row, 10, 0, 10, 0);
    setScaledSpacing(*row, 4);
    const UiTheme &ui = currentUiTheme(this);
    // Adds a key cap, its word and a gap to the row, and returns the cap so that the caller can
    // change its text later.
    const auto pair = [&](const QString &key, const QString &word) {
      auto *cap = new KeyCapLabel(key, true, this);
      auto *text = slashLabel(word, 11, ui.textMuted, this);
      row->addWidget(cap);
      row->addWidget(text);
      addScaledSpacing(*row, 8);
      return cap;
    };
    m_move = pair(QStringLiteral("↑↓"), QStringLiteral("move"));
    pair(QStringLiteral("↵"), QStringLiteral("insert"));
    pair(QStringLiteral("esc"), QStringLiteral("close"));
    row->addStretch(1);
  }
  // The insert row runs sideways and the list runs downwards, so the cap for moving shows the
  // arrows that fit the highlight's place.
  void setKeyboardInInsertRow(bool inRow) { m_move->setText(inRow ? QStringLiteral("←→") : QStringLiteral("↑↓")); }

private:
  KeyCapLabel *m_move = nullptr;
};

}  // namespace

// Looks a glyph up by its code point, or gives null when the set has none. The table is built at
// the first call and kept; if two icons shared a code point, the later one in allIcons() would
// win.
const IconGlyph *slashGlyph(int codePoint) {
  static const QHash<int, const IconGlyph *> byCode = [] {
    QHash<int, const IconGlyph *> out;
    for (const IconGlyph *g : allIcons()) out.insert(g->codePoint, g);
    return out;
  }();
  return byCode.value(codePoint, nullptr);
}

// Null means neither an own nor a borrowed glyph. Both paintEvent() methods then skip the icon,
// and the row's title keeps its place.
const IconGlyph *slashCommandGlyph(const SlashCommand &entry) {
  if (const IconGlyph *glyph = slashGlyph(entry.icon)) return glyph;
  // Commands whose own glyph the set lacks borrow the nearest one.
  switch (entry.type) {
    case SlashCommandType::numberedList:
      return &iconListBulleted();
    case SlashCommandType::quote:
      return &iconText();
    case SlashCommandType::formula:
      return &iconSliders();
    case SlashCommandType::table:
      return &iconLayers();
    case SlashCommandType::divider:
      return &iconMinus();
    case SlashCommandType::voiceNote:
      return &iconMic();
    case SlashCommandType::camera:
      return &iconCameraSwitch();
    default:
      return nullptr;
  }
}

// The object name of a command's row or tile, made from its type, so it does not depend on the
// position in the list.
QString slashEntryKey(const SlashCommand &entry) {
  return QStringLiteral("slash-command-") + slashCommandName(entry.type);
}

bool dismissAllTooltips() {
  // Read before hiding, so the result says whether there was a tooltip to dismiss.
  const bool shown = QToolTip::isVisible();
  QToolTip::hideText();
  return shown;
}

// --- SlashCommandRow ---

SlashCommandRow::SlashCommandRow(SlashEntryView view, QWidget *parent) : QWidget(parent), m_view(std::move(view)) {
  setObjectName(slashEntryKey(m_view.entry));
  setScaledFixedHeight(*this, int(kSlashRowHeight));
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  setAccessibleName(m_view.entry.label);
  setAccessibleDescription(requiresMarkdownState() ? QStringLiteral("Requires Markdown") : m_view.entry.description);
}

void SlashCommandRow::setSelected(bool selected) {
  // sync() calls this on all rows after a change of the highlight; only the rows whose state
  // differs repaint.
  if (selected == m_view.selected) return;
  m_view.selected = selected;
  update();
}

// The text at the right edge. The need for Markdown takes the place of the shortcut hint, so a row
// shows one of them at most.
QString SlashCommandRow::trailingText() const {
  if (requiresMarkdownState()) return QStringLiteral("Markdown");
  return m_view.hint.value_or(QString());
}

void SlashCommandRow::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(zoomed(4), zoomed(1), -zoomed(4), -zoomed(1));
  if (m_view.selected) {
    p.setPen(Qt::NoPen);
    p.setBrush(slashColour(ui.hoverTint()));
    p.drawRoundedRect(box, zoomed(8), zoomed(8));
  }
  const double icon = zoomed(16);
  if (const IconGlyph *glyph = slashCommandGlyph(m_view.entry))
    paintGlyph(p, *glyph, QRectF(zoomed(12), (height() - icon) / 2.0, icon, icon),
               slashColour(m_view.selected ? ui.textStrong : ui.textSecondary));
  const QString trailing = trailingText();
  // Shortcut hints are set in the monospace font, the word "Markdown" in the interface font. The
  // width below has to be measured with the same font that paints the text.
  const QFont trailingFont = slashFont(this, 12, !requiresMarkdownState());
  const double gap = zoomed(6);
  // The gap is part of the width, so an empty trailing text takes no room at all. At zoom 1, in a
  // row 300 wide with a hint 30 wide, the right edge is 286, the trailing part 36, and the title
  // gets 286 - 36 - 38 = 212.
  const double trailingWidth = trailing.isEmpty() ? 0 : QFontMetricsF(trailingFont).horizontalAdvance(trailing) + gap;
  const double right = width() - zoomed(14);
  const QFont title = slashFont(this, 13);
  const QFontMetricsF fm(title);
  double x = zoomed(38);
  const double room = std::max(0.0, right - trailingWidth - x);
  const QString shown = fm.elidedText(m_view.entry.label, Qt::ElideRight, room);
  p.setFont(title);
  p.setPen(slashColour(ui.text));
  p.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
  // Moves on by the width of the title as shown, after eliding. In the same row a title 100 wide
  // puts the match label at 38 + 100 + 6 = 144, with 106 left for it; when nothing is left it is
  // not drawn.
  x += fm.horizontalAdvance(shown) + gap;
  if (m_view.matchLabel && x < right - trailingWidth) {
    p.setFont(slashFont(this, 12));
    p.setPen(slashColour(ui.textMuted));
    p.drawText(QRectF(x, 0, right - trailingWidth - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetricsF(slashFont(this, 12)).elidedText(*m_view.matchLabel, Qt::ElideRight,
                                                             right - trailingWidth - x));
  }
  if (!trailing.isEmpty()) {
    p.setFont(trailingFont);
    p.setPen(slashColour(ui.textMuted));
    p.drawText(QRectF(right - trailingWidth, 0, trailingWidth, height()), Qt::AlignVCenter | Qt::AlignRight, trailing);
  }
}

void SlashCommandRow::enterEvent(QEnterEvent *) {}

// Only a moving pointer highlights: rows scrolled under a resting one leave the keyboard's
// highlight alone.
void SlashCommandRow::mouseMoveEvent(QMouseEvent *) {
  // Asks for the highlight only while the row lacks it, so further moves inside the highlighted
  // row cost nothing.
  if (!m_view.selected && m_view.onHover) m_view.onHover();
}

void SlashCommandRow::mousePressEvent(QMouseEvent *event) {
  // A press of another button while the left one is held clears the flag, which cancels the tap.
  m_pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void SlashCommandRow::mouseReleaseEvent(QMouseEvent *event) {
  const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the callback runs, so nothing has to be written to this row after a tap that
  // may replace the rows.
  m_pressed = false;
  if (tap && m_view.onTap) {
    const std::function<void()> onTap = m_view.onTap;
    onTap();
  }
}

// --- SlashCommandTile ---

SlashCommandTile::SlashCommandTile(SlashEntryView view, bool keyboardInInsertRow, QWidget *parent)
    : QWidget(parent), m_view(std::move(view)), m_keyboardInRow(keyboardInInsertRow) {
  setObjectName(slashEntryKey(m_view.entry));
  setScaledFixedHeight(*this, kSlashTileHeight);
  // At least as wide as it is high. The tiles share the strip's width through their equal stretch
  // and can grow beyond this.
  setScaledMinimumWidth(*this, kSlashTileHeight);
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  setAccessibleName(m_view.entry.label);
  setAccessibleDescription(m_view.entry.description);
  setToolTip(tooltipText());
  // A tile can be built already highlighted, after a rebuild for instance. setHighlight() would
  // then see no change, so the tooltip is requested here.
  if (m_view.selected) showTooltipWhenHighlighted(false);
}

QString SlashCommandTile::tooltipText() const {
  return m_view.hint ? m_view.entry.label + QStringLiteral("  ") + *m_view.hint : m_view.entry.label;
}

void SlashCommandTile::setHighlight(bool selected, bool keyboardInInsertRow) {
  const bool was = m_view.selected;
  m_view.selected = selected;
  // Has to be stored before showTooltipWhenHighlighted() runs, since that method reads it to tell
  // a move to another tile from a return to the list.
  m_keyboardInRow = keyboardInInsertRow;
  if (was != selected) {
    update();
    showTooltipWhenHighlighted(was);
  }
}

// After the frame, so that the tile shows at its place: a highlighted tile shows its own
// tooltip; when the highlight went back to the list, none shows.
void SlashCommandTile::showTooltipWhenHighlighted(bool was) {
  QPointer<SlashCommandTile> self(this);
  if (m_view.selected) {
    QTimer::singleShot(0, this, [self] {
      SlashCommandTile *tile = self.data();
      // The highlight can move on, or the tile can be hidden or deleted, between the request and
      // this call, so all of it is checked again.
      if (!tile || !tile->isVisible() || !tile->m_view.selected) return;
      dismissAllTooltips();
      QToolTip::showText(tile->mapToGlobal(QPoint(tile->width() / 2, tile->height())), tile->tooltipText(), tile);
    });
  } else if (was && !m_keyboardInRow) {
    // Reached only when the highlight left the insert row. When it passes from one tile to the
    // next, the old tile does nothing here and the new one replaces the tooltip.
    QTimer::singleShot(0, this, [] { dismissAllTooltips(); });
  }
}

void SlashCommandTile::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A hovered tile keeps its background even when the keyboard has moved the highlight away; only
  // the highlighted one gets the strong icon colour as well.
  if (m_view.selected || m_hovered) {
    p.setPen(Qt::NoPen);
    p.setBrush(slashColour(ui.hoverFill(ui.card)));
    p.drawRoundedRect(QRectF(rect()).adjusted(zoomed(1), 0, -zoomed(1), 0), zoomed(8), zoomed(8));
  }
  const double icon = zoomed(17);
  if (const IconGlyph *glyph = slashCommandGlyph(m_view.entry))
    paintGlyph(p, *glyph, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon),
               slashColour(m_view.selected ? ui.textStrong : ui.textSecondary));
}

void SlashCommandTile::enterEvent(QEnterEvent *) {
  m_hovered = true;
  update();
}

void SlashCommandTile::mouseMoveEvent(QMouseEvent *) {
  if (!m_view.selected && m_view.onHover) m_view.onHover();
}

void SlashCommandTile::leaveEvent(QEvent *) {
  m_hovered = false;
  update();
}

void SlashCommandTile::mousePressEvent(QMouseEvent *event) {
  m_pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void SlashCommandTile::mouseReleaseEvent(QMouseEvent *event) {
  const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  m_pressed = false;
  if (tap && m_view.onTap) {
    const std::function<void()> onTap = m_view.onTap;
    onTap();
  }
}

// --- TableSizePicker ---

TableSizePicker::TableSizePicker(SlashCommandMenu &menu, QWidget *parent) : QWidget(parent), m_menu(menu) {
  setObjectName(QStringLiteral("table-size-picker"));
  const UiTheme &ui = currentUiTheme(this);
  // Closing goes through the menu. The open picker is part of the panel's signature(), so the next
  // sync() puts the command list back.
  auto *back = new SlashBackButton([this] { m_menu.closeTablePicker(); }, this);
  auto *title = slashLabel(QStringLiteral("Table size"), 13, ui.text, this);
  auto *label = slashLabel(QString(), 12, ui.textSecondary, this);
  label->setObjectName(QStringLiteral("table-size-label"));
  m_label = label;
  auto *header = new QHBoxLayout;
  setScaledMargins(*header, 4, 4, 8, 4);
  header->addWidget(back);
  header->addWidget(title, 1);
  header->addWidget(label);
  m_grid = new QWidget(this);
  m_grid->setObjectName(QStringLiteral("table-size-grid"));
  // Six rows of six cells, row by row: index 8 is row 2, column 3. placeCells() works out
  // positions from the same order.
  for (int i = 0; i < 36; ++i) m_cells.append(new TableSizeCell(menu, i / 6 + 1, i % 6 + 1, m_grid));
  auto *caption = slashLabel(QStringLiteral("Columns × rows"), 11, ui.textMuted, this);
  caption->setAlignment(Qt::AlignCenter);
  m_caption = caption;
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(header);
  column->addWidget(m_grid, 0, Qt::AlignHCenter);
  column->addWidget(caption);
  // Writes the first text of the size label, so it has to come after the label and the cells
  // exist.
  sync();
}

void TableSizePicker::setRoom(QSizeF room) {
  // The width is capped at the picker's own, while the height is taken as given. sizeHint() and
  // the grid's side both start from this stored room.
  m_room = QSizeF(std::min(room.width(), zoomed(kSlashPickerWidth)), room.height());
  // The grid's rule is written before the zoom.
  const double zoom = std::max(0.01, interfaceScale().zoom);
  // The room is divided by the zoom, the rule applied, and the result scaled back: at zoom 2 a
  // side of 200 becomes 400 pixels. Rounding down keeps the grid within the side it was given, and
  // the lower bound on the zoom avoids a division by zero.
  m_side = int(std::floor(tableGridSide(m_room.width() / zoom, m_room.height() / zoom) * zoom));
  m_grid->setFixedSize(m_side, m_side);
  // Called directly because a new grid side need not change the picker's own size, in which case
  // no resize event would place the cells.
  placeCells();
  updateGeometry();
}

QSize TableSizePicker::sizeHint() const {
  return {int(std::min(m_room.width(), zoomed(kSlashPickerWidth))),
          zoomedPx(kSlashPickerHeader) + m_side + zoomedPx(kSlashPickerCaption)};
}

void TableSizePicker::sync() {
  static_cast<QLabel *>(m_label)->setText(QStringLiteral("%1 × %2").arg(m_menu.tableColumns()).arg(m_menu.tableRows()));
  // The cast relies on m_cells holding nothing but TableSizeCell, as the constructor fills it.
  for (QWidget *cell : std::as_const(m_cells)) static_cast<TableSizeCell *>(cell)->sync();
}

void TableSizePicker::resizeEvent(QResizeEvent *) { placeCells(); }

void TableSizePicker::placeCells() {
  const double cell = m_side / 6.0;
  for (int i = 0; i < m_cells.size(); ++i) {
    const int r = i / 6;
    const int c = i % 6;
    // Rounds outwards, so no gap opens between cells when the side is not a multiple of 6. With a
    // side of 200 a cell is 33.3 wide: column 0 covers 0 to 34 and column 1 covers 33 to 67,
    // sharing one pixel.
    m_cells[i]->setGeometry(QRectF(c * cell, r * cell, cell, cell).toAlignedRect());
  }
}

// --- SlashCommandPanel ---

SlashCommandPanel::SlashCommandPanel(SlashCommandMenu &menu, QWidget *parent) : QWidget(parent), m_menu(menu) {
  setObjectName(QStringLiteral("slash-command-panel"));
  // Clicks on the panel must not take the keyboard focus from the widget that is being typed in.
  setFocusPolicy(Qt::NoFocus);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Decided once, when the panel is built. Without a search field m_searchRow and m_search stay
  // null, and the height sums and sync() check for that.
  if (menu.request().focusSearch) {
    m_searchRow = new QWidget(this);
    setScaledFixedHeight(*m_searchRow, kSlashSearchHeight);
    auto *row = new QHBoxLayout(m_searchRow);
    setScaledMargins(*row, 10, 0, 8, 0);
    setScaledSpacing(*row, 8);
    row->addWidget(new GlyphIcon(iconSearch(), 16, slashColour(currentUiTheme(this).textMuted), m_searchRow));
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(QStringLiteral("slash-command-search"));
    m_search->setPlaceholderText(QStringLiteral("Search commands"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // The size of a row's title, kept there when the zoom or the text size changes.
    setInterfaceFont(*m_search, m_search->font(), 13);
    m_search->setText(menu.searchText());
    m_search->installEventFilter(this);
    // textEdited reports the user's typing only. When sync() writes the field with setText(),
    // nothing is sent back to the menu as a new query.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_menu.setQuery(text); });
    row->addWidget(m_search, 1);
    column->addWidget(m_searchRow);
    column->addWidget(new SlashDivider(this));
  }
  m_scroll = new QVariantAnimation(this);
  m_scroll->setEasingCurve(slashEasing());
  connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
    // The animation lives as long as the panel, while the list goes away with each rebuild and is
    // missing when there are no rows, hence the check.
    if (m_list) m_list->verticalScrollBar()->setValue(int(std::lround(v.toDouble())));
  });
  sync();
}

SlashCommandPanel::~SlashCommandPanel() = default;

// A text that stands for what the body was built from; sync() rebuilds when it differs. Whatever
// else should cause a rebuild has to be added here. The highlighted index is left out, so moving
// through the list keeps the widgets and the scroll position.
QString SlashCommandPanel::signature() const {
  const SlashMenuRequest &r = m_menu.request();
  // A new zoom builds the rows again at their new size.
  const InterfaceScale &scale = interfaceScale();
  QString s = QString::number(scale.zoom) + u'/' + QString::number(scale.text) + u'|' + r.query + u'|' + QString::number(m_menu.tablePickerOpen()) + QString::number(r.markdownOn) +
              (r.lastUsed ? slashCommandName(*r.lastUsed) : QString()) + u'|';
  for (const SlashCommand &c : m_menu.visibleCommands()) s += slashCommandName(c.type) + u',';
  for (auto it = r.shortcutLabels.cbegin(); it != r.shortcutLabels.cend(); ++it)
    s += slashCommandName(it.key()) + u'=' + it.value() + u';';
  return s;
}

void SlashCommandPanel::sync() {
  if (!m_menu.isShown()) return;
  // A focused field is left alone: the user is typing in it, and setText() would move the cursor
  // to the end.
  if (m_search && m_search->text() != m_menu.searchText() && !m_search->hasFocus())
    m_search->setText(m_menu.searchText());
  const QString sig = signature();
  if (sig != m_signature) {
    m_signature = sig;
    rebuild();
  }
  const int selected = m_menu.selectedIndex();
  const int written = int(m_rows.size());
  // Indices run through the rows first and then the tiles: with 5 rows, index 6 is the second
  // tile. The check for an empty list is needed because index 0 would otherwise count as inside
  // the insert row.
  const bool inRow = !m_menu.visibleCommands().isEmpty() && selected >= written;
  for (int i = 0; i < m_rows.size(); ++i) m_rows[i]->setSelected(i == selected);
  for (int k = 0; k < m_tiles.size(); ++k) m_tiles[k]->setHighlight(written + k == selected, inRow);
  if (m_keys) static_cast<SlashKeyHints *>(m_keys)->setKeyboardInInsertRow(inRow);
  if (m_picker) m_picker->sync();
}

void SlashCommandPanel::rebuild() {
  // A scroll still under way would push the new list towards a position worked out for the old
  // one.
  m_scroll->stop();
  if (m_body) {
    // Hidden at once, because deletion waits for the event loop and the old body would show beside
    // the new one until then. The wait itself matters: this can run inside a mouse handler of one
    // of the old body's own widgets.
    m_body->hide();
    m_body->deleteLater();
  }
  // These all point into the old body. Parts that the new one lacks have to stay null, since the
  // other methods test the pointers to learn what is shown.
  m_rows.clear();
  m_tiles.clear();
  m_list = nullptr;
  m_picker = nullptr;
  m_keys = nullptr;
  m_body = new QWidget(this);
  m_body->setObjectName(QStringLiteral("slash-command-body"));
  auto *column = new QVBoxLayout(m_body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const UiTheme &ui = currentUiTheme(this);
  // Sums the heights of all body parts except the list. Each part added below has to add its
  // height here too, or layoutBody() gives the list the wrong room.
  m_fixedHeight = 0;
  m_listContent = 0;

  if (m_menu.tablePickerOpen()) {
    m_picker = new TableSizePicker(m_menu, m_body);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);
  } else {
    const QList<SlashCommand> entries = m_menu.visibleCommands();
    const QList<SlashCommand> written = m_menu.upperEntries();
    const SlashMenuRequest &request = m_menu.request();
    const QStringList terms = slashQueryWords(request.query);
    const int n = int(written.size());
    const int selected = m_menu.selectedIndex();
    const bool inRow = !entries.isEmpty() && selected >= n;
    // Describes the entry at index i of visibleCommands(), for rows and tiles alike. The first n
    // entries are taken to be those of upperEntries(), in the same order.
    const auto viewOf = [&](int i) {
      SlashEntryView v;
      v.entry = entries[i];
      v.hint = slashEntryHint(v.entry, request.shortcutLabels, request.markdownOn);
      v.matchLabel = slashMatchLabel(v.entry, terms, request.lastUsed);
      v.selected = i == selected;
      v.markdownOn = request.markdownOn;
      // The callbacks keep the index, not the command. That holds because a change in the visible
      // commands changes the signature and builds new views.
      v.onHover = [this, i] { m_menu.select(i); };
      v.onTap = [this, i] { m_menu.choose(i); };
      return v;
    };
    if (entries.isEmpty()) {
      auto *empty = slashLabel(QStringLiteral("No matching commands"), 13, ui.textMuted, m_body);
      empty->setObjectName(QStringLiteral("slash-command-empty"));
      setScaledFixedHeight(*empty, kSlashEmptyHeight);
      setScaledMargins(*empty, 12, 0, 12, 0);
      column->addWidget(empty);
      m_fixedHeight += zoomedPx(kSlashEmptyHeight);
    }
    if (n > 0) {
      m_list = new QScrollArea(m_body);
      m_list->setObjectName(QStringLiteral("slash-command-list"));
      m_list->setFrameShape(QFrame::NoFrame);
      m_list->setFocusPolicy(Qt::NoFocus);
      m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      m_list->setWidgetResizable(true);
      m_list->viewport()->setAutoFillBackground(false);
      m_list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
      auto *content = new QWidget;
      content->setAutoFillBackground(false);
      const int panelWidth = zoomedPx(kSlashPanelWidth);
      // Tops are summed before the zoom and each scaled alone, so that rounding does not add up
      // down the list and a row lies where the scrolling looks for it.
      double top = 0;
      const auto place = [&](QWidget &view, double height) {
        // The height is the difference between two scaled tops, so one view ends exactly where the
        // next begins.
        const int y = zoomedPx(top);
        top += height;
        view.setGeometry(0, y, panelWidth, zoomedPx(top) - y);
      };
      for (int i = 0; i < n; ++i) {
        // A header goes before the first row and wherever the group changes: groups A, A, B give
        // headers before rows 0 and 2. Entries of a group have to lie together, or its header
        // would appear twice.
        if (i == 0 || written[i].group != written[i - 1].group) {
          auto *header = slashLabel(slashGroupLabel(written[i].group), 11, ui.textMuted, content);
          header->setObjectName(QStringLiteral("slash-command-group-") + slashGroupLabel(written[i].group).toLower());
          setScaledMargins(*header, 12, 8, 12, 0);
          place(*header, kSlashGroupHeaderHeight);
        }
        auto *row = new SlashCommandRow(viewOf(i), content);
        place(*row, kSlashRowHeight);
        m_rows.append(row);
      }
      // Kept for layoutBody(), which makes the list no taller than its content.
      m_listContent = zoomedPx(top);
      content->setFixedHeight(m_listContent);
      m_list->setWidget(content);
      column->addWidget(m_list);
    }
    if (entries.size() > n) {
      // The line separates the list from the tiles, so it is left out when only tiles match.
      if (n > 0) {
        column->addWidget(new SlashDivider(m_body));
        m_fixedHeight += 1;
      }
      auto *inserts = new QWidget(m_body);
      inserts->setObjectName(QStringLiteral("slash-command-inserts"));
      auto *row = new QHBoxLayout(inserts);
      setScaledMargins(*row, 6, kSlashInsertPadding, 6, kSlashInsertPadding);
      setScaledSpacing(*row, 2);
      for (int i = n; i < entries.size(); ++i) {
        auto *tile = new SlashCommandTile(viewOf(i), inRow, inserts);
        m_tiles.append(tile);
        row->addWidget(tile, 1);
      }
      setScaledFixedHeight(*inserts, kSlashTileHeight + 2 * kSlashInsertPadding);
      column->addWidget(inserts);
      // The same 34 + 2 * 4 = 42 that the strip was fixed to above, scaled in one step.
      m_fixedHeight += zoomedPx(kSlashTileHeight + 2 * kSlashInsertPadding);
    }
    column->addWidget(new SlashDivider(m_body));
    auto *keys = new SlashKeyHints(m_body);
    keys->setKeyboardInInsertRow(inRow);
    m_keys = keys;
    column->addWidget(keys);
    m_fixedHeight += 1 + zoomedPx(kSlashKeysHeight);
  }
  static_cast<QVBoxLayout *>(layout())->addWidget(m_body);
  layoutBody();
  // A child created under a parent that is already visible starts hidden, so it has to be shown
  // explicitly.
  m_body->show();
}

void SlashCommandPanel::setMaxHeight(int height) {
  if (height == m_maxHeight) return;
  m_maxHeight = height;
  layoutBody();
}

// Shares the height limit out: the fixed parts keep their size and only the list or the table grid
// gives way. Runs after a rebuild and after a new limit.
void SlashCommandPanel::layoutBody() {
  const int search = m_searchRow ? zoomedPx(kSlashSearchHeight) + 1 : 0;
  const int room = std::max(0, m_maxHeight - search);
  if (m_picker) {
    m_picker->setRoom(QSizeF(zoomedPx(kSlashPanelWidth), room));
    // sizeHint() depends on the grid side that setRoom() has just worked out, so the order
    // matters.
    m_picker->setFixedSize(m_picker->sizeHint());
  }
  // At zoom 1 with a limit of 400, no search row, and tiles, hints and two dividers taking 74, the
  // list may use 326: content of 500 scrolls in that height, content of 200 gets just 200. If the
  // fixed parts alone exceed the limit, the list shrinks to 0.
  if (m_list) m_list->setFixedHeight(std::max(0, std::min(m_listContent, room - m_fixedHeight)));
  updateGeometry();
}

QSize SlashCommandPanel::sizeHint() const {
  const int search = m_searchRow ? zoomedPx(kSlashSearchHeight) + 1 : 0;
  if (m_picker) return {m_picker->sizeHint().width(), search + m_picker->sizeHint().height()};
  // Uses the height that layoutBody() fixed, so the hint is right only after that has run.
  const int list = m_list ? m_list->height() : 0;
  return {zoomedPx(kSlashPanelWidth), search + m_fixedHeight + list};
}

void SlashCommandPanel::scrollToHighlight() {
  if (!m_list || m_menu.tablePickerOpen()) return;
  const QList<SlashCommand> written = m_menu.upperEntries();
  const int index = m_menu.selectedIndex();
  // A highlight on a tile needs no scrolling, as the tiles lie outside the list.
  if (index < 0 || index >= written.size()) return;
  QScrollBar *bar = m_list->verticalScrollBar();
  // During a scroll the reckoning starts from where the list will come to rest. With quick key
  // presses, the half-way position would give targets that are out of date.
  const double offset = m_scroll->state() == QAbstractAnimation::Running ? m_scroll->endValue().toDouble()
                                                                         : double(bar->value());
  // The rows' measures are written before the zoom: compared there, then scaled back.
  const double zoom = std::max(0.01, interfaceScale().zoom);
  const std::optional<double> unzoomed =
      slashMenuScrollTarget(slashMenuRowTop(written, index), offset / zoom, m_list->viewport()->height() / zoom);
  // No target leaves everything as it is, including a scroll already under way.
  if (!unzoomed) return;
  // At zoom 2 an offset of 100 pixels is compared as 50, and a target of 80 becomes 160 pixels.
  const std::optional<double> target = *unzoomed * zoom;
  m_scroll->stop();
  if (animationsDisabled(this)) {
    bar->setValue(int(std::lround(*target)));
    return;
  }
  m_scroll->setDuration(100);
  // Starts from the position shown now, not from the offset used above, so a redirected scroll
  // does not jump.
  m_scroll->setStartValue(double(bar->value()));
  m_scroll->setEndValue(*target);
  m_scroll->start();
}

bool SlashCommandPanel::eventFilter(QObject *watched, QEvent *event) {
  // The filter sees the key before the search field does, which lets the arrows, Enter and Escape
  // steer the menu while the user types.
  if (watched == m_search && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    std::optional<SlashKey> k;
    switch (key->key()) {
      case Qt::Key_Escape:
        k = SlashKey::escape;
        break;
      case Qt::Key_Up:
        k = SlashKey::up;
        break;
      case Qt::Key_Down:
        k = SlashKey::down;
        break;
      case Qt::Key_Left:
        k = SlashKey::left;
        break;
      case Qt::Key_Right:
        k = SlashKey::right;
        break;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        k = SlashKey::enter;
        break;
      default:
        break;
    }
    // Only a key that the menu takes is swallowed. One it declines goes on to the field, where
    // Left and Right then move the text cursor. A held key is passed on as a repeat, so the menu
    // can tell it from a fresh press.
    if (k && m_menu.handleKey(*k, key->isAutoRepeat() ? KeyPhase::repeat : KeyPhase::down)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
