/*
 * Small widgets for the sidebar, built from their constructor arguments: some paint themselves
 * from the current theme, others arrange labels and views passed in. CountPill and GroupLabel
 * measure and paint with one font helper each, so sizes and drawn text agree. GroupLabel also
 * serves as the title inside PinnedHeading, and ViewMenuBackRow wraps the private button class
 * defined first. Cards handed to PinnedCardRow become its children, and it places them by hand
 * rather than through a layout.
 */
#include "ui/sidebar/views/small_sidebar_views.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/popover_card.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/views/plain_label.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_font.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kPinnedGap = 8;
// An upper bound in unscaled pixels, for both the size hint and the cut of the text.
constexpr double kGroupLabelWidth = 200;

QFont headingFont(const UiTheme &theme) { return FontLibrary::fontFor(theme.numberStyle()); }

// The back entry of a View submenu: a chevron, then the title, one line.
class ViewMenuBackEntry final : public QAbstractButton {
public:
  ViewMenuBackEntry(const QString &title, QWidget *parent) : QAbstractButton(parent) {
    setText(title);
    setObjectName(u"notes-view-back"_s);
    setAccessibleName(u"Back to the View menu"_s);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  [[nodiscard]] QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    // Left padding 12, glyph 16, gap 8, text, right padding 12. paintEvent lays out with the same
    // numbers: the label gets the width less 48, so at this width the title just fits. Change both
    // together.
    return {12 + 16 + 8 + metrics.horizontalAdvance(text()) + 12, std::max(36, metrics.height() + 16)};
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || hasFocus() || isDown()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(PopoverCard::hoverColour());
      painter.drawRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 8, 8);
    }
    const QRectF glyph(12, (height() - 16) / 2.0, 16, 16);
    paintGlyph(painter, iconChevronLeft(), glyph, theme.textSecondary.toQColor());
    painter.setPen(theme.text.toQColor());
    const QRectF label(glyph.right() + 8, 0, width() - glyph.right() - 8 - 12, height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(label.width())));
  }
  void keyPressEvent(QKeyEvent *event) override {
    // QAbstractButton clicks on Space by default but not on Return or Enter. Returning here leaves
    // the event accepted, so it does not go on to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }
};

}  // namespace

// The scale is held to 0.5 to 3.0 for the widget only; the static pillSize and paintPill use the
// scale they are given.
CountPill::CountPill(int count, bool large, double textScale, QWidget *parent)
    : QWidget(parent), m_count(count), m_large(large), m_textScale(std::clamp(textScale, 0.5, 3.0)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont CountPill::pillFont(bool large, double textScale) {
  TextStyleOptions options;
  // Figures of equal width, so 11 and 88 make pills of the same width.
  options.tabularFigures(true);
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, (large ? 12.5 : 11) * textScale, 600, options));
}

// The side is the height and the least width; the text gets a quarter of the side at each end. For
// a small pill at scale 1 and digits 7 wide, one digit needs 7 + 8 = 15 and stays a circle of 16,
// two need 14 + 8 = 22.
QSizeF CountPill::pillSize(int count, bool large, double textScale) {
  const double side = (large ? 18 : 16) * textScale;
  const double text = QFontMetricsF(pillFont(large, textScale)).horizontalAdvance(QString::number(count)) + side * 0.5;
  return {std::max(side, text), side};
}

void CountPill::paintPill(QPainter &painter, const QRectF &box, int count, bool large, double textScale,
                          const UiTheme &theme) {
  // The painter may belong to another view, so its font, pen and hints are put back at the end.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath pill;
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(pill, theme.fillSelected.toQColor());
  painter.setFont(pillFont(large, textScale));
  painter.setPen(theme.textSelected.toQColor());
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::number(count));
  painter.restore();
}

QSize CountPill::sizeHint() const {
  const QSizeF size = pillSize(m_count, m_large, m_textScale);
  return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void CountPill::setCount(int count) {
  m_count = count;
  // Another digit changes the width, so the layout is told as well; update alone would repaint at
  // the old size.
  updateGeometry();
  update();
}

void CountPill::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintPill(painter, QRectF(rect()), m_count, m_large, m_textScale, currentUiTheme(this));
}

GroupLabel::GroupLabel(QString label, double textScale, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_textScale(textScale) {
  // Screen readers get the whole label even when the shown text is cut.
  setAccessibleName(m_label);
  setAccessibleDescription(u"heading"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GroupLabel::sizeHint() const { return {int(kGroupLabelWidth), int(std::ceil(16 * m_textScale))}; }

QString GroupLabel::shownText() const {
  // The same bound as the rectangle in paintEvent, so the cut text fits the area it is drawn in.
  const double width = std::min<double>(kGroupLabelWidth, this->width());
  return QFontMetricsF(headingFont(currentUiTheme(this))).elidedText(m_label, Qt::ElideRight, width);
}

void GroupLabel::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter painter(this);
  painter.setFont(headingFont(theme));
  painter.setPen(theme.textMuted.toQColor());
  painter.drawText(QRectF(0, 0, std::min<double>(kGroupLabelWidth, width()), height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownText());
}

// At least one column, or cellRect would divide by zero. Each card must be non-null, as it is
// given a new parent at once; for an empty cell pass fewer cards.
PinnedCardRow::PinnedCardRow(int columns, QList<QWidget *> cards, double textScale, QWidget *parent)
    : QWidget(parent), m_columns(std::max(1, columns)), m_cards(std::move(cards)), m_textScale(textScale) {
  setObjectName(u"desktop-pinned-row"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (QWidget *card : std::as_const(m_cards)) card->setParent(this);
  setFixedHeight(int(std::round(rowHeight(m_textScale))));
}

double PinnedCardRow::rowHeight(double textScale) { return scaledSize(textScale, 108); }

QSize PinnedCardRow::sizeHint() const { return {m_columns * 120, int(std::round(rowHeight(m_textScale)))}; }

// Both edges are rounded from exact positions, instead of adding up rounded widths, so the last
// cell ends at the full width. Width 344 in 3 columns gives cells of 109.33: they run 0 to 109,
// 117 to 227 and 235 to 344, so one is a pixel wider and the gaps stay 8.
QRect PinnedCardRow::cellRect(int i, int width) const {
  const double cell = (width - kPinnedGap * (m_columns - 1)) / double(m_columns);
  const int left = int(std::round(i * (cell + kPinnedGap)));
  const int right = int(std::round(i * (cell + kPinnedGap) + cell));
  return {left, 0, right - left, height()};
}

void PinnedCardRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  for (int i = 0; i < std::min<int>(m_columns, int(m_cards.size())); ++i) m_cards[i]->setGeometry(cellRect(i, width()));
  // With 3 columns and 5 cards, cards 0 to 2 are placed and 3 and 4 hidden; with fewer cards than
  // columns this loop does nothing.
  for (int i = m_columns; i < m_cards.size(); ++i) m_cards[i]->hide();
}

SidebarEmptyState::SidebarEmptyState(const QString &title, bool prominent, const std::optional<QString> &detail,
                                     QWidget *button, QWidget *parent)
    : QWidget(parent) {
  const UiTheme &theme = currentUiTheme(parent ? parent : this);
  auto *column = new QVBoxLayout(this);
  column->addStretch();
  QLabel *titleLabel = plainLabel(title, this);
  titleLabel->setObjectName(u"sidebar-empty-title"_s);
  titleLabel->setAlignment(Qt::AlignCenter);
  titleLabel->setWordWrap(true);
  if (prominent) setInterfaceFont(*titleLabel, theme.handwrittenStyle());
  QPalette pal = titleLabel->palette();
  pal.setColor(QPalette::WindowText, (prominent ? theme.text : theme.textSecondary).toQColor());
  titleLabel->setPalette(pal);
  column->addWidget(titleLabel);
  // Only an absent detail is left out; an empty string still adds a label.
  if (detail) {
    QLabel *detailLabel = plainLabel(*detail, this);
    detailLabel->setAlignment(Qt::AlignCenter);
    detailLabel->setWordWrap(true);
    QPalette dp = detailLabel->palette();
    dp.setColor(QPalette::WindowText, theme.textFaint.toQColor());
    detailLabel->setPalette(dp);
    column->addWidget(detailLabel);
  }
  if (button) column->addWidget(button, 0, Qt::AlignHCenter);
  column->addStretch();
}

SelectionBarRow::SelectionBarRow(const std::optional<QString> &title, const QList<QWidget *> &children,
                                 QWidget *parent)
    : QWidget(parent) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  if (title) {
    QLabel *label = plainLabel(*title, this);
    label->setObjectName(u"selection-bar-title"_s);
    // The label's own width is ignored, so a long title cannot widen the bar; it gets what the
    // children leave.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, currentUiTheme(parent ? parent : this).textSecondary.toQColor());
    label->setPalette(pal);
    row->addWidget(label, 1);
  } else {
    row->addStretch(1);
  }
  for (QWidget *child : children) row->addWidget(child, 0, Qt::AlignVCenter);
}

PinnedHeading::PinnedHeading(QWidget *leading, int height, QWidget *trailing, double textScale, QWidget *parent)
    : QWidget(parent) {
  setFixedHeight(height);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 6);
  if (leading) row->addWidget(leading, 0, Qt::AlignVCenter);
  m_label = new GroupLabel(u"Pinned"_s, textScale, this);
  m_label->setToolTip(u"Pinned"_s);
  row->addWidget(m_label, 1, Qt::AlignVCenter);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
}

ViewMenuBackRow::ViewMenuBackRow(const QString &title, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), m_entry(new ViewMenuBackEntry(title, this)) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_entry);
  auto *divider = new QFrame(this);
  setScaledFixedHeight(*divider, 1);
  // A frame without a shape paints nothing itself; the filled background is the visible line.
  divider->setAutoFillBackground(true);
  QPalette pal = divider->palette();
  pal.setColor(QPalette::Window, currentUiTheme(parent ? parent : this).hairline.toQColor());
  divider->setPalette(pal);
  column->addWidget(divider);
  // Calling an empty std::function throws, so it is connected only when set.
  if (onBack) connect(m_entry, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
}

PopoverPanel::PopoverPanel(int width, QWidget *content, QWidget *parent) : QWidget(parent), m_content(content) {
  auto *card = new PopoverCard(content, QMargins(), width, this, width);
  auto *box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(card);
  // The layout has no margins, so the card gets just this width, the one passed to it above.
  setFixedWidth(width);
}

}  // namespace tuvo
