/*
 * Shows the slash menu's card over a window and keeps its size and place in step with the menu
 * model. Everything goes through sync(), which the constructor and each zoom change call: the
 * panel is refreshed first, because place() measures it, and focus and scrolling are then left to
 * the event loop. A press outside the card closes the menu through the tap region, which is
 * attached on construction and detached on destruction. The entrance effect exists only while its
 * animation runs.
 */
#include "editor/field/views/slash_menu_frame.h"

#include "editor/field/slash_command_menu.h"
#include "editor/field/views/overlay_tap_region.h"
#include "editor/field/views/slash_command_views.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover_card.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace tuvo {
namespace {

// Draws the card faded and grown from 0.97 of its size, scaled from its top-left corner.
class SlashEntranceEffect final : public QGraphicsEffect {
public:
  using QGraphicsEffect::QGraphicsEffect;
  void setProgress(double t) {
    m_t = t;
    update();
  }

protected:
  void draw(QPainter *painter) override {
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    // Progress 0 draws at 0.97 of the size, 0.5 at 0.985 and 1 at full size.
    const double scale = 0.97 + 0.03 * m_t;
    painter->save();
    painter->setOpacity(m_t);
    // Moved before scaling, so the offset itself is not scaled and the top-left corner stays put.
    painter->translate(offset);
    painter->scale(scale, scale);
    painter->drawPixmap(0, 0, pixmap);
    painter->restore();
  }

private:
  // Starting at 0 keeps the card invisible until the animation delivers a value.
  double m_t = 0;
};

}  // namespace

SlashMenuFrame::SlashMenuFrame(SlashCommandMenu &menu, QWidget *window) : QWidget(window), m_menu(menu) {
  setObjectName(QStringLiteral("slash-command-menu"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoMousePropagation);
  m_panel = new SlashCommandPanel(menu, this);
  m_panel->move(kMargin, kMargin);
  m_tap = new OverlayTapRegion(
      this,
      [this] {
        // Closed once the press is delivered, so that it still lands where it went.
        QPointer<SlashMenuFrame> self(this);
        QTimer::singleShot(0, this, [self] {
          SlashMenuFrame *frame = self.data();
          // Asked again when the timer fires, since the press itself may already have closed the
          // menu.
          if (frame && frame->m_menu.isShown()) frame->m_menu.close(true);
        });
      },
      this);
  m_tap->attach(window);
  // A zoom while the card shows builds its rows again at the new size and places it anew.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] { sync(); });
  // With animations off no effect is installed and both entrance pointers stay null.
  if (!animationsDisabled(this)) {
    auto *effect = new SlashEntranceEffect(this);
    m_entranceEffect = effect;
    // The widget now owns the effect and deletes it when another, or null, is set.
    setGraphicsEffect(effect);
    m_entrance = new QVariantAnimation(this);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    m_entrance->setEasingCurve(curve);
    m_entrance->setDuration(120);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    connect(m_entrance, &QVariantAnimation::valueChanged, this, [effect](const QVariant &v) {
      effect->setProgress(v.toDouble());
    });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
      // Deletes the effect, so the card paints directly from here on; the stored pointer is
      // cleared with it. The raw pointer captured above is not used again, as no value follows the
      // end.
      setGraphicsEffect(nullptr);
      m_entranceEffect = nullptr;
    });
    m_entrance->start();
  }
  sync();
}

SlashMenuFrame::~SlashMenuFrame() { m_tap->detach(); }

void SlashMenuFrame::sync() {
  if (!m_menu.isShown()) return;
  m_panel->sync();
  place();
  // The flag makes this happen once per frame object, so later syncs do not pull the focus back to
  // the search field.
  if (m_menu.focusSearchOnShow() && !m_searchFocused && m_panel->searchField()) {
    m_searchFocused = true;
    QPointer<QLineEdit> search(m_panel->searchField());
    QTimer::singleShot(0, this, [search] {
      if (QLineEdit *field = search.data()) field->setFocus(Qt::PopupFocusReason);
    });
  }
  // Deferred so that the new geometry is in effect before the scroll distance is worked out.
  QPointer<SlashMenuFrame> self(this);
  QTimer::singleShot(0, this, [self] {
    SlashMenuFrame *frame = self.data();
    if (frame && frame->isVisible() && frame->m_menu.isShown()) frame->m_panel->scrollToHighlight();
  });
}

// Lays the card out in two passes: the first, with no height, yields the room available and caps
// the panel; the second places the card at the size the panel then asks for.
void SlashMenuFrame::place() {
  QWidget *window = parentWidget();
  if (!window) return;
  const QRectF anchorGlobal = m_menu.request().anchor;
  const QPointF topLeft = window->mapFromGlobal(anchorGlobal.topLeft());
  const QRectF anchor(topLeft, anchorGlobal.size());
  const QMarginsF safe = screenPaddingOf(window);
  const QSizeF available(window->width(), window->height());
  const InterfaceScale &scale = interfaceScale();
  // Keeps the divisions below away from zero.
  const double zoom = std::max(0.01, scale.zoom);
  const int margin = scale.lengthPx(kMargin);
  // The placement's rules are written before the zoom: measured there, then scaled back.
  const auto placed = [&](double menuWidth, double menuHeight) {
    SlashMenuPlacement p = slashMenuLayout(available / zoom, QRectF(anchor.topLeft() / zoom, anchor.size() / zoom),
                                           safe.top() / zoom, safe.bottom() / zoom, menuWidth / zoom,
                                           menuHeight / zoom);
    // At zoom 1.5 a window 900 high is measured as 600, and a resulting top of 100 becomes 150
    // again.
    p.left *= zoom;
    p.top *= zoom;
    p.maxWidth *= zoom;
    p.maxHeight *= zoom;
    return p;
  };
  const int cardWidth = scale.lengthPx(kSlashPanelWidth) + 2 * margin;
  SlashMenuPlacement first = placed(cardWidth, 0);
  // The panel gets the room less both margins, and must get it before its size hint is read.
  m_panel->setMaxHeight(std::max(0, int(first.maxHeight) - 2 * margin));
  const QSize panel = m_panel->sizeHint();
  const SlashMenuPlacement p = placed(panel.width() + 2 * margin, panel.height() + 2 * margin);
  // The card never exceeds the placement's limits, even if the panel asks for more.
  const int w = int(std::min<double>(panel.width() + 2 * margin, p.maxWidth));
  const int h = int(std::min<double>(panel.height() + 2 * margin, p.maxHeight));
  m_panel->setGeometry(margin, margin, std::max(0, w - 2 * margin), std::max(0, h - 2 * margin));
  setGeometry(int(p.left), int(p.top), w, h);
  raise();
}

void SlashMenuFrame::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  const double radius = interfaceScale().length(14);
  // Inset by half a pixel so the one-pixel border falls wholly inside the widget.
  card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  p.fillPath(card, ui.card.toQColor());
  p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
  p.drawPath(card);
}

// Presses on the card stay on the card; its rows and tiles take their own.
void SlashMenuFrame::mousePressEvent(QMouseEvent *event) { event->accept(); }

}  // namespace tuvo
