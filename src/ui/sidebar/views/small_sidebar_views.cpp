#include "ui/sidebar/views/small_sidebar_views.h"

#include "ui/sidebar/note_card_layout.h"
#include "ui/theme/font_library.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kPinnedGap = 8;
constexpr double kGroupLabelWidth = 200;

QFont headingFont(const UiTheme &theme) { return FontLibrary::fontFor(theme.numberStyle()); }

QLabel *plainLabel(const QString &text, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  return label;
}

}  // namespace

CountPill::CountPill(int count, bool large, double textScale, QWidget *parent)
    : QWidget(parent), m_count(count), m_large(large), m_textScale(std::clamp(textScale, 0.5, 3.0)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont CountPill::pillFont() const {
  TextStyleOptions options;
  options.tabularFigures(true);
  return FontLibrary::fontFor(
      makeTextStyle(Colour::black(), std::nullopt, (m_large ? 12.5 : 11) * m_textScale, 600, options));
}

QSize CountPill::sizeHint() const {
  const double side = (m_large ? 18 : 16) * m_textScale;
  const double text = QFontMetricsF(pillFont()).horizontalAdvance(QString::number(m_count)) + side * 0.5;
  return {int(std::ceil(std::max(side, text))), int(std::ceil(side))};
}

void CountPill::setCount(int count) {
  m_count = count;
  updateGeometry();
  update();
}

void CountPill::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  QPainterPath pill;
  pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
  painter.fillPath(pill, theme.fillSelected.toQColor());
  painter.setFont(pillFont());
  painter.setPen(theme.textSelected.toQColor());
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_count));
}

GroupLabel::GroupLabel(QString label, double textScale, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_textScale(textScale) {
  setAccessibleName(m_label);
  setAccessibleDescription(u"heading"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize GroupLabel::sizeHint() const { return {int(kGroupLabelWidth), int(std::ceil(16 * m_textScale))}; }

QString GroupLabel::shownText() const {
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

PinnedCardRow::PinnedCardRow(int columns, QList<QWidget *> cards, double textScale, QWidget *parent)
    : QWidget(parent), m_columns(std::max(1, columns)), m_cards(std::move(cards)), m_textScale(textScale) {
  setObjectName(u"desktop-pinned-row"_s);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (QWidget *card : std::as_const(m_cards)) card->setParent(this);
  setFixedHeight(int(std::round(rowHeight(m_textScale))));
}

double PinnedCardRow::rowHeight(double textScale) { return scaledSize(textScale, 108); }

QSize PinnedCardRow::sizeHint() const { return {m_columns * 120, int(std::round(rowHeight(m_textScale)))}; }

QRect PinnedCardRow::cellRect(int i, int width) const {
  const double cell = (width - kPinnedGap * (m_columns - 1)) / double(m_columns);
  const int left = int(std::round(i * (cell + kPinnedGap)));
  const int right = int(std::round(i * (cell + kPinnedGap) + cell));
  return {left, 0, right - left, height()};
}

void PinnedCardRow::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  for (int i = 0; i < std::min<int>(m_columns, int(m_cards.size())); ++i) m_cards[i]->setGeometry(cellRect(i, width()));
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
  if (prominent) titleLabel->setFont(FontLibrary::fontFor(theme.handwrittenStyle()));
  QPalette pal = titleLabel->palette();
  pal.setColor(QPalette::WindowText, (prominent ? theme.text : theme.textSecondary).toQColor());
  titleLabel->setPalette(pal);
  column->addWidget(titleLabel);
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

}  // namespace tuvo
