/*
 * Shows the current query or a hint in a box that does no editing and reports a click through
 * onOpen. The owner paints the box: SearchField is only the button under the pointer and calls
 * back into paintBox. New configs, hover changes and resizes of the box lead to updateEndControl,
 * which decides what stands at the right end and replaces it only when that choice changes.
 * paintBox then reads where that control was laid out and cuts the text before it.
 */
#include "ui/sidebar/views/sidebar_search_box.h"

#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QFont textFont(double size) {
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, interfaceScale().textSize(size), 400));
}

// The box itself: a button for assistive technology, painted by its owner.
class SearchField final : public QAbstractButton {
public:
  SearchField(std::function<void(QPainter &)> paint, QWidget *parent)
      : QAbstractButton(parent), m_paint(std::move(paint)) {
    setObjectName(u"sidebar-search-box"_s);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    m_paint(p);
  }

private:
  std::function<void(QPainter &)> m_paint;
};

}  // namespace

SidebarSearchBox::SidebarSearchBox(SidebarSearchBoxConfig config, QWidget *parent, SidebarSearchBoxStyle style)
    : QWidget(parent), m_style(style) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 6);
  auto *field = new SearchField([this](QPainter &p) { paintBox(p); }, this);
  m_box = field;
  setScaledFixedHeight(*m_box, m_style.height);
  m_box->installEventFilter(this);
  connect(field, &QAbstractButton::clicked, this, [this] {
    if (m_config.onOpen) m_config.onOpen();
  });
  row->addWidget(m_box, 1);

  m_end = new QHBoxLayout(m_box);
  setScaledMargins(*m_end, 0, 0, 6, 0);
  m_end->addStretch(1);
  addScaledSpacing(*m_end, 4);
  // Last, since it needs m_box, m_end and the row layout in place.
  setConfig(std::move(config));
}

void SidebarSearchBox::setConfig(SidebarSearchBoxConfig config) {
  m_config = std::move(config);
  if (m_trailing != m_config.trailing) {
    // The former trailing widget is hidden, not deleted: it stays a child of this widget. Passing
    // the same pointer again skips the whole block.
    if (m_trailing) m_trailing->hide();
    m_trailing = m_config.trailing;
    if (m_trailing) {
      m_trailing->setParent(this);
      static_cast<QHBoxLayout *>(layout())->addWidget(m_trailing);
      // setParent hides a widget that moves to a new parent, so it has to be shown again.
      m_trailing->show();
    }
  }
  const bool hasQuery = !m_config.query.isEmpty();
  m_box->setAccessibleName(hasQuery ? u"Search, "_s + m_config.query : m_config.hint);
  updateEndControl();
  m_box->update();
}

void SidebarSearchBox::setHovered(bool hovered) {
  if (m_hovered == hovered) return;
  m_hovered = hovered;
  updateEndControl();
}

AppIconButton *SidebarSearchBox::clearButton() const { return qobject_cast<AppIconButton *>(m_suffix.data()); }

QLabel *SidebarSearchBox::shortcutHint() const { return qobject_cast<QLabel *>(m_suffix.data()); }

void SidebarSearchBox::updateEndControl() {
  SearchBoxState state;
  state.text = m_config.query;
  // The button reads the callback of the config it is pressed under.
  if (m_config.onClear) {
    state.onClear = [this] {
      if (m_config.onClear) m_config.onClear();
    };
  }
  state.shortcutLabel = m_config.shortcut;
  state.label = m_config.hint;
  state.hovered = m_hovered;
  // Box width less the padding on both sides and the 22 also passed to searchFieldSuffix: with the
  // default padding of 10, the scaled length of 42 goes off.
  const double room = m_box->width() - interfaceScale().length(2 * m_style.paddingX + 22);
  const SearchSuffix suffix = searchSuffixFor(state, room);
  // The null character keeps the two parts apart, so hint "ab" with shortcut "c" differs from "a"
  // with "bc".
  const QString texts = m_config.hint + QChar(0) + m_config.shortcut;
  // An unchanged control is kept through resizes and new configs. One that was destroyed elsewhere
  // leaves m_suffix null and is built again, unless none is wanted.
  if (suffix == m_shownSuffix && texts == m_suffixTexts && (m_suffix || suffix.kind == SearchSuffixKind::none)) return;
  m_shownSuffix = suffix;
  m_suffixTexts = texts;
  // The clear button may be the one being pressed: it goes once its press is over.
  if (QWidget *old = m_suffix.data()) {
    old->hide();
    old->deleteLater();
  }
  m_suffix = searchFieldSuffix(state, currentUiTheme(this), 22, room, m_box);
  if (QWidget *part = m_suffix.data()) {
    // Slot 1 lies between the stretch and the end spacing. A replaced control may still be in the
    // layout until its deferred deletion, but hidden widgets take no room there.
    m_end->insertWidget(1, part);
    part->show();
  }
  m_box->update();
}

bool SidebarSearchBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_box) {
    if (event->type() == QEvent::Enter) setHovered(true);
    else if (event->type() == QEvent::Leave) setHovered(false);
    else if (event->type() == QEvent::Resize) updateEndControl();
  }
  // The events are only observed: the base returns false, so the box still handles them.
  return QWidget::eventFilter(watched, event);
}

void SidebarSearchBox::paintBox(QPainter &p) {
  const UiTheme &ui = currentUiTheme(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side, so the 1 px outline falls inside the box instead of being
  // clipped at its edge.
  const QRectF r = QRectF(m_box->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  // Painted at the current zoom.
  const InterfaceScale &k = interfaceScale();
  const double radius = k.length(m_style.radius);
  const double paddingX = k.length(m_style.paddingX);
  const double glyphSize = k.length(m_style.glyphSize);
  shape.addRoundedRect(r, radius, radius);
  const bool hovered = m_hovered || m_box->underMouse();
  p.fillPath(shape, (hovered ? ui.hoverFill(ui.inputFill) : ui.inputFill).toQColor());
  p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
  p.drawPath(shape);
  const double glyphTop = (m_box->height() - glyphSize) / 2.0;
  paintGlyph(p, iconSearch(), QRectF(paddingX, glyphTop, glyphSize, glyphSize), ui.textMuted.toQColor());
  const double left = paddingX + glyphSize + k.length(m_style.glyphGap);
  double right = m_box->width() - paddingX;
  if (const QWidget *part = m_suffix.data(); part && part->isVisible()) right = part->geometry().left() - 4;
  const QFont font = textFont(m_style.textSize);
  p.setFont(font);
  const bool hasQuery = !m_config.query.isEmpty();
  p.setPen((hasQuery ? ui.text : ui.textSecondary).toQColor());
  const QString shown = hasQuery ? m_config.query : m_config.hint;
  // In a very narrow box right can fall below left; the text then gets no width. Unscaled defaults
  // in a box 300 wide with no end control give left 10 + 15 + 7 = 32, right 290 and width 258.
  const double width = std::max(0.0, right - left);
  p.drawText(QRectF(left, 0, width, m_box->height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(shown, Qt::ElideRight, width));
}

}  // namespace tuvo
