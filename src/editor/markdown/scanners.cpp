/*
 * Recognises pieces of Markdown and HTML syntax at a given position, and maps flattened inline
 * text back to source offsets. Most scanners take a view and a start index and return the index
 * just past the construct, or -1 when it does not match; link destinations and titles return a
 * Scanned that also carries the decoded value, made by unescapeString with the help of scanEntity.
 * Searches that could run to the end of the text note their failures in memos the caller passes
 * in. InlineSource is filled by its append methods, then trimmed, then asked for positions through
 * findSource.
 */
#include "editor/markdown/html_entities.h"
#include "editor/markdown/parser_support.h"
#include "editor/markdown/unit_scan.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <QChar>

namespace tuvo::markdown::detail {
namespace {

// The size check comes first because mid() clips at the end of the view.
bool startsWithCi(QStringView s, qsizetype pos, QStringView word) {
  if (pos + word.size() > s.size()) return false;
  return s.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool isTagWhitespace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x0B || c == 0x0C; }

// Tag name: [A-Za-z][A-Za-z0-9-]*
qsizetype scanTagName(QStringView s, qsizetype p) {
  // A result of -1 means no letter at p, so callers must test it before using it as an index.
  if (p >= s.size() || !isAsciiAlpha(s[p].unicode())) return -1;
  ++p;
  while (p < s.size() && (isAsciiAlnum(s[p].unicode()) || s[p] == u'-')) ++p;
  return p;
}

qsizetype skipTagWhitespace(QStringView s, qsizetype p) {
  while (p < s.size() && isTagWhitespace(s[p].unicode())) ++p;
  return p;
}

// Expects pos at the "<", which it does not check itself. Attributes are read in a loop until no
// whitespace followed by a name start is left; then an optional "/" and a required ">" finish the
// tag.
qsizetype scanOpenTag(QStringView s, qsizetype pos) {
  qsizetype p = scanTagName(s, pos + 1);
  if (p < 0) return -1;
  for (;;) {
    const qsizetype ws = skipTagWhitespace(s, p);
    // An attribute needs whitespace before it. In `<a b="1"c>` the scan stops right after the
    // closing quote with ws equal to p, so the loop ends and the missing ">" makes the tag fail.
    if (ws < s.size() && ws > p) {
      const char16_t c = s[ws].unicode();
      if (isAsciiAlpha(c) || c == u'_' || c == u':') {
        qsizetype q = ws + 1;
        while (q < s.size() && (isAsciiAlnum(s[q].unicode()) || s[q] == u':' || s[q] == u'.' || s[q] == u'_' || s[q] == u'-')) ++q;
        // p stays right after the name, not after the whitespace that was skipped to look for "=".
        // For `<a b c>` the next round therefore still sees the space before c and accepts it as
        // an attribute.
        p = q;
        // optional value
        const qsizetype eq = skipTagWhitespace(s, q);
        if (eq < s.size() && s[eq] == u'=') {
          qsizetype v = skipTagWhitespace(s, eq + 1);
          if (v >= s.size()) return -1;
          const char16_t quote = s[v].unicode();
          if (quote == u'"' || quote == u'\'') {
            // A quoted value has no escapes and may span lines; it ends at the next quote of the
            // same kind.
            const qsizetype close = s.indexOf(QChar(quote), v + 1);
            if (close < 0) return -1;
            p = close + 1;
          } else {
            const qsizetype start = v;
            while (v < s.size()) {
              const char16_t d = s[v].unicode();
              if (d <= 0x20 || d == u'"' || d == u'\'' || d == u'=' || d == u'<' || d == u'>' || d == u'`') break;
              ++v;
            }
            // An "=" must be followed by a value, so `<a b=>` is no tag.
            if (v == start) return -1;
            p = v;
          }
        }
        continue;
      }
    }
    p = ws;
    break;
  }
  if (p < s.size() && s[p] == u'/') ++p;
  if (p < s.size() && s[p] == u'>') return p + 1;
  return -1;
}

qsizetype scanCloseTag(QStringView s, qsizetype pos) {
  if (pos + 1 >= s.size() || s[pos + 1] != u'/') return -1;
  qsizetype p = scanTagName(s, pos + 2);
  if (p < 0) return -1;
  p = skipTagWhitespace(s, p);
  if (p < s.size() && s[p] == u'>') return p + 1;
  return -1;
}

// Searches `needle` from `from`; remembers a failure in `memo` (any later search fails too).
qsizetype findWithMemo(QStringView s, qsizetype from, QStringView needle, qsizetype &memo) {
  if (memo >= 0 && from >= memo) return -1;
  const qsizetype at = s.indexOf(needle, from);
  if (at < 0) {
    memo = memo < 0 ? from : qMin(memo, from);
    return -1;
  }
  return at;
}

}  // namespace

// Turns an offset in the trimmed text into a source offset. With source 10 to 15 appended first
// and two characters then trimmed from the front, offset 1 becomes 3 and maps to 13. A fixed
// segment gives the same source offset for all its characters.
qsizetype InlineSource::findSource(qsizetype offset) const {
  // Segments keep the content offsets they had before trim(), so the trimmed length is added
  // before any comparison.
  offset += skip;
  const size_t n = segments.size();
  if (n == 0) return 0;
  // Last segment whose content start is <= offset. The inline parser asks in text order,
  // so the answer is mostly the last one or the one after it.
  const auto holds = [&](size_t k) {
    return segments[k].content <= offset && (k + 1 == n || segments[k + 1].content > offset);
  };
  size_t at = lastSegment;
  if (at >= n || !holds(at)) {
    if (at + 1 < n && holds(at + 1)) {
      ++at;
    } else {
      size_t lo = 0;
      size_t hi = n - 1;
      while (lo < hi) {
        // Rounds up so that the range always shrinks: with lo 0 and hi 1, rounding down would give
        // mid 0 and `lo = mid` would loop forever.
        const size_t mid = (lo + hi + 1) / 2;
        if (segments[mid].content <= offset) lo = mid;
        else hi = mid - 1;
      }
      at = lo;
    }
  }
  lastSegment = at;
  const Segment &seg = segments[at];
  if (seg.fixed) return seg.source;
  return seg.source + (offset - seg.content);
}

void InlineSource::appendSource(qsizetype from, qsizetype to) {
  if (to <= from) return;
  // The segment is recorded before the text grows, because its content start is the length the
  // text has now. The other append methods keep the same order.
  segments.push_back({text.size(), from, false});
  const qsizetype at = text.size();
  text.append(source.mid(from, to - from));
  // NUL is not allowed in output; the replacement keeps the length.
  char16_t *units = reinterpret_cast<char16_t *>(text.data());
  const qsizetype n = text.size();
  for (qsizetype i = findFirstOf<u'\0'>(units, at, n); i < n; i = findFirstOf<u'\0'>(units, i + 1, n)) units[i] = 0xFFFD;
}

// Adds spaces with no one-to-one source text; all of them map to the single offset `at`.
void InlineSource::appendFixed(qsizetype at, qsizetype count) {
  if (count <= 0) return;
  segments.push_back({text.size(), at, true});
  text.append(QString(count, u' '));
}

void InlineSource::appendNewline(qsizetype at) {
  segments.push_back({text.size(), at, false});
  text.append(u'\n');
}

// Call this after the last append: segments record text.size() as their start, and findSource adds
// skip to every offset, so a segment added after a front trim would be looked up at the wrong
// place. Cutting the end needs no bookkeeping, as the offsets that remain do not move.
void InlineSource::trim() {
  qsizetype end = text.size();
  while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\n')) --end;
  text.truncate(end);
  qsizetype start = 0;
  while (start < end && (text[start] == u' ' || text[start] == u'\t' || text[start] == u'\n')) ++start;
  if (start > 0) {
    text.remove(0, start);
    skip += start;
  }
}

bool isUnicodeWhitespace(char32_t c) {
  if (c == u'\t' || c == u'\n' || c == 0x0C || c == u'\r' || c == u' ') return true;
  if (c < 0x80) return false;
  // Covers spaces beyond ASCII, such as U+00A0. Vertical tab is not whitespace here, though
  // isTagWhitespace accepts it.
  return QChar::category(c) == QChar::Separator_Space;
}

bool isAsciiPunctuation(char16_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

// Symbols count as punctuation along with the punctuation categories, so a currency sign beyond
// ASCII is treated like "$".
bool isUnicodePunctuation(char32_t c) {
  if (c < 0x80) return isAsciiPunctuation(static_cast<char16_t>(c));
  switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
      return true;
    default:
      return false;
  }
}

// Returns a newline at the start of the text, as codePointAt does at the end, so callers see the
// edges as whitespace. A surrogate pair is joined into one code point; an unpaired surrogate is
// returned as it is.
char32_t codePointBefore(QStringView s, qsizetype pos) {
  if (pos <= 0) return u'\n';
  const char16_t c = s[pos - 1].unicode();
  if (QChar::isLowSurrogate(c) && pos >= 2 && QChar::isHighSurrogate(s[pos - 2].unicode()))
    return QChar::surrogateToUcs4(s[pos - 2].unicode(), c);
  return c;
}

char32_t codePointAt(QStringView s, qsizetype pos) {
  if (pos >= s.size()) return u'\n';
  const char16_t c = s[pos].unicode();
  if (QChar::isHighSurrogate(c) && pos + 1 < s.size() && QChar::isLowSurrogate(s[pos + 1].unicode()))
    return QChar::surrogateToUcs4(c, s[pos + 1].unicode());
  return c;
}

// Returns the index after the ";" or -1, and writes the decoded text only on success; `out` may be
// null when just the length matters. For "&#x41;" the value is 4 * 16 + 1 = 65, so out becomes "A"
// and the result is pos + 6.
qsizetype scanEntity(QStringView s, qsizetype pos, QString *out) {
  if (pos + 2 >= s.size() || s[pos] != u'&') return -1;
  qsizetype p = pos + 1;
  if (s[p] == u'#') {
    ++p;
    const bool hex = p < s.size() && (s[p] == u'x' || s[p] == u'X');
    if (hex) ++p;
    const qsizetype digitsStart = p;
    char32_t value = 0;
    // At most 6 hex or 7 decimal digits are read, which also keeps value far from overflow. One
    // digit more leaves p on a digit instead of the ";" and the reference is refused.
    while (p < s.size() && p - digitsStart < (hex ? 6 : 7)) {
      const char16_t c = s[p].unicode();
      int d;
      if (isAsciiDigit(c)) d = c - u'0';
      else if (hex && (c | 0x20) >= u'a' && (c | 0x20) <= u'f') d = (c | 0x20) - u'a' + 10;
      else break;
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
      ++p;
    }
    if (p == digitsStart || p >= s.size() || s[p] != u';') return -1;
    // Zero, surrogates and values above the Unicode range still form a valid reference but decode
    // to U+FFFD; "&#1234567;" is one, as 1234567 is greater than 1114111.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
    if (out) *out = QString::fromUcs4(&value, 1);
    return p + 1;
  }
  const qsizetype nameStart = p;
  if (!isAsciiAlpha(s[p].unicode())) return -1;
  while (p < s.size() && p - nameStart <= 32 && isAsciiAlnum(s[p].unicode())) ++p;
  if (p >= s.size() || s[p] != u';' || p - nameStart < 2) return -1;
  QString decoded = decodeEntityName(s.mid(nameStart, p - nameStart));
  if (decoded.isEmpty()) return -1;
  if (out) *out = std::move(decoded);
  return p + 1;
}

// Resolves backslash escapes and entities in one pass, so the output of one is not read again by
// the other. In "\&amp;" the backslash takes the "&" with it, and the rest is copied as plain
// text: "&amp;".
QString unescapeString(QStringView s) {
  if (!s.contains(u'\\') && !s.contains(u'&')) return s.toString();
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c == u'\\' && i + 1 < s.size() && isAsciiPunctuation(s[i + 1].unicode())) {
      out.append(s[i + 1]);
      i += 2;
    } else if (c == u'&') {
      QString decoded;
      const qsizetype end = scanEntity(s, i, &decoded);
      if (end > 0) {
        out.append(decoded);
        i = end;
      } else {
        out.append(c);
        ++i;
      }
    } else {
      out.append(c);
      ++i;
    }
  }
  return out;
}

// Makes the key under which labels compare equal: runs of whitespace become one space, the ends
// are trimmed and case is folded, so " Foo \n BAR " gives "foo bar". A label of whitespace alone
// gives a null string.
QString normalizeLabel(QStringView label) {
  QString collapsed;
  collapsed.reserve(label.size());
  bool space = false;
  for (const QChar c : label) {
    if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
      space = true;
      continue;
    }
    // The space is written when the next visible character arrives, so leading and trailing runs
    // leave nothing behind.
    if (space && !collapsed.isEmpty()) collapsed.append(u' ');
    space = false;
    collapsed.append(c);
  }
  if (collapsed.isEmpty()) return {};
  // Full case folding ("ẞ" matches "SS"), which QString::toCaseFolded does not do.
  UErrorCode status = U_ZERO_ERROR;
  // Folding can lengthen text ("ß" becomes "ss"), hence the room for three units per input unit.
  // If ICU reports an error, the simpler Qt folding is used instead.
  QString folded(collapsed.size() * 3 + 4, Qt::Uninitialized);
  const int32_t n = u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), static_cast<int32_t>(folded.size()),
                                  reinterpret_cast<const UChar *>(collapsed.constData()),
                                  static_cast<int32_t>(collapsed.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return collapsed.toCaseFolded();
  folded.truncate(n);
  return folded;
}

// Expects pos at "<" and chooses the construct by the next character. The memo must belong to this
// text, as its fields hold positions in it.
qsizetype scanHtmlTag(QStringView s, qsizetype pos, HtmlScanMemo &memo) {
  if (pos + 1 >= s.size()) return -1;
  const char16_t c = s[pos + 1].unicode();
  if (isAsciiAlpha(c)) return scanOpenTag(s, pos);
  if (c == u'/') return scanCloseTag(s, pos);
  if (c == u'?') {
    const qsizetype at = findWithMemo(s, pos + 2, u"?>", memo.noPiEnd);
    return at < 0 ? -1 : at + 2;
  }
  if (c != u'!') return -1;
  if (s.mid(pos).startsWith(u"<!--")) {
    // The two short comments are tested before the search, which starts at pos + 4 and would miss
    // their ends: in "<!-->" the "-->" begins at pos + 2, in "<!--->" at pos + 3.
    if (s.mid(pos).startsWith(u"<!-->")) return pos + 5;
    if (s.mid(pos).startsWith(u"<!--->")) return pos + 6;
    const qsizetype at = findWithMemo(s, pos + 4, u"-->", memo.noCommentEnd);
    return at < 0 ? -1 : at + 3;
  }
  if (s.mid(pos).startsWith(u"<![CDATA[")) {
    const qsizetype at = findWithMemo(s, pos + 9, u"]]>", memo.noCdataEnd);
    return at < 0 ? -1 : at + 3;
  }
  if (pos + 2 < s.size() && isAsciiAlpha(s[pos + 2].unicode())) {
    const qsizetype at = findWithMemo(s, pos + 3, u">", memo.noDeclEnd);
    return at < 0 ? -1 : at + 1;
  }
  return -1;
}

qsizetype scanOpenOrCloseTag(QStringView s, qsizetype pos) {
  if (pos + 1 >= s.size() || s[pos] != u'<') return -1;
  if (s[pos + 1] == u'/') return scanCloseTag(s, pos);
  return scanOpenTag(s, pos);
}

// Needs a scheme of 2 to 32 characters, then a colon; "<a:b>" fails with a scheme of one. The rest
// runs to ">" and may be empty, but holds no space, control character or "<".
qsizetype scanUriAutolink(QStringView s, qsizetype pos) {
  qsizetype p = pos + 1;
  if (p >= s.size() || !isAsciiAlpha(s[p].unicode())) return -1;
  const qsizetype schemeStart = p;
  ++p;
  while (p < s.size() && (isAsciiAlnum(s[p].unicode()) || s[p] == u'.' || s[p] == u'+' || s[p] == u'-')) ++p;
  const qsizetype schemeLength = p - schemeStart;
  if (schemeLength < 2 || schemeLength > 32 || p >= s.size() || s[p] != u':') return -1;
  ++p;
  while (p < s.size()) {
    const char16_t c = s[p].unicode();
    if (c == u'>') return p + 1;
    if (c <= 0x20 || c == u'<') return -1;
    ++p;
  }
  return -1;
}

qsizetype scanEmailAutolink(QStringView s, qsizetype pos) {
  static const QString kLocal = QStringLiteral(".!#$%&'*+/=?^_`{|}~-");
  qsizetype p = pos + 1;
  const qsizetype localStart = p;
  while (p < s.size() && (isAsciiAlnum(s[p].unicode()) || (s[p].unicode() < 0x80 && kLocal.contains(s[p])))) ++p;
  if (p == localStart || p >= s.size() || s[p] != u'@') return -1;
  ++p;
  for (;;) {
    // label: [a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?
    const qsizetype labelStart = p;
    if (p >= s.size() || !isAsciiAlnum(s[p].unicode())) return -1;
    while (p < s.size() && (isAsciiAlnum(s[p].unicode()) || s[p] == u'-') && p - labelStart < 63) ++p;
    // p is past at least one character here, so p - 1 is in range. A label of more than 63
    // characters stops on a character that is neither "." nor ">", which refuses the address
    // below.
    if (s[p - 1] == u'-') return -1;
    if (p < s.size() && s[p] == u'.') {
      ++p;
      continue;
    }
    break;
  }
  if (p < s.size() && s[p] == u'>') return p + 1;
  return -1;
}

// Returns the HTML block type, 1 to 7, that the line starts, or 0 for none. The line must begin
// with "<", so the caller strips any indentation first.
int htmlBlockStart(QStringView line, bool canBeType7) {
  static const char16_t *const kType1[] = {u"script", u"pre", u"textarea", u"style"};
  static const char16_t *const kType6[] = {
      u"address", u"article", u"aside", u"base", u"basefont", u"blockquote", u"body", u"caption", u"center",
      u"col", u"colgroup", u"dd", u"details", u"dialog", u"dir", u"div", u"dl", u"dt", u"fieldset",
      u"figcaption", u"figure", u"footer", u"form", u"frame", u"frameset", u"h1", u"h2", u"h3", u"h4", u"h5",
      u"h6", u"head", u"header", u"hr", u"html", u"iframe", u"legend", u"li", u"link", u"main", u"menu",
      u"menuitem", u"nav", u"noframes", u"ol", u"optgroup", u"option", u"p", u"param", u"search", u"section",
      u"summary", u"table", u"tbody", u"td", u"tfoot", u"th", u"thead", u"title", u"tr", u"track", u"ul"};
  if (line.size() < 2 || line[0] != u'<') return 0;
  for (const char16_t *name : kType1) {
    const QStringView n(name);
    if (startsWithCi(line, 1, n)) {
      const qsizetype after = 1 + n.size();
      // The character after the name is checked so that "<prefix>" is not taken for "<pre".
      if (after == line.size() || isSpaceOrTab(line[after].unicode()) || line[after] == u'>') return 1;
    }
  }
  if (line.startsWith(u"<!--")) return 2;
  if (line[1] == u'?') return 3;
  if (line.size() > 2 && line[1] == u'!' && isAsciiAlpha(line[2].unicode())) return 4;
  if (line.startsWith(u"<![CDATA[")) return 5;
  const qsizetype nameStart = line[1] == u'/' ? 2 : 1;
  qsizetype nameEnd = nameStart;
  while (nameEnd < line.size() && isAsciiAlnum(line[nameEnd].unicode())) ++nameEnd;
  if (nameEnd > nameStart) {
    const QStringView name = line.mid(nameStart, nameEnd - nameStart);
    // Names are compared whole, and what follows must end the name. "<div-x>" reads as "div"
    // followed by "-", so it is not type 6, but alone on its line it can still be type 7.
    for (const char16_t *candidate : kType6) {
      if (name.compare(QStringView(candidate), Qt::CaseInsensitive) != 0) continue;
      if (nameEnd == line.size() || isSpaceOrTab(line[nameEnd].unicode()) || line[nameEnd] == u'>' ||
          line.mid(nameEnd).startsWith(u"/>"))
        return 6;
    }
  }
  // The weakest start, tried last: one complete tag with nothing but spaces or tabs after it. "<b>
  // text" gives 0.
  if (canBeType7) {
    const qsizetype end = scanOpenOrCloseTag(line, 0);
    if (end > 0) {
      qsizetype p = end;
      while (p < line.size() && isSpaceOrTab(line[p].unicode())) ++p;
      if (p == line.size()) return 7;
    }
  }
  return 0;
}

// Any of the four closing tags ends type 1, whichever one opened it. Types 6 and 7 have no end
// marker within a line and return false, so the caller has to end them by another rule.
bool htmlBlockEnds(int type, QStringView line) {
  switch (type) {
    case 1:
      return line.contains(u"</script>", Qt::CaseInsensitive) || line.contains(u"</pre>", Qt::CaseInsensitive) ||
             line.contains(u"</textarea>", Qt::CaseInsensitive) || line.contains(u"</style>", Qt::CaseInsensitive);
    case 2:
      return line.contains(u"-->");
    case 3:
      return line.contains(u"?>");
    case 4:
      return line.contains(u'>');
    case 5:
      return line.contains(u"]]>");
    default:
      return false;
  }
}

qsizetype scanLinkLabel(QStringView s, qsizetype pos) {
  if (pos >= s.size() || s[pos] != u'[') return -1;
  qsizetype p = pos + 1;
  qsizetype count = 0;
  // Allows up to 999 characters between the brackets, with an escaped pair counting as two. At a
  // count of 999 the loop runs once more so that the "]" can still be seen.
  while (p < s.size() && count <= 999) {
    const QChar c = s[p];
    if (c == u']') return p + 1;
    if (c == u'[') return -1;
    if (c == u'\\' && p + 1 < s.size()) {
      p += 2;
      count += 2;
      continue;
    }
    ++p;
    ++count;
  }
  return -1;
}

// Leaves r.end untouched when nothing matches. The form in angle brackets may be empty and may
// contain spaces; the bare form must have at least one character and balanced parentheses.
Scanned scanLinkDestination(QStringView s, qsizetype pos) {
  Scanned r;
  if (pos < s.size() && s[pos] == u'<') {
    qsizetype p = pos + 1;
    while (p < s.size()) {
      const QChar c = s[p];
      if (c == u'>') {
        r.end = p + 1;
        r.value = unescapeString(s.mid(pos + 1, p - pos - 1));
        return r;
      }
      if (c == u'<' || c == u'\n') return r;
      if (c == u'\\' && p + 1 < s.size() && s[p + 1] != u'\n') {
        p += 2;
        continue;
      }
      ++p;
    }
    return r;
  }
  qsizetype p = pos;
  int depth = 0;
  while (p < s.size()) {
    const char16_t c = s[p].unicode();
    if (c == u'\\' && p + 1 < s.size() && isAsciiPunctuation(s[p + 1].unicode())) {
      p += 2;
    } else if (c == u'(') {
      // Nesting is bounded so that runs of "(" cannot make every attempt scan to the end.
      if (++depth > 32) return r;
      ++p;
    } else if (c == u')') {
      // A ")" with no open partner belongs to the link around the destination. In "b(c)d)" the
      // scan stops at index 5 with the value "b(c)d".
      if (depth < 1) break;
      --depth;
      ++p;
    } else if (c <= 0x20 || c == 0x7F) {
      break;
    } else {
      ++p;
    }
  }
  if (p == pos || depth != 0) return r;
  r.end = p;
  r.value = unescapeString(s.mid(pos, p - pos));
  return r;
}

// The memo may be null; when given, it keeps one failed position per kind of quote, and a later
// start of that kind returns without scanning.
Scanned scanLinkTitle(QStringView s, qsizetype pos, TitleMemo *memo) {
  Scanned r;
  if (pos >= s.size()) return r;
  const QChar open = s[pos];
  QChar close;
  if (open == u'"' || open == u'\'') close = open;
  else if (open == u'(') close = u')';
  else return r;
  qsizetype *noClose = nullptr;
  if (memo) noClose = open == u'"' ? &memo->doubleQuote : open == u'\'' ? &memo->singleQuote : &memo->paren;
  if (noClose && *noClose >= 0 && pos >= *noClose) return r;
  qsizetype p = pos + 1;
  while (p < s.size()) {
    const QChar c = s[p];
    if (c == close) {
      r.end = p + 1;
      r.value = unescapeString(s.mid(pos + 1, p - pos - 1));
      return r;
    }
    // This failure is not put in the memo, because a later start may still close: in "(a (b)" the
    // title at 0 fails, while the one at 3 ends at the last character.
    if (open == u'(' && c == u'(') return r;
    if (c == u'\\' && p + 1 < s.size()) {
      p += 2;
      continue;
    }
    ++p;
  }
  // No closing character up to the end: no later title of this kind can close either.
  if (noClose) *noClose = pos;
  return r;
}

}  // namespace tuvo::markdown::detail
