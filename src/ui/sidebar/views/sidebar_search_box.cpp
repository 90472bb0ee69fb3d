#include "ui/sidebar/views/sidebar_search_box.h"

#include "ui/kit/views/app_icon_button.h"
#include "ui/kit/views/glyph_icon.h"
#include "ui/theme/font_library.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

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
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, size, 400));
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
  row->setSpacing(6);
  auto *field = new SearchField([this](QPainter &p) { paintBox(p); }, this);
  m_box = field;
  m_box->setFixedHeight(m_style.height);
  m_box->installEventFilter(this);
  connect(field, &QAbstractButton::clicked, this, [this] {
    if (m_config.onOpen) m_config.onOpen();
  });
  row->addWidget(m_box, 1);

  auto *end = new QHBoxLayout(m_box);
  end->setContentsMargins(0, 0, 6, 0);
  end->addStretch(1);
  AppIconButtonConfig clear;
  clear.icon = iconCancelCircle();
  clear.tooltip = u"Clear search"_s;
  clear.onPressed = [this] {
    if (m_config.onClear) m_config.onClear();
  };
  clear.style.height = 22;
  clear.style.iconSize = 15;
  m_clear = new AppIconButton(clear, m_box);
  m_clear->setObjectName(u"sidebar-search-clear"_s);
  // Clearing must not take the focus from a text field that has it.
  m_clear->setFocusPolicy(Qt::NoFocus);
  end->addWidget(m_clear);
  m_shortcut = new QLabel(m_box);
  m_shortcut->setObjectName(u"sidebar-search-shortcut"_s);
  m_shortcut->setFont(textFont(m_style.hintSize));
  m_shortcut->setAttribute(Qt::WA_TransparentForMouseEvents);
  end->addWidget(m_shortcut);
  end->addSpacing(4);
  setConfig(std::move(config));
}

void SidebarSearchBox::setConfig(SidebarSearchBoxConfig config) {
  m_config = std::move(config);
  if (m_trailing != m_config.trailing) {
    if (m_trailing) m_trailing->hide();
    m_trailing = m_config.trailing;
    if (m_trailing) {
      m_trailing->setParent(this);
      static_cast<QHBoxLayout *>(layout())->addWidget(m_trailing);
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

void SidebarSearchBox::updateEndControl() {
  const bool clear = !m_config.query.isEmpty() && bool(m_config.onClear);
  m_clear->setVisible(clear);
  bool hint = !clear && !m_config.shortcut.isEmpty() && m_hovered;
  if (hint) {
    const QString label = QString(m_config.shortcut).replace(u" + "_s, u"+"_s);
    const double available = m_box->width() - 2 * m_style.paddingX - 22;
    const double needed = 2 * QFontMetricsF(textFont(m_style.hintSize)).horizontalAdvance(label);
    hint = available >= needed;
    m_shortcut->setText(label);
    m_shortcut->setToolTip(m_config.hint + u" · "_s + m_config.shortcut);
    m_shortcut->setAccessibleName(u"Search shortcut "_s + m_config.shortcut);
    QPalette palette = m_shortcut->palette();
    palette.setColor(QPalette::WindowText, currentUiTheme(this).textFaint.toQColor());
    m_shortcut->setPalette(palette);
  }
  m_shortcut->setVisible(hint);
}

bool SidebarSearchBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_box) {
    if (event->type() == QEvent::Enter) setHovered(true);
    else if (event->type() == QEvent::Leave) setHovered(false);
    else if (event->type() == QEvent::Resize) updateEndControl();
  }
  return QWidget::eventFilter(watched, event);
}

void SidebarSearchBox::paintBox(QPainter &p) {
  const UiTheme &ui = currentUiTheme(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(m_box->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath shape;
  shape.addRoundedRect(r, m_style.radius, m_style.radius);
  const bool hovered = m_hovered || m_box->underMouse();
  p.fillPath(shape, (hovered ? ui.hoverFill(ui.inputFill) : ui.inputFill).toQColor());
  p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
  p.drawPath(shape);
  const double glyphTop = (m_box->height() - m_style.glyphSize) / 2.0;
  paintGlyph(p, iconSearch(), QRectF(m_style.paddingX, glyphTop, m_style.glyphSize, m_style.glyphSize),
             ui.textMuted.toQColor());
  const double left = m_style.paddingX + m_style.glyphSize + m_style.glyphGap;
  double right = m_box->width() - m_style.paddingX;
  if (m_clear->isVisible()) right = m_clear->geometry().left() - 4;
  else if (m_shortcut->isVisible()) right = m_shortcut->geometry().left() - 4;
  const QFont font = textFont(m_style.textSize);
  p.setFont(font);
  const bool hasQuery = !m_config.query.isEmpty();
  p.setPen((hasQuery ? ui.text : ui.textSecondary).toQColor());
  const QString shown = hasQuery ? m_config.query : m_config.hint;
  const double width = std::max(0.0, right - left);
  p.drawText(QRectF(left, 0, width, m_box->height()), Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetricsF(font).elidedText(shown, Qt::ElideRight, width));
}

}  // namespace tuvo
