/*
 * Builds the unit registry and resolves words to units. addGroup turns rows of constants into
 * shared Unit objects, registerUnit files them under their aliases in an exact and a lower-cased
 * map, and lookup searches these maps, making prefixed units on the way when no stored name fits.
 * Registration order is part of the behaviour: where several units share a name, the first one
 * that fits the wanted dimension wins. That is why buildUnitTable enters the built-in units before
 * the currencies.
 */
#include "calc/units/unit_table.h"

#include "calc/units/currencies.h"

namespace tuvo {
namespace {

using D = Dimension;

// The alias list points into the braces of the addGroup call and must not be kept after it
// returns; addGroup copies the texts into QStrings.
struct Row {
  const char16_t *symbol;
  double factor;
  std::initializer_list<const char16_t *> aliases;
  double offset = 0;
};

// The rows of one call share category and dimension. The symbol is for display and is not
// registered, so a symbol that should also be understood has to be repeated among the aliases.
void addGroup(QList<UnitPtr> &out, const char16_t *category, Dimension dim, std::initializer_list<Row> rows) {
  for (const Row &r : rows) {
    auto u = std::make_shared<Unit>();
    u->symbol = QString::fromUtf16(r.symbol);
    u->dimension = dim;
    u->factor = r.factor;
    u->offset = r.offset;
    u->category = QString::fromUtf16(category);
    for (const char16_t *a : r.aliases) u->aliases << QString::fromUtf16(a);
    out << u;
  }
}

QList<UnitPtr> makeBuiltins() {
  QList<UnitPtr> out;
  // Factors are in metres. "inche" is there for the plural: lookup cuts the "s" off "inches" first
  // and finds it. A px is 1/96 inch, a pt 1/72 inch and an em 16 px.
  addGroup(out, u"length", D::base(D::Length),
           {{u"m", 1, {u"m", u"meter", u"metre"}},
            {u"km", 1000, {u"km", u"kilometer", u"kilometre"}},
            {u"cm", 0.01, {u"cm", u"centimeter", u"centimetre"}},
            {u"mm", 0.001, {u"mm", u"millimeter", u"millimetre"}},
            {u"µm", 1e-6, {u"um", u"µm", u"micrometer", u"micron"}},
            {u"nm", 1e-9, {u"nm", u"nanometer"}},
            {u"mi", 1609.344, {u"mi", u"mile"}},
            {u"yd", 0.9144, {u"yd", u"yard"}},
            {u"ft", 0.3048, {u"ft", u"foot", u"feet"}},
            {u"in", 0.0254, {u"in", u"inch", u"inche"}},
            {u"nmi", 1852, {u"nmi", u"nauticalmile"}},
            {u"ly", 9.4607304725808e15, {u"ly", u"lightyear"}},
            {u"au", 1.495978707e11, {u"au", u"astronomicalunit"}},
            {u"mil", 2.54e-5, {u"mil", u"thou"}},
            {u"line", 0.004233333333333333, {u"line"}},
            {u"hand", 0.1016, {u"hand"}},
            {u"rod", 5.0292, {u"rod", u"perch", u"pole"}},
            {u"chain", 20.1168, {u"chain"}},
            {u"fur", 201.168, {u"fur", u"furlong"}},
            {u"cable", 185.2, {u"cable", u"cablelength"}},
            {u"league", 4828.032, {u"league"}},
            {u"px", 0.0002645833333333333, {u"px", u"pixel"}},
            {u"pt", 0.00035277777777777776, {u"pt", u"point"}},
            {u"pc", 0.004233333333333333, {u"pc", u"pica"}},
            {u"em", 0.004233333333333333, {u"em"}}});
  // The kilogram has factor 1, yet prefixes attach to the gram: "Mg" becomes 1e6 × 0.001 = 1000
  // kg. "pound" stands here and among the aliases of GBP; without a wanted dimension it means lb.
  addGroup(out, u"mass", D::base(D::Mass),
           {{u"kg", 1, {u"kg", u"kilogram", u"kilo"}},
            {u"g", 0.001, {u"g", u"gram", u"gramme"}},
            {u"mg", 1e-6, {u"mg", u"milligram"}},
            {u"t", 1000, {u"t", u"tonne", u"metricton"}},
            {u"lb", 0.45359237, {u"lb", u"lbs", u"pound", u"pounds"}},
            {u"oz", 0.028349523125, {u"oz", u"ounce"}},
            {u"st", 6.35029318, {u"st", u"stone"}},
            {u"ton", 907.18474, {u"ton", u"shortton"}},
            {u"ct", 0.0002, {u"ct", u"carat"}},
            {u"q", 100, {u"q", u"centner", u"quintal"}}});
  // A year is 365 days and a month a twelfth of it: 31536000 / 12 = 2628000 s, or 30.42 days.
  addGroup(out, u"time", D::base(D::Time),
           {{u"s", 1, {u"s", u"sec", u"second"}},
            {u"ms", 0.001, {u"ms", u"millisecond"}},
            {u"µs", 1e-6, {u"us", u"µs", u"microsecond"}},
            {u"ns", 1e-9, {u"ns", u"nanosecond"}},
            {u"min", 60, {u"min", u"minute"}},
            {u"h", 3600, {u"h", u"hr", u"hour"}},
            {u"day", 86400, {u"day", u"d"}},
            {u"week", 604800, {u"week", u"wk"}},
            {u"month", 2628000, {u"month", u"mo"}},
            {u"year", 31536000, {u"year", u"yr"}}});
  // The offset is in kelvins and comes after the factor: 20 °C is 20 + 273.15 = 293.15 K, and 68
  // °F is 68 × 0.5556 + 255.3722, the same 293.15 K.
  addGroup(out, u"temperature", D::base(D::Temperature),
           {{u"K", 1, {u"K", u"kelvin"}},
            {u"°C", 1, {u"c", u"degc", u"celsius", u"centigrade", u"°c"}, 273.15},
            {u"°F", 0.5555555555555556, {u"f", u"degf", u"fahrenheit", u"°f"}, 255.3722222222222}});
  // Scaled areas are written out because a prefix would apply its factor once instead of squared:
  // km² needs 1000 × 1000. The bare letter "a" is no alias, so the article does not read as a
  // unit.
  addGroup(out, u"area", D::base(D::Length, 2),
           {{u"m²", 1, {u"m2", u"sqm", u"squaremeter", u"m^2"}},
            {u"km²", 1000000, {u"km2", u"sqkm", u"km^2"}},
            {u"cm²", 0.0001, {u"cm2", u"sqcm", u"cm^2"}},
            {u"ha", 10000, {u"ha", u"hectare"}},
            {u"acre", 4046.8564224, {u"acre"}},
            {u"a", 100, {u"are"}},
            {u"ft²", 0.09290304, {u"sqft", u"ft2", u"squarefoot", u"ft^2"}},
            {u"mi²", 2589988.110336, {u"sqmi", u"mi2", u"mi^2"}}});
  // Factors are in cubic metres, which makes the litre 0.001. The US pint answers to "pint" alone,
  // since "pt" is the typographic point.
  addGroup(out, u"volume", D::base(D::Length, 3),
           {{u"L", 0.001, {u"l", u"liter", u"litre"}},
            {u"mL", 1e-6, {u"ml", u"milliliter", u"millilitre"}},
            {u"m³", 1, {u"m3", u"cbm", u"cum", u"cubicmeter", u"m^3"}},
            {u"gal", 0.003785411784, {u"gal", u"gallon"}},
            {u"qt", 0.000946352946, {u"qt", u"quart"}},
            {u"pt US", 0.000473176473, {u"pint"}},
            {u"cup", 0.0002365882365, {u"cup"}},
            {u"floz", 2.95735295625e-5, {u"floz", u"fluidounce"}},
            {u"tbsp", 1.47867647813e-5, {u"tbsp", u"tablespoon"}},
            {u"tsp", 4.92892159375e-6, {u"tsp", u"teaspoon"}}});
  // Case matters here: "B" is a byte and "b" an eighth of one. Both fold to "b", but the exact map
  // is asked first and keeps them apart.
  addGroup(out, u"data", D::base(D::Data),
           {{u"B", 1, {u"B", u"byte"}},
            {u"b", 0.125, {u"b", u"bit"}},
            {u"kB", 1000, {u"kB", u"kilobyte"}},
            {u"MB", 1000000, {u"MB", u"megabyte"}},
            {u"GB", 1e9, {u"GB", u"gigabyte"}},
            {u"TB", 1e12, {u"TB", u"terabyte"}},
            {u"PB", 1e15, {u"PB", u"petabyte"}},
            {u"KiB", 1024, {u"KiB", u"kibibyte"}},
            {u"MiB", 1048576, {u"MiB", u"mebibyte"}},
            {u"GiB", 1073741824, {u"GiB", u"gibibyte"}},
            {u"TiB", 1099511627776, {u"TiB", u"tebibyte"}}});
  // The derived dimension, length 1 and time -1, is the one metres divided by seconds give. "km/h"
  // is a symbol and no alias.
  addGroup(out, u"speed", D::derived({{D::Length, 1}, {D::Time, -1}}),
           {{u"km/h", 0.2777777777777778, {u"kph", u"kmh", u"kmph"}},
            {u"mph", 0.44704, {u"mph"}},
            {u"kn", 0.514444444444, {u"kn", u"knot"}}});
  addGroup(out, u"energy", D::derived({{D::Mass, 1}, {D::Length, 2}, {D::Time, -2}}),
           {{u"J", 1, {u"j", u"joule"}},
            {u"kJ", 1000, {u"kj", u"kilojoule"}},
            {u"cal", 4.184, {u"cal", u"calorie"}},
            {u"kcal", 4184, {u"kcal", u"kilocalorie"}},
            {u"Wh", 3600, {u"wh", u"watthour"}},
            {u"kWh", 3600000, {u"kwh", u"kilowatthour"}}});
  addGroup(out, u"power", D::derived({{D::Mass, 1}, {D::Length, 2}, {D::Time, -3}}),
           {{u"W", 1, {u"w", u"watt"}},
            {u"kW", 1000, {u"kw", u"kilowatt"}},
            {u"MW", 1000000, {u"mw", u"megawatt"}},
            {u"hp", 745.6998715823, {u"hp", u"horsepower"}}});
  addGroup(out, u"force", D::derived({{D::Mass, 1}, {D::Length, 1}, {D::Time, -2}}), {{u"N", 1, {u"n", u"newton"}}});
  addGroup(out, u"pressure", D::derived({{D::Mass, 1}, {D::Length, -1}, {D::Time, -2}}),
           {{u"Pa", 1, {u"pa", u"pascal"}},
            {u"kPa", 1000, {u"kpa", u"kilopascal"}},
            {u"bar", 100000, {u"bar"}},
            {u"psi", 6894.757293168, {u"psi"}},
            {u"atm", 101325, {u"atm", u"atmosphere"}}});
  addGroup(out, u"frequency", D::base(D::Time, -1),
           {{u"Hz", 1, {u"hz", u"hertz"}},
            {u"kHz", 1000, {u"khz", u"kilohertz"}},
            {u"MHz", 1000000, {u"mhz", u"megahertz"}},
            {u"GHz", 1e9, {u"ghz", u"gigahertz"}}});
  // Angle has a slot of its own, so degrees do not count as dimensionless; the degree's factor is
  // π / 180.
  addGroup(out, u"angle", D::base(D::Angle),
           {{u"rad", 1, {u"rad", u"radian"}}, {u"°", 0.017453292519943295, {u"deg", u"degree", u"°"}}});
  return out;
}

// text is what the word must start with, symbol what the made unit shows in front of its base:
// "micro" is shown as "µ".
struct Prefix {
  const char16_t *text;
  const char16_t *symbol;
  double factor;
};

// "da" before "d"; both "u" and "µ" are micro.
constexpr Prefix kPrefixSymbols[] = {{u"da", u"da", 10},  {u"Y", u"Y", 1e24},  {u"Z", u"Z", 1e21}, {u"E", u"E", 1e18},
                                     {u"P", u"P", 1e15},  {u"T", u"T", 1e12},  {u"G", u"G", 1e9},  {u"M", u"M", 1e6},
                                     {u"k", u"k", 1e3},   {u"h", u"h", 100},   {u"d", u"d", 0.1},  {u"c", u"c", 0.01},
                                     {u"m", u"m", 0.001}, {u"u", u"u", 1e-6},  {u"µ", u"µ", 1e-6}, {u"n", u"n", 1e-9},
                                     {u"p", u"p", 1e-12}, {u"f", u"f", 1e-15}, {u"a", u"a", 1e-18}};

// Lower case throughout, because withPrefixName receives words that lookup has already folded. No
// name here begins another, so their order does not matter.
constexpr Prefix kPrefixNames[] = {{u"yotta", u"Y", 1e24},  {u"zetta", u"Z", 1e21},  {u"exa", u"E", 1e18},
                                   {u"peta", u"P", 1e15},   {u"tera", u"T", 1e12},   {u"giga", u"G", 1e9},
                                   {u"mega", u"M", 1e6},    {u"kilo", u"k", 1e3},    {u"hecto", u"h", 100},
                                   {u"deca", u"da", 10},    {u"deci", u"d", 0.1},    {u"centi", u"c", 0.01},
                                   {u"milli", u"m", 0.001}, {u"micro", u"µ", 1e-6},  {u"nano", u"n", 1e-9},
                                   {u"pico", u"p", 1e-12},  {u"femto", u"f", 1e-15}, {u"atto", u"a", 1e-18}};

// Asks for the symbol of the base, not the alias typed. Without this limit ordinary words would
// turn into units, such as "pin" into p + "in", and scaled units could be scaled again, as in k +
// "km".
bool isPrefixable(const QString &symbol) {
  static const QStringList kSymbols = {u"m"_qs, u"g"_qs, u"s"_qs, u"B"_qs,  u"b"_qs,  u"L"_qs,
                                       u"J"_qs, u"W"_qs, u"N"_qs, u"Pa"_qs, u"Hz"_qs, u"K"_qs};
  return kSymbols.contains(symbol);
}

// Without a dimension the first unit registered under the key wins; with one, the first that has
// it. "pound" gives lb, but GBP when Currency is asked for. A known name whose units all have
// other dimensions yields null, just like an unknown name.
UnitPtr choose(const QHash<TextKey, QList<UnitPtr>> &map, const QString &key, const std::optional<Dimension> &dim) {
  auto it = map.constFind(key);
  if (it == map.cend()) return {};
  for (const UnitPtr &u : *it) {
    if (!dim || u->dimension == *dim) return u;
  }
  return {};
}

// Copies the base, so dimension and category carry over: "kilonewton" keeps the category force and
// gets 1 × 1000. The offset is copied unscaled, which works because the units isPrefixable admits
// have offset 0. Two calls give two objects, which differ wherever units are compared by object.
UnitPtr prefixed(const Prefix &p, const UnitPtr &base, QStringView word) {
  auto u = std::make_shared<Unit>(*base);
  u->symbol = QString::fromUtf16(p.symbol) + base->symbol;
  u->factor = base->factor * p.factor;
  u->known = true;
  u->aliases = QStringList{word.toString()};
  return u;
}

}  // namespace

const QList<UnitPtr> &UnitTable::builtinUnits() {
  // Made once and shared by every table, so the same built-in name leads to the same object in two
  // tables.
  static const QList<UnitPtr> kUnits = makeBuiltins();
  return kUnits;
}

// Appends rather than replaces, so an earlier owner of an alias keeps its precedence and a later
// one stays reachable by dimension.
void UnitTable::registerUnit(const UnitPtr &unit) {
  for (const QString &alias : unit->aliases) {
    m_exact[alias].append(unit);
    m_folded[alias.toLower()].append(unit);
  }
}

void UnitTable::registerExact(const QString &alias, const UnitPtr &unit) {
  m_exact[alias].append(unit);
}

UnitPtr UnitTable::withPrefixSymbol(QStringView word, const std::optional<Dimension> &dimension) const {
  for (const Prefix &p : kPrefixSymbols) {
    QStringView text(p.text);
    // The rest must not be empty: a lone "k" is no unit.
    if (!word.startsWith(text) || word.size() <= text.size()) continue;
    // The rest is looked up in its exact spelling, which is how "kb" becomes 1000 × 0.125 = 125
    // bytes, a kilobit, and not a kilobyte.
    UnitPtr base = choose(m_exact, word.mid(text.size()).toString(), dimension);
    // Goes on to the next prefix instead of giving up, as a shorter one may still split the word:
    // "da" comes before "d".
    if (!base || !isPrefixable(base->symbol)) continue;
    return prefixed(p, base, word);
  }
  return {};
}

// Works like withPrefixSymbol but on the folded map, so the word must already be in lower case.
// "micrometre" is no alias; it splits into "micro" and "metre" and gets the symbol µm.
UnitPtr UnitTable::withPrefixName(QStringView word, const std::optional<Dimension> &dimension) const {
  for (const Prefix &p : kPrefixNames) {
    QStringView text(p.text);
    if (!word.startsWith(text) || word.size() <= text.size()) continue;
    UnitPtr base = choose(m_folded, word.mid(text.size()).toString(), dimension);
    if (!base || !isPrefixable(base->symbol)) continue;
    return prefixed(p, base, word);
  }
  return {};
}

UnitPtr UnitTable::lookup(QStringView name, std::optional<Dimension> dimension) const {
  if (name.isEmpty()) return {};
  if (UnitPtr u = choose(m_exact, name.toString(), dimension)) return u;
  // Must come before the folded search: "Mg" is a megagram here, while folded to "mg" it would be
  // found as a milligram.
  if (UnitPtr u = withPrefixSymbol(name, dimension)) return u;
  const QString lower = name.toString().toLower();
  QStringList candidates{lower};
  // The length limits keep short words whole: "ls" is not cut to "l" and read as litres, nor "hes"
  // to "h". The uncut word stays first among the candidates, so a name that really ends in "s" is
  // tried as it is.
  if (lower.endsWith(u's') && lower.size() >= 3) candidates << lower.chopped(1);
  if (lower.endsWith(u"es") && lower.size() >= 4) candidates << lower.chopped(2);
  for (const QString &c : candidates) {
    // A stored unit goes before a made one, so "kilometers" ends at the shared km object and not
    // at a fresh copy.
    if (UnitPtr u = choose(m_folded, c, dimension)) return u;
    if (UnitPtr u = withPrefixName(c, dimension)) return u;
  }
  return {};
}

// The built-in units go in first, so "cup" stays a volume even when there is a rate for CUP.
UnitTable buildUnitTable(const CurrencyRates &rates) {
  UnitTable table;
  for (const UnitPtr &u : UnitTable::builtinUnits()) table.registerUnit(u);
  registerCurrencies(table, rates);
  return table;
}

// A separate object from the "h" of makeBuiltins, though symbol and factor agree. Code that
// compares units by object has to use this one for time differences.
const UnitPtr &hourUnit() {
  static const UnitPtr kHour = [] {
    auto u = std::make_shared<Unit>();
    u->symbol = u"h"_qs;
    u->dimension = Dimension::base(Dimension::Time);
    u->factor = 3600;
    u->category = u"time"_qs;
    u->aliases = {u"h"_qs, u"hour"_qs};
    return u;
  }();
  return kHour;
}

}  // namespace tuvo
