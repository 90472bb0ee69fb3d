/*
 * Connects one listener to the scale notifier; at each change it walks the application's widgets
 * and lets the three refits rewrite whatever font, lengths and sheet a view kept.
 */
#include "kit/theme/views/interface_refit.h"

#include "kit/theme/interface_scale.h"

#include <QApplication>
#include <QWidget>

namespace tuvo::refit {

void followInterfaceScale() {
  static const bool connected = [] {
    QObject::connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, &interfaceScaleNotifier(), [] {
      for (QWidget *view : QApplication::allWidgets()) {
        refitFont(*view);
        refitLengths(*view);
        refitStyleSheet(*view);
      }
    });
    return true;
  }();
  (void)connected;
}

}  // namespace tuvo::refit
