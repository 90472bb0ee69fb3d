/*
 * Turns exchange rates into currency units and answers questions about currency codes and symbols.
 * registerCurrencies fills a UnitTable with factors in dollars per unit, so amounts in two
 * currencies meet through the dollar. The code and symbol tests read fixed lists and need no
 * rates, which is why a code can be recognised here and still have no unit in the table.
 */
#include "calc/units/currencies.h"

#include <QSet>

#include <cmath>

namespace tuvo {
namespace {

constexpr const char16_t *kCodes =
    u"AED AFN ALL AMD AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BRL BSD BTN BWP BYN BZD CAD CDF "
    u"CHF CLP CNY COP CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD FKP GBP GEL GHS GIP GMD GNF GTQ GYD "
    u"HKD HNL HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW KRW KWD KYD KZT LBP LKR LRD LSL "
    u"LYD MAD MDL MGA MKD MMK MNT MOP MRU MUR MVR MWK MXN MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP "
    u"PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLE SOS SRD SSP STN SVC SYP SZL THB TJS TMT "
    u"TND TOP TRY TTD TWD TZS UAH UGX USD UYU UZS VES VND VUV WST XAF XCD XCG XOF XPF YER ZAR ZMW ZWG";

// Split once, on the first call. Each line of kCodes but the last must keep its closing space, or
// two codes would fuse into one six-letter entry.
const QSet<QString> &codeSet() {
  static const QSet<QString> kSet = [] {
    QSet<QString> s;
    for (const QString &c : QString::fromUtf16(kCodes).split(u' ')) s.insert(c);
    return s;
  }();
  return kSet;
}

struct SymbolCode {
  char16_t symbol;
  const char16_t *code;
};
constexpr SymbolCode kSymbols[] = {{u'$', u"USD"}, {u'€', u"EUR"},   {u'£', u"GBP"}, {u'¥', u"JPY"}, {u'₹', u"INR"},
                                   {u'₩', u"KRW"}, {u'₽', u"RUB"}, {u'₺', u"TRY"}, {u'₦', u"NGN"}, {u'₱', u"PHP"},
                                   {u'₫', u"VND"}, {u'฿', u"THB"},   {u'₪', u"ILS"}, {u'₴', u"UAH"}, {u'₣', u"CHF"},
                                   {u'₡', u"CRC"}, {u'₸', u"KZT"},   {u'₮', u"MNT"}};

// The category text is what Unit::isCurrency compares, and the common Currency slot lets a lookup
// ask for money by dimension.
UnitPtr makeCurrency(const QString &code, double factor, bool known, QStringList aliases) {
  auto u = std::make_shared<Unit>();
  u->symbol = code;
  u->dimension = Dimension::base(Dimension::Currency);
  u->factor = factor;
  u->category = u"currency"_qs;
  u->known = known;
  u->aliases = std::move(aliases);
  return u;
}

}  // namespace

QStringList currencyAliases(QStringView code) {
  static const QHash<QString, QStringList> kAliases = {
      {u"EUR"_qs, {u"€"_qs, u"euro"_qs, u"euros"_qs}},
      {u"GBP"_qs, {u"£"_qs, u"pound"_qs, u"pounds"_qs, u"quid"_qs}},
      {u"JPY"_qs, {u"¥"_qs, u"yen"_qs}},
      {u"INR"_qs, {u"₹"_qs, u"rs"_qs, u"rupee"_qs, u"rupees"_qs}},
      {u"KRW"_qs, {u"₩"_qs, u"won"_qs}},
      {u"RUB"_qs, {u"₽"_qs, u"ruble"_qs, u"rubles"_qs}},
      {u"TRY"_qs, {u"₺"_qs, u"lira"_qs}},
      {u"NGN"_qs, {u"₦"_qs, u"naira"_qs}},
      {u"PHP"_qs, {u"₱"_qs, u"peso"_qs, u"pesos"_qs}},
      {u"VND"_qs, {u"₫"_qs, u"dong"_qs}},
      {u"THB"_qs, {u"฿"_qs, u"baht"_qs}},
      {u"ILS"_qs, {u"₪"_qs, u"shekel"_qs, u"shekels"_qs}},
      {u"UAH"_qs, {u"₴"_qs, u"hryvnia"_qs}},
      {u"BRL"_qs, {u"real"_qs, u"reais"_qs}},
      {u"CHF"_qs, {u"franc"_qs, u"francs"_qs}},
      {u"CNY"_qs, {u"yuan"_qs, u"rmb"_qs}},
  };
  return kAliases.value(code.toString());
}

QString currencyCodeOfSymbol(char16_t symbol) {
  for (const SymbolCode &s : kSymbols)
    if (s.symbol == symbol) return QString::fromUtf16(s.code);
  return {};
}

bool isCurrencySymbol(char16_t c) {
  for (const SymbolCode &s : kSymbols)
    if (s.symbol == c) return true;
  return false;
}

bool isIsoCurrencyCode(QStringView upperCode) {
  return codeSet().contains(upperCode.toString());
}

// The comparison is case-sensitive, so callers upper-case first: "try" passed as typed would not
// count as a word code.
bool isEnglishWordCode(QStringView upperCode) {
  static const QStringList kWords = {u"ALL"_qs, u"TRY"_qs, u"PEN"_qs, u"MOP"_qs, u"TOP"_qs,
                                     u"SOS"_qs, u"BOB"_qs, u"MAD"_qs, u"GEL"_qs, u"RON"_qs};
  return kWords.contains(upperCode.toString());
}

// "gbp" passes because GBP is no English word; "try" becomes TRY, which is one, and fails since
// the word as typed differs from its capitals.
bool looksLikeCurrencyCode(QStringView word) {
  const QString upper = word.toString().toUpper();
  if (!isIsoCurrencyCode(upper)) return false;
  return !isEnglishWordCode(upper) || word == upper;
}

// The factor 1 is no rate: known = false marks that. The unit is not registered, so no lookup
// finds it.
UnitPtr unknownCurrencyUnit(const QString &upperCode) {
  return makeCurrency(upperCode, 1, false, {});
}

void registerCurrencies(UnitTable &table, const CurrencyRates &rates) {
  table.registerUnit(
      makeCurrency(u"USD"_qs, 1, true, {u"usd"_qs, u"$"_qs, u"dollar"_qs, u"dollars"_qs, u"usdollar"_qs}));
  for (const auto &[key, rate] : rates) {
    const QString code = key.toUpper();
    // The dollar stays the base with factor 1 even when the rates carry an entry for it.
    if (code == u"USD") continue;
    // Zero would make 1 / rate infinite; NaN and infinity fail the first test.
    if (!std::isfinite(rate) || !(rate > 0)) continue;
    const bool wordCode = isEnglishWordCode(code);
    QStringList aliases;
    if (!wordCode) aliases << code.toLower();
    aliases << currencyAliases(code);
    // At 0.92 a euro gets the factor 1.087; 100 EUR are 108.70 dollars, and times 0.79 that is
    // 85.87 GBP.
    UnitPtr unit = makeCurrency(code, 1 / rate, true, aliases);
    table.registerUnit(unit);
    // A word code has no lower-case alias, so "TRY" is found in capitals while "try" finds
    // nothing.
    if (wordCode) table.registerExact(code, unit);
  }
}

}  // namespace tuvo
