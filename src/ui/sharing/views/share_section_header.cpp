/*
 * Draws a section heading that wraps, laid out by hand with QTextLayout, and supplies the wrapper
 * widget that marks a view as standing on a share page. Measuring and painting both go through
 * layOut, so the height given to the parent layout agrees with the lines drawn. The heading keeps
 * whether it is on a page in m_onPage, which picks its text size and line height; events that can
 * move it to another place read this again.
 */
#include "ui/sharing/views/share_section_header.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "ui/sharing/share_pieces.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tuvo {

namespace {

constexpr int kAbove = 16;
constexpr int kBelow = 4;

}  // namespace

SharePageScope::SharePageScope(QWidget *content, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("share-page"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (content) column->addWidget(content);
}

// Starts at the view itself and climbs parentWidget() to the top, so the scope may be any number
// of levels up. A null view gives false.
bool insideSharePage(const QWidget *view) {
  for (const QWidget *w = view; w; w = w->parentWidget())
    if (qobject_cast<const SharePageScope *>(w)) return true;
  return false;
}

ShareSectionHeader::ShareSectionHeader(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text)) {
  setObjectName(QStringLiteral("share-section-header"));
  setAccessibleName(m_text);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Sees only the parent passed in here. A heading built first and put into a page later starts as
  // "not on a page" and is corrected by followPlace.
  m_onPage = insideSharePage(this);
}

int ShareSectionHeader::textPx() const {
  return shareSectionHeaderSize(m_onPage).first;
}

int ShareSectionHeader::lineHeightPx() const {
  return shareSectionHeaderSize(m_onPage).second;
}

QFont ShareSectionHeader::font() const {
  QFont f(kInterfaceFamily);
  // QFont needs a pixel size above zero, hence the floor of 1 after rounding.
  f.setPixelSize(std::max(1, int(std::lround(interfaceScale().textSize(textPx())))));
  f.setWeight(QFont::Normal);
  return f;
}

double ShareSectionHeader::lineHeight() const {
  return interfaceScale().textSize(lineHeightPx());
}

int ShareSectionHeader::layOut(QTextLayout &layout, int width) const {
  layout.setText(m_text);
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  const double lh = lineHeight();
  const double top = interfaceScale().length(kAbove);
  int lines = 0;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(1, width));
    // Each line gets a slot of lh and is centred in it, whatever the font's own height. Unscaled
    // on a page, a 16 px high second line starts at 16 + 18 + (18 - 16) / 2 = 35.
    line.setPosition(QPointF(0, top + lines * lh + (lh - line.height()) / 2));
    ++lines;
  }
  layout.endLayout();
  return std::max(1, lines);
}

int ShareSectionHeader::heightForWidth(int width) const {
  QTextLayout layout;
  const int lines = layOut(layout, width);
  // Two lines on a page, unscaled: 16 + 2 * 18 + 4 = 56. Rounded up so that a fractional scale
  // can't clip the last line.
  return int(std::ceil(interfaceScale().length(kAbove) + lines * lineHeight() + interfaceScale().length(kBelow)));
}

QSize ShareSectionHeader::sizeHint() const {
  const int width = QFontMetrics(font()).horizontalAdvance(m_text);
  return {width, heightForWidth(width)};
}

QSize ShareSectionHeader::minimumSizeHint() const {
  // A minimum width of zero lets a narrow column squeeze the heading and wrap it; the height is
  // that of the present width.
  return {0, heightForWidth(std::max(1, width()))};
}

bool ShareSectionHeader::event(QEvent *event) {
  // ParentChange reaches only the widget whose own parent changed. When an ancestor is moved
  // instead, Polish or Show brings the heading up to date.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish || event->type() == QEvent::Show)
    followPlace();
  return QWidget::event(event);
}

void ShareSectionHeader::followPlace() {
  const bool onPage = insideSharePage(this);
  if (onPage == m_onPage) return;
  m_onPage = onPage;
  // The other text size changes the height as well as the look, so the layout has to ask again
  // besides the repaint.
  updateGeometry();
  update();
}

void ShareSectionHeader::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(currentUiTheme(this).textMuted.toQColor());
  QTextLayout layout;
  layOut(layout, width());
  layout.draw(&painter, QPointF(0, 0));
}

}  // namespace tuvo
