/*
 * Resolves codes, names and locales to entries of one constant table, and builds language lists
 * and translation commands from those entries. Results are pointers into the table, so equality
 * and duplicate checks compare addresses. Locales, transcript languages, typed commands and stored
 * settings all pass through the same lenient lookup, which returns null for an unknown language;
 * callers drop such entries or give no result. Recent translation targets are stored as codes and
 * resolved again on reading.
 */
#include "voice/speech/speech_languages.h"

#include "core/json/json_value.h"
#include "core/regex/regex.h"
#include "store/json_file_store.h"

#include <array>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The row order is what searches and the full list return. The size must change with the rows: too
// many do not compile, while too few leave blank entries at the end.
constexpr std::array<Language, 117> kSpeechLanguages{{
    {u"af", u"Afrikaans", u"Afrikaans"},
    {u"sq", u"Shqip", u"Albanian"},
    {u"am", u"አማርኛ", u"Amharic"},
    {u"ar", u"العربية", u"Arabic"},
    {u"hy", u"Հայերեն", u"Armenian"},
    {u"as", u"অসমীয়া", u"Assamese"},
    {u"az", u"Azərbaycan", u"Azerbaijani"},
    {u"eu", u"Euskara", u"Basque"},
    {u"be", u"Беларуская", u"Belarusian"},
    {u"bn", u"বাংলা", u"Bengali"},
    {u"bho", u"भोजपुरी", u"Bhojpuri"},
    {u"bs", u"Bosanski", u"Bosnian"},
    {u"bg", u"Български", u"Bulgarian"},
    {u"my", u"မြန်မာ", u"Burmese"},
    {u"yue", u"粵語", u"Cantonese"},
    {u"ca", u"Català", u"Catalan"},
    {u"ceb", u"Cebuano", u"Cebuano"},
    {u"zh-Hans", u"简体中文", u"Chinese (Simplified)"},
    {u"zh-Hant", u"繁體中文", u"Chinese (Traditional)"},
    {u"co", u"Corsu", u"Corsican"},
    {u"hr", u"Hrvatski", u"Croatian"},
    {u"cs", u"Čeština", u"Czech"},
    {u"da", u"Dansk", u"Danish"},
    {u"nl", u"Nederlands", u"Dutch"},
    {u"en", u"English", u"English"},
    {u"eo", u"Esperanto", u"Esperanto"},
    {u"et", u"Eesti", u"Estonian"},
    {u"fil", u"Filipino", u"Filipino"},
    {u"fi", u"Suomi", u"Finnish"},
    {u"fr", u"Français", u"French"},
    {u"gl", u"Galego", u"Galician"},
    {u"ka", u"ქართული", u"Georgian"},
    {u"de", u"Deutsch", u"German"},
    {u"el", u"Ελληνικά", u"Greek"},
    {u"gu", u"ગુજરાતી", u"Gujarati"},
    {u"ht", u"Kreyòl ayisyen", u"Haitian Creole"},
    {u"ha", u"Hausa", u"Hausa"},
    {u"haw", u"ʻŌlelo Hawaiʻi", u"Hawaiian"},
    {u"he", u"עברית", u"Hebrew"},
    {u"hi", u"हिन्दी", u"Hindi"},
    {u"hmn", u"Hmoob", u"Hmong"},
    {u"hu", u"Magyar", u"Hungarian"},
    {u"is", u"Íslenska", u"Icelandic"},
    {u"ig", u"Igbo", u"Igbo"},
    {u"id", u"Bahasa Indonesia", u"Indonesian"},
    {u"ga", u"Gaeilge", u"Irish"},
    {u"it", u"Italiano", u"Italian"},
    {u"ja", u"日本語", u"Japanese"},
    {u"jv", u"Basa Jawa", u"Javanese"},
    {u"kn", u"ಕನ್ನಡ", u"Kannada"},
    {u"kk", u"Қазақ тілі", u"Kazakh"},
    {u"km", u"ខ្មែរ", u"Khmer"},
    {u"rw", u"Kinyarwanda", u"Kinyarwanda"},
    {u"kok", u"कोंकणी", u"Konkani"},
    {u"ko", u"한국어", u"Korean"},
    {u"ku", u"Kurdî", u"Kurdish"},
    {u"ky", u"Кыргызча", u"Kyrgyz"},
    {u"lo", u"ລາວ", u"Lao"},
    {u"la", u"Latina", u"Latin"},
    {u"lv", u"Latviešu", u"Latvian"},
    {u"lt", u"Lietuvių", u"Lithuanian"},
    {u"lb", u"Lëtzebuergesch", u"Luxembourgish"},
    {u"mk", u"Македонски", u"Macedonian"},
    {u"mai", u"मैथिली", u"Maithili"},
    {u"mg", u"Malagasy", u"Malagasy"},
    {u"ms", u"Bahasa Melayu", u"Malay"},
    {u"ml", u"മലയാളം", u"Malayalam"},
    {u"mt", u"Malti", u"Maltese"},
    {u"mi", u"Māori", u"Māori"},
    {u"mr", u"मराठी", u"Marathi"},
    {u"mn", u"Монгол", u"Mongolian"},
    {u"ne", u"नेपाली", u"Nepali"},
    {u"nb", u"Norsk", u"Norwegian"},
    {u"ny", u"Chichewa", u"Nyanja"},
    {u"or", u"ଓଡ଼ିଆ", u"Odia"},
    {u"ps", u"پښتو", u"Pashto"},
    {u"fa", u"فارسی", u"Persian"},
    {u"pl", u"Polski", u"Polish"},
    {u"pt", u"Português", u"Portuguese"},
    {u"pa", u"ਪੰਜਾਬੀ", u"Punjabi"},
    {u"ro", u"Română", u"Romanian"},
    {u"ru", u"Русский", u"Russian"},
    {u"sm", u"Gagana Samoa", u"Samoan"},
    {u"sa", u"संस्कृतम्", u"Sanskrit"},
    {u"gd", u"Gàidhlig", u"Scottish Gaelic"},
    {u"sr", u"Српски", u"Serbian"},
    {u"st", u"Sesotho", u"Sesotho"},
    {u"sn", u"chiShona", u"Shona"},
    {u"sd", u"سنڌي", u"Sindhi"},
    {u"si", u"සිංහල", u"Sinhala"},
    {u"sk", u"Slovenčina", u"Slovak"},
    {u"sl", u"Slovenščina", u"Slovenian"},
    {u"so", u"Soomaali", u"Somali"},
    {u"es", u"Español", u"Spanish"},
    {u"su", u"Basa Sunda", u"Sundanese"},
    {u"sw", u"Kiswahili", u"Swahili"},
    {u"sv", u"Svenska", u"Swedish"},
    {u"tg", u"Тоҷикӣ", u"Tajik"},
    {u"ta", u"தமிழ்", u"Tamil"},
    {u"tt", u"Татар", u"Tatar"},
    {u"te", u"తెలుగు", u"Telugu"},
    {u"th", u"ไทย", u"Thai"},
    {u"bo", u"བོད་ཡིག", u"Tibetan"},
    {u"ti", u"ትግርኛ", u"Tigrinya"},
    {u"tr", u"Türkçe", u"Turkish"},
    {u"tk", u"Türkmen", u"Turkmen"},
    {u"uk", u"Українська", u"Ukrainian"},
    {u"ur", u"اردو", u"Urdu"},
    {u"ug", u"ئۇيغۇرچە", u"Uyghur"},
    {u"uz", u"Oʻzbek", u"Uzbek"},
    {u"vi", u"Tiếng Việt", u"Vietnamese"},
    {u"cy", u"Cymraeg", u"Welsh"},
    {u"fy", u"Frysk", u"Western Frisian"},
    {u"xh", u"isiXhosa", u"Xhosa"},
    {u"yi", u"ייִדיש", u"Yiddish"},
    {u"yo", u"Yorùbá", u"Yoruba"},
    {u"zu", u"isiZulu", u"Zulu"},
}};

// Retired or alternative language codes and the table code they stand for.
constexpr std::array<std::pair<QStringView, QStringView>, 7> kFoldedLanguageCodes{{
    {u"iw", u"he"}, {u"in", u"id"}, {u"ji", u"yi"}, {u"tl", u"fil"},
    {u"no", u"nb"}, {u"nn", u"nb"}, {u"cmn", u"zh"},
}};

// Compared with the upper-case region codes Qt returns. This affects the tag only: the lookup
// looks at regions just to choose between the two Chinese entries.
constexpr std::array<std::pair<QStringView, QStringView>, 6> kRetiredRegionCodes{{
    {u"BU", u"MM"}, {u"DD", u"DE"}, {u"FX", u"FR"}, {u"TP", u"TL"}, {u"YD", u"YE"}, {u"ZR", u"CD"},
}};

// Expects lower-case input. "hant" is the script itself; the others are the regions Taiwan, Hong
// Kong and Macau, where a tag often leaves the script out.
bool isTraditionalChinesePart(QStringView part) {
  return part == u"hant" || part == u"tw" || part == u"hk" || part == u"mo";
}

}  // namespace

std::span<const Language> allLanguages() { return kSpeechLanguages; }

// Case matters and nothing is folded here: "EN" and "zh" both give null, since the table holds
// "en" and, for Chinese, only the two script entries.
const Language *languageByExactCode(QStringView code) {
  for (const Language &language : kSpeechLanguages) {
    if (language.code == code)
      return &language;
  }
  return nullptr;
}

const Language *languageForCode(QStringView text) {
  // Lower case and hyphens give one form for all later comparisons. " PT_br " becomes "pt-br",
  // matches no entry whole, is split into "pt" and "br", and ends as Portuguese through its base.
  // The string must outlive the views that are split from it below.
  QString key = text.trimmed().toString().toLower();
  key.replace(u'_', u'-');
  if (key.isEmpty())
    return nullptr;
  // The whole text is tried before any splitting, so full names and codes with a script, such as
  // "zh-hant", are found directly.
  for (const Language &language : kSpeechLanguages) {
    if (key == language.code.toString().toLower() || key == language.englishName.toString().toLower() ||
        key == language.nativeName.toString().toLower())
      return &language;
  }
  const QList<QStringView> parts = QStringView(key).split(u'-');
  QStringView base = parts.first();
  for (const auto &[from, to] : kFoldedLanguageCodes) {
    if (base == from) {
      base = to;
      break;
    }
  }
  // Must follow the folding, because "cmn" becomes "zh" there, and "zh" has no entry of its own.
  // "zh-TW" gives Traditional; "zh-CN" and plain "zh" give Simplified.
  if (base == u"zh") {
    for (qsizetype i = 1; i < parts.size(); ++i) {
      if (isTraditionalChinesePart(parts[i]))
        return languageByExactCode(u"zh-Hant");
    }
    return languageByExactCode(u"zh-Hans");
  }
  // Script and region are dropped for other languages, so "sr-Latn-RS" gives Serbian. An unknown
  // base gives null.
  return languageByExactCode(base);
}

QList<const Language *> searchLanguages(QStringView query) {
  const QString needle = query.trimmed().toString().toLower();
  QList<const Language *> found;
  for (const Language &language : kSpeechLanguages) {
    if (needle.isEmpty() || language.nativeName.toString().toLower().contains(needle) ||
        language.englishName.toString().toLower().contains(needle))
      found.append(&language);
  }
  return found;
}

QString localeLanguageTag(const QLocale &locale) {
  // Neither the C locale nor "any language" names a language, and the empty tag makes the later
  // lookup return null.
  if (locale.language() == QLocale::AnyLanguage || locale.language() == QLocale::C)
    return {};
  // Qt already replaces retired language codes ("iw" reads as Hebrew) when it parses a name.
  QStringList parts{QLocale::languageToCode(locale.language())};
  // Qt fills in a likely script when it parses a name, so "pt_BR" usually comes out as
  // "pt-Latn-BR"; the lookup copes because it falls back to the base code.
  if (locale.script() != QLocale::AnyScript)
    parts.append(QLocale::scriptToCode(locale.script()));
  if (locale.territory() != QLocale::AnyTerritory) {
    QString region = QLocale::territoryToCode(locale.territory());
    // No replacement is itself a retired code, so going on after a match cannot change the region
    // twice.
    for (const auto &[from, to] : kRetiredRegionCodes) {
      if (region == from)
        region = to.toString();
    }
    parts.append(region);
  }
  return parts.join(u'-');
}

const Language *languageForLocale(const QLocale &locale) { return languageForCode(localeLanguageTag(locale)); }

QList<const Language *> yourLanguages(const std::optional<QLocale> &appLocale, const QList<QLocale> &systemLocales) {
  QList<const Language *> languages;
  // Drops nulls and repeats, so the callers below need no checks. An application in pt_BR on a
  // system listing pt_PT and en_US gives Portuguese, then English.
  const auto add = [&languages](const Language *language) {
    if (language && !languages.contains(language))
      languages.append(language);
  };
  // English stands in only when no application locale is set. A locale that is set but has no
  // entry adds nothing, so the list can end up empty.
  add(appLocale ? languageForLocale(*appLocale) : languageByExactCode(u"en"));
  for (const QLocale &locale : systemLocales)
    add(languageForLocale(locale));
  return languages;
}

QList<const Language *> translationPickerLanguages(const QList<const Language *> &yours,
                                                   const QList<const Language *> &recent) {
  QList<const Language *> languages = yours;
  // Counts only the languages actually appended, so a recent one that is already listed does not
  // use up a place. English as your language with recent English, German, French, Spanish and
  // Italian gives English, German, French and Spanish.
  qsizetype added = 0;
  for (const Language *language : recent) {
    if (added == TranslationSettings::kMaxRecent)
      break;
    if (language && !languages.contains(language)) {
      languages.append(language);
      ++added;
    }
  }
  return languages;
}

const Language *suggestedTranslationTarget(QStringView transcriptLanguage, const QList<const Language *> &yours) {
  const Language *spoken = languageForCode(transcriptLanguage);
  if (!spoken || yours.isEmpty())
    return nullptr;
  // Compares without the script, so a Simplified Chinese transcript yields no suggestion for
  // someone who lists Traditional Chinese.
  const auto baseCode = [](const Language *language) { return language->code.split(u'-').first(); };
  for (const Language *language : yours) {
    if (baseCode(language) == baseCode(spoken))
      return nullptr;
  }
  return yours.first();
}

std::optional<TranslateCommand> parseTranslateCommand(QStringView text) {
  static const Regex kCommand(u"^Translate the (summary|transcript) to (.+)$"_s);
  const RegexMatch match = kCommand.match(text.trimmed().toString());
  if (!match.hasMatch())
    return std::nullopt;
  // Accepts whatever the lookup accepts, so a code such as "de" works as well as "German". An
  // unknown language makes the whole text no command.
  const Language *language = languageForCode(match.captured(2));
  if (!language)
    return std::nullopt;
  // The pattern admits just two words here, so anything other than "summary" is "transcript".
  return TranslateCommand{language,
                          match.captured(1) == u"summary" ? TranslateScope::summary : TranslateScope::transcript};
}

// Uses the English name because the lookup recognises it, which lets parseTranslateCommand get
// back to the same entry. A change to this wording must be made in the pattern there too.
QString translationPrompt(TranslateScope scope, const Language &language) {
  return u"Translate the "_s + translateScopeName(scope) + u" to "_s + language.englishName.toString();
}

QList<const Language *> TranslationSettings::recentLanguages() const {
  QList<const Language *> languages;
  // A missing or malformed value counts as an empty list, not an error.
  const json::Value stored = m_store.get(kRecentKey);
  if (!stored.isArray())
    return languages;
  for (const json::Value &entry : stored.toArray()) {
    // The limit counts resolved languages, so entries that are not strings or not known are passed
    // over without taking a place.
    if (languages.size() == kMaxRecent)
      break;
    if (!entry.isString())
      continue;
    if (const Language *language = languageForCode(entry.stringView()))
      languages.append(language);
  }
  return languages;
}

void TranslationSettings::rememberLanguage(const Language &language) {
  // The new choice goes first and the old list follows without it, up to the limit. With German,
  // French and Spanish stored, choosing French gives French, German, Spanish; choosing Italian
  // gives Italian, German, French, and Spanish drops out.
  json::Array codes{json::Value(language.code.toString())};
  for (const Language *recent : recentLanguages()) {
    if (codes.size() == kMaxRecent)
      break;
    if (recent->code != language.code)
      codes.append(json::Value(recent->code.toString()));
  }
  m_store.putNow(kRecentKey.toString(), json::Value(std::move(codes)));
}

}  // namespace tuvo
