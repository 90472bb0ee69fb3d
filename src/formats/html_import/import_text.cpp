/*
 * Cleans and classifies strings taken from imported content; the functions share no state.
 * Placeholder protection looks for U+FFFC in its input, whereas line-end normalisation deletes
 * that character, so text whose placeholders matter must be protected first.
 */
#include "formats/html_import/import_text.h"

#include "core/text/attachment_char.h"
#include "core/text/text.h"

namespace tuvo {

ProtectedPlaceholders protectPlaceholders(const QString &text) {
  ProtectedPlaceholders r;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QChar(kAttachmentChar)) r.positions.append(i);
  }
  const qsizetype n = r.positions.size();
  r.text = text;
  if (n == 0) return r;
  const auto collides = [&](qsizetype base) {
    for (const QChar c : text) {
      if (c.unicode() >= base && c.unicode() < base + n) return true;
    }
    return false;
  };
  // Candidates advance by n, and each is checked against the whole text: with two placeholders and
  // U+E101 already present, base moves from U+E100 to U+E102.
  qsizetype base = 0xE100;
  while (base + 2 * n <= 0xF8FF && collides(base)) base += n;
  // Past the bound the first candidate is taken as it is: the private-use area has
  // run out for this many placeholders.
  if (base + 2 * n > 0xF8FF && base + n > 0xFFFF) base = 0xE100;
  r.base = char16_t(base);
  for (qsizetype k = 0; k < n; ++k) r.text[r.positions[k]] = QChar(char16_t(base + k));
  return r;
}

QString normaliseLineEnds(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += u'\n';
      // Skipping the second half of a pair makes "a\r\n\rb" give two line ends, not three.
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c != QChar(kAttachmentChar)) {
      out += c;
    }
  }
  return out;
}

QString trimCodeText(QStringView text) {
  // Only newlines go at the front, so the first line keeps its indentation: "\n\n  x\n" becomes "
  // x".
  qsizetype start = 0;
  while (start < text.size() && text[start] == u'\n') ++start;
  return text::trimEnd(text.sliced(start));
}

bool isLanguageName(QStringView text) {
  if (text.isEmpty() || text.size() > 49) return false;
  const auto isAsciiLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!isAsciiLetter(text[0])) return false;
  for (const QChar c : text) {
    if (!(isAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'+' || c == u'#' || c == u'.' ||
          c == u'-' || c == u' '))
      return false;
  }
  static const char16_t *const kButtons[] = {u"copy",   u"copy code", u"copied", u"copied!", u"code",    u"edit",
                                             u"run",    u"download",  u"wrap",   u"expand",  u"collapse", u"preview"};
  // "Copy code" is refused here although its characters all passed; "Objective-C" is accepted.
  const QString lower = text.toString().toLower();
  for (const char16_t *b : kButtons) {
    if (lower == QStringView(b)) return false;
  }
  return true;
}

QString codeLanguageAlias(QStringView name) {
  const QString lower = name.trimmed().toString().toLower();
  if (lower == u"c++") return QStringLiteral("cpp");
  if (lower == u"c#") return QStringLiteral("csharp");
  if (lower == u"f#") return QStringLiteral("fsharp");
  if (lower == u"objective-c") return QStringLiteral("objectivec");
  // Other names only get hyphens for blanks: "Visual Basic" becomes "visual-basic".
  QString out = lower;
  out.replace(u' ', u'-');
  return out;
}

}  // namespace tuvo
