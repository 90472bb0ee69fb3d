/*
 * Rewrites amounts of money written in English or Hindi words into digits and currency codes, and
 * judges whether a line looks like a calculation. normalizeNumberWords() turns number words before
 * a money word into digits, then runs the amount rules in a fixed order, because later rules read
 * what earlier ones wrote. Cheap word scans stand before the patterns, which are compiled on first
 * use and kept, like the word tables. hasMoneyWords() makes the same money-word checks without
 * rewriting, and looksLikeCalculation() falls back on it when no token settles the question.
 */
#include "calc/text/calc_number_words.h"

#include "calc/calc_words.h"
#include "calc/notes/calc_rewriter.h"
#include "calc/text/calc_lexer.h"
#include "core/regex/regex.h"
#include "core/text/number_text.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

constexpr Regex::Flags kWordFlags = Regex::CaseInsensitive | Regex::Unicode;
// Combining marks count as part of a word because Hindi vowel signs are marks; without \p{M} a
// short word could match inside a longer one.
const QString kBefore = uR"((?<![\p{L}\p{M}\p{N}]))"_qs;
const QString kAfter = uR"((?![\p{L}\p{M}\p{N}]))"_qs;
// Brings its own capturing group, which shifts the group numbers of a pattern it is put into.
const QString kAmount = uR"((\d+(?:\.\d+)?))"_qs;

// The position gives the value, (k + 2) * 10. parseNumberWords() also uses this list to tell which
// words may take a unit after them.
const QStringList kTens = {u"twenty"_qs, u"thirty"_qs, u"forty"_qs,   u"fifty"_qs,
                           u"sixty"_qs,  u"seventy"_qs, u"eighty"_qs, u"ninety"_qs};

// Keys are in lower case with decomposed nukta letters, so a word must be brought into the same
// form before it is looked up.
struct WordTables {
  QHash<QString, int> numbers;
  QStringList hundreds{u"hundred"_qs, u"सौ"_qs};
  QHash<QString, qint64> scales;
  QList<std::pair<QString, QString>> money;  // held order
  QList<std::pair<QString, QStringList>> cents;
  QStringList informal;
  QList<std::pair<QString, double>> indian;

  [[nodiscard]] QString moneyCode(const QString &word) const {
    const QString w = decomposeNukta(word.toLower());
    for (const auto &[k, code] : money)
      if (k == w) return code;
    return {};
  }
  // A list, because "cents" fits both usd and eur; applyCents() takes the first code when nothing
  // else names the currency. Empty means the word is no cent word, which moneyContextAllows()
  // relies on.
  [[nodiscard]] QStringList centCodes(const QString &word) const {
    const QString w = decomposeNukta(word.toLower());
    for (const auto &[k, codes] : cents)
      if (k == w) return codes;
    return {};
  }
};

const WordTables &tables() {
  static const WordTables t = [] {
    WordTables w;
    const QStringList english = u"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                                u"fifteen sixteen seventeen eighteen nineteen"_qs.split(u' ');
    for (int k = 0; k < english.size(); ++k) w.numbers.insert(english[k], k + 1);
    for (int k = 0; k < kTens.size(); ++k) w.numbers.insert(kTens[k], (k + 2) * 10);
    const QStringList hindi =
        u"एक दो तीन चार पाँच छह सात आठ नौ दस ग्यारह बारह तेरह चौदह पंद्रह सोलह सत्रह अठारह उन्नीस बीस इक्कीस बाईस तेईस "
        u"चौबीस पच्चीस छब्बीस सत्ताईस अट्ठाईस उनतीस तीस इकतीस बत्तीस तैंतीस चौंतीस पैंतीस छत्तीस सैंतीस अड़तीस उनतालीस चालीस "
        u"इकतालीस बयालीस तैंतालीस चौवालीस पैंतालीस छियालीस सैंतालीस अड़तालीस उनचास पचास इक्यावन बावन तिरपन चौवन पचपन छप्पन "
        u"सत्तावन अट्ठावन उनसठ साठ इकसठ बासठ तिरसठ चौंसठ पैंसठ छियासठ सड़सठ अड़सठ उनहत्तर सत्तर इकहत्तर बहत्तर तिहत्तर "
        u"चौहत्तर पचहत्तर छिहत्तर सतहत्तर अठहत्तर उन्यासी अस्सी इक्यासी बयासी तिरासी चौरासी पचासी छियासी सत्तासी अट्ठासी नवासी "
        u"नब्बे इक्यानवे बानवे तिरानवे चौरानवे पचानवे छियानवे सत्तानवे अट्ठानवे निन्यानवे"_qs.split(u' ');
    // The list has one word for each number from 1 to 99, so the position gives the value. Adding
    // or dropping a word inside it would shift the values of those after it.
    for (int k = 0; k < hindi.size(); ++k) w.numbers.insert(decomposeNukta(hindi[k]), k + 1);
    // Further spellings of numbers that the list already holds.
    w.numbers.insert(u"पांच"_qs, 5);
    w.numbers.insert(u"छः"_qs, 6);
    w.numbers.insert(u"पन्द्रह"_qs, 15);
    w.numbers.insert(u"अठाईस"_qs, 28);
    const auto scale = [&w](const char16_t *word, qint64 v) { w.scales.insert(decomposeNukta(QString::fromUtf16(word)), v); };
    for (auto s : {u"thousand", u"हज़ार", u"हजार"}) scale(s, 1000);
    for (auto s : {u"lakhs", u"lakh", u"lacs", u"lac", u"लाख"}) scale(s, 100000);
    for (auto s : {u"crores", u"crore", u"करोड़", u"करोड"}) scale(s, 10000000);
    scale(u"million", 1000000);
    scale(u"billion", 1000000000);
    const auto money = [&w](std::initializer_list<const char16_t *> words, const char16_t *code) {
      for (auto m : words) w.money.append({decomposeNukta(QString::fromUtf16(m)), QString::fromUtf16(code)});
    };
    money({u"dollars", u"dollar", u"bucks", u"buck", u"डॉलर"}, u"usd");
    money({u"rupees", u"rupee", u"rupaye", u"rupay", u"rs.", u"rs", u"रुपये", u"रुपए", u"रुपया", u"रु.", u"रु"}, u"inr");
    money({u"euros", u"euro"}, u"eur");
    money({u"pounds", u"pound"}, u"gbp");
    for (auto c : {u"cents", u"cent", u"सेंट"}) w.cents.append({QString::fromUtf16(c), {u"usd"_qs, u"eur"_qs}});
    for (auto c : {u"paise", u"paisa", u"पैसे", u"पैसा"}) w.cents.append({QString::fromUtf16(c), {u"inr"_qs}});
    for (auto c : {u"pence", u"pennies", u"penny"}) w.cents.append({QString::fromUtf16(c), {u"gbp"_qs}});
    for (auto i : {u"bucks", u"buck", u"डॉलर", u"rupaye", u"rupay", u"rs.", u"rs", u"रुपये", u"रुपए", u"रुपया", u"रु.", u"रु"})
      w.informal.append(decomposeNukta(QString::fromUtf16(i)));
    // Scales that applyIndian() multiplies out after digits. "thousand", "million" and "billion"
    // are not among them and are read only inside a run of number words.
    for (auto s : {u"lakhs", u"lakh", u"lacs", u"lac", u"लाख"}) w.indian.append({QString::fromUtf16(s), 100000.0});
    for (auto s : {u"crores", u"crore", u"करोड़", u"करोड"}) w.indian.append({decomposeNukta(QString::fromUtf16(s)), 10000000.0});
    for (auto s : {u"हज़ार", u"हजार"}) w.indian.append({decomposeNukta(QString::fromUtf16(s)), 1000.0});
    return w;
  }();
  return t;
}

// Longer words go first because a pattern takes the first alternative that fits: "rs" ahead of
// "rs." would match and leave the dot behind. Escaping follows the sort, so the lengths compared
// are those of the plain words.
QString alternation(QStringList words) {
  words.removeDuplicates();
  std::stable_sort(words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
  for (QString &w : words) w = Regex::escape(w);
  return words.join(u'|');
}

QStringList keysOf(const auto &pairs) {
  QStringList out;
  for (const auto &p : pairs) out.append(p.first);
  return out;
}

const QString &numberWordPatternText() {
  static const QString text = [] {
    const WordTables &t = tables();
    const QString w =
        u"(?:"_qs + alternation(t.numbers.keys() + t.hundreds + t.scales.keys()) + u")"_qs + kAfter;
    // The second lookbehind keeps a run from starting right after a number, or "2 hundred dollars"
    // would become "2 100 dollars". An "and" is accepted between any two words here;
    // parseNumberWords() decides whether it may stand there.
    return kBefore + uR"((?<!\p{N}[\s-]*))"_qs + w + uR"((?:[\s-]+(?:(?:and|और)\s+)?)"_qs + w + u")*"_qs;
  }();
  return text;
}

// Group 1 is the run of number words, group 2 the money or cent word.
const Regex &moneyWordsPattern() {
  static const Regex re = [] {
    QStringList words;
    // Pound words stay out, so "five pounds" is not rewritten while "five pence" is. The money
    // table still holds them for pairs such as "5 pounds and 20 pence".
    for (const auto &[k, code] : tables().money)
      if (!k.startsWith(u"pound")) words.append(k);
    words += keysOf(tables().cents);
    // Global for replace(); matchAll() reads every match either way.
    return Regex(u"("_qs + numberWordPatternText() + uR"()\s*()"_qs + alternation(words) + u")"_qs + kAfter,
                 kWordFlags | Regex::Global);
  }();
  return re;
}

// Meant for the text before a match; the $ ties the word to the place right in front of it.
const Regex &afterAnd() {
  static const Regex re(uR"((?<![\p{L}\p{M}\p{N}])(?:and|और)\s+$)", kWordFlags);
  return re;
}

const Regex &afterNotOr() {
  static const Regex re(uR"((?<![\p{L}\p{M}\p{N}])(?:not|or|नहीं|या)\s+$)", kWordFlags);
  return re;
}

// The money-word match is left alone after "not"/"or", and after "and" unless it names cents.
bool moneyContextAllows(QStringView before, const QString &moneyWord) {
  if (afterNotOr().test(before)) return false;
  // In "five dollars and twenty cents" the cents must become digits too, so that
  // applyAmountAndCents() can join both parts later.
  if (tables().centCodes(moneyWord).isEmpty() && afterAnd().test(before)) return false;
  return true;
}

// Multiplies only beside a sign of money: a currency symbol before the amount, or a currency word
// or code after the scale. "₹5 lakh" becomes "₹500000.0" and "5 lakh inr" becomes "500000.0 inr",
// while a plain "5 lakh" stays.
QString applyIndian(const QString &text) {
  static const Regex re = [] {
    const WordTables &t = tables();
    const QString l = alternation(keysOf(t.indian));
    const QString c = alternation(keysOf(t.money)) + u"|usd|inr|eur|gbp|jpy|cad|aud|aed|sgd|chf|cny|npr|pkr|bdt|lkr"_qs;
    return Regex(uR"((?:(?<=[$€£¥₹]\s*)|(?=\d+(?:\.\d+)?\s*(?:)"_qs + l + u")"_qs + kAfter + uR"(\s*(?:)"_qs + c +
                     u")"_qs + kAfter + u"))"_qs + kAmount + uR"(\s*()"_qs + l + u")"_qs + kAfter,
                 kWordFlags | Regex::Global);
  }();
  return re.replace(text, [](const RegexMatch &m) {
    const QString word = decomposeNukta(m.captured(2).toLower());
    double factor = 1;
    for (const auto &[k, f] : tables().indian)
      if (k == word) factor = f;
    return doubleText(m.captured(1).toDouble() * factor);
  });
}

QString applyAmountAndCents(const QString &text) {
  static const Regex re(kAmount + uR"(\s*()"_qs + alternation(keysOf(tables().money)) + u")"_qs + kAfter +
                            uR"(\s*(?:(?:and|और)\s+)?)"_qs + kAmount + uR"(\s*()"_qs +
                            alternation(keysOf(tables().cents)) + u")"_qs + kAfter,
                        kWordFlags | Regex::Global);
  return re.replace(text, [](const RegexMatch &m) {
    const QString code = tables().moneyCode(m.captured(2));
    // The cent word must belong to the currency: "5 pounds and 20 pence" is 5 + 20 / 100 and gives
    // "5.2 gbp", but "5 rupees 20 cents" is put back unchanged.
    if (!tables().centCodes(m.captured(4)).contains(code)) return m.captured(0);
    return doubleText(m.captured(1).toDouble() + m.captured(3).toDouble() / 100) + u' ' + code;
  });
}

QString applyCents(const QString &text) {
  static const Regex re(kAmount + uR"(\s*(euro\s+cents?|)"_qs + alternation(keysOf(tables().cents)) + u")"_qs + kAfter,
                        kWordFlags | Regex::Global);
  return re.replace(text, [](const RegexMatch &m) {
    const QString word = m.captured(2).toLower();
    // "euro cents" is matched by the pattern but is no key of the table, so it is told apart by
    // its start. Plain cents take usd: "50 cents" gives "0.5 usd".
    const QString code = word.startsWith(u"euro") ? u"eur"_qs : tables().centCodes(word).value(0);
    return doubleText(m.captured(1).toDouble() / 100) + u' ' + code;
  });
}

// Swaps the informal money words for codes, "20 bucks" to "20 usd", and leaves words such as
// "dollars" and "euros" alone. The amount is copied as text, so its digits stay as typed.
QString applyInformal(const QString &text) {
  static const Regex re(kAmount + uR"(\s*()"_qs + alternation(tables().informal) + u")"_qs + kAfter,
                        kWordFlags | Regex::Global);
  return re.replace(text, [](const RegexMatch &m) {
    return m.captured(1) + u' ' + tables().moneyCode(m.captured(2));
  });
}

}  // namespace

// A nukta letter can be one code unit or a base letter followed by the nukta. Bringing both to the
// second form makes them compare equal. The result can be longer than the input, so offsets into
// one do not fit the other.
QString decomposeNukta(QStringView text) {
  QString out;
  out.reserve(text.size());
  // Ordered by code point from U+0958 on, so the offset picks the base letter: U+095B has offset 3
  // and becomes U+091C plus U+093C.
  static constexpr char16_t kBase[] = {0x0915, 0x0916, 0x0917, 0x091C, 0x0921, 0x0922, 0x092B, 0x092F};
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x0958 && u <= 0x095F) {
      out.append(QChar(kBase[u - 0x0958]));
      out.append(QChar(0x093C));
    } else {
      out.append(c);
    }
  }
  return out;
}

// Adds up words in group until a scale word moves them into total. "two lakh five thousand three
// hundred and four" gives 200000, then 205000, then a group of 304, so 205304. A word or an order
// that does not fit gives nothing, and the callers then do not count the phrase as an amount.
std::optional<qint64> parseNumberWords(QStringView phrase) {
  static const Regex splitter(uR"([\s-]+)");
  enum class Kind { None, Small, Tens, Hundred, Scale };
  const WordTables &t = tables();
  qint64 group = 0;
  qint64 total = 0;
  // Larger than each scale in the table, so the first one passes. Later ones must be smaller,
  // which refuses "five thousand two lakh".
  qint64 lastScale = qint64(1) << 62;
  Kind last = Kind::None;
  for (const QString &raw : splitter.split(decomposeNukta(phrase.toString().toLower()))) {
    if (raw.isEmpty()) continue;
    if (raw == u"and" || raw == u"और") {
      // Allowed after a hundred or a scale, as in "one hundred and five", but not in "twenty and
      // five". last keeps its value, so the next word is judged as if the "and" were not there.
      if (last != Kind::Hundred && last != Kind::Scale) return std::nullopt;
    } else if (auto n = t.numbers.constFind(raw); n != t.numbers.cend()) {
      // A unit may join English tens, 20 + 5. Otherwise the last two digits of the group must
      // still be free, as after "hundred", so "five twenty" is refused.
      if (!(last == Kind::Tens && *n < 10) && group % 100 != 0) return std::nullopt;
      group += *n;
      // Hindi tens are not in kTens and count as Small, so a unit after them is refused; the
      // numbers between have words of their own.
      last = kTens.contains(raw) ? Kind::Tens : Kind::Small;
    } else if (t.hundreds.contains(raw)) {
      // "hundred" at the very start means 100. Right after a scale it has no count and is refused,
      // and so is a second "hundred" in one group.
      if ((group == 0 && last != Kind::None) || group > 99) return std::nullopt;
      group = (group == 0 ? 1 : group) * 100;
      last = Kind::Hundred;
    } else if (auto s = t.scales.constFind(raw); s != t.scales.cend()) {
      // The same rule for a missing count: "thousand" alone is 1000, but "lakh thousand" is
      // refused.
      if ((group == 0 && last != Kind::None) || *s >= lastScale) return std::nullopt;
      total += *s * (group == 0 ? 1 : group);
      group = 0;
      lastScale = *s;
      last = Kind::Scale;
    } else {
      return std::nullopt;
    }
  }
  // A group stays below 10000 and the scales strictly fall, so the sum is far inside the range of
  // qint64.
  return total + group;
}

QString doubleText(double x) {
  QString s = numbertext::shortest(x);
  const double a = std::fabs(x);
  // Marks whole numbers as decimals, 5 as "5.0". Text that already has a point or an exponent
  // stays as it is.
  if (std::isfinite(x) && a >= 1e-6 && a < 1e21 && !s.contains(u'.') && !s.contains(u'e')) s += u".0"_qs;
  return s;
}

namespace {

// A money phrase needs a number word and a money word, each standing alone. Plain ASCII text
// without both is turned away before the pattern runs; other text goes to the pattern, whose
// case rules may fold other letters to ASCII ones.
bool mayHoldMoneyWords(QStringView text) {
  static const QSet<QString> numbers = [] {
    const WordTables &t = tables();
    return QSet<QString>(t.numbers.keyBegin(), t.numbers.keyEnd()) + QSet<QString>(t.hundreds.cbegin(), t.hundreds.cend()) +
           QSet<QString>(t.scales.keyBegin(), t.scales.keyEnd());
  }();
  static const QSet<QString> money = [] {
    QSet<QString> words;
    // The scan below splits words at a dot, so "rs." has to be stored as "rs" to be found.
    for (const auto &[k, code] : tables().money) words.insert(k.endsWith(u'.') ? k.chopped(1) : k);
    for (const auto &[k, codes] : tables().cents) words.insert(k);
    return words;
  }();
  for (const QChar c : text)
    if (c.unicode() >= 0x80) return true;
  bool number = false;
  bool moneyWord = false;
  QString word;
  // Looks up the word gathered so far and empties it. The two flags are kept apart because the
  // words may stand anywhere in the text; the pattern checks their order.
  const auto judge = [&] {
    if (word.isEmpty()) return;
    number = number || numbers.contains(word);
    moneyWord = moneyWord || money.contains(word);
    word.resize(0);  // keeps its buffer for the next word
  };
  for (const QChar c : text) {
    if (c.isLetterOrNumber())
      word.append(c.toLower());
    else
      judge();
  }
  // The last word has no character after it that would have set off the check.
  judge();
  return number && moneyWord;
}

// Every amount rule after the money words reads digits and then one of its words right
// after them ("5lakh", "20 bucks", "50 cents"): plain ASCII text without a digit and such a
// word is turned away before those patterns run.
bool mayHoldAmountWords(QStringView text) {
  static const QSet<QString> words = [] {
    const WordTables &t = tables();
    QSet<QString> out;
    const auto add = [&out](const QString &w) { out.insert(w.endsWith(u'.') ? w.chopped(1) : w); };
    for (const auto &[k, code] : t.money) add(k);
    for (const auto &[k, codes] : t.cents) add(k);
    for (const QString &k : t.informal) add(k);
    for (const auto &[k, factor] : t.indian) add(k);
    return out;
  }();
  bool digit = false;
  for (const QChar c : text) {
    // Non-ASCII text goes straight to the patterns, even before a digit has been seen.
    if (c.unicode() >= 0x80) return true;
    digit = digit || c.isDigit();
  }
  if (!digit) return false;
  QString word;
  // Goes one step past the end with a made-up blank, so a word at the very end is judged too.
  // Digits also end a word here, which finds "lakh" in "5lakh".
  for (qsizetype i = 0; i <= text.size(); ++i) {
    const char16_t c = i < text.size() ? text[i].unicode() : u' ';
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
      word.append(QChar(c).toLower());
      continue;
    }
    if (!word.isEmpty() && words.contains(word)) return true;
    word.resize(0);
  }
  return false;
}

}  // namespace

std::optional<QString> normalizeNumberWords(QStringView text) {
  const QString base = decomposeNukta(text);
  // Most calculation lines hold neither kind of word; the patterns take tens of
  // milliseconds to compile, which the first such line of a note would otherwise wait for.
  QString out = base;
  if (mayHoldMoneyWords(base)) {
    out = moneyWordsPattern().replace(base, [&base](const RegexMatch &m) {
      // Match offsets refer to base, so the context is cut from base and not from the half-built
      // result. A match that is refused here or by the parser is put back unchanged.
      if (!moneyContextAllows(QStringView(base).left(m.capturedStart(0)), m.captured(2))) return m.captured(0);
      const auto n = parseNumberWords(m.captured(1));
      if (!n) return m.captured(0);
      return QString::number(*n) + u' ' + m.captured(2);
    });
  }
  // After the money words, which may have put digits before a word of these rules.
  if (mayHoldAmountWords(out)) {
    // The order matters. Scales go first, so "5 lakh rupees and 50 paise" becomes "500000.0 rupees
    // and 50 paise" and then "500000.5 inr". Pairs must come before single cents, which would
    // otherwise turn the 50 paise into an amount of its own, and before the informal words, since
    // a code such as usd is not a word the pair pattern knows.
    out = applyIndian(out);
    out = applyAmountAndCents(out);
    out = applyCents(out);
    out = applyInformal(out);
  }
  // Compared with base and not with text, so decomposed letters alone do not count as a change. A
  // returned text does carry them in decomposed form.
  if (out == base) return std::nullopt;
  return out;
}

// Stops at the first phrase that normalizeNumberWords() would turn into digits. Amounts already in
// digits, such as "20 bucks", do not count here.
bool hasMoneyWords(QStringView text) {
  if (!mayHoldMoneyWords(text)) return false;
  const QString base = decomposeNukta(text);
  for (const RegexMatch &m : moneyWordsPattern().matchAll(base)) {
    if (moneyContextAllows(QStringView(base).left(m.capturedStart(0)), m.captured(2)) &&
        parseNumberWords(m.captured(1)))
      return true;
  }
  return false;
}

// Compiles patterns ahead of the first real line. The sample has to pass both word scans and reach
// each rule, and its leading "and" takes moneyContextAllows() past the not/or pattern to the and
// pattern, so edits to the text can leave a pattern uncompiled.
void prepareNumberWords() {
  // Reaches every pattern: the money words, their context, and each amount rule.
  (void)normalizeNumberWords(u"and five dollars, 5 lakh inr, 5 dollars and 5 cents, 5 euro cents, 5 bucks");
}

// Drops blanks and comments, then looks for one token that is proof enough. Brackets, commas and
// unknown characters prove nothing by themselves.
bool looksLikeCalculation(QStringView text, const CalcVariableTest &isVariable) {
  QList<CalcToken> tokens;
  for (CalcToken &t : tokenize(text))
    if (t.type != TokenType::Whitespace && t.type != TokenType::Comment && t.type != TokenType::Eof)
      tokens.append(std::move(t));
  if (tokens.isEmpty()) return false;
  // A constant's name alone on a line is taken as plain text unless a variable has that name. Next
  // to other tokens the same word counts as proof in the loop below.
  if (tokens.size() == 1 && tokens[0].type == TokenType::Identifier &&
      calcwords::isConstantWord(tokens[0].text.toLower()) && !isVariable(tokens[0].text))
    return false;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const CalcToken &t = tokens[i];
    switch (t.type) {
    case TokenType::Number:
    case TokenType::CurrencySymbol:
    case TokenType::Operator:
    case TokenType::Percent:
      return true;
    case TokenType::Identifier: {
      const QString lower = t.text.toLower();
      if (calcwords::isAggregateWord(lower) || calcwords::isConstantWord(lower) || calcwords::isDateWord(lower))
        return true;
      // A function name needs an opening bracket as the next token, blanks aside, since the same
      // word may occur in ordinary text.
      if (calcwords::isFunctionName(lower) && i + 1 < tokens.size() && tokens[i + 1].type == TokenType::LParen)
        return true;
      // The variable test gets the word as typed, while the built-in words are compared in lower
      // case.
      if (isVariable(t.text)) return true;
      break;
    }
    default:
      break;
    }
  }
  // Reached when the tokens hold no number, sign or known word, as with "five dollars". The phrase
  // checks read the raw text, comments included.
  return matchesRewritePhrase(text) || hasMoneyWords(text);
}

}  // namespace tuvo
