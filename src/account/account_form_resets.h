#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace tuvo {

// The default instructions for summaries of recordings, used wherever none are stored.
[[nodiscard]] QString defaultSummaryInstruction();

// The state of one text field of a form, as far as the resets touch it.
struct FormTextValue {
  QString text;
  int selectionStart = 0;
  int selectionEnd = 0;
  std::optional<std::pair<int, int>> composing;

  // Plain assignment: the earlier selection and composing range go, the caret ends up after the text.
  void assign(const QString &newText);
  // Empty text, caret at the start, no composing range.
  void clear() { *this = FormTextValue(); }
  friend bool operator==(const FormTextValue &, const FormTextValue &) = default;
};

// "Restore default" of the summary instructions dialog: fills the field, stores nothing.
void restoreDefaultSummaryInstruction(FormTextValue &field);

enum class SignInStep { email, password, code, resetRequest, resetCode };

struct SignInFormState {
  SignInStep step = SignInStep::email;
  std::optional<QString> notice;
  FormTextValue codeField;

  // Every step change drops the earlier notice and a half-typed code.
  void applyStep(SignInStep newStep, std::optional<QString> newNotice = std::nullopt);
};

struct UnlockFormState {
  bool useRecoveryKey = false;
  FormTextValue keyField;
  std::optional<QString> error;

  // A key typed for one method means nothing to the other, and the last error was about it.
  void switchMethod();
};

}  // namespace tuvo
