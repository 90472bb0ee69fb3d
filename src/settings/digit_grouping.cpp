/*
 * Picks the digit grouping from a country if one is known and from the language only if not.
 * Locale codes first pass through small tables that replace withdrawn ISO codes with current ones.
 */
#include "settings/digit_grouping.h"

namespace tuvo {

namespace {

// The lookup is case-sensitive, and a code not in the table comes back unchanged.
QString currentCountryCode(const QString &code) {
  static const QHash<QString, QString> kReplaced{
      {QStringLiteral("BU"), QStringLiteral("MM")}, {QStringLiteral("DD"), QStringLiteral("DE")},
      {QStringLiteral("FX"), QStringLiteral("FR")}, {QStringLiteral("TP"), QStringLiteral("TL")},
      {QStringLiteral("YD"), QStringLiteral("YE")}, {QStringLiteral("ZR"), QStringLiteral("CD")}};
  return kReplaced.value(code, code);
}

// Lower-cases before the lookup, so "IW" also gives "he".
QString currentLanguageCode(const QString &code) {
  static const QHash<QString, QString> kReplaced{{QStringLiteral("in"), QStringLiteral("id")},
                                                 {QStringLiteral("iw"), QStringLiteral("he")},
                                                 {QStringLiteral("ji"), QStringLiteral("yi")},
                                                 {QStringLiteral("jw"), QStringLiteral("jv")},
                                                 {QStringLiteral("mo"), QStringLiteral("ro")}};
  const QString lower = code.toLower();
  return kReplaced.value(lower, lower);
}

}  // namespace

DigitGrouping defaultNumberSystem(const QString &languageCode, const QString &countryCode,
                                  const std::optional<QString> &region) {
  // A given region wins even when it is empty: the locale's country is then skipped and the
  // language decides.
  const QString country = region ? *region : currentCountryCode(countryCode);
  if (!country.isEmpty()) {
    static const QStringList kIndian{QStringLiteral("IN"), QStringLiteral("PK"), QStringLiteral("BD"),
                                     QStringLiteral("NP"), QStringLiteral("LK"), QStringLiteral("BT")};
    // A known country settles it alone: Hindi with US gives international.
    return kIndian.contains(country.toUpper()) ? DigitGrouping::indian : DigitGrouping::international;
  }
  static const QStringList kIndianLanguages{
      QStringLiteral("as"), QStringLiteral("bn"), QStringLiteral("gu"), QStringLiteral("hi"), QStringLiteral("kn"),
      QStringLiteral("ml"), QStringLiteral("mr"), QStringLiteral("ne"), QStringLiteral("or"), QStringLiteral("pa"),
      QStringLiteral("si"), QStringLiteral("ta"), QStringLiteral("te"), QStringLiteral("ur")};
  // Mapped to current codes first, as the list holds only those.
  return kIndianLanguages.contains(currentLanguageCode(languageCode)) ? DigitGrouping::indian
                                                                      : DigitGrouping::international;
}

}  // namespace tuvo
