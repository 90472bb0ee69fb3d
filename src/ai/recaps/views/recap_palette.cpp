/*
 * Fills the two fixed colour sets of the story and picks between them by the theme in force. Each
 * set is built afresh by value, so callers share no state. The surface behind a card is chosen
 * separately, from the card's kind and whichever palette the caller passes.
 */
#include "ai/recaps/views/recap_palette.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {

namespace {

// QColor ignores the alpha bits of a QRgb and starts opaque, so the alpha has to be set
// afterwards.
QColor withAlpha(QRgb rgb, int alpha) {
  QColor c(rgb);
  c.setAlpha(alpha);
  return c;
}

}  // namespace

// A field left unset would be an invalid QColor, so a new field needs a value here and in light().
RecapPalette RecapPalette::dark() {
  RecapPalette p;
  p.cardSurface = QColor(0x0D0D0D);
  p.raisedSurface = QColor(0x1A1A1A);
  p.coverSurface = QColor(0x2B1C12);
  p.textPrimary = QColor(0xEDEDED);
  p.textSecondary = QColor(0xA3A3A3);
  p.textMuted = QColor(0x8F8F8F);
  p.track = QColor(0x262626);
  p.hairline = QColor(0x262626);
  p.ring = QColor(0x5C5C5C);
  p.bar = QColor(0x3A3A3A);
  // Alpha is out of 255, so 56 is about 22 % of the text colour.
  p.progressTrack = withAlpha(0xEDEDED, 56);
  p.barHighlight = QColor(0xE8772E);
  p.accent = QColor(0xE8772E);
  p.heatTop = QColor(0xC05815);
  p.white = QColor(0xFFFFFF);
  p.tileBorder = withAlpha(0xFFFFFF, 18);
  p.actionFill = QColor(0x3A2A1E);
  p.actionText = QColor(0xEDEDED);
  p.playFill = QColor(0xEDEDED);
  p.playGlyph = QColor(0x0D0D0D);
  // The levels run from the darkest to the lightest, moving away from the dark card surface; the
  // light set runs the other way for the same effect.
  p.heatLevels = {QColor(0x1A1A1A), QColor(0x262626), QColor(0x3A3A3A), QColor(0x5C5C5C)};
  return p;
}

RecapPalette RecapPalette::light() {
  RecapPalette p;
  p.cardSurface = QColor(0xF4F4F4);
  p.raisedSurface = QColor(0xFFFFFF);
  p.coverSurface = QColor(0xFBEADF);
  p.textPrimary = QColor(0x171717);
  p.textSecondary = QColor(0x525252);
  p.textMuted = QColor(0x6B6B6B);
  p.track = QColor(0xEDEDED);
  p.hairline = QColor(0xE5E5E5);
  p.ring = QColor(0xA3A3A3);
  p.bar = QColor(0xA3A3A3);
  p.progressTrack = withAlpha(0x171717, 36);
  p.barHighlight = QColor(0xD9692A);
  // Darker than the bar highlight here, while the dark set uses one colour for both.
  p.accent = QColor(0xB9551A);
  p.heatTop = QColor(0xBD5A22);
  p.white = QColor(0xFFFFFF);
  p.tileBorder = withAlpha(0x000000, 15);
  p.actionFill = QColor(0xFFFFFF);
  p.actionText = QColor(0x171717);
  p.playFill = QColor(0x171717);
  p.playGlyph = QColor(0xFFFFFF);
  p.heatLevels = {QColor(0xEDEDED), QColor(0xE5E5E5), QColor(0xD4D4D4), QColor(0xA3A3A3)};
  return p;
}

RecapPalette RecapPalette::current(const QWidget *context) {
  return currentUiTheme(context).isDark() ? dark() : light();
}

QColor recapCardSurface(const RecapPalette &palette, RecapCard card) {
  switch (card) {
    case RecapCard::cover:
    case RecapCard::closing: return palette.coverSurface;
    case RecapCard::voice:
    case RecapCard::line: return palette.raisedSurface;
    // A card kind added later lands here without a compiler warning about a missing case.
    default: return palette.cardSurface;
  }
}

}  // namespace tuvo
