#pragma once

// What the language picker of a recording's translation lists: the person's languages first
// while the search is blank, then every language or the ones the search finds.
#include "voice/speech/speech_languages.h"

#include <QList>
#include <QString>

namespace tuvo {

struct TranslatePickerConfig {
  TranslateScope defaultScope = TranslateScope::transcript;
  bool hasSummary = false;
  QList<const Language *> offered;  // "Your languages"
};

// The scope the picker opens on: never the summary of a recording without one.
[[nodiscard]] TranslateScope translatePickerStartScope(const TranslatePickerConfig &config);

struct TranslatePickerRows {
  QList<const Language *> yours;  // only while the search is blank
  QList<const Language *> all;
  [[nodiscard]] bool headings() const { return !yours.isEmpty(); }
  [[nodiscard]] bool nothingFound() const { return all.isEmpty(); }
};
[[nodiscard]] TranslatePickerRows translatePickerRows(const QList<const Language *> &offered, const QString &fieldText);

// A row's text: the native name, then " · " and the English name when it differs.
[[nodiscard]] QString languageRowText(const Language &language);

}  // namespace tuvo
