/*
 * Drives the real picker with keys and clicks, first as a bare widget and then through its dialog.
 * Rows are found by object name, and events are settled after each change so that replaced lists
 * are gone before the next lookup.
 */
#include "voice/view/views/translate_language_picker.h"

#include "testing/voice/await_task.h"
#include "testing/wait_for.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Collects the names of the visible language rows and leaves out the two scope buttons, which
// share the prefix.
QStringList visibleRowKeys(QWidget &picker) {
  QStringList keys;
  for (QAbstractButton *b : picker.findChildren<QAbstractButton *>())
    if (b->isVisible() && b->objectName().startsWith(u"voice-translate-"_qs) && !b->objectName().contains(u"scope"_qs))
      keys.append(b->objectName());
  return keys;
}

bool headingShown(QWidget &picker, const QString &text) {
  for (QLabel *l : picker.findChildren<QLabel *>())
    if (l->isVisible() && l->text() == text) return true;
  return false;
}

TEST(TranslateLanguagePickerView, ListsYoursFirstSearchesNamesAndReturnsThePair) {
  // The palette comes first because the picker already reads its colours while it is being built.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  // The config asks for the summary but has none, so the picker must start on the transcript with
  // the summary button disabled.
  TranslateLanguagePicker picker({TranslateScope::summary, false, {languageForCode(u"de")}});
  picker.resize(360, 480);
  picker.show();
  settleEvents();
  EXPECT_EQ(picker.scope(), TranslateScope::transcript) << "no summary: the transcript";
  EXPECT_FALSE(picker.findChild<QPushButton *>(u"voice-translate-scope-summary"_qs)->isEnabled());
  EXPECT_FALSE(picker.searchField()->hasFocus());
  QAccessibleInterface *search = QAccessible::queryAccessibleInterface(picker.searchField());
  ASSERT_TRUE(search);
  EXPECT_EQ(search->text(QAccessible::Name), u"Search every language"_qs) << "a screen reader names the field";
  EXPECT_TRUE(headingShown(picker, u"Your languages"_qs));
  EXPECT_TRUE(headingShown(picker, u"All languages"_qs));
  const QStringList all = visibleRowKeys(picker);
  EXPECT_EQ(all.first(), u"voice-translate-yours-de"_qs);
  // German is counted twice: one row under the user's languages and one among the 117 of the full
  // list.
  EXPECT_EQ(all.size(), 1 + 117);

  QTest::keyClicks(picker.searchField(), u"esp"_qs);
  settleEvents();
  // The search leaves Esperanto and Spanish, and with the headings gone both carry the prefix of
  // the full list.
  EXPECT_EQ(visibleRowKeys(picker), (QStringList{u"voice-translate-all-eo"_qs, u"voice-translate-all-es"_qs}));
  EXPECT_FALSE(headingShown(picker, u"Your languages"_qs));
  picker.searchField()->setText(u"qqq"_qs);
  settleEvents();
  EXPECT_TRUE(headingShown(picker, u"No language by that name"_qs));
  EXPECT_TRUE(visibleRowKeys(picker).isEmpty());

  // While searching, German is listed only in the full group, so the row is looked up under that
  // prefix.
  picker.searchField()->setText(u"Deutsch"_qs);
  settleEvents();
  QSignalSpy chosen(&picker, &TranslateLanguagePicker::chosen);
  auto *row = picker.findChild<QAbstractButton *>(u"voice-translate-all-de"_qs);
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton);
  ASSERT_EQ(chosen.size(), 1);
  // Compares pointers: the signal must carry the very entry that the lookup returns.
  EXPECT_EQ(chosen[0][0].value<const Language *>(), languageForCode(u"de"));
  EXPECT_EQ(chosen[0][1].value<TranslateScope>(), TranslateScope::transcript);
}

TEST(TranslateLanguagePickerView, TheDialogGivesTheChosenPairWithTheScope) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  QWidget window;
  window.resize(700, 700);
  window.show();
  settleEvents();
  // The coroutine runs up to its wait straight away, so the dialog can be found in the window once
  // events have settled.
  auto picking = showLanguagePicker(&window, {TranslateScope::summary, true, {languageForCode(u"ja")}});
  settleEvents();
  auto *picker = window.findChild<TranslateLanguagePicker *>();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->size(), QSize(360, 480));
  EXPECT_EQ(picker->scope(), TranslateScope::summary);
  // Saves a picture in the working directory for viewing; no check depends on it.
  picker->grab().toImage().save(QDir::current().filePath(u"voice_translate_picker.png"_qs));
  QTest::mouseClick(picker->findChild<QAbstractButton *>(u"voice-translate-yours-ja"_qs), Qt::LeftButton);
  // The click has already stored the pair, and awaiting the task lets the dialog finish closing
  // and deliver it.
  const std::optional<TranslateChoice> choice = testing::awaitTask(std::move(picking));
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->first, languageForCode(u"ja"));
  EXPECT_EQ(choice->second, TranslateScope::summary);
}

}  // namespace
}  // namespace tuvo
