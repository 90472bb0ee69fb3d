/*
 * Builds the window's narrow side column from small widgets and fills it from one config value.
 * The NavigationRail constructor creates the lasting children once, sizes them through applyScale,
 * then passes the config to setConfig, the same path later changes take. Taps travel the other
 * way: a tile or button runs a lambda that looks up its callback in m_config at that moment.
 * Changes of interface scale arrive through the shared notifier.
 */
#include "ui/sidebar/views/navigation_rail.h"

#include "kit/theme/interface_scale.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/toast_inset_area.h"
#include "ui/sidebar/views/account_button.h"
#include "ui/sidebar/views/rail_destination_button.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tuvo {

namespace {

constexpr int kDotDiameter = 8;

// A destination without an icon falls back to the note glyph. The result is a reference, so copy
// it while the destination is still alive.
const IconGlyph &glyphOf(const RailDestination &d) {
  return d.icon ? *d.icon : iconNote();
}

}  // namespace

// ---- StatusDot

StatusDot::StatusDot(QColor colour, int diameter, QWidget *parent) : QWidget(parent), m_colour(std::move(colour)) {
  setScaledFixedSize(*this, diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StatusDot::setColour(QColor colour) {
  m_colour = std::move(colour);
  update();
}

// The ellipse fills the widget's rect, so it is a circle because the constructor gives the widget
// equal sides.
void StatusDot::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(m_colour);
  p.drawEllipse(QRectF(rect()));
}

// ---- RailIconButton

RailIconButton::RailIconButton(const IconGlyph &icon, const QString &key, std::function<void()> onTap,
                               QWidget *parent)
    : QAbstractButton(parent), m_icon(icon) {
  setObjectName(key);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setFixedSize(sizeHint());
  // A fixed size does not follow sizeHint by itself, so it is set again on each scale change. With
  // this as the context object, the connection ends with the button.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] { setFixedSize(sizeHint()); });
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

QSize RailIconButton::sizeHint() const {
  const int side = interfaceScale().lengthPx(40);
  return {side, side};
}


void RailIconButton::keyPressEvent(QKeyEvent *event) {
  // Return and Enter go through click(), which emits clicked and so runs the same callback as a
  // mouse press. Other keys keep the base class's handling.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
  QAbstractButton::keyPressEvent(event);
}

void RailIconButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  const InterfaceScale &k = interfaceScale();
  // The focus pen is 2 px wide and centred on this path, so it reaches 1 px outwards. The 1 px
  // inset keeps the ring inside the widget.
  shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), k.length(10), k.length(10));
  if (underMouse()) p.fillPath(shape, ui.hoverTint().toQColor());
  if (hasFocus()) p.strokePath(shape, QPen(ui.ringColour().toQColor(), 2));
  const double icon = k.length(22);
  paintGlyph(p, m_icon, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon), ui.textMuted.toQColor());
}

// ---- NavigationRail

NavigationRail::NavigationRail(NavigationRailConfig config, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("navigation-rail"));
  auto *column = new QVBoxLayout(this);

  // The destinations scroll, without a bar, when the window is too short.
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  scroll->setStyleSheet(QStringLiteral("background: transparent"));
  m_destinationColumn = new QWidget(scroll);
  m_destinationLayout = new QVBoxLayout(m_destinationColumn);
  m_destinationLayout->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*m_destinationLayout, 4);
  // The stretch stays last and holds the tiles at the top; rebuildDestinations inserts its tiles
  // at indexes before it.
  m_destinationLayout->addStretch(1);
  scroll->setWidget(m_destinationColumn);
  column->addWidget(scroll, 1);

  m_streak = new WritingDaysCount(nullptr, this);
  m_streak->hide();
  column->addWidget(m_streak, 0, Qt::AlignHCenter);
  m_settings = new RailIconButton(iconSettings(), QStringLiteral("rail-settings"), [this] {
    if (m_config.onOpenSettings) m_config.onOpenSettings();
  }, this);
  column->addWidget(m_settings, 0, Qt::AlignHCenter);
  // As a child of the settings button, the dot is placed in the button's coordinates and
  // disappears with it. It ignores the mouse, so a press on it reaches the button.
  m_updateDot = new StatusDot(currentUiTheme(this).dangerColour().toQColor(), kDotDiameter, m_settings);
  m_updateDot->setObjectName(QStringLiteral("rail-update-badge"));
  m_account = new AccountButton([this] {
    if (m_config.onAccount) m_config.onAccount();
  }, this);
  column->addWidget(m_account, 0, Qt::AlignHCenter);
  // Part of the window's frame: a toast never lies over its buttons.
  addToastInsetAreaWhenShown(this, ToastInsetArea::Kind::edge);

  // applyScale uses the layout, the settings button and the dot, so it can run only once they all
  // exist.
  applyScale();
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, &NavigationRail::applyScale);
  setConfig(std::move(config));
}

void NavigationRail::applyScale() {
  const InterfaceScale &k = interfaceScale();
  setFixedWidth(k.lengthPx(kWidth));
  auto *column = static_cast<QVBoxLayout *>(layout());
  column->setContentsMargins(0, k.lengthPx(10), 0, k.lengthPx(12));
  column->setSpacing(k.lengthPx(6));
  m_destinationLayout->setSpacing(k.lengthPx(4));
  // Puts the dot in the button's top right corner: with unscaled lengths x is 40 - 8 - 4 = 28 and
  // y is 4. sizeHint is computed from the current scale, so it does not matter whether the button
  // has already resized itself.
  m_updateDot->move(m_settings->sizeHint().width() - m_updateDot->width() - k.lengthPx(4), k.lengthPx(4));
}


// The config is stored first because rebuildDestinations and the tap lambdas read m_config, not
// the argument.
void NavigationRail::setConfig(NavigationRailConfig config) {
  m_config = std::move(config);
  rebuildDestinations();
  m_streak->setStreak(m_config.writingStreak);
  m_streak->setVisible(m_config.writingStreak.days > 0);
  m_settings->setToolTip(railSettingsTooltip(m_config.settingsShortcut, m_config.update));
  m_settings->setAccessibleName(railSettingsSpokenLabel(m_config.update));
  m_updateDot->setVisible(m_config.update.updateAvailable);
  // A button with nothing to open is left out rather than shown dead.
  m_settings->setVisible(bool(m_config.onOpenSettings));
  m_account->set(m_config.user, m_config.syncStatus);
  m_account->setVisible(bool(m_config.onAccount));
}

void NavigationRail::rebuildDestinations() {
  const QList<RailDestination> wanted = railDestinations(m_config.tasksAvailable, m_config.invitationCount);
  // Tiles are kept while the list keeps its shape, so that hover and focus survive a rebuild.
  bool same = wanted.size() == m_destinations.size();
  // Keys are compared position by position, so a changed order counts as a new shape too. Unequal
  // sizes leave same false from the start, which keeps the index within m_destinations.
  for (qsizetype i = 0; same && i < wanted.size(); ++i) same = m_destinations[i]->config().key == wanted[i].key;
  if (!same) {
    // Deleting a widget also takes it out of its layout, so just the stretch is left there. The
    // list is cleared at once because its pointers now dangle.
    qDeleteAll(m_destinations);
    m_destinations.clear();
  }
  for (qsizetype i = 0; i < wanted.size(); ++i) {
    const RailDestination &d = wanted[i];
    RailDestinationConfig tile;
    tile.key = d.key;
    tile.icon = glyphOf(d);
    tile.label = d.label;
    tile.spokenLabel = d.spokenLabel;
    tile.selected = d.space == m_config.space;
    tile.badge = d.badge;
    // Choosing the current destination asks again too: it resets the list's filters.
    tile.onTap = [this, space = d.space] {
      if (m_config.onSelectSpace) m_config.onSelectSpace(space);
    };
    if (same) {
      m_destinations[i]->setConfig(std::move(tile));
    } else {
      auto *button = new RailDestinationButton(std::move(tile), m_destinationColumn);
      // After a clear, tile i goes in at index i, which keeps the list's order in the layout and
      // in m_destinations alike.
      m_destinationLayout->insertWidget(int(i), button, 0, Qt::AlignHCenter);
      m_destinations.append(button);
    }
  }
}

QList<RailDestinationButton *> NavigationRail::destinations() const {
  return m_destinations;
}

// Finds the tile by rebuilding its key, "rail-" plus the space's name, so the keys from
// railDestinations must keep that form. Returns null when no current tile has the key.
RailDestinationButton *NavigationRail::destination(LibrarySpace space) const {
  const QString key = QStringLiteral("rail-") + librarySpaceName(space);
  for (RailDestinationButton *b : m_destinations) {
    if (b->config().key == key) return b;
  }
  return nullptr;
}

void NavigationRail::paintEvent(QPaintEvent *) {
  QPainter(this).fillRect(rect(), currentUiTheme(this).railBackground.toQColor());
}

}  // namespace tuvo
