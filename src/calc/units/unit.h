#pragma once

#include "calc/units/dimension.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tuvo {

// One unit of measure or currency. Shared and never changed once made: value equality
// of quantities asks for the very same unit object.
struct Unit {
  QString symbol;
  Dimension dimension;
  double factor = 1;
  double offset = 0;
  QString category;
  bool known = true;
  QStringList aliases;

  [[nodiscard]] bool isCurrency() const { return category == u"currency"; }
};

using UnitPtr = std::shared_ptr<const Unit>;

}  // namespace tuvo
