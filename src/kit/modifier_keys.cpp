#include "kit/modifier_keys.h"

#include <QGuiApplication>

namespace tuvo {
namespace {

Qt::KeyboardModifiers heldModifiers() {
  // queryKeyboardModifiers needs a platform integration; headless runs have none.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) == nullptr) return {};
  return QGuiApplication::queryKeyboardModifiers();
}

}  // namespace

bool isShiftHeld() {
  return heldModifiers().testFlag(Qt::ShiftModifier);
}
bool isAltHeld() {
  return heldModifiers().testFlag(Qt::AltModifier);
}

}  // namespace tuvo
