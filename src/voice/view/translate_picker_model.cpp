/*
 * Gives the translation picker its opening scope, its language lists and its row text through
 * plain functions that keep no state.
 */
#include "voice/view/translate_picker_model.h"

namespace tuvo {

TranslateScope translatePickerStartScope(const TranslatePickerConfig &config) {
  return config.hasSummary ? config.defaultScope : TranslateScope::transcript;
}

TranslatePickerRows translatePickerRows(const QList<const Language *> &offered, const QString &fieldText) {
  TranslatePickerRows rows;
  const QString query = fieldText.trimmed();
  // A field holding only spaces trims to empty, so it still counts as blank.
  if (query.isEmpty()) rows.yours = offered;
  rows.all = searchLanguages(query);
  return rows;
}

QString languageRowText(const Language &language) {
  if (language.englishName == language.nativeName) return language.nativeName.toString();
  return language.nativeName.toString() + QStringLiteral(" · ") + language.englishName.toString();
}

}  // namespace tuvo
