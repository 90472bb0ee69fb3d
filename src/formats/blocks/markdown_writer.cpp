#include "formats/blocks/markdown_writer.h"
#include "editor/markdown/inline_parser.h"
#include "editor/markdown/parser_support.h"

#include "core/regex/regex.h"
#include "core/text/attachment_char.h"
#include "core/text/text.h"
#include "formats/blocks/markdown_reader.h"
#include "formats/blocks/plain_text_writer.h"

#include <vector>

namespace tuvo {
namespace {

constexpr PasteStyle kMarkOrder[] = {PasteStyle::bold,      PasteStyle::italic,      PasteStyle::strike,
                                     PasteStyle::underline, PasteStyle::superscript, PasteStyle::subscript};

QString openingMarker(PasteStyle s) {
  switch (s) {
    case PasteStyle::bold: return QStringLiteral("**");
    case PasteStyle::italic: return QStringLiteral("*");
    case PasteStyle::underline: return QStringLiteral("<u>");
    case PasteStyle::strike: return QStringLiteral("~~");
    case PasteStyle::superscript: return QStringLiteral("<sup>");
    case PasteStyle::subscript: return QStringLiteral("<sub>");
  }
  return {};
}

QString closingMarker(PasteStyle s) {
  switch (s) {
    case PasteStyle::bold: return QStringLiteral("**");
    case PasteStyle::italic: return QStringLiteral("*");
    case PasteStyle::underline: return QStringLiteral("</u>");
    case PasteStyle::strike: return QStringLiteral("~~");
    case PasteStyle::superscript: return QStringLiteral("</sup>");
    case PasteStyle::subscript: return QStringLiteral("</sub>");
  }
  return {};
}

bool hasNonPlaceholder(const QString &line) {
  return std::any_of(line.begin(), line.end(), [](QChar c) { return c != kAttachmentChar; });
}

qsizetype longestBacktickRun(const QString &s) {
  qsizetype longest = 0, run = 0;
  for (const QChar c : s) {
    run = c == u'`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

bool isAlphanumeric(QChar c) { return c.isLetterOrNumber(); }
bool isWs(QChar c) { return text::isWhiteSpace(c.unicode()); }
}  // namespace

QString markdownLinkTarget(const QString &target) {
  QString t = target;
  t.replace(u' ', QStringLiteral("%20"));
  if (t.contains(u'(') || t.contains(u')') || t.contains(u'<') || t.contains(u'>')) {
    t.replace(u'<', QStringLiteral("%3C"));
    t.replace(u'>', QStringLiteral("%3E"));
    return u'<' + t + u'>';
  }
  return t;
}

QString escapeLineStart(const QString &line, bool afterText) {
  static const Regex kHeading(uR"(^#{1,6}(\s|$))");
  static const Regex kBullet(uR"(^[-+*](\s|$))");
  static const Regex kRule(uR"(^([-*_])(\s*\1){2,}\s*$)");
  static const Regex kSetext(uR"(^(=+|-+)\s*$)");
  static const Regex kNumber(uR"(^(\d{1,9})([.)])(\s|$))");
  // "[label]:" would read as a link reference definition, which shows nothing.
  static const Regex kDefinition(uR"(^\[(?:\\.|[^\\\]])*\]:)");
  if (kHeading.test(line) || line.startsWith(u'>') || kBullet.test(line) || kRule.test(line) ||
      (afterText && kSetext.test(line)) || kDefinition.test(line))
    return u'\\' + line;
  if (const RegexMatch m = kNumber.match(line); m.hasMatch())
    return m.captured(1) + u'\\' + line.mid(m.capturedEnd(1));
  return line;
}

QString codeSpan(const QString &textValue, bool escapePipes) {
  QString t = textValue;
  t.replace(u'\n', u' ');
  t.remove(kAttachmentChar);
  if (t.isEmpty()) return {};
  if (escapePipes) t.replace(QStringLiteral("|"), QStringLiteral("\\|"));
  const QString fence(longestBacktickRun(t) + 1, u'`');
  const bool allSpaces = std::all_of(t.begin(), t.end(), [](QChar c) { return c == u' '; });
  const bool pad = t.startsWith(u'`') || t.endsWith(u'`') || (t.startsWith(u' ') && t.endsWith(u' ') && !allSpaces);
  const QString p = pad ? QStringLiteral(" ") : QString();
  return fence + p + t + p + fence;
}

namespace {

// Where a text stands in its line, for escaping: the characters written around it ("~"
// standing for a marker, which may become "*", "~~" or a tag), and the stretches that
// must stay as they are (bare addresses with what follows them up to a blank).
struct EscapeContext {
  QChar before = u' ';
  QChar after = u' ';
  bool lineEnd = false;  // nothing follows the text on its line
  bool dollars = false;  // the line as written would hold math: every "$" is escaped
  QList<std::pair<qsizetype, qsizetype>> verbatim;  // sorted, not overlapping
  QList<qsizetype> cuts;  // ends of verbatim stretches where the reader must stop an address
};

// An empty comment: ends a bare address without showing anything.
constexpr QStringView kAddressCut = u"<!---->";

// Whether "<" followed by this character could begin a tag.
bool startsTag(QChar next) {
  const char16_t u = next.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'/' || u == u'!' || u == u'?';
}

// For each "[" of the text, whether it gets a backslash: inside a link text, or where a
// "]" and then "(" or "[" follow (a link or reference), or as a task box "[ ]"/"[x]".
std::vector<bool> bracketEscapes(QStringView t, bool inLink) {
  const qsizetype n = t.size();
  std::vector<bool> out(size_t(n), false);
  if (!t.contains(u'[')) return out;
  // Where each "[" finds its "]" and whether "(" or "[" follows that "]" after blanks; one
  // pass each, so a line of many brackets stays linear.
  QList<qsizetype> nextClose(n + 1, -1);
  for (qsizetype i = n - 1; i >= 0; --i) nextClose[i] = t[i] == u']' ? i : nextClose[i + 1];
  const auto closeFollowed = [&](qsizetype close) {
    qsizetype p = close + 1;
    while (p < n && isWs(t[p])) ++p;
    return p < n && (t[p] == u'(' || t[p] == u'[');
  };
  std::vector<qint8> followedCache(size_t(n), -1);
  for (qsizetype i = 0; i < n; ++i) {
    if (t[i] != u'[') continue;
    bool escape = inLink;
    const qsizetype close = nextClose[i + 1];
    if (!escape && close >= 0) {
      if (followedCache[size_t(close)] < 0) followedCache[size_t(close)] = closeFollowed(close) ? 1 : 0;
      escape = followedCache[size_t(close)] == 1;
    }
    const QChar next = i + 1 < n ? t[i + 1] : QChar(u' ');
    if (!escape && i + 2 < n && t[i + 2] == u']' && (next == u' ' || next == u'x' || next == u'X')) escape = true;
    out[size_t(i)] = escape;
  }
  return out;
}

QString escapeInlineIn(QStringView t, bool inLink, bool escapePipes, const EscapeContext &ctx) {
  static const Regex kMathLike(uR"(\$(?![\s$])[^$]*?(?<![\s$\\])\$(?!\d))");
  static const Regex kEntity(uR"(^&(?:#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[A-Za-z][A-Za-z0-9]{1,31});)");
  const bool mathLike = t.contains(u'$') && kMathLike.test(t);
  const qsizetype n = t.size();
  const std::vector<bool> escapedOpen = bracketEscapes(t, inLink);
  QString out;
  out.reserve(n + n / 8);
  auto verbatim = ctx.verbatim.cbegin();
  for (qsizetype i = 0; i < n; ++i) {
    if (ctx.cuts.contains(i)) out += kAddressCut;
    while (verbatim != ctx.verbatim.cend() && verbatim->second <= i) ++verbatim;
    const QChar c = t[i];
    if (verbatim != ctx.verbatim.cend() && verbatim->first <= i) {
      if (c == u'|' && escapePipes) out += u'\\';
      if (c != kAttachmentChar) out += c;
      continue;
    }
    const QChar prev = i > 0 ? t[i - 1] : ctx.before;
    const QChar next = i + 1 < n ? t[i + 1] : ctx.after;
    switch (c.unicode()) {
      case u'\\': {
        // At the end of a line it would break the line; before punctuation it would escape it.
        const bool doubled = markdown::detail::isAsciiPunctuation(next.unicode()) || (i + 1 == n && ctx.lineEnd);
        out += doubled ? QStringLiteral("\\\\") : QStringLiteral("\\");
        break;
      }
      case u'`':
        out += QStringLiteral("\\`");
        break;
      case u'*': {
        const bool bare = (isWs(prev) && isWs(next)) ||
                          ((isAlphanumeric(prev) || prev == u')' || prev == u']' || prev == u'%') &&
                           (isAlphanumeric(next) || next == u'(' || next == u'['));
        if (!bare) out += u'\\';
        out += c;
        break;
      }
      case u'_': {
        const bool bare = (isAlphanumeric(prev) && isAlphanumeric(next)) || (isWs(prev) && isWs(next));
        if (!bare) out += u'\\';
        out += c;
        break;
      }
      case u'~':
        if (prev == u'~' || next == u'~') out += u'\\';
        out += c;
        break;
      case u'[':
        if (escapedOpen[size_t(i)]) out += u'\\';
        out += c;
        break;
      case u']':
        if (inLink) out += u'\\';
        out += c;
        break;
      case u'<':
        if (startsTag(next)) out += u'\\';
        out += c;
        break;
      case u'&':
        if (kEntity.test(t.sliced(i, std::min<qsizetype>(n - i, 40)))) out += u'\\';
        out += c;
        break;
      case u'$':
        if (mathLike || ctx.dollars) out += u'\\';
        out += c;
        break;
      case u'|':
        if (escapePipes) out += u'\\';
        out += c;
        break;
      case kAttachmentChar:
        break;
      default:
        out += c;
    }
  }
  if (ctx.cuts.contains(n)) out += kAddressCut;
  return out;
}

}  // namespace

QString escapeInline(QStringView t, bool inLink, bool escapePipes) { return escapeInlineIn(t, inLink, escapePipes, {}); }

namespace {

bool hasMarkdownForm(PasteStyle s) {
  return s == PasteStyle::bold || s == PasteStyle::italic || s == PasteStyle::strike;
}

QString markerOf(PasteStyle s, bool opening, bool html) {
  if (!html || !hasMarkdownForm(s)) return opening ? openingMarker(s) : closingMarker(s);
  const QString tag = s == PasteStyle::bold ? QStringLiteral("b") : s == PasteStyle::italic ? QStringLiteral("i")
                                                                                            : QStringLiteral("s");
  return (opening ? QStringLiteral("<") : QStringLiteral("</")) + tag + u'>';
}

// scanInlineMarkers' letters and digits, which keep a star between them as text.
bool isMaskingLetter(char32_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
  return QChar::isLetter(c) || QChar::isNumber(c);
}

char32_t firstCodePoint(QStringView s) {
  if (s.size() > 1 && s[0].isHighSurrogate() && s[1].isLowSurrogate()) return QChar::surrogateToUcs4(s[0], s[1]);
  return s[0].unicode();
}

char32_t lastCodePoint(QStringView s) {
  const qsizetype n = s.size();
  if (n > 1 && s[n - 1].isLowSurrogate() && s[n - 2].isHighSurrogate()) return QChar::surrogateToUcs4(s[n - 2], s[n - 1]);
  return s[n - 1].unicode();
}

// Whether a delimiter run between `before` and `after` opens (or closes) and only that:
// a run that could do both, or that the reader keeps as text between letters, is written
// as a tag instead.
bool delimiterFits(char32_t before, char32_t after, bool opening, bool star) {
  using markdown::detail::isUnicodePunctuation;
  using markdown::detail::isUnicodeWhitespace;
  const bool afterWs = isUnicodeWhitespace(after), afterPunct = isUnicodePunctuation(after);
  const bool beforeWs = isUnicodeWhitespace(before), beforePunct = isUnicodePunctuation(before);
  const bool left = !afterWs && (!afterPunct || beforeWs || beforePunct);
  const bool right = !beforeWs && (!beforePunct || afterWs || afterPunct);
  const bool masked = star && (isMaskingLetter(before) || before == u'%' || before == u')' || before == u']') &&
                      (isMaskingLetter(after) || after == u'(' || after == u'[');
  return !masked && (opening ? left && !right : right && !left);
}

// One line of runs as markdown. The marks and texts are gathered first, so that escapes
// and the form of each marker are judged by what is written on both sides of them.
class InlineWriter {
public:
  explicit InlineWriter(bool escapePipes) : m_escapePipes(escapePipes) {}
  QString write(const InlineRuns &runs);

private:
  struct Piece {
    enum class Kind : quint8 { text, open, close, fixed };
    Kind kind = Kind::fixed;
    QString text;  // text: as in the run; fixed: as written
    PasteStyle style = PasteStyle::bold;
    qsizetype partner = -1;  // open and close: the other end
    bool html = false;       // open and close: written as a tag
    bool inLink = false;     // text
    QString written = {};    // text: escaped
  };

  void gather(const InlineRuns &runs);
  void fixed(const QString &s) {
    if (!s.isEmpty()) m_pieces.append({Piece::Kind::fixed, s});
  }
  void closeFrom(qsizetype index);
  void closeEverything();
  void escapeTexts();
  void chooseForms();
  void setHtml(qsizetype k);
  [[nodiscard]] QString output(const Piece &p) const {
    switch (p.kind) {
      case Piece::Kind::text: return p.written;
      case Piece::Kind::fixed: return p.text;
      default: return markerOf(p.style, p.kind == Piece::Kind::open, p.html);
    }
  }
  // The first or last character a text or fixed piece writes (a text's own, since an
  // escape only goes before a character); a blank when it writes nothing.
  [[nodiscard]] static QChar edgeOf(const Piece &p, bool first) {
    const QString &s = p.text;
    if (s.isEmpty()) return u' ';
    return first ? s.front() : s.back();
  }
  [[nodiscard]] bool isMarker(qsizetype k) const {
    return k >= 0 && k < m_pieces.size() && (m_pieces[k].kind == Piece::Kind::open || m_pieces[k].kind == Piece::Kind::close);
  }

  bool m_escapePipes;
  bool m_dollars = false;
  QList<MathEntry> m_mathProbe;
  QList<Piece> m_pieces;
  QList<PasteStyle> m_open;
  QList<qsizetype> m_openPieces;
  std::optional<QString> m_openLink;
};

InlineRuns mergedRuns(const InlineRuns &runs) {
  InlineRuns out;
  for (const InlineRun &r : runs) {
    if (r.isImage() || r.isLineBreak()) continue;
    if (r.isText() && !out.isEmpty() && out.back().isText() && out.back().styles == r.styles && out.back().link == r.link)
      out.back().text += r.text;
    else
      out.append(r);
  }
  return out;
}

void InlineWriter::closeFrom(qsizetype index) {
  while (m_open.size() > index) {
    const qsizetype opening = m_openPieces.takeLast();
    m_pieces.append({Piece::Kind::close, {}, m_open.takeLast(), opening});
    m_pieces[opening].partner = m_pieces.size() - 1;
  }
}

void InlineWriter::closeEverything() {
  closeFrom(0);
  if (m_openLink) {
    fixed(QStringLiteral("](") + markdownLinkTarget(*m_openLink) + u')');
    m_openLink.reset();
  }
}

void InlineWriter::gather(const InlineRuns &runs) {
  QString pending;
  for (const InlineRun &run : mergedRuns(runs)) {
    PasteStyles styles;
    std::optional<QString> link;
    QString body, lead, trail;
    bool isText = false;
    if (run.isMath()) {
      QString tex = text::trim(run.text);
      tex.replace(u'\n', u' ');
      body = tex.isEmpty() ? QString() : u'$' + tex + u'$';
      for (PasteStyle s : m_open) styles = styles.with(s);
      link = m_openLink;
    } else if (run.isCode()) {
      styles = run.styles;
      link = run.link;
      body = codeSpan(run.text, m_escapePipes);
    } else {
      const ScriptedText scripted = mapScripts(run.text, run.styles);
      styles = scripted.styles;
      link = run.link;
      const QString &t = scripted.text;
      qsizetype a = 0;
      while (a < t.size() && isWs(t[a])) ++a;
      qsizetype b = t.size();
      while (b > a && isWs(t[b - 1])) --b;
      lead = t.left(a);
      trail = a == t.size() ? QString() : t.mid(b);
      body = t.mid(a, b - a);
      if (link && (link->startsWith(u"http://") || link->startsWith(u"https://")) && *link == body) {
        closeEverything();
        fixed(pending + lead);
        fixed(u'<' + *link + u'>');
        pending = trail;
        continue;
      }
      isText = true;
    }
    if (body.isEmpty()) {
      pending += lead + trail;
      continue;
    }
    if (link == m_openLink) {
      for (qsizetype k = 0; k < m_open.size(); ++k) {
        if (!styles.has(m_open[k])) {
          closeFrom(k);
          break;
        }
      }
    } else {
      closeEverything();
    }
    fixed(pending + lead);
    pending.clear();
    if (link && !m_openLink) {
      fixed(QStringLiteral("["));
      m_openLink = link;
    }
    for (PasteStyle s : kMarkOrder) {
      if (styles.has(s) && !m_open.contains(s)) {
        m_open.append(s);
        m_openPieces.append(m_pieces.size());
        m_pieces.append({Piece::Kind::open, {}, s});
      }
    }
    if (isText) m_pieces.append({Piece::Kind::text, body, {}, -1, false, link.has_value()});
    else fixed(body);
    pending = trail;
  }
  closeEverything();
}

void InlineWriter::setHtml(qsizetype k) {
  m_pieces[k].html = true;
  if (m_pieces[k].partner >= 0) m_pieces[m_pieces[k].partner].html = true;
}

// Escapes every text by its neighbours; a bare address the reader would find stays as it
// is, up to the blank that ends it, and nothing right after it may carry on the address.
void InlineWriter::escapeTexts() {
  qsizetype depth = 0;  // "[" the reader has open: no bare address inside
  bool allTags = false;
  for (qsizetype k = 0; k < m_pieces.size(); ++k) {
    Piece &p = m_pieces[k];
    if (p.kind == Piece::Kind::fixed) {
      if (p.text == u"[") ++depth;
      else if (p.text.startsWith(u"](")) depth = std::max<qsizetype>(0, depth - 1);
    }
    if (p.kind != Piece::Kind::text) continue;
    EscapeContext ctx;
    ctx.dollars = m_dollars;
    if (k > 0) ctx.before = isMarker(k - 1) ? QChar(u'~') : edgeOf(m_pieces[k - 1], false);
    if (k + 1 < m_pieces.size()) ctx.after = isMarker(k + 1) ? QChar(u'~') : edgeOf(m_pieces[k + 1], true);
    ctx.lineEnd = k + 1 == m_pieces.size();
    const QString &t = p.text;
    const std::vector<bool> escapedOpen = bracketEscapes(t, p.inLink);
    // The reader judges a domain by the character after it too: a marker there is "<" or
    // punctuation.
    const QString withBefore =
        ctx.before + t + (isMarker(k + 1) ? QString(u'<') : ctx.lineEnd ? QString() : QString(ctx.after));
    for (qsizetype i = 0; i < t.size(); ++i) {
      if (t[i] == u'[' && !escapedOpen[size_t(i)]) ++depth;
      if (t[i] == u']' && !p.inLink) depth = std::max<qsizetype>(0, depth - 1);
      if (p.inLink || depth > 0) continue;
      const qsizetype length = std::min(markdown::bareAddressLength(withBefore, i + 1), t.size() - i);
      if (length == 0) continue;
      // "www." right after a marker is found only while the marker is "*" or "~~".
      if (i == 0 && isMarker(k - 1) && t[0] == u'w') {
        for (qsizetype m = k - 1; isMarker(m); --m) setHtml(m);
        continue;
      }
      // What follows the address up to a blank ("." or ")" and the like) is read into the
      // address when it carries a backslash, so it is written bare as well; a "_", "*" or
      // "~" there right before a tag could open emphasis, so there the address is cut off
      // and the rest escaped.
      qsizetype end = i + length;
      while (end < t.size() && !isWs(t[end]) && t[end] != u'<') ++end;
      const QStringView tail = QStringView(t).sliced(i + length, end - i - length);
      const bool delimiters = tail.contains(u'*') || tail.contains(u'~') || tail.contains(u'_');
      if (end == t.size() && isMarker(k + 1)) {
        setHtml(k + 1);
        if (delimiters) {
          ctx.verbatim.append({i, i + length});
          ctx.cuts.append(i + length);
          i = i + length - 1;
          continue;
        }
      }
      if (delimiters) allTags = true;
      ctx.verbatim.append({i, end});
      // Code, math or a bracket right after it, or a "<" that gets a backslash, would be
      // read into the address too.
      const bool runsOn = end == t.size() ? k + 1 < m_pieces.size() && m_pieces[k + 1].kind == Piece::Kind::fixed &&
                                                !isWs(m_pieces[k + 1].text.front()) && m_pieces[k + 1].text.front() != u'<'
                                          : t[end] == u'<' && end + 1 < t.size() && startsTag(t[end + 1]);
      if (runsOn) ctx.cuts.append(end);
      i = end - 1;
    }
    p.written = escapeInlineIn(t, p.inLink, m_escapePipes, ctx);
    // The start of an address the next text may finish: a "*" or "~~" after it would be
    // read into the address.
    if (isMarker(k + 1) && !p.inLink && !t.isEmpty() && !isWs(t.back())) {
      qsizetype word = t.size();
      while (word > 0 && !isWs(t[word - 1]) && t[word - 1] != u'<') --word;
      const QStringView last = QStringView(t).sliced(word);
      if (last.contains(u"www.", Qt::CaseInsensitive) || last.contains(u"://")) setHtml(k + 1);
    }
  }
  if (allTags) {
    for (qsizetype k = 0; k < m_pieces.size(); ++k) {
      if (isMarker(k)) m_pieces[k].html = true;
    }
  }
}

// Each run of "*" or "~~" markers must open or close where it stands; otherwise its mark
// is written as tags, which changes the neighbours of others, until nothing changes.
void InlineWriter::chooseForms() {
  const auto markChar = [&](qsizetype k) -> QChar {
    if (!isMarker(k) || m_pieces[k].html || !hasMarkdownForm(m_pieces[k].style)) return {};
    return m_pieces[k].style == PasteStyle::strike ? u'~' : u'*';
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (qsizetype k = 0; k < m_pieces.size() && !changed; ++k) {
      const QChar c = markChar(k);
      if (c.isNull()) continue;
      qsizetype last = k;
      bool opens = false, closes = false;
      for (; last < m_pieces.size() && markChar(last) == c; ++last)
        (m_pieces[last].kind == Piece::Kind::open ? opens : closes) = true;
      char32_t before = u' ', after = u' ';
      for (qsizetype b = k - 1; b >= 0; --b) {
        if (const QString o = output(m_pieces[b]); !o.isEmpty()) {
          before = lastCodePoint(o);
          break;
        }
      }
      for (qsizetype a = last; a < m_pieces.size(); ++a) {
        if (const QString o = output(m_pieces[a]); !o.isEmpty()) {
          after = firstCodePoint(o);
          break;
        }
      }
      const bool fits = opens != closes && delimiterFits(before, after, opens, c == u'*');
      if (!fits) {
        for (qsizetype m = k; m < last; ++m) setHtml(m);
        changed = true;
      }
      k = last - 1;
    }
  }
}

QString InlineWriter::write(const InlineRuns &runs) {
  gather(runs);
  escapeTexts();
  chooseForms();
  QString out;
  for (const Piece &p : m_pieces) out += output(p);
  // Dollar signs of different runs may enclose math together.
  if (!m_dollars && out.contains(u'$') && insertMathPlaceholders(out, m_mathProbe) != out) {
    m_dollars = true;
    escapeTexts();
    chooseForms();
    out.clear();
    for (const Piece &p : m_pieces) out += output(p);
  }
  return out;
}

}  // namespace

QString MarkdownWriter::renderInline(const InlineRuns &runs, bool escapePipes) {
  return InlineWriter(escapePipes).write(runs);
}

QStringList MarkdownWriter::renderBlocks(const Blocks &blocks, bool insideItem) {
  QStringList out;
  const Block *previous = nullptr;
  bool previousAlternate = false;
  for (const Block &b : blocks) {
    // A list right after one of its own kind is read as part of it unless its bullet or
    // delimiter differs.
    const bool alternate = b.kind == Block::Kind::list && previous && previous->kind == Block::Kind::list &&
                           previous->ordered == b.ordered && !previousAlternate;
    const QStringList lines = renderBlock(b, alternate);
    if (lines.isEmpty()) continue;
    previousAlternate = alternate;
    if (previous) {
      const bool tight = b.kind == Block::Kind::list &&
                         ((previous->kind == Block::Kind::list && !b.separate) ||
                          (insideItem && previous->kind == Block::Kind::paragraph));
      if (!tight) out.append(QString());
    }
    out.append(lines);
    previous = &b;
  }
  return out;
}

QStringList MarkdownWriter::renderBlock(const Block &block, bool alternateMarker) {
  QStringList lines;
  switch (block.kind) {
    case Block::Kind::paragraph: {
      bool afterText = false;
      for (const RunGroup &group : groupRuns(block.runs)) {
        if (group.isImages()) {
          m_images.append(group.images);
          lines.append(QString(group.images.size(), kAttachmentChar));
          afterText = false;
          continue;
        }
        QString line = renderInline(group.runs);
        if (!afterText) line = text::trimStart(line);
        if (line.isEmpty()) continue;
        lines.append(escapeLineStart(line, afterText));
        afterText = true;
      }
      break;
    }
    case Block::Kind::heading: {
      QStringList texts;
      QStringList imageLines;
      for (const RunGroup &group : groupRuns(block.runs, true)) {
        if (group.isImages()) {
          m_images.append(group.images);
          imageLines.append(QString(group.images.size(), kAttachmentChar));
        } else if (const QString t = text::trim(renderInline(group.runs)); !t.isEmpty()) {
          texts.append(t);
        }
      }
      QString result = texts.join(u' ');
      static const Regex kClosingHashes(uR"((^|\s)(#+)$)");
      if (const RegexMatch m = kClosingHashes.match(result); m.hasMatch())
        result.insert(m.capturedStart(2), u'\\');
      if (!result.isEmpty()) lines.append(QString(std::clamp(block.level, 1, 6), u'#') + u' ' + result);
      lines.append(imageLines);
      break;
    }
    case Block::Kind::list:
      for (qsizetype j = 0; j < block.items.size(); ++j) {
        const ListItem &item = block.items[j];
        const QString marker = block.ordered ? QString::number(block.start + j) + (alternateMarker ? QStringLiteral(") ") : QStringLiteral(". "))
                                             : (alternateMarker ? QStringLiteral("* ") : QStringLiteral("- "));
        const QString box = !item.checked ? QString() : *item.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        const QString pad(marker.size(), u' ');
        const QStringList inner = renderBlocks(item.blocks, true);
        if (inner.isEmpty()) {
          if (!box.isEmpty()) lines.append(marker + box);
          continue;
        }
        QString first = inner.front();
        // A rule of the bullet's own character would make the whole line one rule.
        if (first == u"---" && marker.front() == u'-') first = QStringLiteral("***");
        if (first.isEmpty() || hasNonPlaceholder(first)) {
          lines.append(marker + box + first);
        } else {
          lines.append(text::trimEnd(marker + box));
          lines.append(first);
        }
        for (qsizetype k = 1; k < inner.size(); ++k) {
          const QString &line = inner[k];
          lines.append(!line.isEmpty() && hasNonPlaceholder(line) ? pad + line : line);
        }
      }
      break;
    case Block::Kind::quote:
      for (const QString &line : renderBlocks(block.blocks)) {
        if (line.isEmpty()) lines.append(QStringLiteral(">"));
        else if (hasNonPlaceholder(line)) lines.append(QStringLiteral("> ") + line);
        else lines.append(line);
      }
      break;
    case Block::Kind::code: {
      QString code = block.code;
      code.remove(kAttachmentChar);
      const QString fence(std::max<qsizetype>(3, longestBacktickRun(code) + 1), u'`');
      QString info;
      if (block.language) {
        const QString language = text::trim(*block.language);
        qsizetype end = 0;
        while (end < language.size() && !isWs(language[end])) ++end;
        info = language.left(end);
        info.remove(u'`');
      }
      lines.append(fence + info);
      lines.append(code.split(u'\n'));
      lines.append(fence);
      break;
    }
    case Block::Kind::table: {
      QList<ImageRef> tableImages;
      const auto cell = [&](const InlineRuns &runs) {
        QStringList parts;
        for (const RunGroup &group : groupRuns(runs)) {
          if (group.isImages()) {
            tableImages.append(group.images);
          } else if (const QString t = text::trim(renderInline(group.runs, true)); !t.isEmpty()) {
            parts.append(t);
          }
        }
        return parts.join(QStringLiteral("<br>"));
      };
      const auto rowLine = [&](const TableRow &row) {
        QStringList cells;
        for (const InlineRuns &c : row) cells.append(cell(c));
        return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
      };
      if (!block.rows.isEmpty()) lines.append(rowLine(block.rows.front()));
      QStringList aligns;
      for (PasteAlign a : block.aligns) aligns.append(tableAlignMarker(a));
      lines.append(QStringLiteral("| ") + aligns.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
      for (qsizetype r = 1; r < block.rows.size(); ++r) lines.append(rowLine(block.rows[r]));
      if (!tableImages.isEmpty()) {
        m_images.append(tableImages);
        lines.append(QString());
        lines.append(QString(tableImages.size(), kAttachmentChar));
      }
      break;
    }
    case Block::Kind::rule:
      lines.append(QStringLiteral("---"));
      break;
    case Block::Kind::math: {
      const QString tex = text::trim(block.code);
      if (tex.isEmpty()) break;
      if (!tex.contains(u'\n')) {
        lines.append(QStringLiteral("$$") + tex + QStringLiteral("$$"));
      } else {
        lines.append(QStringLiteral("$$"));
        lines.append(tex.split(u'\n'));
        lines.append(QStringLiteral("$$"));
      }
      break;
    }
  }
  return lines;
}

ConvertedBody MarkdownWriter::write(const Blocks &blocks) {
  QStringList lines = renderBlocks(blocks);
  while (!lines.isEmpty() && text::isBlank(lines.front())) lines.removeFirst();
  while (!lines.isEmpty() && text::isBlank(lines.back())) lines.removeLast();
  const QString out = lines.join(u'\n');
  return {out, {}, placeImages(out, m_images)};
}

}  // namespace tuvo
