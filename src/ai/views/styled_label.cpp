#include "ai/views/styled_label.h"

#include "kit/theme/font_library.h"

namespace tuvo {

QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent, bool wrap) {
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(wrap);
  label->setFont(FontLibrary::fontFor(style));
  if (style.colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.colour->toQColor());
    label->setPalette(palette);
  }
  return label;
}

}  // namespace tuvo
