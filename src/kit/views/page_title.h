#pragma once

#include "kit/icon_glyph.h"
#include "kit/path_row_plan.h"

#include <QList>
#include <QString>

namespace tuvo {

// Where a page lies: its icon, its title and the folders leading to it, outermost first.
struct PageTitle {
  IconGlyph icon = iconNote();
  QString title;
  QList<PathPart> parts;

  friend bool operator==(const PageTitle &a, const PageTitle &b) {
    return a.icon == b.icon && a.title == b.title && a.parts == b.parts;
  }
};

}  // namespace tuvo
