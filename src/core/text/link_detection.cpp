#include "core/text/link_detection.h"

#include "core/text/text.h"

#include <algorithm>
#include <array>

namespace tuvo {
namespace {

// The link pattern, ECMAScript-style and case-insensitive, is three alternatives tried
// at each position:
//   https?://[^STOP]+ | www\.[^STOP]+ |
//   (?:[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}(?::\d{1,5})?(?:[/?#][^STOP]*)?
// with STOP = white space, < > " ' and the curly quotes. It is matched by hand: a
// backtracking engine spends time quadratic in the length of a long dotted run such as
// "a.a.a.a…" (a 64 KB line took half a minute), and the hand matcher remembers where the
// third alternative cannot succeed. The tests hold it against the regex.

bool isStop(char16_t c) {
  return text::isWhiteSpace(c) || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || c == u'\u2018' ||
         c == u'\u2019' || c == u'\u201C' || c == u'\u201D';
}

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool isAsciiAlnum(char16_t c) {
  return isAsciiLetter(c) || isAsciiDigit(c);
}

qsizetype nonStopRunEnd(QStringView t, qsizetype i) {
  while (i < t.size() && !isStop(t[i].unicode())) ++i;
  return i;
}

// "https?://" or "www." followed by at least one non-STOP character.
qsizetype matchPrefixed(QStringView t, qsizetype i) {
  qsizetype after = -1;
  if (t.mid(i).startsWith(u"http", Qt::CaseInsensitive)) {
    qsizetype j = i + 4;
    if (j < t.size() && (t[j] == u's' || t[j] == u'S')) ++j;
    if (t.mid(j).startsWith(u"://")) after = j + 3;
  }
  if (after < 0 && t.mid(i).startsWith(u"www.", Qt::CaseInsensitive)) after = i + 4;
  if (after < 0 || after >= t.size() || isStop(t[after].unicode())) return -1;
  return nonStopRunEnd(t, after);
}

struct DomainMatch {
  qsizetype end = -1;      // -1 when the alternative fails here
  qsizetype chainEnd = 0;  // no start before this position (and after the match) can succeed
};

// The dotted-host alternative. Its labels are forced (a label runs to the next dot), so the
// only choice is how many labels to take: the most that leave two or more letters after.
DomainMatch matchDomain(QStringView t, qsizetype i) {
  const auto lettersAt = [t](qsizetype from) {
    qsizetype e = from;
    while (e < t.size() && e - from < 63 && isAsciiLetter(t[e].unicode())) ++e;
    return e;
  };
  DomainMatch m;
  m.chainEnd = i;
  qsizetype hostEnd = -1;
  for (qsizetype p = i;;) {
    qsizetype q = p;
    while (q < t.size() && (isAsciiAlnum(t[q].unicode()) || t[q] == u'-')) ++q;
    const qsizetype len = q - p;
    if (len < 1 || len > 63 || q >= t.size() || t[q] != u'.') break;
    if (t[p] == u'-' || t[q - 1] == u'-') break;
    p = q + 1;
    m.chainEnd = p;
    if (const qsizetype e = lettersAt(p); e - p >= 2) hostEnd = e;
  }
  if (hostEnd < 0) return m;
  qsizetype e = hostEnd;
  if (e + 1 < t.size() && t[e] == u':' && isAsciiDigit(t[e + 1].unicode())) {
    qsizetype d = e + 1;
    while (d < t.size() && d - e - 1 < 5 && isAsciiDigit(t[d].unicode())) ++d;
    e = d;
  }
  if (e < t.size() && (t[e] == u'/' || t[e] == u'?' || t[e] == u'#')) e = nonStopRunEnd(t, e + 1);
  m.end = e;
  return m;
}

constexpr std::array<QStringView, 36> kKnownEndings = {
    u"app",    u"ai",       u"biz",   u"blog", u"cloud",  u"co",     u"com",  u"company", u"dev",
    u"design", u"edu",      u"gov",   u"info", u"int",    u"io",     u"live", u"me",      u"mil",
    u"mobi",   u"name",     u"net",   u"news", u"online", u"org",    u"page", u"pro",     u"shop",
    u"site",   u"software", u"store", u"tech", u"test",   u"travel", u"tv",   u"world",   u"xyz"};

// Characters that put an address inside a word, a name or an e-mail address.
bool joinsWord(char16_t c) {
  return isAsciiAlnum(c) || c == u'-' || c == u'@' || c == u'_';
}

bool isTrailingPunctuation(char16_t c) {
  return c == u'.' || c == u',' || c == u';' || c == u':' || c == u'!' || c == u'?' || c == u'\u2026';
}

char16_t openerOf(char16_t closer) {
  switch (closer) {
    case u')':
      return u'(';
    case u']':
      return u'[';
    case u'}':
      return u'{';
    default:
      return 0;
  }
}

bool startsWithScheme(QStringView s) {
  return s.startsWith(u"http://", Qt::CaseInsensitive) || s.startsWith(u"https://", Qt::CaseInsensitive);
}

}  // namespace

LinkCandidate nextLinkCandidate(QStringView text, qsizetype from, qsizetype &domainFailsBefore) {
  for (qsizetype i = std::max<qsizetype>(from, 0); i < text.size(); ++i) {
    if (const qsizetype e = matchPrefixed(text, i); e > i) return {i, e};
    if (i < domainFailsBefore) continue;
    const DomainMatch m = matchDomain(text, i);
    domainFailsBefore = std::max(domainFailsBefore, m.chainEnd);
    if (m.end > i) return {i, m.end};
  }
  return {-1, -1};
}

bool looksLikeDomain(QStringView candidate, const QUrl &target) {
  if (candidate.contains(u'/') || candidate.contains(u'?') || candidate.contains(u'#')) return true;
  for (qsizetype i = candidate.indexOf(u':'); i >= 0; i = candidate.indexOf(u':', i + 1)) {
    if (i + 1 < candidate.size() && candidate[i + 1].unicode() >= u'0' && candidate[i + 1].unicode() <= u'9') {
      return true;
    }
  }
  const QString host = target.host().toLower();
  const QStringView ending = QStringView(host).mid(host.lastIndexOf(u'.') + 1);
  if (ending.size() == 2) return true;
  return std::find(kKnownEndings.begin(), kKnownEndings.end(), ending) != kKnownEndings.end();
}

qsizetype trimLinkEnd(QStringView text, qsizetype start, qsizetype end) {
  start = std::max<qsizetype>(start, 0);
  end = std::min(end, text.size());
  while (start < end && isTrailingPunctuation(text[end - 1].unicode())) --end;
  // Counts per pair, kept up to date as closers are cut, so a run of brackets stays linear.
  constexpr std::array<char16_t, 3> kClosers = {u')', u']', u'}'};
  std::array<qsizetype, 3> openers{};
  std::array<qsizetype, 3> closers{};
  for (qsizetype i = start; i < end; ++i) {
    for (std::size_t k = 0; k < kClosers.size(); ++k) {
      if (text[i] == kClosers[k]) ++closers[k];
      if (text[i] == openerOf(kClosers[k])) ++openers[k];
    }
  }
  while (start < end) {
    const auto k = std::size_t(std::find(kClosers.begin(), kClosers.end(), text[end - 1].unicode()) - kClosers.begin());
    if (k == kClosers.size() || openers[k] >= closers[k]) break;
    --closers[k];
    --end;
  }
  return end;
}

LinkList detectLinks(QStringView text) {
  static const LinkList kEmpty;
  if (text.isEmpty()) return kEmpty;
  LinkList links;
  qsizetype domainFailsBefore = 0;
  for (qsizetype pos = 0; pos < text.size();) {
    const auto [s, matchEnd] = nextLinkCandidate(text, pos, domainFailsBefore);
    if (s < 0) break;
    pos = matchEnd;
    if (s > 0 && joinsWord(text[s - 1].unicode())) continue;
    const qsizetype e = trimLinkEnd(text, s, matchEnd);
    if (s >= e) continue;
    const QString candidate = text.mid(s, e - s).toString();
    const bool hasScheme = startsWithScheme(candidate);
    const QString target = hasScheme ? candidate : QStringLiteral("https://") + candidate;
    const QUrl url(target, QUrl::TolerantMode);
    if (!url.isValid()) continue;
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty()) continue;
    if (!hasScheme && !candidate.startsWith(u"www.", Qt::CaseInsensitive) && !looksLikeDomain(candidate, url)) {
      continue;
    }
    links.append(LinkMatch{s, e, candidate, target});
  }
  return links.isEmpty() ? kEmpty : links;
}

LinkPlace placeOf(QStringView text, const LinkMatch &link, bool markdown, bool bare) {
  const QStringView written = text.mid(link.start, std::max<qsizetype>(link.end - link.start, 0));
  const qint8 scheme = written.startsWith(u"https://") ? 8 : written.startsWith(u"http://") ? 7 : 0;
  return LinkPlace{qint32(link.start), qint32(link.end), scheme, markdown, bare};
}

LinkMatch addressAt(QStringView text, const LinkPlace &place) {
  const QString written = text.mid(place.start, std::max<qsizetype>(place.end - place.start, 0)).toString();
  return LinkMatch{place.start, place.end, written,
                   startsWithScheme(written) ? written : QStringLiteral("https://") + written};
}

QString maskLinks(const QString &text, const LinkList &links) {
  QString masked;
  bool replaced = false;
  for (const LinkMatch &link : links) {
    if (link.end <= 0) continue;
    if (link.start >= text.size()) break;
    const qsizetype from = std::max<qsizetype>(link.start, 0);
    const qsizetype to = std::min(link.end, text.size());
    if (from >= to) continue;
    if (!replaced) {
      masked = text;
      replaced = true;
    }
    std::fill(masked.begin() + from, masked.begin() + to, QChar(u' '));
  }
  return replaced ? masked : text;
}

qsizetype commentStart(QStringView line, const LinkList &links) {
  qsizetype from = 0;
  while (from <= line.size()) {
    const qsizetype d = line.indexOf(u"//", from);
    if (d < 0) return -1;
    const auto inside =
        std::find_if(links.begin(), links.end(), [d](const LinkMatch &l) { return l.start <= d && l.end > d + 1; });
    if (inside == links.end()) return d;
    from = std::min(std::max(inside->end, d + 2), line.size());
    if (from >= line.size()) return -1;
  }
  return -1;
}

}  // namespace tuvo
