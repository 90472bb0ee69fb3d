/*
 * Draws a one-line bar with an icon, a text and, if a callback is given, a dot and a link that
 * runs it. setOnPutBack() switches the link on or off at any time, and elide() then fits the text
 * to the width left over, as it does after each resize. The height comes from the style through
 * sizeHint(), while the width is set from outside.
 */
#include "ui/home/views/recently_deleted_banner.h"

#include "ui/home/views/home_view_helpers.h"
#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tuvo {

namespace {

const QString kText = QStringLiteral("In Recently deleted");

// Changes one role on a copy of the palette and sets it back, leaving the widget's other colours
// as they were.
void colour(QWidget *widget, QPalette::ColorRole role, const QColor &c) {
  QPalette p = widget->palette();
  p.setColor(role, c);
  widget->setPalette(p);
}

}  // namespace

RecentlyDeletedBanner::RecentlyDeletedBanner(std::function<void()> onPutBack, QWidget *parent,
                                             RecentlyDeletedBannerStyle style)
    : QWidget(parent), m_style(style) {
  setObjectName(QStringLiteral("trashed-note-bar"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const UiTheme &ui = currentUiTheme(this);
  auto *row = new QHBoxLayout(this);
  setScaledMargins(*row, 12, 0, 12, 0);
  row->setSpacing(m_style.spacing);
  // Narrower than its content, the bar cuts its text instead of growing.
  row->setSizeConstraint(QLayout::SetNoConstraint);
  // This stretch and the one added last share the spare width equally, which keeps the content
  // centred.
  row->addStretch(1);
  row->addWidget(new GlyphIcon(iconTrash(), m_style.iconSize, ui.bannerIcon.toQColor(), this));
  m_label = new QLabel(kText, this);
  setTextSize(m_label, m_style.textSize);
  colour(m_label, QPalette::WindowText, ui.textSecondary.toQColor());
  // The label is cut by hand so that the link keeps its room.
  m_label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  row->addWidget(m_label);
  m_dot = new QLabel(QStringLiteral("·"), this);
  setTextSize(m_dot, m_style.textSize);
  colour(m_dot, QPalette::WindowText, ui.textMuted.toQColor());
  row->addWidget(m_dot);
  m_link = new QPushButton(QStringLiteral("Put back"), this);
  m_link->setObjectName(QStringLiteral("trashed-note-put-back"));
  m_link->setFlat(true);
  m_link->setCursor(Qt::PointingHandCursor);
  m_link->setProperty("buttonKind", QStringLiteral("link"));
  setTextSize(m_link, m_style.textSize, false, 600);
  colour(m_link, QPalette::ButtonText, ui.noticeLink.toQColor());
  m_link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; background: transparent; }"));
  connect(m_link, &QPushButton::clicked, this, [this] {
    // A copy: putting the note back rebuilds the pane, which may replace this callback.
    if (const std::function<void()> action = m_onPutBack) action();
  });
  row->addWidget(m_link);
  row->addStretch(1);
  // Comes last because it shows or hides the dot and the link and measures the label, so all three
  // must exist with their text sizes set.
  setOnPutBack(std::move(onPutBack));
}

// An empty function withdraws the offer: the dot and the link disappear and the text may use their
// room.
void RecentlyDeletedBanner::setOnPutBack(std::function<void()> onPutBack) {
  m_onPutBack = std::move(onPutBack);
  const bool offered = bool(m_onPutBack);
  m_dot->setVisible(offered);
  m_link->setVisible(offered);
  // The accessible name keeps the full wording even when the visible label is cut.
  setAccessibleName(offered ? kText + QStringLiteral(" · Put back") : kText);
  elide();
}

QString RecentlyDeletedBanner::text() const {
  return offersPutBack() ? kText + QStringLiteral(" · Put back") : kText;
}

// PanesArea::place() reads this height to decide where the view under the bar begins.
QSize RecentlyDeletedBanner::sizeHint() const {
  return {QWidget::sizeHint().width(), m_style.height};
}

void RecentlyDeletedBanner::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.fillRect(rect(), ui.fillSunken.toQColor());
  // The divider is the bottom pixel row, inside the bar's own height.
  p.fillRect(QRect(0, height() - 1, width(), 1), ui.divider.toQColor());
}

void RecentlyDeletedBanner::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  elide();
}

// Starts from kText each time, not from the label's current text, so a bar that widens again
// regains the full wording.
void RecentlyDeletedBanner::elide() {
  // One line: what the icon, the dot and the link leave is the label's.
  int room = width() - 24 - m_style.iconSize - m_style.spacing * 3;
  // For example, width 300, icon 16 and spacing 6 leave 300 - 24 - 16 - 18 = 242; a dot of 4 and a
  // link of 50 bring the label down to 188.
  if (offersPutBack()) room -= m_dot->sizeHint().width() + m_link->sizeHint().width();
  const QString shown = m_label->fontMetrics().elidedText(kText, Qt::ElideRight, std::max(0, room));
  m_label->setText(shown);
  // The tooltip gives the full text only while the label is cut.
  m_label->setToolTip(shown == kText ? QString() : kText);
  // The label is no wider than its text, so the dot follows directly; on a very narrow bar the
  // room is held at 0 instead of going negative.
  m_label->setFixedWidth(std::min(m_label->fontMetrics().horizontalAdvance(shown), std::max(0, room)));
}

}  // namespace tuvo
