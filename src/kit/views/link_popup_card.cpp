/*
 * Shows a link's address with buttons to open and copy it, placed at an anchor given in global
 * coordinates. `showLinkPopup` creates the card as a child of the context's window, and the
 * constructor places, animates and shows it. An application-wide event filter watches for presses
 * elsewhere in that window and reports them through `onDismiss`. The card does not hide or delete
 * itself; that is left to the callback's owner.
 */
#include "kit/views/link_popup_card.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "kit/views/app_icon_button.h"
#include "kit/views/entrance_animation.h"
#include "kit/views/overlay_layer.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

namespace tuvo {

namespace {

constexpr int kRadius = PopoverCard::kRadius;
constexpr int kButtonHeight = 26;
constexpr int kMaxCardWidth = 420;
constexpr double kStartScale = 0.96;

}  // namespace

LinkPopupCard::LinkPopupCard(LinkPopupConfig config, QWidget *window)
    : QWidget(window), m_config(std::move(config)) {
  setObjectName(QStringLiteral("link-popover"));
  setAccessibleName(QStringLiteral("Link"));
  const UiTheme &ui = currentUiTheme(this);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 12, 4, 4, 4);
  setScaledSpacing(*row, 4);
  m_url = new QLabel(this);
  m_url->setFont(FontLibrary::fontFor(makeTextStyle(ui.textSecondary, std::nullopt, 12, 400)));
  QPalette palette = m_url->palette();
  palette.setColor(QPalette::WindowText, ui.textSecondary.toQColor());
  m_url->setPalette(palette);
  // Assistive technology gets the full address even when the shown text is elided.
  m_url->setAccessibleName(m_config.url);
  m_url->setMinimumWidth(0);
  // The label's own text width is ignored, so a long address cannot stretch the card. The label
  // takes what the buttons leave, and `elideUrl` fits the text to it.
  m_url->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  m_open = new QPushButton(QStringLiteral("Open link"), this);
  m_open->setObjectName(QStringLiteral("link-popover-open"));
  m_open->setProperty("buttonKind", QStringLiteral("text"));
  setScaledMinimumHeight(*m_open, kButtonHeight);
  m_copy = new AppIconButton({.icon = iconCopy(),
                              .tooltip = QStringLiteral("Copy link"),
                              .onPressed = [this] {
                                if (m_config.onCopy) m_config.onCopy();
                              },
                              .colour = ui.textMuted.toQColor(),
                              .style = {.height = kButtonHeight, .width = kButtonHeight, .radius = 7, .iconSize = 14}},
                             this);
  m_copy->setObjectName(QStringLiteral("link-popover-copy"));
  row->addWidget(m_url, 1);
  row->addWidget(m_open);
  row->addWidget(m_copy);
  connect(m_open, &QPushButton::clicked, this, [this] {
    if (m_config.onOpen) m_config.onOpen();
  });
  // Created before the card is placed and shown, because `paintEvent` reads its progress.
  m_entrance = new EntranceAnimation(this, kEntrance);
  auto *fade = new QGraphicsOpacityEffect(this);
  // Starts invisible, so the card does not flash at full opacity before the first animation step.
  fade->setOpacity(0.0);
  setGraphicsEffect(fade);
  // The fade follows the same eased value as the card's scale.
  connect(m_entrance, &EntranceAnimation::progressed, fade, &QGraphicsOpacityEffect::setOpacity);
  // `setGraphicsEffect` deletes the effect it replaces. Without one the card paints directly
  // again, not through an offscreen pixmap.
  connect(m_entrance, &EntranceAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
  // On the application rather than the window, so that presses on child widgets are seen too. Qt
  // drops the filter when the card is destroyed.
  qApp->installEventFilter(this);
  place();
  m_entrance->start();
  show();
  raise();
}

QSize LinkPopupCard::sizeHint() const {
  // Its margins and the copy button follow the zoom.
  const InterfaceScale &k = interfaceScale();
  const int natural = fontMetrics().horizontalAdvance(m_config.url) + k.lengthPx(12 + 4 + 4 + 4) +
                      m_open->sizeHint().width() + k.lengthPx(kButtonHeight + 8);
  // With unscaled lengths, a card that would need 500 px stays at 420, and the address is
  // shortened to fit. The height leaves room for the taller of the two buttons.
  return {std::min(natural, k.lengthPx(kMaxCardWidth)),
          std::max(k.lengthPx(kButtonHeight + 8), m_open->sizeHint().height() + k.lengthPx(8))};
}

void LinkPopupCard::setAnchor(const QRectF &globalAnchor) {
  m_config.anchor = globalAnchor;
  place();
}

void LinkPopupCard::place() { placeOverAnchor(this, m_config.anchor); }

void LinkPopupCard::elideUrl() {
  // Elides from the stored address, not from the label's current text, so a card that grows again
  // regains the letters it had cut.
  m_url->setText(m_url->fontMetrics().elidedText(m_config.url, Qt::ElideRight, std::max(0, m_url->width())));
}

void LinkPopupCard::resizeEvent(QResizeEvent *) {
  // Applies the new geometry to the children at once; otherwise the label would still have its old
  // width when the text is elided.
  layout()->activate();
  elideUrl();
}

void LinkPopupCard::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Grows from 0.96 around its bottom centre, towards the link below it.
  const double scale = kStartScale + (1.0 - kStartScale) * m_entrance->progress();
  // Moves the origin to the bottom centre, scales, and moves back, so that point stays still while
  // the card grows.
  p.translate(width() / 2.0, height());
  p.scale(scale, scale);
  p.translate(-width() / 2.0, -height());
  const BorderSide side = ui.borderSide();
  // The pen is centred on the outline, so half its width inwards keeps the border inside the card.
  const double half = side.width / 2;
  p.setPen(QPen(side.colour.toQColor(), side.width));
  p.setBrush(ui.card.toQColor());
  const double radius = std::min<double>(kRadius, height() / 2.0);
  p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
}

bool LinkPopupCard::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto *w = static_cast<QWidget *>(watched);
    // Presses in other top-level windows, on the card itself or on its children do not dismiss it.
    if (w->window() == window() && w != this && !isAncestorOf(w)) {
      // Let the press through; hide after it was delivered.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (m_config.onDismiss) m_config.onDismiss();
          },
          Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, event);
}

QPointer<LinkPopupCard> showLinkPopup(QWidget *context, LinkPopupConfig config) {
  QWidget *window = context ? context->window() : nullptr;
  // Without a window there is nothing to place the card over, and `config` is dropped with none of
  // its callbacks called.
  if (!window) return {};
  return new LinkPopupCard(std::move(config), window);
}

}  // namespace tuvo
