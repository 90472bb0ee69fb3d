#include "ui/sharing/views/share_widgets.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace tuvo {

QFont shareFont(int px, int weight) {
  QFont font(kInterfaceFamily);
  font.setPixelSize(interfaceScale().lengthPx(px));
  font.setWeight(QFont::Weight(weight));
  return font;
}

QLabel *shareText(const QString &value, int px, const Colour &colour, QWidget *parent, int weight) {
  auto *label = new QLabel(value, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(shareFont(px, weight));
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(p);
  return label;
}

QPushButton *shareButton(const QString &key, const QString &label, bool filled, QWidget *parent) {
  auto *b = new QPushButton(label, parent);
  b->setObjectName(key);
  b->setProperty("buttonKind", filled ? u"filled"_s : u"text"_s);
  return b;
}

}  // namespace tuvo
