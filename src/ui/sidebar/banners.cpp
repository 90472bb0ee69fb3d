/*
 * Words the count of pictures that failed to load, with the singular for exactly 1, so 0 takes the
 * plural.
 */
#include "ui/sidebar/banners.h"

namespace tuvo {

QString picturesNotLoadedText(int count) {
  if (count == 1) return QStringLiteral("1 picture didn't load");
  return QString::number(count) + QStringLiteral(" pictures didn't load");
}

}  // namespace tuvo
