#pragma once

#include <QString>

namespace tuvo {

class Regex;

// Shared markdown patterns, compiled once on first use.
struct MarkdownPatterns {
  // Detection signals of looksLikeMarkdown.
  static const Regex &fence();           // decisive
  static const Regex &tableDelimiter();  // decisive
  static const Regex &image();           // decisive
  static const Regex &heading();
  static const Regex &listItem();
  static const Regex &quote();
  static const Regex &strong();
  static const Regex &link();
  static const Regex &codeSpan();
  static const Regex &mathMarker();
  // The prefix a pasted line brings along (indent, quotes, marker, checkbox, heading).
  static const Regex &pastedLinePrefix();
  static const Regex &bareAddress();
  static const Regex &pastedFence();
};

// The answers of image(), link() and tableDelimiter() in one pass over the text. Those
// patterns, tried from every start, take time quadratic in a long line of "[" or a long run of
// blank lines; these scanners give the same results in linear time.
namespace markdown_scan {
[[nodiscard]] bool hasImage(QStringView text);
// Successive non-overlapping matches, as a global match finds them, counted up to `max`.
[[nodiscard]] int countLinks(QStringView text, int max);
[[nodiscard]] bool hasTableDelimiterRow(QStringView text);
}  // namespace markdown_scan

// Whether a pasted plain text reads as markdown: a decisive signal, or weighted signals
// adding up to 3 or more. Only the first 200000 characters are read.
[[nodiscard]] bool looksLikeMarkdown(QStringView text);

}  // namespace tuvo
