#include "kit/theme/views/interface_font.h"

#include "kit/theme/font_library.h"
#include "kit/theme/interface_scale.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace tuvo {

namespace {

constexpr char kInterfaceTextPxKey[] = "tuvoInterfaceTextPx";

int interfaceTextPx(double px) {
  return std::max(1, int(std::lround(interfaceScale().textSize(px))));
}

void applyInterfaceFont(QWidget &view, double px) {
  QFont font = view.font();
  const int size = interfaceTextPx(px);
  if (font.pixelSize() == size) return;
  font.setPixelSize(size);
  view.setFont(font);
}

// One listener for every such view, made with the first of them.
void followScale() {
  static const bool connected = [] {
    QObject::connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, &interfaceScaleNotifier(), [] {
      for (QWidget *view : QApplication::allWidgets()) {
        const QVariant px = view->property(kInterfaceTextPxKey);
        if (px.isValid()) applyInterfaceFont(*view, px.toDouble());
      }
    });
    return true;
  }();
  (void)connected;
}

}  // namespace

void setInterfaceFont(QWidget &view, QFont font, double px) {
  followScale();
  view.setProperty(kInterfaceTextPxKey, px);
  font.setPixelSize(interfaceTextPx(px));
  view.setFont(font);
}

void setInterfaceFont(QWidget &view, const TextStyle &style) {
  const QFont font = FontLibrary::fontFor(style);
  if (style.fontSize && *style.fontSize > 0)
    setInterfaceFont(view, font, *style.fontSize);
  else
    view.setFont(font);
}

}  // namespace tuvo
