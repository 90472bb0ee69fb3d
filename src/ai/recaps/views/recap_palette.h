#pragma once

// The story's colours: one fixed set for a dark theme, one for a light one.
#include "ai/recaps/recap_story.h"

#include <QColor>

#include <array>

class QWidget;

namespace tuvo {

struct RecapPalette {
  QColor cardSurface;
  QColor raisedSurface;
  QColor coverSurface;
  QColor textPrimary;
  QColor textSecondary;
  QColor textMuted;
  QColor track;
  QColor hairline;
  QColor ring;
  QColor bar;
  QColor progressTrack;
  QColor barHighlight;
  QColor accent;
  QColor heatTop;
  QColor white;
  QColor tileBorder;
  QColor actionFill;
  QColor actionText;
  QColor playFill;
  QColor playGlyph;
  std::array<QColor, 4> heatLevels;

  [[nodiscard]] static RecapPalette dark();
  [[nodiscard]] static RecapPalette light();
  // The one the application's theme calls for.
  [[nodiscard]] static RecapPalette current(const QWidget *context = nullptr);
};

// Cover and closing on the cover colour, voice and line raised, the others on the card colour.
[[nodiscard]] QColor recapCardSurface(const RecapPalette &palette, RecapCard card);

}  // namespace tuvo
