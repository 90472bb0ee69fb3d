/*
 * Builds two pieces for the views: a plain-text label that takes its font and colour from a text
 * style, and a frameless scroll area that callers fill through the returned column.
 */
#include "ai/views/styled_label.h"

#include "kit/theme/font_library.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tuvo {

QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent, bool wrap) {
  auto *label = new QLabel(text, parent);
  // Markup in the text shows as typed instead of being read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  label->setFont(FontLibrary::fontFor(style));
  // A style without a colour leaves the label's palette as it is.
  if (style.colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colour->toQColor());
    label->setPalette(palette);
  }
  return label;
}

QVBoxLayout *makeScrollColumn(QScrollArea &area, const QString &key) {
  area.setObjectName(key);
  area.setFrameShape(QFrame::NoFrame);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setWidgetResizable(true);
  area.viewport()->setAutoFillBackground(false);
  auto *body = new QWidget;
  body->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The layout has to be on the body before this call, or the body would not show. The area owns
  // the body from here on, and the column with it.
  area.setWidget(body);
  return column;
}

}  // namespace tuvo
