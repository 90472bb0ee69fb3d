/*
 * Puts form state back to a known point when the default instruction is restored, a sign-in step
 * is applied or the unlock method switches. Text set through assign() leaves the caret at its end,
 * while a cleared field equals a newly made one.
 */
#include "account/account_form_resets.h"

namespace tuvo {

QString defaultSummaryInstruction() {
  return QStringLiteral(
      "Give a title of at most eight words and three to six key points.\n"
      "Each point is one complete sentence stating what was said, decided, or to be done, in the order it came up.");
}

void FormTextValue::assign(const QString &newText) {
  text = newText;
  selectionStart = selectionEnd = static_cast<int>(newText.size());
  composing.reset();
}

void restoreDefaultSummaryInstruction(FormTextValue &field) { field.assign(defaultSummaryInstruction()); }

void SignInFormState::applyStep(SignInStep newStep, std::optional<QString> newNotice) {
  step = newStep;
  // Without a notice from the caller this is nullopt, which erases the earlier one.
  notice = std::move(newNotice);
  codeField.clear();
}

void UnlockFormState::switchMethod() {
  useRecoveryKey = !useRecoveryKey;
  keyField.clear();
  error.reset();
}

}  // namespace tuvo
