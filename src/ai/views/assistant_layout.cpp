/*
 * Shows the assistant's panel beside the content, or in a floating card above it when the window
 * is narrow, and provides the button that opens it. A change in either controller runs rebuild(),
 * which makes, moves or drops the panel, while place() only sets geometry. A resize of the layout
 * or its window runs rebuild() again only when the panel has to change between docked and
 * floating. The panel is in the card exactly when m_overlay is set, and the other methods read the
 * current mode from that.
 */
#include "ai/views/assistant_layout.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/panel/assistant_panel_controller.h"
#include "ai/views/assistant_controls.h"
#include "ai/views/assistant_panel.h"
#include "kit/icon_set.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/theme/views/interface_lengths.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tuvo {

namespace {

// A dynamic property, so any widget can carry the mark; mark() writes it and isBeside() looks for
// it.
constexpr const char *kBesideProperty = "tuvoAssistantBeside";

// The floating panel's card: the surface colour, the border and a soft shadow.
class FloatingCard final : public QWidget {
public:
  FloatingCard(int radius, QWidget *parent) : QWidget(parent), m_radius(radius) {
    setObjectName(QStringLiteral("tuvo-ai-overlay"));
    auto *layout = new QVBoxLayout(this);
    // The margin of 1 keeps the panel from covering the outline this card paints along its edge.
    setScaledMargins(*layout, 1, 1, 1, 1);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(currentUiTheme(parent).shadow.toQColor());
    setGraphicsEffect(shadow);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    paintOutlinedBox(p, rect(), theme.surface, theme.border, m_radius);
  }

private:
  int m_radius;
};

}  // namespace

// Climbs from the widget through its parents and stops at the first one marked. A nearer mark of
// false therefore wins over a true further up, and a widget with no marked parent is not beside
// the panel.
bool AssistantSideScope::isBeside(const QWidget *widget) {
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    const QVariant beside = w->property(kBesideProperty);
    if (beside.isValid()) return beside.toBool();
  }
  return false;
}

void AssistantSideScope::mark(QWidget *widget, bool beside) { widget->setProperty(kBesideProperty, beside); }

// The controllers are kept by reference and must outlive the layout. The last call brings up a
// panel that is already open, as no change signal would come for it.
AssistantLayout::AssistantLayout(AssistantController &controller, AssistantPanelController &panel,
                                 PanelFactory makePanel, QWidget *content, QWidget *parent, AssistantLayoutStyle style)
    : QWidget(parent), m_controller(controller), m_panelController(panel), m_makePanel(std::move(makePanel)),
      m_content(content), m_style(style) {
  setObjectName(QStringLiteral("tuvo-ai-layout"));
  if (m_content) m_content->setParent(this);
  connect(&m_controller, &Observable::changed, this, &AssistantLayout::rebuild);
  connect(&m_panelController, &Observable::changed, this, &AssistantLayout::rebuild);
  rebuild();
}

// The panel is detached before the base class deletes the children, while the rest of the layout
// still exists.
AssistantLayout::~AssistantLayout() {
  if (m_window) m_window->removeEventFilter(this);
  if (m_panel) m_panel->detach();
}

bool AssistantLayout::floats() const {
  const QWidget *w = window();
  // Measures the window, not this widget, so side columns around the layout do not count. A window
  // exactly dockWidth wide docks the panel.
  return (w ? w->width() : width()) < m_style.dockWidth;
}

// The change that leads here can start from a click inside the panel, so deletion waits for the
// event loop. Hiding takes both off the screen at once, and clearing the pointers lets the next
// rebuild start fresh.
void AssistantLayout::dropPanel() {
  if (m_panel) {
    m_panel->detach();
    m_panel->hide();
    m_panel->deleteLater();
    m_panel = nullptr;
  }
  if (m_overlay) {
    m_overlay->hide();
    m_overlay->deleteLater();
    m_overlay = nullptr;
  }
}

void AssistantLayout::rebuild() {
  const bool shown = m_panelController.isOpen() && m_controller.isEnabled();
  const AssistantSideScope scope{shown};
  // The panel staying where it is only replaces the marker: the content is left alone then,
  // not repainted on every change of the assistant.
  const bool replaced = shown && m_scope.beside && !scope.updateShouldNotify(m_scope);
  // The comparison above needs the earlier scope, so it is overwritten only now.
  m_scope = scope;
  AssistantSideScope::mark(this, shown);
  if (!shown) {
    dropPanel();
    // With the panel gone, this gives the content the full width back.
    place();
    return;
  }
  // Remembered because m_overlay may change below, and the end of the method needs to know whether
  // the mode did.
  const bool floatedBefore = m_overlay != nullptr;
  const bool wantFloat = floats();
  if (m_panel && (m_overlay != nullptr) != wantFloat) {
    // The panel moves between its column and the card without being made again.
    QWidget *host = wantFloat ? nullptr : this;
    if (wantFloat) {
      m_overlay = new FloatingCard(m_style.floatRadius, this);
      // Adding the panel to the card's layout also makes it the card's child.
      m_overlay->layout()->addWidget(m_panel);
      m_overlay->show();
    } else {
      // The panel has to leave the card before the card is deleted, or it would be deleted along
      // with it. Changing the parent hides a widget, hence the show() below.
      m_panel->setParent(host);
      m_overlay->deleteLater();
      m_overlay = nullptr;
      m_panel->show();
    }
  }
  // The first time it is shown, the panel is made directly inside its final host, so it does not
  // need moving. Without a factory the layout shows the content alone.
  if (!m_panel && m_makePanel) {
    QWidget *host = this;
    if (wantFloat) {
      m_overlay = new FloatingCard(m_style.floatRadius, this);
      host = m_overlay;
    }
    m_panel = m_makePanel(host);
    if (m_overlay) {
      m_overlay->layout()->addWidget(m_panel);
      m_overlay->show();
    }
    m_panel->show();
  }
  place();
  // A repaint draws or clears the border line, which is needed only when the panel has just
  // appeared or changed its mode.
  if (!replaced || floatedBefore != (m_overlay != nullptr)) update();
}

void AssistantLayout::place() {
  // Set once: a passing full width would resize (and relay out) the content twice.
  const bool docked = m_panel && !m_overlay;
  if (m_content && !docked) m_content->setGeometry(rect());
  if (!m_panel) return;
  if (m_overlay) {
    // The card takes the panel's width if it fits between the margins. For example, a layout of
    // 300 with margins of 10 and a panel width of 400 gives a card 280 wide starting at x = 10; a
    // layout narrower than both margins gives 0.
    const int w = std::clamp(width() - 2 * m_style.floatMargin, 0, m_style.panelWidth);
    m_overlay->setGeometry(width() - m_style.floatMargin - w, m_style.floatMargin, w,
                           std::max(0, height() - 2 * m_style.floatMargin));
    m_overlay->raise();
  } else {
    // With a width of 1000 and a panel of 400 the content gets 599, the panel starts at 600, and
    // the column between them is left for the border line. In a layout narrower than the panel,
    // the panel takes everything and the content gets 0.
    const int panelWidth = std::min(m_style.panelWidth, width());
    if (m_content) m_content->setGeometry(0, 0, std::max(0, width() - panelWidth - 1), height());
    m_panel->setGeometry(width() - panelWidth, 0, panelWidth, height());
  }
}

void AssistantLayout::resizeEvent(QResizeEvent *) {
  // The layout may have been put into another window since the last resize, so the filter follows
  // it. When the layout is itself the window, this method already sees its resizes and no filter
  // is installed.
  if (QWidget *w = window(); w != m_window) {
    if (m_window) m_window->removeEventFilter(this);
    m_window = w;
    if (m_window && m_window != this) m_window->installEventFilter(this);
  }
  if (m_panel && (m_overlay != nullptr) != floats()) {
    // rebuild() ends by placing everything, so there is nothing left to do here.
    rebuild();
    return;
  }
  place();
}

bool AssistantLayout::eventFilter(QObject *watched, QEvent *event) {
  // floats() depends on the window's width, which can change without this widget being resized.
  // The event is only observed and goes on to the window.
  if (watched == m_window && event->type() == QEvent::Resize && m_panel && (m_overlay != nullptr) != floats())
    rebuild();
  return QWidget::eventFilter(watched, event);
}

void AssistantLayout::paintEvent(QPaintEvent *) {
  if (!m_panel || m_overlay) return;
  // One physical pixel between the column and the docked panel.
  QPainter p(this);
  // On a screen with a ratio of 2 a physical pixel is 0.5 wide, so with a width of 1000 and a
  // panel of 400 the line starts at 599.5 and touches the panel.
  const double px = 1.0 / devicePixelRatioF();
  const double x = width() - std::min(m_style.panelWidth, width()) - px;
  p.fillRect(QRectF(x, 0, px, height()), currentUiTheme(this).border.toQColor());
}

AssistantToggleButton::AssistantToggleButton(AssistantController &controller, AssistantPanelController &panel,
                                             std::function<void()> onPressed, std::function<QString()> shortcutHint,
                                             int iconSize, QWidget *parent, std::function<bool()> shownHere)
    : QWidget(parent), m_controller(controller), m_panel(panel), m_onPressed(std::move(onPressed)),
      m_shortcutHint(std::move(shortcutHint)), m_shownHere(std::move(shownHere)), m_iconSize(iconSize) {
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&m_controller, &Observable::changed, this, &AssistantToggleButton::rebuild);
  connect(&m_panel, &Observable::changed, this, &AssistantToggleButton::rebuild);
  rebuild();
}

void AssistantToggleButton::rebuild() {
  delete m_button;
  m_button = nullptr;
  // With the assistant switched off, or shownHere answering no, the widget shrinks to nothing and
  // takes no room in its bar. Without a shownHere function it counts as shown.
  if (!m_controller.isEnabled() || (m_shownHere && !m_shownHere())) {
    setFixedSize(0, 0);
    return;
  }
  const bool open = m_panel.isOpen();
  IconActionConfig config;
  config.glyph = iconSparkle();
  QString tooltip = open ? QStringLiteral("Close Tuvo AI") : QStringLiteral("Ask Tuvo AI");
  // The hint is asked for at each rebuild, so a changed shortcut appears after the next change of
  // either controller. A hint of "Ctrl+J" gives "Ask Tuvo AI", two spaces and "Ctrl+J".
  const QString hint = m_shortcutHint ? m_shortcutHint() : QString();
  if (!hint.isEmpty()) tooltip += QStringLiteral("  ") + hint;
  config.tooltip = tooltip;
  config.onPressed = m_onPressed;
  config.selected = open;
  config.buttonSize = 28;
  config.iconSize = m_iconSize;
  config.cornerRadius = 6;
  // When the panel is closed the colour is left unset, and makeIconAction falls back to the
  // theme's secondary text.
  if (open) config.iconColour = currentUiTheme(this).accent;
  AppIconButton *button = makeIconAction(config, this);
  button->setObjectName(QStringLiteral("page-tuvo-ai"));
  layout()->addWidget(button);
  m_button = button;
  // Undoes the zero size that an earlier hidden state may have left.
  setScaledFixedSize(*this, 28, 28);
}

}  // namespace tuvo
