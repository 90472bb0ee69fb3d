/*
 * Defines the settings enums and converts between their values and the names used in storage. A
 * names array per enum, tied to its type through EnumInfo, serves the conversion templates in both
 * directions.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <iterator>

namespace tuvo {

// Stored by value name; the text form is "<Type>.<name>".
enum class AppearanceMode { system, light, dark };
enum class AppTheme { riverbank, graphite, midnight, dusk, lamplight, fjord };
enum class AppTextSize { small, standard, large };
enum class PaperStyle { plain, notepad, ruled };
enum class WritingFont { mixed, handwritten, clean, monospace, pixel };
// auto_ is stored as "auto": match the region's digit grouping.
enum class NumberSystem { auto_, international, indian };
enum class NotesGrouping { byDate, byTag, aToZ };
// Derived from the number system, never stored.
enum class DigitGrouping { international, indian };

// The arrays must list the names in enumerator order, because values are used as indexes. Renaming
// an entry makes values already stored under the old name unreadable.
inline constexpr std::array<const char16_t *, 3> kAppearanceModeNames{u"system", u"light", u"dark"};
inline constexpr std::array<const char16_t *, 6> kAppThemeNames{u"riverbank", u"graphite",  u"midnight",
                                                                u"dusk",      u"lamplight", u"fjord"};
inline constexpr std::array<const char16_t *, 3> kAppTextSizeNames{u"small", u"standard", u"large"};
inline constexpr std::array<const char16_t *, 3> kPaperStyleNames{u"plain", u"notepad", u"ruled"};
inline constexpr std::array<const char16_t *, 5> kWritingFontNames{u"mixed", u"handwritten", u"clean", u"monospace",
                                                                   u"pixel"};
inline constexpr std::array<const char16_t *, 3> kNumberSystemNames{u"auto", u"international", u"indian"};
inline constexpr std::array<const char16_t *, 3> kNotesGroupingNames{u"byDate", u"byTag", u"aToZ"};
inline constexpr std::array<const char16_t *, 2> kDigitGroupingNames{u"international", u"indian"};

// Left undefined on purpose of use: an enum without a TUVO_ENUM_INFO line fails to compile in the
// templates below.
template <typename E>
struct EnumInfo;
// #E turns the type name into a string, and the u"" before it makes that a char16_t literal.
#define TUVO_ENUM_INFO(E, names)                        \
  template <>                                           \
  struct EnumInfo<E> {                                  \
    static constexpr const char16_t *typeName = u"" #E; \
    static constexpr const auto &valueNames = names;    \
  };
TUVO_ENUM_INFO(AppearanceMode, kAppearanceModeNames)
TUVO_ENUM_INFO(AppTheme, kAppThemeNames)
TUVO_ENUM_INFO(AppTextSize, kAppTextSizeNames)
TUVO_ENUM_INFO(PaperStyle, kPaperStyleNames)
TUVO_ENUM_INFO(WritingFont, kWritingFontNames)
TUVO_ENUM_INFO(NumberSystem, kNumberSystemNames)
TUVO_ENUM_INFO(NotesGrouping, kNotesGroupingNames)
TUVO_ENUM_INFO(DigitGrouping, kDigitGroupingNames)
#undef TUVO_ENUM_INFO

template <typename E>
[[nodiscard]] QString valueName(E value) {
  // There is no range check, so the value must be a declared enumerator.
  return QString::fromUtf16(EnumInfo<E>::valueNames[static_cast<std::size_t>(value)]);
}

template <typename E>
[[nodiscard]] QString enumText(E value) {
  // AppTheme::dusk gives "AppTheme.dusk".
  return QString::fromUtf16(EnumInfo<E>::typeName) + QLatin1Char('.') + valueName(value);
}

// Exact, case-sensitive match of a value name.
template <typename E>
[[nodiscard]] bool enumFromName(QStringView name, E &out) {
  const auto &names = EnumInfo<E>::valueNames;
  // The index of the matching name is the enum value. Without a match, out keeps what the caller
  // put there, so a default can be set beforehand.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    if (name == QStringView(names[i])) {
      out = static_cast<E>(i);
      return true;
    }
  }
  return false;
}

// The default runs from 22:00 to 06:00, so from may be greater than to when the span crosses
// midnight.
struct NightThemeSchedule {
  bool enabled = false;
  AppTheme theme = AppTheme::lamplight;
  int from = 1320;  // minutes after midnight
  int to = 360;

  friend bool operator==(const NightThemeSchedule &, const NightThemeSchedule &) = default;
};

}  // namespace tuvo
