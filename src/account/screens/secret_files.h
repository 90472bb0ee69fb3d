#pragma once

// The secrets the account screens hand over: a new passphrase, and the text files a person
// may keep them in.
#include "kit/file_save.h"

#include <QString>

namespace tuvo::accountui {

inline constexpr QStringView kRecoveryKeyFileName = u"tuvo-notes-recovery-key.txt";
inline constexpr QStringView kPassphraseFileName = u"tuvo-notes-passphrase.txt";

// `byteCount` random bytes in the recovery-key text form: 16 give 26 characters in groups of four.
[[nodiscard]] QString generatePassphrase(int byteCount = 16);

// Writes the text to "<path>.part" readable by the owner only, then renames it over the path, so
// a failed write leaves whatever was there. Throws on failure.
void writeSecretFile(const QString &path, const QString &text);

// The save dialog with the one type "Text file", then the secret writer.
[[nodiscard]] FileExportOutcome saveTextFile(SaveFileChooser &chooser, const QString &suggestedName,
                                             const QString &text);

}  // namespace tuvo::accountui
