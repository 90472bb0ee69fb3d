/*
 * Checks the picker's search, opening scope and row text, then the order in which remembered and
 * configured languages are listed. Lists are compared by code or English name, so a failure prints
 * readable strings instead of pointers. The second test works on settings kept in a temporary
 * directory.
 */
#include "voice/view/translate_picker_model.h"

#include "store/json_file_store.h"

#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

QStringList codesOf(const QList<const Language *> &languages) {
  QStringList codes;
  for (const Language *l : languages) codes.append(l->code.toString());
  return codes;
}

TEST(TranslatePicker, SearchFindsNamesNotCodesAndHeadingsOnlyWhileBlank) {
  const QList<const Language *> offered{languageForCode(u"de"), languageForCode(u"ja")};
  const TranslatePickerRows blank = translatePickerRows(offered, u"  "_qs);
  EXPECT_TRUE(blank.headings());
  EXPECT_EQ(codesOf(blank.yours), (QStringList{u"de"_qs, u"ja"_qs}));
  // A blank query lists the whole catalogue, so this number has to follow any language added or
  // removed.
  EXPECT_EQ(blank.all.size(), 117);

  // "Deutsch" is a native name and must find German, in upper case and with outer spaces too.
  struct Case {
    QString query;
    QStringList englishNames;
  } cases[] = {
      {u"esp"_qs, {u"Esperanto"_qs, u"Spanish"_qs}},
      {u"Deutsch"_qs, {u"German"_qs}},
      {u" DEUTSCH "_qs, {u"German"_qs}},
      {u"zh-Hans"_qs, {}},  // codes are not searched
      {u"qqq"_qs, {}},
  };
  for (const Case &c : cases) {
    const TranslatePickerRows rows = translatePickerRows(offered, c.query);
    EXPECT_FALSE(rows.headings()) << c.query.toStdString();
    QStringList names;
    for (const Language *l : rows.all) names.append(l->englishName.toString());
    EXPECT_EQ(names, c.englishNames) << c.query.toStdString();
    EXPECT_EQ(rows.nothingFound(), c.englishNames.isEmpty());
  }
  EXPECT_EQ(languageRowText(*languageForCode(u"en")), u"English"_qs);
  EXPECT_EQ(languageRowText(*languageForCode(u"de")), u"Deutsch · German"_qs);
}

TEST(TranslatePicker, StartScopeAndRecentLanguages) {
  EXPECT_EQ(translatePickerStartScope({TranslateScope::summary, false, {}}), TranslateScope::transcript);
  EXPECT_EQ(translatePickerStartScope({TranslateScope::summary, true, {}}), TranslateScope::summary);

  QTemporaryDir dir;
  JsonFileStore file(u"tuvo-notes.json"_qs, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  waitFor(file.load());
  TranslationSettings recent(file);
  // The second ja moves to the front instead of adding an entry, so ja, de, fr, ja is read back
  // newest first as ja, fr, de.
  for (const char16_t *code : {u"ja", u"de", u"fr", u"ja"}) recent.rememberLanguage(*languageForCode(code));
  EXPECT_EQ(codesOf(recent.recentLanguages()), (QStringList{u"ja"_qs, u"fr"_qs, u"de"_qs}));
  // The person's languages come first; recent ones follow without repeats.
  const QList<const Language *> yours{languageForCode(u"en"), languageForCode(u"fr")};
  // The recent list ja, fr, de loses its fr here, because fr already stands among the person's own
  // languages.
  EXPECT_EQ(codesOf(translationPickerLanguages(yours, recent.recentLanguages())),
            (QStringList{u"en"_qs, u"fr"_qs, u"ja"_qs, u"de"_qs}));
  // iw is the older code for Hebrew; it has to come out as he.
  EXPECT_EQ(codesOf(yourLanguages(QLocale(u"en"_qs), {QLocale(u"iw_IL"_qs)})), (QStringList{u"en"_qs, u"he"_qs}));
}

}  // namespace
}  // namespace tuvo
