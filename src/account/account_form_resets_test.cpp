/*
 * Checks the form resets by filling a state with leftovers, running one reset and comparing the
 * result. Cleared fields are compared with a fresh FormTextValue, so a stale selection or
 * composing range fails the test as surely as stale text.
 */
#include "account/account_form_resets.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(AccountFormResetsTest, DefaultSummaryInstructionIsTwoLines) {
  const QString text = defaultSummaryInstruction();
  // The count includes the newline: 65 characters up to and including it, then 107. Any rewording
  // of the instruction must update this number.
  EXPECT_EQ(text.size(), 172);
  EXPECT_EQ(text.count(QLatin1Char('\n')), 1);
  EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Give a title of at most eight words")));
}

TEST(AccountFormResetsTest, RestoreDefaultReplacesTextAndDropsSelection) {
  // Selection and composing range both cover 2 to 9, so leaving either in place would show.
  FormTextValue field{QStringLiteral("Only decisions."), 2, 9, std::make_pair(2, 9)};
  restoreDefaultSummaryInstruction(field);
  EXPECT_EQ(field.text, defaultSummaryInstruction());
  EXPECT_EQ(field.selectionStart, field.selectionEnd);
  EXPECT_FALSE(field.composing.has_value());
  // A second restore must change nothing, caret included.
  const FormTextValue once = field;
  restoreDefaultSummaryInstruction(field);
  EXPECT_EQ(field, once);
}

TEST(AccountFormResetsTest, EveryStepChangeClearsCodeAndNotice) {
  SignInFormState screen;
  screen.applyStep(SignInStep::code);
  // Three typed digits with the last two still composing, so every member differs from its
  // default.
  screen.codeField = FormTextValue{QStringLiteral("123"), 3, 3, std::make_pair(1, 3)};
  // "Send another" keeps the step but still empties the half-typed code.
  screen.applyStep(SignInStep::code);
  EXPECT_EQ(screen.codeField, FormTextValue());
  screen.codeField.assign(QStringLiteral("45"));
  screen.applyStep(SignInStep::email);  // "Start over"
  EXPECT_EQ(screen.step, SignInStep::email);
  EXPECT_EQ(screen.codeField, FormTextValue());

  const QString changed = QStringLiteral("Password changed. Sign in with it.");
  screen.applyStep(SignInStep::password, changed);
  EXPECT_EQ(screen.notice, changed);
  // No notice is passed here, and that alone must remove the one set by the step before.
  screen.applyStep(SignInStep::resetRequest);  // "Forgot password?"
  EXPECT_FALSE(screen.notice.has_value());
}

TEST(AccountFormResetsTest, SwitchingUnlockMethodClearsKeyAndError) {
  UnlockFormState screen;
  screen.keyField.assign(QStringLiteral("wrong passphrase"));
  screen.error = QStringLiteral("That passphrase did not unlock your notes.");
  screen.switchMethod();
  EXPECT_TRUE(screen.useRecoveryKey);
  EXPECT_EQ(screen.keyField, FormTextValue());
  EXPECT_FALSE(screen.error.has_value());
  screen.keyField.assign(QStringLiteral("ABCD-EFGH"));
  // The second switch goes back to the passphrase, which shows that the flag toggles and is not
  // merely set.
  screen.switchMethod();
  EXPECT_FALSE(screen.useRecoveryKey);
  EXPECT_EQ(screen.keyField, FormTextValue());
}

}  // namespace
}  // namespace tuvo
