#pragma once

#include <QString>

#include <cstddef>
#include <utility>

namespace tuvo {

// A text as a hash key. Variable names, labels and words are mostly shorter than 8 characters,
// and Qt's own hash of a text that short takes some 200 ns on processors where its short path
// stalls (25 times its cost for a longer text), which a sheet pays several times a line.
struct TextKey {
  QString text;

  TextKey() = default;
  TextKey(const QString &t) : text(t) {}        // NOLINT: stands for its text
  TextKey(QString &&t) : text(std::move(t)) {}  // NOLINT
  bool operator==(const TextKey &other) const { return text == other.text; }
};

[[nodiscard]] size_t qHash(const TextKey &key, size_t seed = 0);

}  // namespace tuvo
