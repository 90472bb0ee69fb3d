#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text form of recovery keys and generated passphrases: Crockford's base32 in groups
// of four joined by "-", no check symbol. The account's key set-up and unlock screens show
// and read them.
namespace tuvo::crypto {

[[nodiscard]] QString formatRecoveryKey(QByteArrayView bytes);
// Exactly 32 bytes or nothing. Lower case, blanks, line feeds, tabs and missing dashes are
// fine; "O" reads as 0 and "I"/"L" as 1; any other foreign character rejects the text.
[[nodiscard]] std::optional<QByteArray> parseRecoveryKey(QStringView text);

}  // namespace tuvo::crypto
