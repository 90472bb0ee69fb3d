/*
 * Decides whether a link target from an answer may open, and which host or address to show after
 * its label. parseAnswerLink checks the characters of the whole target first, then splits off the
 * scheme, authority and path, and returns nothing at the first part that breaks a rule. The host
 * it keeps is still as written; displayHostFor decodes it and puts it and the label through
 * toAsciiHost, so both are compared in one form. toAsciiHost in turn hands labels with non-ASCII
 * characters to punycodeEncode.
 */
#include "ai/answers/answer_links.h"

#include "core/regex/regex.h"

#include <QByteArray>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

bool isAsciiAlpha(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isHexDigit(QChar c) { return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

// RFC 3986's unreserved and sub-delims; any code point above ASCII is let through as an
// internationalised name would be.
bool isNameChar(QChar c) {
  // Tests one UTF-16 unit at a time. Halves of a surrogate pair are neither space nor control, so
  // emoji pass, while U+0080 to U+009F are refused.
  if (c.unicode() >= 0x80) return !c.isSpace() && c.category() != QChar::Other_Control;
  return isAsciiAlpha(c) || isAsciiDigit(c) || QStringView(u"-._~!$&'()*+,;=").contains(c);
}

// Every "%" starts an escape of two hex digits.
bool escapesWellFormed(QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] != u'%') continue;
    // For "%4" the index i + 2 equals the size, so a cut-off escape is refused before s[i + 2] is
    // read.
    if (i + 2 >= s.size() || !isHexDigit(s[i + 1]) || !isHexDigit(s[i + 2])) return false;
    i += 2;
  }
  return true;
}

bool noControlsOrSpace(QStringView s) {
  for (QChar c : s) {
    if (c.unicode() < 0x21 || c.unicode() == 0x7f || c.isSpace() || c == u'\\') return false;
  }
  return true;
}

// "%" passes the loop and is judged afterwards, together with its two digits. An empty host passes
// here; parseAnswerLink refuses it for web links.
bool validRegName(QStringView host) {
  for (QChar c : host) {
    if (c != u'%' && !isNameChar(c)) return false;
  }
  return escapesWellFormed(host);
}

bool validIpLiteral(QStringView inner) {
  if (inner.isEmpty()) return false;
  for (QChar c : inner) {
    if (!isHexDigit(c) && c != u':' && c != u'.') return false;
  }
  return true;
}

// valid starts false and is set only at the end of parseAuthority, so every early return there
// means refused.
struct Authority {
  QString host;
  bool valid = false;
};

// userinfo "@" host [":" port]. A backslash anywhere is refused: browsers read it as "/",
// which would put the real host somewhere else than the one shown.
Authority parseAuthority(QStringView authority) {
  Authority out;
  const qsizetype at = authority.lastIndexOf(u'@');
  QStringView hostPort = authority;
  if (at >= 0) {
    const QStringView user = authority.first(at);
    if (user.contains(u'@')) return out;
    for (QChar c : user) {
      if (c != u'%' && c != u':' && !isNameChar(c)) return out;
    }
    if (!escapesWellFormed(user)) return out;
    hostPort = authority.sliced(at + 1);
  }
  QStringView host = hostPort;
  QStringView port;
  // Handled apart because the colons inside the brackets do not start a port. "[2001:db8::1]:80"
  // gives the host "[2001:db8::1]", brackets kept, and the port "80".
  if (hostPort.startsWith(u'[')) {
    const qsizetype close = hostPort.indexOf(u']');
    if (close < 0 || !validIpLiteral(hostPort.sliced(1, close - 1))) return out;
    host = hostPort.first(close + 1);
    const QStringView rest = hostPort.sliced(close + 1);
    if (!rest.isEmpty()) {
      if (!rest.startsWith(u':')) return out;
      port = rest.sliced(1);
    }
  } else {
    const qsizetype colon = hostPort.indexOf(u':');
    if (colon >= 0) {
      host = hostPort.first(colon);
      port = hostPort.sliced(colon + 1);
    }
    if (!validRegName(host)) return out;
  }
  // The port is checked for digits but not returned. In "a:1:2" the host ends at the first colon,
  // so the port "1:2" is refused here.
  for (QChar c : port) {
    if (!isAsciiDigit(c)) return out;
  }
  out.host = host.toString();
  out.valid = true;
  return out;
}

QString decodedHost(const QString &host) {
  if (!host.contains(u'%')) return host;
  const QByteArray bytes = QByteArray::fromPercentEncoding(host.toUtf8());
  // Stateless makes a sequence cut off at the end count as an error instead of being held for a
  // next call. Bytes that are not UTF-8, as in "b%FF.com", leave the host as written.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString decoded = utf8(bytes);
  if (utf8.hasError()) return host;
  return decoded;
}

QString withoutLeadingWww(const QString &host) { return host.startsWith(u"www."_s) ? host.sliced(4) : host; }

bool allAscii(QStringView s) {
  for (QChar c : s) {
    if (c.unicode() >= 0x80) return false;
  }
  return true;
}

// Code points as JavaScript's ucs2decode reads them: pairs joined, lone surrogates kept.
QList<char32_t> codePoints(QStringView s) {
  QList<char32_t> out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
      out.append(QChar::surrogateToUcs4(u, s[i + 1].unicode()));
      ++i;
    } else {
      out.append(u);
    }
  }
  return out;
}

constexpr qint64 kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72, kInitialN = 128;

// Digits 0 to 25 become "a" to "z" and 26 to 35 become "0" to "9".
char16_t digitChar(qint64 d) { return char16_t(d < 26 ? u'a' + d : u'0' + (d - 26)); }

qint64 adapt(qint64 delta, qint64 points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  qint64 k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

}  // namespace

QUrl AnswerLink::url() const {
  QUrl strict(target, QUrl::StrictMode);
  // The tolerant reading is tried only when the strict one fails, since it may rewrite parts of
  // the target.
  return strict.isValid() ? strict : QUrl(target, QUrl::TolerantMode);
}

std::optional<AnswerLink> parseAnswerLink(QStringView raw) {
  const QStringView target = raw.trimmed();
  qsizetype colon = 0;
  while (colon < target.size() && target[colon] != u':') ++colon;
  if (colon == 0 || colon == target.size() || !isAsciiAlpha(target[0])) return std::nullopt;
  for (QChar c : target.first(colon)) {
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.') return std::nullopt;
  }
  // Covers the path, query and fragment too, so a bad escape after the host also refuses the link.
  if (!noControlsOrSpace(target) || !escapesWellFormed(target)) return std::nullopt;

  AnswerLink link;
  link.target = target.toString();
  link.scheme = target.first(colon).toString().toLower();
  const QStringView rest = target.sliced(colon + 1);
  qsizetype pathStart = 0;
  QString host;
  if (rest.startsWith(u"//")) {
    qsizetype end = 2;
    while (end < rest.size() && rest[end] != u'/' && rest[end] != u'?' && rest[end] != u'#') ++end;
    const Authority authority = parseAuthority(rest.sliced(2, end - 2));
    if (!authority.valid) return std::nullopt;
    host = authority.host;
    pathStart = end;
  }
  qsizetype pathEnd = pathStart;
  while (pathEnd < rest.size() && rest[pathEnd] != u'?' && rest[pathEnd] != u'#') ++pathEnd;
  const QStringView path = rest.sliced(pathStart, pathEnd - pathStart);

  if (link.scheme == u"http" || link.scheme == u"https") {
    if (host.isEmpty()) return std::nullopt;
    link.host = host;
    return link;
  }
  if (link.scheme == u"mailto") {
    if (path.isEmpty()) return std::nullopt;
    link.address = path.toString();
    return link;
  }
  return std::nullopt;
}

std::optional<QString> displayHostFor(const AnswerLink &link, QStringView label) {
  QString key = label.trimmed().toString().toLower();
  if (link.isMail()) {
    const qsizetype at = key.indexOf(u"mailto:"_s);
    if (at >= 0) key.remove(at, 7);
    if (key == link.address.toLower()) return std::nullopt;
    return link.address;
  }
  const QString host = decodedHost(link.host);
  const QString ascii = toAsciiHost(host);

  static const Regex kScheme(u"^https?://");
  static const Regex kCut(u"[/?#]");
  QString labelHost = kScheme.replace(key, u"");
  const RegexMatch cut = kCut.match(labelHost);
  if (cut.hasMatch()) labelHost.truncate(cut.capturedStart());
  // Only a leading "www." label goes: removing the first "www." anywhere would let
  // "bwww.ank.com" pass for "bank.com".
  labelHost = withoutLeadingWww(toAsciiHost(labelHost));

  // A host written with non-ASCII letters is shown even when the label repeats it, because
  // look-alike letters can make two names seem equal. "bücher.de" is therefore shown as
  // "xn--bcher-kva.de".
  if (allAscii(host) && labelHost == withoutLeadingWww(ascii)) return std::nullopt;
  return ascii;
}

QString toAsciiHost(QStringView text) {
  static const Regex kFullStops(u"[。．｡]", Regex::Global);
  const QString dotted = kFullStops.replace(text.toString().toLower(), u".");
  // Empty parts are kept, so "a..b" comes back unchanged.
  QStringList parts = dotted.split(u'.');
  for (QString &part : parts) {
    if (!allAscii(part)) part = u"xn--"_s + punycodeEncode(part);
  }
  return parts.join(u'.');
}

// Copies the ASCII characters first, then inserts the others in order of code point, each written
// as its distance from the last insertion. For "bücher" that is "bcher", "-", then delta 745 for
// "ü", written as "kva".
QString punycodeEncode(QStringView label) {
  const QList<char32_t> input = codePoints(label);
  QString out;
  for (char32_t c : input) {
    if (c < 0x80) out.append(QChar(char16_t(c)));
  }
  const qint64 basic = out.size();
  qint64 handled = basic;
  if (basic > 0) out.append(u'-');

  qint64 n = kInitialN, delta = 0, bias = kInitialBias;
  while (handled < input.size()) {
    // handled counts all code points below n, so while some remain the scan finds one and m never
    // keeps this start value.
    qint64 m = 0x7fffffffffffffffLL;
    for (char32_t c : input) {
      if (qint64(c) >= n && qint64(c) < m) m = c;
    }
    // Grows with the label's length times the gap between code points, which can pass 32 bits in a
    // long label; hence qint64.
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : input) {
      if (qint64(c) < n) ++delta;
      if (qint64(c) != n) continue;
      qint64 q = delta;
      for (qint64 k = kBase;; k += kBase) {
        // The threshold for each digit stays between 1 and 26. A digit below it ends the number,
        // so no separator is needed between numbers.
        const qint64 t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
        if (q < t) break;
        out.append(QChar(digitChar(t + (q - t) % (kBase - t))));
        q = (q - t) / (kBase - t);
      }
      out.append(QChar(digitChar(q)));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

}  // namespace tuvo
