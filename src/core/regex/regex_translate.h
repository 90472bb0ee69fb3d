#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

// Rewrites an ECMAScript pattern into ICU regex syntax with the ECMAScript meaning.
// Every literal and class is emitted explicitly (classes as resolved code-point sets),
// so ICU's own readings of \s, \d, \w, \b, ".", "^", "$" and of case folding never apply.
namespace tuvo::regex_detail {

struct TranslateOptions {
  bool ignoreCase = false;
  bool multiline = false;
  bool dotAll = false;
  bool unicode = false;
};

struct Translation {
  QString pattern;  // ICU syntax
  int captureCount = 0;
  QList<int> icuGroups;  // ICU's number of each source group (index 0 unused)
  QList<std::pair<QString, int>> groupNames;
  QString error;  // empty when the source is a valid pattern
};

// ICU needs look-behind of bounded length: an unbounded quantifier inside a look-behind
// ("*", "+", "{n,}") may repeat at most this many times beyond its minimum.
inline constexpr int kLookBehindSlack = 64;

[[nodiscard]] Translation translate(QStringView pattern, TranslateOptions options);

}  // namespace tuvo::regex_detail
