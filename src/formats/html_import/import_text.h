#pragma once

#include <QList>
#include <QString>

#include <optional>

// Small text helpers of the import and clipboard code.
namespace tuvo {

// Each U+FFFC replaced by its own private-use character base + k, k its number in text
// order, with base chosen so that none of them otherwise occurs in the text. The text
// keeps its length and every offset.
struct ProtectedPlaceholders {
  QString text;
  QList<qsizetype> positions;
  char16_t base = 0xE100;
};
[[nodiscard]] ProtectedPlaceholders protectPlaceholders(const QString &text);

// "\r\n" and "\r" as "\n"; every U+FFFC removed.
[[nodiscard]] QString normaliseLineEnds(QStringView text);

// Without leading "\n" characters and trailing white space.
[[nodiscard]] QString trimCodeText(QStringView text);

// A caption that may name a code language ("Python"), not a button label ("Copy code").
[[nodiscard]] bool isLanguageName(QStringView text);
// The canonical id of a language name or alias ("C++" → "cpp").
[[nodiscard]] QString codeLanguageAlias(QStringView name);

}  // namespace tuvo
