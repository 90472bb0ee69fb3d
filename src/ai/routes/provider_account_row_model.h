#pragma once

// What one outside account's settings row shows, from the account's status and the row's
// own state: the key form, the warning form, a plain row with its buttons, or the on/off
// row of a connected command line. The row widget draws this and sends the actions back.
#include "ai/answers/answer_routes.h"
#include "ai/routes/open_router_client.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// The row's own state; it lives as long as the row is shown.
struct ProviderRowState {
  QString keyText;
  bool editing = false;
  bool checking = false;
  bool rejected = false;
  // The last check got no answer: the form stays open and says so.
  bool unreachable = false;
  // The last key was accepted but the keyring would not keep it.
  bool notKept = false;
};

enum class ProviderRowAction { addKey, replaceKey, getKey, removeKey, checkAgain, save, cancel };

struct ProviderRowButton {
  QString label;
  QString key;  // the widget's object name
  ProviderRowAction action = ProviderRowAction::addKey;
  bool enabled = true;
  bool primary = false;
  friend bool operator==(const ProviderRowButton &, const ProviderRowButton &) = default;
};

struct ProviderRowView {
  enum class Form { keyForm, warning, control, switchRow };
  Form form = Form::control;
  QString title;
  QString text;                      // the status line, the warning, or the form's note
  std::optional<QString> formError;  // the key form's line about the last check
  QList<ProviderRowButton> buttons;
  bool switchOn = false;
};

inline constexpr char16_t kKeyNote[] = u"Kept in your keyring on this computer, never synced";
inline constexpr char16_t kKeyUnreachable[] = u"Couldn't reach OpenRouter. Try again.";
inline constexpr char16_t kKeyNotKept[] = u"Could not keep the key in the keyring. It works until you quit.";
inline constexpr char16_t kKeyRejected[] = u"This key was rejected";
// The fixed start of every OpenRouter key, shown as the field's hint.
inline constexpr char16_t kOpenRouterKeyHint[] = u"sk-or-v1-…";

[[nodiscard]] QString providerRowTitle(TuvoAccountKind kind);
[[nodiscard]] ProviderRowView providerRowView(const ProviderStatus &status, const ProviderRowState &state);
// The row's state after a key check ended (the key field is emptied in every case; an
// unanswered check keeps the form open).
[[nodiscard]] ProviderRowState afterKeyCheck(ProviderRowState state, KeyCheck check);

}  // namespace tuvo
