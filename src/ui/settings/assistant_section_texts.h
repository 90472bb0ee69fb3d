#pragma once

// The texts of the "Voice & AI" section's assistant groups, which the rows and the search share.
#include "ai/model_option.h"
#include "platform/desktop/key_combo.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

inline constexpr char16_t kAccountsGroupNote[] =
    u"Models from a plan or key you already have. Hidden notes never go to them";

// "Answers from your notes in a panel beside the page", then ". Ctrl+J opens it" while the key is bound.
[[nodiscard]] QString assistantSubtitle(const std::optional<KeyCombo> &binding);
// Where clearing reaches: every device while chats sync, else this computer.
[[nodiscard]] QString clearHistorySubtitle(bool syncsAcrossDevices);
// The confirmation's sentences; the recaps are named only when a chat is tied to one.
[[nodiscard]] QString clearHistoryQuestion(bool syncsAcrossDevices, bool anyRecap);
// What the settings search finds an account's row by.
[[nodiscard]] QStringList accountSearchWords(TuvoAccountKind kind);
// The accounts in the order their rows stand.
[[nodiscard]] int accountRowOrder(TuvoAccountKind kind);

}  // namespace tuvo
