#pragma once

#include "ui/sidebar/sidebar_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// One face of a shared group's heading.
struct ShareHeadingFace {
  QString id;  // the user id, or the address of an invited person
  QString name;
  std::optional<QString> image;
  QString tooltip;
  std::optional<int> paletteIndex;  // into the person palette; present people only
  bool invited = false;
};

// What the heading of a shared group draws and says.
struct ShareHeadingLook {
  QList<ShareHeadingFace> faces;  // all of them; the stack shows `shownFaces` and "+overflow"
  int shownFaces = 0;
  int overflow = 0;  // 0: no chip
  bool warning = false;     // the warning triangle leads
  bool peopleGlyph = false;  // a group without people
  bool chevron = false;
  std::optional<QString> presence;  // "Ann is here"
  QString spokenLabel;
};

inline constexpr int kShareHeadingPlaces = 4;

[[nodiscard]] ShareHeadingLook shareHeadingLook(const ShareHeadingInputs &in);
}  // namespace tuvo
