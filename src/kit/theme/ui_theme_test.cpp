/*
 * Pins the colour themes down from several sides: a full text dump against a golden file, chosen
 * hex values, contrast ratios, and the results of the operations that derive one theme from
 * another. The broad checks loop over kThemes in dark and light, while the variant and accessor
 * checks start from the riverbank pair. Several expectations compare raw pointers instead of
 * contents, because handing back the very same record when nothing changes is part of what UiTheme
 * promises. Only the golden test reads or writes a file.
 */
#include "kit/theme/ui_theme.h"
#include "kit/theme/theme_palette.h"
#include "kit/theme/theme_palettes.h"

#include "testing/test_environment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Drives the dump and the palette loops. A new theme has to be added here, with the array size
// raised, or those tests pass without looking at it.
constexpr std::array<AppTheme, 6> kThemes{AppTheme::riverbank, AppTheme::graphite,  AppTheme::midnight,
                                          AppTheme::dusk,      AppTheme::lamplight, AppTheme::fjord};

// The order is part of the golden format: themes as listed in kThemes, dark before light, each
// under its own "== name dark" or "== name light" heading. Reordering either loop changes the file
// even when no colour has changed.
QString allThemesDump() {
  QString out;
  for (AppTheme theme : kThemes) {
    for (bool dark : {true, false}) {
      out +=
          QStringLiteral("== %1 %2\n").arg(valueName(theme), dark ? QStringLiteral("dark") : QStringLiteral("light"));
      out += themeFor(theme, dark)->debugDump();
    }
  }
  return out;
}

// The twelve themes, every role as hex, reviewed once by hand. Regenerate with
// TUVO_UPDATE_GOLDEN=1 after a deliberate palette change.
TEST(UiThemeGolden, AllTwelveThemesMatchTheReviewedFile) {
  const QString path = QStringLiteral(TUVO_TEST_DATA_DIR "/themes.golden");
  const QString dump = allThemesDump();
  // Only the exact value "1" rewrites the file. The test then carries on and compares as usual, so
  // an update run also proves that what was written reads back equal. The inner scope matters:
  // `out` is closed and flushed by its destructor before `in` opens the same path.
  if (qEnvironmentVariable("TUVO_UPDATE_GOLDEN") == u"1") {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(dump.toUtf8());
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
  const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
  const QStringList actual = dump.split(u'\n');
  // Fatal on purpose: the loop below indexes `expected` by positions in `actual`, so the two lists
  // must be equally long. A final newline gives an empty last entry on both sides and does no
  // harm.
  ASSERT_EQ(actual.size(), expected.size());
  // Non-fatal, so one run reports each differing line; the number is 1-based to match an editor.
  for (qsizetype i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
}

// One expected colour. The role is a string because it is looked up through forEachRole, which
// passes role names as text.
struct Spot {
  AppTheme theme;
  bool dark;
  const char *role;
  const char *hex;
};

// Walks the whole record, as forEachRole cannot be stopped early. An unknown role leaves the
// result null, which differs from any expected hex, so a misspelt name in the table fails instead
// of passing unnoticed.
QString roleHex(const UiTheme &u, const QString &role) {
  QString found;
  u.forEachRole([&](QLatin1String name, const Colour &c) {
    if (name == role) found = c.hex();
  });
  return found;
}

TEST(UiThemeSpots, StatedValuesHold) {
  // Six digits mean an opaque colour; eight carry the alpha first. "#4DE8772E" is the dark
  // riverbank accent #E8772E at alpha 0x4D, which is 77 of 255 or about 30 %.
  const Spot spots[] = {
      {AppTheme::riverbank, false, "accentText", "#A94F1A"},   {AppTheme::riverbank, false, "accent", "#D9692A"},
      {AppTheme::riverbank, true, "textSecondary", "#A3A3A3"}, {AppTheme::riverbank, true, "textMuted", "#8F8F8F"},
      {AppTheme::riverbank, true, "accent", "#E8772E"},        {AppTheme::graphite, false, "textMuted", "#676767"},
      {AppTheme::graphite, false, "accent", "#CF6529"},        {AppTheme::graphite, true, "background", "#171717"},
      {AppTheme::graphite, true, "surface", "#232323"},        {AppTheme::graphite, false, "background", "#EDEDED"},
      {AppTheme::graphite, false, "surface", "#F7F7F7"},       {AppTheme::fjord, false, "background", "#E9EEEE"},
      {AppTheme::fjord, false, "surface", "#F3F8F8"},          {AppTheme::lamplight, false, "background", "#F1EDE7"},
      {AppTheme::dusk, false, "background", "#ECEBEF"},        {AppTheme::midnight, true, "background", "#000000"},
      {AppTheme::midnight, true, "surface", "#0D0D0D"},        {AppTheme::midnight, true, "border", "#212121"},
      {AppTheme::midnight, true, "text", "#EDEDED"},           {AppTheme::riverbank, true, "selection", "#4DE8772E"},
      {AppTheme::riverbank, false, "barrier", "#66000000"},    {AppTheme::riverbank, true, "paperWash", "#00000000"},
      {AppTheme::riverbank, false, "paperWash", "#086B6B6B"},  {AppTheme::riverbank, false, "shadow", "#66171717"},
  };
  for (const Spot &s : spots) {
    EXPECT_EQ(roleHex(*themeFor(s.theme, s.dark), QLatin1String(s.role)), QLatin1String(s.hex))
        << valueName(s.theme).toStdString() << (s.dark ? " dark " : " light ") << s.role;
  }
}

TEST(ThemePalettes, MidnightLightIsRiverbankLightAndEveryPairIsDarkThenLight) {
  // Pointer equality, not equal colours: midnight has no light record of its own and must return
  // riverbank's shared one.
  EXPECT_EQ(themeFor(AppTheme::midnight, false).get(), ThemePalettes::riverbankLight().get());
  EXPECT_EQ(themeFor(AppTheme::riverbank, true).get(), ThemePalettes::riverbankDark().get());
  for (AppTheme theme : kThemes) {
    EXPECT_TRUE(themeFor(theme, true)->isDark()) << valueName(theme).toStdString();
    EXPECT_FALSE(themeFor(theme, false)->isDark()) << valueName(theme).toStdString();
    // The text colour is the same in all themes of one brightness, so a palette may vary its
    // surfaces and accents but not this.
    EXPECT_EQ(themeFor(theme, false)->text.hex(), u"#171717");
    EXPECT_EQ(themeFor(theme, true)->text.hex(), u"#EDEDED");
    EXPECT_EQ(themeFor(theme, true)->tagColours.size(), kTagColourCount);
  }
}

// Code and link colours sit on the card behind the note text; every light theme must keep
// them readable (a dark code scheme on a light page fails this).
TEST(ThemePalettes, NoteCodeAndLinkColoursAreReadableInEveryTheme) {
  for (AppTheme theme : kThemes) {
    for (bool dark : {false, true}) {
      const UiTheme &u = *themeFor(theme, dark);
      // Code colours and plain text are measured against decorationFill, the link colour below
      // against three different grounds. 4.5 is the WCAG AA minimum for normal-size text.
      for (const Colour &code : {u.codeKeyword, u.codeString, u.codeNumber, u.codeType, u.text}) {
        EXPECT_GE(contrastRatio(code, u.decorationFill), 4.5)
            << valueName(theme).toStdString() << code.hex().toStdString();
      }
      for (const Colour &bg : {u.surface, u.card, u.background}) {
        EXPECT_GE(contrastRatio(u.accentText, bg), 4.5) << valueName(theme).toStdString();
      }
    }
  }
}

TEST(UiThemeVariants, HighContrastIsIdempotentAndKeepsStableRoles) {
  const UiThemePtr light = ThemePalettes::riverbankLight();
  const UiThemePtr hc = light->highContrast();
  EXPECT_TRUE(hc->isHighContrast);
  // Asking again must return the same object, not an equal copy, while the first call on a plain
  // theme has to make a new one.
  EXPECT_EQ(hc->highContrast().get(), hc.get());
  EXPECT_NE(hc.get(), light.get());
  // HC text is the text mixed 60 % toward black on a light surface.
  EXPECT_EQ(hc->text, mixColour(light->text, Colour::black(), 0.6));
  // These roles stay as they were in high contrast; the ones after them are strengthened.
  EXPECT_EQ(hc->accentIndicator, light->accentIndicator);
  EXPECT_EQ(hc->noticeLink, light->noticeLink);
  EXPECT_EQ(hc->iconQuiet, light->iconQuiet);
  EXPECT_EQ(hc->tagColours, light->tagColours);
  EXPECT_EQ(hc->accentFill, mixColour(light->accentFill, Colour::black(), 0.18));
  // Derived from values that have already been changed: the button takes the new accentFill, and
  // the divider is mixed toward the new text colour. Computing either from the plain theme's
  // values would give a weaker result.
  EXPECT_EQ(hc->primaryButtonFill, hc->accentFill);
  EXPECT_EQ(hc->divider, mixColour(light->surface, hc->text, 0.52));
  const UiThemePtr darkHc = ThemePalettes::riverbankDark()->highContrast();
  // On a dark surface the same 60 % goes toward white: #EDEDED becomes #F8F8F8, since 237 + 0.6 x
  // 18 = 247.8 rounds to 248.
  EXPECT_EQ(darkHc->text, mixColour(ThemePalettes::riverbankDark()->text, Colour::white(), 0.6));
  EXPECT_EQ(darkHc->separator, mixColour(darkHc->surface, darkHc->text, 0.42));
  EXPECT_DOUBLE_EQ(hc->focusBorderSide().width, 1.5);
  EXPECT_DOUBLE_EQ(light->focusBorderSide().width, 1.0);
}

TEST(UiThemeVariants, LerpSwitchesTheFlagAtHalfAndClampsChannels) {
  const UiThemePtr a = ThemePalettes::riverbankLight();
  const UiThemePtr b = ThemePalettes::riverbankDark()->highContrast();
  // The flag cannot be blended, so it belongs to the first theme below 0.5 and to the second from
  // exactly 0.5 on.
  EXPECT_FALSE(a->lerp(b.get(), 0.49)->isHighContrast);
  EXPECT_TRUE(a->lerp(b.get(), 0.5)->isHighContrast);
  EXPECT_EQ(a->lerp(nullptr, 0.3).get(), a.get());
  // t itself is not clamped, only the resulting channels: 23 + 2 x (248 - 23) = 473, which is cut
  // to 255.
  const UiThemePtr over = a->lerp(b.get(), 2.0);
  EXPECT_EQ(over->text, Colour::white());  // #171717 -> #F8F8F8 extrapolated past white
  EXPECT_EQ(a->lerp(b.get(), 0.0)->surface, a->surface);
  EXPECT_EQ(a->lerp(b.get(), 1.0)->tagColours, b->tagColours);
  const UiThemePtr glassy = a->withGlass(1);
  // The plain light theme is at 1.0 and full glass at 0.10, so halfway is 0.55.
  EXPECT_DOUBLE_EQ(a->lerp(glassy.get(), 0.5)->glassOpacity, (1.0 + 0.10) / 2);
}

TEST(UiThemeVariants, GlassOpacityFollowsTheAmount) {
  const UiThemePtr dark = ThemePalettes::riverbankDark();
  const UiThemePtr light = ThemePalettes::riverbankLight();
  // Amounts above 1 count as 1. More glass means lower opacity, and amount 0 is still translucent
  // (0.34 on dark), so it is not the same as withoutGlass, which gives 1.0.
  EXPECT_DOUBLE_EQ(dark->withGlass(2)->glassOpacity, dark->withGlass(1)->glassOpacity);
  EXPECT_NEAR(dark->withGlass(1)->glassOpacity, 0.05, 1e-12);
  EXPECT_NEAR(light->withGlass(1)->glassOpacity, 0.10, 1e-12);
  EXPECT_NEAR(dark->withGlass(0)->glassOpacity, 0.34, 1e-12);
  EXPECT_NEAR(light->withGlass(0)->glassSideOpacity, 0.84 * 0.44, 1e-12);
  // Glass clears the paper wash on a light theme; a dark theme keeps the value it had.
  EXPECT_EQ(light->withGlass(0.5)->paperWash, Colour::transparent());
  EXPECT_EQ(dark->withGlass(0.5)->paperWash, dark->paperWash);
  // A theme without glass comes back as the same object; one with glass gets both opacities reset
  // to 1.0.
  EXPECT_EQ(light->withoutGlass().get(), light.get());
  const UiThemePtr clear = light->withGlass(0.5)->withoutGlass();
  EXPECT_DOUBLE_EQ(clear->glassOpacity, 1.0);
  EXPECT_DOUBLE_EQ(clear->glassSideOpacity, 1.0);
}

TEST(UiThemeAccessors, DerivedColours) {
  const UiThemePtr dark = ThemePalettes::riverbankDark();
  const UiThemePtr light = ThemePalettes::riverbankLight();
  EXPECT_EQ(dark->speakerColour(1), dark->tagColour(TagColour::mustard));
  EXPECT_EQ(dark->speakerColour(2), dark->tagColour(TagColour::teal));
  // Dark uses black at the full given alpha, 153 = 0x99. Light uses its text colour at 0.4 of
  // that, hence 0x3D.
  EXPECT_EQ(dark->scrimColour(153).argb32(), 0x99000000u);
  EXPECT_EQ(light->scrimColour(153).hex(), u"#3D171717");  // round(0.4 x 153) = 61
  EXPECT_EQ(dark->dangerColour().hex(), u"#EB534E");
  EXPECT_EQ(light->dangerColour().hex(), u"#C0332E");
  EXPECT_EQ(dark->borderSide().colour, dark->hairline);
  EXPECT_EQ(light->borderSide().colour, light->border);
  // Selected and hovered together resolve to one role, fillHover. An unselected row rests on the
  // card, and hovering lays 4 % of the text colour over it.
  EXPECT_EQ(dark->rowFill(true, true), dark->fillHover);
  EXPECT_EQ(light->rowFill(false, false), light->card);
  EXPECT_EQ(light->rowFill(true, false), blendOver(light->text.withAlpha(0.04), light->card));
  EXPECT_FALSE(light->selectionBorder(false).has_value());
  EXPECT_DOUBLE_EQ(light->selectionBorder(true)->width, 1.5);
  EXPECT_EQ(light->popoverShadows().size(), 2);
  EXPECT_EQ(dark->popoverShadows().size(), 1);
  EXPECT_DOUBLE_EQ(light->cardDecoration().radius, 12);
  EXPECT_EQ(light->titleStyle().weight, 600);
  EXPECT_EQ(light->numberStyle().features.size(), 2);
  EXPECT_EQ(light->handwrittenStyle().family, QStringLiteral("Shantell Sans"));
}

TEST(UiThemeAccessors, CopyWithReplacesOnlyWhatIsGiven) {
  const UiThemePtr light = ThemePalettes::riverbankLight();
  // The edit works on a private copy. The last expectation guards the shared original, which must
  // still show its own accent afterwards.
  const UiThemePtr copy = light->copyWith([](UiTheme &u) { u.accent = Colour::rgb(0x123456); });
  EXPECT_EQ(copy->accent.hex(), u"#123456");
  EXPECT_EQ(copy->text, light->text);
  EXPECT_EQ(light->accent.hex(), u"#D9692A");
}

}  // namespace
}  // namespace tuvo
