/*
 * Expands a palette into the full set of interface roles, then derives theme variants and small
 * drawing values from those roles. Variants never edit the theme they are called on: they return a
 * changed copy, or the same pointer when nothing needs to change, so a shared theme stays constant
 * for its holders. Brightness follows from the theme's colours rather than from a setting passed
 * in.
 */
#include "kit/theme/ui_theme.h"

#include "kit/theme/theme_palette.h"
#include "kit/theme/writing_font.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

UiThemePtr ThemePalette::toUiTheme() const {
  const bool dark = isDarkColour(surface);
  // Secondary, muted and link text can sit on fills, so they are checked against all five
  // backgrounds; quiet text and the accent are checked against the three in s3 only.
  const ColourList s5{canvas, surface, card, fillHover, fill};
  const ColourList s3{canvas, surface, card};
  const Colour t = text;
  // Copies s5 before appending, so border counts as a background for secondary text alone.
  const Colour secondary = ensureContrast(textSecondary, ColourList(s5) << border, t, 4.5);
  const Colour muted = ensureContrast(textMuted, s5, t, 4.5);
  const Colour quiet = ensureContrast(textQuiet, s3, t, 4.5);
  const Colour linkText = ensureContrast(accentText, s5, t, 4.5);
  const Colour accent3 = ensureContrast(accent, s3, t, 3.0);
  // Starts from textMuted, not from the palette's outline, and asks for 3.0 where the muted text
  // asks for 4.5.
  const Colour outline3 = ensureContrast(textMuted, s5, t, 3.0);
  const Colour white = Colour::white();

  auto u = std::make_shared<UiTheme>();
  u->calcNumberText = t;
  u->tooltipText = t;
  u->calcUnitText = muted;
  u->calcCurrencyText = muted;
  u->calcFunctionText = t;
  u->calcVariableText = t;
  u->calcOperatorText = muted;
  u->hintText = muted;
  u->confettiColour = t;
  u->bannerIcon = t;
  u->text = t;
  u->textSecondary = secondary;
  u->textMuted = muted;
  u->border = border;
  u->background = canvas;
  u->surface = surface;
  u->panel = surface;
  u->fill = fill;
  u->divider = border;
  u->fillHover = fillHover;
  u->focusOutline = outline3;
  // Alpha is out of 255 here: 77 is about 0.30 and 64 about 0.25.
  u->selection = accent3.withAlpha8(dark ? 77 : 64);
  u->fillSunken = fillSunken;
  u->badgeFill = badgeFill;
  u->paperWash = dark ? Colour::transparent() : textMuted.withAlpha8(8);
  u->paperLine = hairline;
  u->railBackground = canvas;
  u->cardBorder = border;
  u->fillSelected = fill;
  u->textSelected = t;
  u->rowBorder = border;
  u->rowBorderSelected = secondary;
  u->keyCapFill = fill;
  u->keyCapBorder = fill;
  u->keyCapText = secondary;
  u->barrier = Colour::black().withAlpha8(dark ? 163 : 102);
  u->buttonFill = buttonFill;
  u->buttonText = t;
  u->primaryButtonFill = accentFill;
  u->primaryButtonText = white;
  u->accentIndicator = accent3;
  u->noticeLink = linkText;
  u->titleText = titleText;
  u->textStrong = t;
  u->textSubtle = secondary;
  u->settingsText = secondary;
  u->countText = quiet;
  u->card = card;
  u->separator = border;
  u->track = track;
  u->controlOutline = outline;
  u->iconQuiet = quiet;
  u->accentText = linkText;
  u->hairline = hairline;
  u->textFaint = textFaint;
  u->progressTrack = progressTrack;
  u->onFilled = white;
  u->inputFill = fill;
  u->insetFill = insetFill;
  u->segmentTrack = segmentTrack;
  // This alpha also scales scrimColour: full on dark themes, 102 of 255 (0.4) on light ones.
  u->shadow = dark ? Colour::black() : t.withAlpha8(102);
  u->accent = accent3;
  u->onAccent = white;
  u->accentFill = accentFill;
  u->codeKeyword = linkText;
  // value() yields a default Colour when the list is too short, where operator[] would read out of
  // range.
  auto tag = [this](TagColour c) { return tagColours.value(int(c)); };
  // Code colours are checked against card only, so they are meant to be drawn on that background.
  u->codeString = ensureContrast(tag(TagColour::sage), {card}, t, 4.5);
  u->codeNumber = ensureContrast(tag(TagColour::mustard), {card}, t, 4.5);
  u->codeType = ensureContrast(tag(TagColour::teal), {card}, t, 4.5);
  u->decorationFill = card;
  u->decorationFillAlt = buttonFill;
  u->decorationLine = outline;
  u->tagColours = tagColours;
  return u;
}

UiThemePtr UiTheme::copyWith(const std::function<void(UiTheme &)> &edit) const {
  // The copy gets its own ownership record, so shared_from_this works on it independently of the
  // source. It is edited before being returned, and an empty `edit` gives a plain copy.
  auto copy = std::make_shared<UiTheme>(*this);
  if (edit) edit(*copy);
  return copy;
}

UiThemePtr UiTheme::lerp(const UiTheme *other, double t) const {
  // Needs this theme to be owned by a shared_ptr; on a stack object shared_from_this throws.
  if (!other) return shared_from_this();
  auto out = std::make_shared<UiTheme>(*this);
// Expands once per role in the list, for example to out->text = lerpColour(text, other->text, t),
// so a role added to that list is blended without a change here.
#define TUVO_LERP_ROLE(name) out->name = lerpColour(name, other->name, t);
  TUVO_UI_THEME_ROLES(TUVO_LERP_ROLE)
#undef TUVO_LERP_ROLE
  for (qsizetype i = 0; i < tagColours.size(); ++i) {
    // The result keeps this theme's tag count. A tag that `other` lacks is blended with itself.
    out->tagColours[i] = lerpColour(tagColours[i], other->tagColours.value(i, tagColours[i]), t);
  }
  // A flag has no halfway value, so it flips at the midpoint: 0.49 keeps this theme's, 0.5 takes
  // the other's.
  out->isHighContrast = t < 0.5 ? isHighContrast : other->isHighContrast;
  out->glassSideOpacity = glassSideOpacity + (other->glassSideOpacity - glassSideOpacity) * t;
  out->glassOpacity = glassOpacity + (other->glassOpacity - glassOpacity) * t;
  return out;
}

UiThemePtr UiTheme::highContrast() const {
  // Keeps the call idempotent; a second pass would mix the already shifted colours further.
  if (isHighContrast) return shared_from_this();
  const bool dark = isDark();
  const Colour x = dark ? Colour::white() : Colour::black();
  const Colour hc = mixColour(text, x, 0.6);
  const Colour black = Colour::black();
  const Colour line = mixColour(surface, hc, dark ? 0.42 : 0.52);
  // Unqualified names inside the lambda read this theme, while u is the copy. Each mix therefore
  // starts from the original colour, and the order of the assignments does not matter.
  return copyWith([&](UiTheme &u) {
    u.calcNumberText = hc;
    u.tooltipText = hc;
    const Colour muted = mixColour(textMuted, hc, 0.45);
    u.calcUnitText = muted;
    u.calcCurrencyText = muted;
    u.calcOperatorText = muted;
    u.hintText = muted;
    u.textMuted = muted;
    u.calcFunctionText = hc;
    u.calcVariableText = hc;
    u.text = hc;
    u.textSecondary = mixColour(textSecondary, hc, 0.5);
    u.keyCapText = mixColour(textSecondary, hc, 0.5);
    u.divider = line;
    u.separator = line;
    u.focusOutline = mixColour(focusOutline, x, 0.18);
    u.paperLine = mixColour(surface, hc, 0.22);
    u.textSelected = mixColour(textSelected, x, 0.45);
    // Goes toward black even on dark themes, because the text on this fill is white and a darker
    // fill widens the difference.
    u.primaryButtonFill = mixColour(accentFill, black, 0.18);
    u.accentFill = mixColour(accentFill, black, 0.18);
    u.titleText = hc;
    u.textStrong = mixColour(textStrong, x, 0.6);
    u.textSubtle = mixColour(textSubtle, hc, 0.45);
    u.settingsText = mixColour(settingsText, hc, 0.5);
    u.countText = mixColour(countText, hc, 0.45);
    u.controlOutline = mixColour(surface, hc, 0.5);
    u.accentText = mixColour(accentText, x, 0.3);
    u.hairline = mixColour(surface, hc, 0.22);
    u.textFaint = mixColour(surface, hc, 0.45);
    u.progressTrack = mixColour(surface, hc, 0.22);
    u.accent = mixColour(accent, x, 0.18);
    u.decorationLine = mixColour(surface, hc, 0.5);
    u.isHighContrast = true;
  });
}

UiThemePtr UiTheme::withGlass(double amount) const {
  // std::clamp would let NaN through, since every comparison with it is false, so NaN is turned
  // into 0 first.
  const double v = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 1.0);
  const bool dark = isDark();
  // A higher amount means a lower opacity. Dark runs from 0.34 to 0.05 and light from 0.44 to
  // 0.10, so 0.5 gives 0.195 and 0.27.
  const double opacity = dark ? 0.34 + (0.05 - 0.34) * v : 0.44 + (0.10 - 0.44) * v;
  return copyWith([&](UiTheme &u) {
    u.glassOpacity = opacity;
    u.glassSideOpacity = 0.84 * opacity;
    // Dark themes from toUiTheme already have a transparent wash, so only light ones need
    // clearing.
    if (!dark) u.paperWash = Colour::transparent();
  });
}

UiThemePtr UiTheme::withoutGlass() const {
  // A fully opaque theme is returned as it is, without a copy.
  if (glassOpacity >= 1 && glassSideOpacity >= 1) return shared_from_this();
  return copyWith([](UiTheme &u) {
    u.glassOpacity = 1.0;
    u.glassSideOpacity = 1.0;
  });
}

Colour UiTheme::rowFill(bool hovered, bool selected) const {
  // Selection is tested before hover, so a selected row does not change under the pointer.
  if (selected) return isDark() ? fillHover : blendOver(text.withAlpha(0.12), card);
  if (hovered) return blendOver(rowHoverTint(), card);
  return card;
}

Colour UiTheme::ringColour() const {
  return isDark() ? Colour::white().withAlpha8(18) : Colour::black().withAlpha8(15);
}

Colour UiTheme::scrimColour(int alpha) const {
  // Scales the request by the shadow's own alpha: with a light theme's 102, alpha 128 gives 102 *
  // 128 / 255 = 51.2, rounded to 51. On a dark theme it stays 128. The clamp below catches
  // requests outside 0 to 255.
  const long a8 = std::lround(std::lround(shadow.a * 255) * alpha / 255.0);
  return shadow.withAlpha8(int(std::clamp(a8, 0L, 255L)));
}

Colour UiTheme::tagColour(TagColour tag) const {
  return tagColours.value(int(tag));
}

Colour UiTheme::speakerColour(int speaker) const {
  // Testing for != 0 rather than == 1 keeps negative odd numbers on mustard, as -1 % 2 is -1 in
  // C++.
  return tagColour(speaker % 2 != 0 ? TagColour::mustard : TagColour::teal);
}

std::optional<BorderSide> UiTheme::selectionBorder(bool selected) const {
  if (!selected) return std::nullopt;
  return BorderSide{focusOutline.withAlpha(0.5), 1.5};
}

QList<BoxShadow> UiTheme::popoverShadows() const {
  // On dark themes a faint light ring, spread 0.5 with no blur, marks the edge; light themes add a
  // soft drop below a dark ring. The ring alphas match ringColour, so change them together.
  if (isDark()) return {BoxShadow{Colour::white().withAlpha8(18), {0, 0}, 0, 0.5}};
  return {BoxShadow{Colour::black().withAlpha8(10), {0, 1}, 2, 0},
          BoxShadow{Colour::black().withAlpha8(15), {0, 0}, 0, 0.5}};
}

TextStyle UiTheme::titleStyle() const {
  return makeTextStyle(titleText, 22, 16, 600);
}

TextStyle UiTheme::captionStyle(double lineHeight) const {
  return makeTextStyle(textSecondary, lineHeight, 12, 500);
}

TextStyle UiTheme::numberStyle() const {
  // Tabular figures give the digits equal width, so numbers line up in columns and do not shift as
  // they change.
  return makeTextStyle(text, 16, 13, 600, TextStyleOptions().tabularFigures());
}

TextStyle UiTheme::handwrittenStyle() const {
  return makeTextStyle(
      textSecondary, 24, 17, 400,
      TextStyleOptions().inFamily(kHandwrittenFamily).withVariations(fontVariationsOrEmpty(WritingFont::handwritten)));
}

QString UiTheme::debugDump() const {
  QString out;
  forEachRole([&out](QLatin1String name, const Colour &c) { out += name + u' ' + c.hex() + u'\n'; });
  for (qsizetype i = 0; i < tagColours.size(); ++i) {
    // Tags beyond the named ones are printed by index, which also avoids reading past
    // kTagColourNames.
    const QString name = i < kTagColourCount ? QString::fromUtf16(kTagColourNames[std::size_t(i)]) : QString::number(i);
    out += QStringLiteral("tag.%1 %2\n").arg(name, tagColours[i].hex());
  }
  out += QStringLiteral("isHighContrast %1\nglassSideOpacity %2\nglassOpacity %3\n")
             .arg(isHighContrast ? QStringLiteral("true") : QStringLiteral("false"))
             .arg(glassSideOpacity)
             .arg(glassOpacity);
  return out;
}

}  // namespace tuvo
