#pragma once

#include "attachments/translate_scope.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <utility>

namespace tuvo {

class JsonFileStore;

// One entry of the fixed speech-language table. Entries are constants: two uses of one
// language are the same entry, so pointers compare by identity.
struct Language {
  QStringView code;  // a language tag such as "pt" or "zh-Hant"
  QStringView nativeName;
  QStringView englishName;
};

// The 117 entries, in table order (by English name).
[[nodiscard]] std::span<const Language> allLanguages();

// A code, locale tag ("pt_BR"), English or native name; old codes are folded ("iw" is
// Hebrew) and Chinese is split by script. Null when nothing matches.
[[nodiscard]] const Language *languageForCode(QStringView text);
[[nodiscard]] const Language *languageByExactCode(QStringView code);
// Entries whose native or English name contains the query, in table order; codes are not
// searched. An empty query gives the whole table.
[[nodiscard]] QList<const Language *> searchLanguages(QStringView query);

// The tag a locale stands for, "language[-Script][-REGION]", with retired region codes
// replaced; empty for a locale without a language.
[[nodiscard]] QString localeLanguageTag(const QLocale &locale);
[[nodiscard]] const Language *languageForLocale(const QLocale &locale);
// The application's locale (English when it has none) then the system's preferred locales,
// each entry once, locales without an entry skipped.
[[nodiscard]] QList<const Language *> yourLanguages(const std::optional<QLocale> &appLocale,
                                                    const QList<QLocale> &systemLocales);
// The same list under the name other screens know it by.
[[nodiscard]] inline QList<const Language *> preferredLanguages(const std::optional<QLocale> &appLocale,
                                                                const QList<QLocale> &systemLocales) {
  return yourLanguages(appLocale, systemLocales);
}
// Your languages, then the first 3 recent ones not already listed.
[[nodiscard]] QList<const Language *> translationPickerLanguages(const QList<const Language *> &yours,
                                                                 const QList<const Language *> &recent);
// The first of your languages, unless the transcript is already in one of them (same base
// code) or its language is unknown.
[[nodiscard]] const Language *suggestedTranslationTarget(QStringView transcriptLanguage,
                                                         const QList<const Language *> &yours);
// The same suggestion under the name the voice note view knows it by.
[[nodiscard]] inline const Language *suggestedTranslationLanguage(QStringView transcriptLanguage,
                                                                  const QList<const Language *> &yours) {
  return suggestedTranslationTarget(transcriptLanguage, yours);
}

struct TranslateCommand {
  const Language *language = nullptr;
  TranslateScope scope = TranslateScope::transcript;
  friend bool operator==(const TranslateCommand &, const TranslateCommand &) = default;
};
// "Translate the <summary|transcript> to <language>", exactly as translationPrompt writes it.
[[nodiscard]] std::optional<TranslateCommand> parseTranslateCommand(QStringView text);
[[nodiscard]] QString translationPrompt(TranslateScope scope, const Language &language);

// The recently chosen translation targets, most recent first, in the settings file.
class TranslationSettings {
public:
  static constexpr qsizetype kMaxRecent = 3;
  static constexpr QStringView kRecentKey = u"translate.recentLanguages.v1";

  explicit TranslationSettings(JsonFileStore &store) : m_store(store) {}

  [[nodiscard]] QList<const Language *> recentLanguages() const;
  // Moves the language to the front and writes the list at once.
  void rememberLanguage(const Language &language);

private:
  JsonFileStore &m_store;
};

}  // namespace tuvo
