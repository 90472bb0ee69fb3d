/*
 * Draws label and button text cut to the room there is, while text() keeps the whole string. Each
 * class reports a minimum width that leaves just an ellipsis for the text, so layouts may shrink
 * it, and cuts the text anew on every paint through shownText().
 */
#include "kit/views/elided_label.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace tuvo {

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
  // Markup is drawn literally, so the characters measured for the cut are the ones painted.
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  setProperty(kElidesTextProperty, true);
}

QSize ElidedLabel::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {m.left() + m.right() + fontMetrics().horizontalAdvance(QStringLiteral("…")),
          QLabel::minimumSizeHint().height()};
}

QString ElidedLabel::shownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                        foregroundRole());
}

ElidedButton::ElidedButton(const QString &text, QWidget *parent) : ElidedButton(QIcon(), text, parent) {}

ElidedButton::ElidedButton(const QIcon &icon, const QString &text, QWidget *parent) : QPushButton(icon, text, parent) {
  setProperty(kElidesTextProperty, true);
  // QPushButton's usual policy treats the size hint as a minimum; Preferred lets a layout go below
  // it.
  setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
}

QSize ElidedButton::minimumSizeHint() const {
  const QSize whole = sizeHint();
  const QFontMetrics metrics = fontMetrics();
  const int label = metrics.horizontalAdvance(text());
  const int ellipsis = metrics.horizontalAdvance(QStringLiteral("…"));
  // Swaps the label's width for the ellipsis and keeps icon and padding: hint 120, label 80,
  // ellipsis 10 gives 50. The max keeps a label narrower than an ellipsis from raising the minimum
  // above the hint.
  return {whole.width() - std::max(0, label - ellipsis), whole.height()};
}

QString ElidedButton::shownText() const {
  const int missing = std::max(0, sizeHint().width() - width());
  if (missing == 0) return text();
  // What the button lacks comes off the label alone: hint 120, width 90, label 80 leaves 50 for
  // the text.
  const int room = fontMetrics().horizontalAdvance(text()) - missing;
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, room));
}

void ElidedButton::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = shownText();
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace tuvo
