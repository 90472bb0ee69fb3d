/*
 * Checks the language table, the lookups that turn loose codes, names and locales into its
 * entries, the translate command, the picker lists and the stored recent languages. Expected
 * results are mostly code strings, with "-" for a null language and commas between list entries,
 * so a failed check prints readable codes instead of pointers. The settings tests write a JSON
 * file, load it through a JsonFileStore kept in the fixture and read the settings from that store.
 */
#include "voice/speech/speech_languages.h"

#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QString codeOf(const Language *language) { return language ? language->code.toString() : u"-"_s; }

// An empty list gives an empty string, while a null entry would still show up as "-".
QString codesOf(const QList<const Language *> &languages) {
  QStringList codes;
  for (const Language *language : languages)
    codes << codeOf(language);
  return codes.join(u',');
}

TEST(SpeechLanguages, TableEqualsTheGoldenFile) {
  QFile golden(QStringLiteral(TUVO_SOURCE_DIR) + u"/src/voice/speech/testdata/languages.tsv"_s);
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
  // SkipEmptyParts drops the empty piece after a final newline, which would otherwise count as one
  // more row.
  const QStringList lines = QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const auto table = allLanguages();
  ASSERT_EQ(lines.size(), 117);
  // The sizes are asserted before the loop, because the loop indexes the table by the line number
  // of the golden file.
  ASSERT_EQ(qsizetype(table.size()), lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // Taken by reference, since the lookup below is compared by address: it has to return this
    // very entry. Two rows with the same code would therefore fail on one of them.
    const Language &l = table[size_t(i)];
    EXPECT_EQ(QStringList({l.code.toString(), l.nativeName.toString(), l.englishName.toString()}).join(u'\t'), lines[i]) << "row " << i + 1;
    EXPECT_EQ(languageByExactCode(l.code), &l);
  }
}

// Case, surrounding spaces, "_" or "-" and a region do not matter: "PT-br" is pt. For Chinese a
// script wins over a region, so "zh-hant-CN" is zh-Hant, and a region decides only without one.
// "Chinese" alone fits two entries and gives none. An unknown first part is not rescued by a known
// later one: "xx-pt" gives none.
TEST(SpeechLanguages, LanguageForCode) {
  const struct {
    QString input;
    QString code;
  } cases[] = {
      {u"pt_BR"_s, u"pt"_s},       {u"PT-br"_s, u"pt"_s},     {u"Portuguese"_s, u"pt"_s},
      {u"português"_s, u"pt"_s},   {u"  fr  "_s, u"fr"_s},    {u"zh-TW"_s, u"zh-Hant"_s},
      {u"zh_HK"_s, u"zh-Hant"_s},  {u"zh-Hant"_s, u"zh-Hant"_s}, {u"zh-hant-CN"_s, u"zh-Hant"_s},
      {u"zh"_s, u"zh-Hans"_s},     {u"zh-CN"_s, u"zh-Hans"_s}, {u"cmn"_s, u"zh-Hans"_s},
      {u"cmn-TW"_s, u"zh-Hant"_s}, {u"Chinese"_s, u"-"_s},    {u"iw"_s, u"he"_s},
      {u"in-ID"_s, u"id"_s},       {u"ji"_s, u"yi"_s},        {u"tl"_s, u"fil"_s},
      {u"no"_s, u"nb"_s},          {u"nn"_s, u"nb"_s},        {u""_s, u"-"_s},
      {u"   "_s, u"-"_s},          {u"xx"_s, u"-"_s},         {u"xx-pt"_s, u"-"_s},
      {u"deutsch"_s, u"de"_s},     {u"Chinese (Traditional)"_s, u"zh-Hant"_s}, {u"yue"_s, u"yue"_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(codeOf(languageForCode(c.input)), c.code) << c.input.toStdString();
  // Entries are constants: one language is always the same entry.
  EXPECT_EQ(languageForCode(u"pt"), languageForCode(u"Portuguese"));
}

// A query is trimmed, ignores case and is tried on native and English names, so "deutsch" and
// "GERMAN" both find de. "yue" is a code and finds nothing here, although languageForCode accepts
// it. An empty query lists the whole table.
TEST(SpeechLanguages, SearchMatchesNamesNotCodes) {
  EXPECT_EQ(codesOf(searchLanguages(u"deutsch")), u"de"_s);
  EXPECT_EQ(codesOf(searchLanguages(u"  GERMAN ")), u"de"_s);
  EXPECT_EQ(codesOf(searchLanguages(u"chinese")), u"zh-Hans,zh-Hant"_s);
  EXPECT_EQ(codesOf(searchLanguages(u"yue")), u""_s);
  EXPECT_EQ(searchLanguages(u"").size(), 117);
  EXPECT_EQ(searchLanguages(u"").first()->englishName, u"Afrikaans");
}

TEST(SpeechLanguages, TranslateCommand) {
  const Language *french = languageByExactCode(u"fr");
  EXPECT_EQ(parseTranslateCommand(u"Translate the summary to French"),
            (TranslateCommand{french, TranslateScope::summary}));
  // Outer white space, a final newline included, is ignored, and a code works as well as a name.
  EXPECT_EQ(parseTranslateCommand(u"  Translate the transcript to fr \n"),
            (TranslateCommand{french, TranslateScope::transcript}));
  // Each text breaks one rule: the lower-case first letter, the unknown object "notes", an unknown
  // language, no language, and more text after the language.
  for (const QString &text : {u"translate the summary to French"_s, u"Translate the notes to French"_s,
                              u"Translate the summary to Klingon"_s, u"Translate the summary to "_s,
                              u"Translate the summary to French\nand more"_s})
    EXPECT_FALSE(parseTranslateCommand(text)) << text.toStdString();
  // What the view writes always parses back to the same pair.
  for (const Language &language : allLanguages()) {
    // Two scopes for 117 languages make 234 round trips, so a name that the parser cannot read
    // back shows up here.
    for (TranslateScope scope : {TranslateScope::transcript, TranslateScope::summary})
      EXPECT_EQ(parseTranslateCommand(translationPrompt(scope, language)), (TranslateCommand{&language, scope}))
          << language.code.toString().toStdString();
  }
}

TEST(SpeechLanguages, Locales) {
  EXPECT_EQ(codeOf(languageForLocale(QLocale(u"iw-IL"_s))), u"he"_s);
  EXPECT_EQ(codeOf(languageForLocale(QLocale(u"zh_TW"_s))), u"zh-Hant"_s);
  EXPECT_EQ(codeOf(languageForLocale(QLocale(u"zh_CN"_s))), u"zh-Hans"_s);
  EXPECT_EQ(codeOf(languageForLocale(QLocale(u"pt_BR"_s))), u"pt"_s);
  // The C locale stands for no language, so it maps to none.
  EXPECT_EQ(codeOf(languageForLocale(QLocale::c())), u"-"_s);

  // de_DE and de_AT both become de, which is listed once, and English leads although its locale
  // comes second.
  EXPECT_EQ(codesOf(yourLanguages(std::nullopt, {QLocale(u"de_DE"_s), QLocale(u"en_GB"_s), QLocale(u"de_AT"_s)})),
            u"en,de"_s);
  // A locale passed on its own leads the list. The C locale drops out, nn becomes nb, and English
  // is not added.
  EXPECT_EQ(codesOf(yourLanguages(QLocale(u"fr_FR"_s), {QLocale::c(), QLocale(u"nn_NO"_s)})), u"fr,nb"_s);
  EXPECT_EQ(codesOf(preferredLanguages(QLocale(u"fr_FR"_s), {})), u"fr"_s);
}

TEST(SpeechLanguages, PickerAndSuggestion) {
  const auto lang = [](QStringView code) { return languageByExactCode(code); };
  const QList<const Language *> yours{lang(u"en"), lang(u"de")};
  // Your languages come first, then the recent ones without repeats: de is already there, and ja
  // is left out after five entries.
  EXPECT_EQ(codesOf(translationPickerLanguages(yours, {lang(u"de"), lang(u"fr"), lang(u"es"), lang(u"it"), lang(u"ja")})),
            u"en,de,fr,es,it"_s);

  // A text in a language you do not have is offered in the first of yours. The cases below give
  // none: de-AT counts as de, which is yours, xx is unknown, and an empty list has nothing to
  // offer.
  EXPECT_EQ(codeOf(suggestedTranslationTarget(u"fr", yours)), u"en"_s);
  EXPECT_EQ(codeOf(suggestedTranslationTarget(u"de-AT", yours)), u"-"_s);
  EXPECT_EQ(codeOf(suggestedTranslationTarget(u"xx", yours)), u"-"_s);
  EXPECT_EQ(codeOf(suggestedTranslationTarget(u"fr", {})), u"-"_s);
  EXPECT_EQ(codeOf(suggestedTranslationLanguage(u"fr", yours)), u"en"_s);
  // Both Chinese scripts share the base code "zh".
  EXPECT_EQ(codeOf(suggestedTranslationTarget(u"zh-TW", {lang(u"zh-Hans"), lang(u"en")})), u"-"_s);
}

// Members are destroyed in reverse order, so the store goes first, while the scheduler it was
// given a pointer to and its directory still exist. Keep `file` declared last.
class TranslationSettingsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;

  // Writes the text as the settings file, then loads a new store from it. Each call destroys the
  // store of the call before, so settings returned earlier should not be used after it.
  TranslationSettings open(const QByteArray &text) {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing puts the buffered bytes on disk before the store reads them.
    f.close();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    waitFor(file->load());
    return TranslationSettings(*file);
  }
};

TEST_F(TranslationSettingsTest, ReadsOnlyKnownCodes) {
  // Entries that are not strings or not in the table are skipped, and a bare string in place of
  // the array counts as no languages. The limit of three applies after skipping: in the last case
  // xx takes no place, so es, fr and de remain and it is cut.
  const struct {
    QByteArray stored;
    QString codes;
  } cases[] = {
      {R"({"translate.recentLanguages.v1":["fr","de",3,"xx"]})", u"fr,de"_s},
      {R"({"translate.recentLanguages.v1":"fr"})", u""_s},
      {R"({})", u""_s},
      {R"({"translate.recentLanguages.v1":["es","xx","fr","de","it"]})", u"es,fr,de"_s},
  };
  for (const auto &c : cases)
    EXPECT_EQ(codesOf(open(c.stored).recentLanguages()), c.codes) << c.stored.toStdString();
}

TEST_F(TranslationSettingsTest, RememberMovesToFrontAndKeepsThree) {
  TranslationSettings settings = open(R"({"translate.recentLanguages.v1":["fr","de","es"]})");
  // de moves from second place to the front instead of appearing twice. Adding it afterwards gives
  // four languages, so es, the oldest, falls off.
  settings.rememberLanguage(*languageByExactCode(u"de"));
  EXPECT_EQ(json::encode(file->get(TranslationSettings::kRecentKey)), uR"(["de","fr","es"])"_s);
  settings.rememberLanguage(*languageByExactCode(u"it"));
  EXPECT_EQ(codesOf(settings.recentLanguages()), u"it,de,fr"_s);
  // And it reaches the file.
  waitFor(file->flush());
  QFile f(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains(R"(["it","de","fr"])"));
}

}  // namespace
}  // namespace tuvo
