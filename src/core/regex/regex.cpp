/*
 * Runs JavaScript regular expressions on ICU. compile() has the pattern translated to ICU syntax
 * and keeps the result, or an error text, in a shared Compiled. A search opens a Cursor over one
 * subject, whose exec() turns ICU's spans into a RegexMatch numbered like the source pattern;
 * matching, iteration, replace and split all rest on it. The subject is read in place and must
 * outlive a Cursor, and so a RegexMatchIterator too, while a RegexMatch keeps its own copy of the
 * text it needs.
 */
#include "core/regex/regex.h"

#include "core/log.h"
#include "core/regex/regex_translate.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <limits>

namespace tuvo {

using namespace Qt::StringLiterals;

namespace regex_detail {

// Filled by compile() and then shared as const by the Regex, its cursors and its matches. An
// invalid regex has one as well: pattern is null and error says why.
struct Compiled {
  QString source;
  Regex::Flags flags;
  QString error;
  std::unique_ptr<icu::RegexPattern> pattern;
  int captureCount = 0;
  // Gives ICU's group number for a group number of the source pattern. Slot 0 is not read, as the
  // whole match is 0 in both.
  QList<int> icuGroups;
  QList<std::pair<QString, int>> names;

  [[nodiscard]] int groupIndex(QStringView name) const {
    for (const auto &entry : names)
      if (entry.first == name) return entry.second;
    return -1;
  }
};

// One matcher over one subject; ICU reads the subject in place through an aliasing string.
struct Cursor {
  std::shared_ptr<const Compiled> compiled;
  QStringView subject;
  // The matcher refers to this member without copying it. It is declared first so that it is
  // destroyed last, and an open Cursor must not be moved; the iterator moves only its pointer to
  // one.
  icu::UnicodeString text;
  std::unique_ptr<icu::RegexMatcher> matcher;
  qsizetype lastIndex = 0;
  bool done = false;
  // Set while pending holds a match that hasNext() found and next() has not yet handed out.
  bool hasPending = false;
  RegexMatch pending;

  bool open(std::shared_ptr<const Compiled> c, QStringView s) {
    compiled = std::move(c);
    subject = s;
    if (!compiled->pattern) return false;
    // ICU counts the text in int32_t, so the cast below would cut a longer length.
    if (s.size() > std::numeric_limits<int32_t>::max()) {
      logFailure(u"regex subject too long: "_s, QString::number(s.size()));
      return false;
    }
    // The false says that the text need not end in a zero, which a view does not promise.
    text.setTo(false, reinterpret_cast<const UChar *>(s.utf16()), static_cast<int32_t>(s.size()));
    UErrorCode status = U_ZERO_ERROR;
    matcher.reset(compiled->pattern->matcher(text, status));
    if (U_FAILURE(status)) {
      matcher.reset();
      logFailure(u"could not start regex matcher: "_s, QString::fromLatin1(u_errorName(status)));
      return false;
    }
    return true;
  }

  // In unicode mode a surrogate pair counts as one step: past an emoji at index 0 the search goes
  // on at 2, without the flag at 1, between its halves.
  [[nodiscard]] qsizetype advance(qsizetype i) const {
    if (compiled->flags.testFlag(Regex::Unicode) && i + 1 < subject.size() && subject[i].isHighSurrogate() &&
        subject[i + 1].isLowSurrogate())
      return i + 2;
    return i + 1;
  }

  // A start equal to the size is allowed, because an empty match can sit at the very end. Anything
  // beyond it is no match, which is how repeated steps come to a stop.
  bool exec(qsizetype from, bool sticky, RegexMatch &out) {
    if (!matcher || from > subject.size()) return false;
    from = std::max<qsizetype>(from, 0);
    UErrorCode status = U_ZERO_ERROR;
    // Both calls reset the matcher, so a search does not depend on the one before. lookingAt()
    // must match right at from, while find() may move on.
    const bool found = sticky ? matcher->lookingAt(from, status) : matcher->find(from, status);
    if (U_FAILURE(status)) {
      // Stack or time limits of a pathological pattern: treated as no match.
      logFailure(u"regex match stopped: "_s,
                 QString::fromLatin1(u_errorName(status)) + u" in /"_s + compiled->source + u'/');
      return false;
    }
    if (!found) return false;
    out = RegexMatch();
    out.m_compiled = compiled;
    out.m_spans.resize(compiled->captureCount + 1);
    // A group inside a look-around can lie outside the whole match, so the kept text runs from the
    // lowest start to the highest end. For a(?=(b)) on "xab" the match is 1..2 and the group 2..3:
    // "ab" is kept with offset 1.
    qsizetype low = subject.size();
    qsizetype high = 0;
    for (int g = 0; g <= compiled->captureCount; ++g) {
      const int icuGroup = g == 0 ? 0 : compiled->icuGroups[g];
      const qsizetype start = matcher->start64(icuGroup, status);
      const qsizetype end = matcher->end64(icuGroup, status);
      // A group that took no part keeps its default span, which other methods know by its negative
      // start.
      if (U_FAILURE(status) || start < 0 || end < start) continue;
      out.m_spans[g] = {start, end};
      low = std::min(low, start);
      high = std::max(high, end);
    }
    if (out.m_spans[0].start < 0) {
      out = RegexMatch();
      return false;
    }
    out.m_textOffset = low;
    out.m_text = subject.mid(low, high - low).toString();
    return true;
  }

  // One step of String.prototype.matchAll.
  bool step(RegexMatch &out) {
    if (done) return false;
    if (!exec(lastIndex, compiled->flags.testFlag(Regex::Sticky), out)) {
      done = true;
      return false;
    }
    lastIndex = out.capturedEnd();
    // Without this an empty match would be found again at the same place. a* on "ba" gives an
    // empty match at 0, "a" at 1..2 and an empty match at 2; then lastIndex is 3 and exec()
    // refuses it.
    if (out.capturedLength() == 0) lastIndex = advance(lastIndex);
    return true;
  }
};

}  // namespace regex_detail

using regex_detail::Compiled;
using regex_detail::Cursor;

// ---- RegexMatch

int RegexMatch::lastCapturedIndex() const noexcept {
  for (int n = int(m_spans.size()) - 1; n >= 0; --n)
    if (m_spans[n].start >= 0) return n;
  return -1;
}

qsizetype RegexMatch::capturedStart(int n) const noexcept {
  return n >= 0 && n < m_spans.size() ? m_spans[n].start : -1;
}

qsizetype RegexMatch::capturedEnd(int n) const noexcept {
  return n >= 0 && n < m_spans.size() ? m_spans[n].end : -1;
}

qsizetype RegexMatch::capturedLength(int n) const noexcept {
  return hasCaptured(n) ? m_spans[n].end - m_spans[n].start : 0;
}

QString RegexMatch::captured(int n) const {
  if (!hasCaptured(n)) return {};
  // Spans count from the start of the subject, m_text only from m_textOffset.
  const QString text = m_text.mid(m_spans[n].start - m_textOffset, capturedLength(n));
  // A null string means that the group took no part, so an empty capture must come back empty but
  // not null.
  return text.isNull() ? QString(u""_s) : text;
}

int RegexMatch::groupIndex(QStringView name) const {
  return m_compiled ? m_compiled->groupIndex(name) : -1;
}

// ---- RegexMatchIterator

RegexMatchIterator::RegexMatchIterator(std::unique_ptr<Cursor> cursor) : m_cursor(std::move(cursor)) {}
// The moves and the destructor are defined here because unique_ptr needs the complete Cursor to
// delete it.
RegexMatchIterator::RegexMatchIterator(RegexMatchIterator &&) noexcept = default;
RegexMatchIterator &RegexMatchIterator::operator=(RegexMatchIterator &&) noexcept = default;
RegexMatchIterator::~RegexMatchIterator() = default;

bool RegexMatchIterator::hasNext() {
  if (!m_cursor) return false;
  // Searches only when nothing is pending, so asking twice does not skip a match.
  if (!m_cursor->hasPending) m_cursor->hasPending = m_cursor->step(m_cursor->pending);
  return m_cursor->hasPending;
}

RegexMatch RegexMatchIterator::next() {
  if (!hasNext()) return {};
  m_cursor->hasPending = false;
  return std::move(m_cursor->pending);
}

// ---- Regex

namespace {

std::shared_ptr<const Compiled> compile(QStringView source, Regex::Flags flags, const QString &flagError) {
  auto c = std::make_shared<Compiled>();
  c->source = source.toString();
  c->flags = flags;
  // With a bad flag nothing is translated, but the source and the error can still be asked for.
  if (!flagError.isEmpty()) {
    c->error = flagError;
  } else {
    regex_detail::TranslateOptions options;
    options.ignoreCase = flags.testFlag(Regex::CaseInsensitive);
    options.multiline = flags.testFlag(Regex::Multiline);
    options.dotAll = flags.testFlag(Regex::DotAll);
    options.unicode = flags.testFlag(Regex::Unicode);
    regex_detail::Translation t = regex_detail::translate(source, options);
    if (t.error.isEmpty()) {
      UErrorCode status = U_ZERO_ERROR;
      UParseError parseError{};
      const icu::UnicodeString icuPattern(false, reinterpret_cast<const UChar *>(t.pattern.utf16()),
                                          static_cast<int32_t>(t.pattern.size()));
      // No ICU flags are passed: i, m, s and u went into the translation, while g and y are
      // applied by the search code here.
      c->pattern.reset(icu::RegexPattern::compile(icuPattern, 0, parseError, status));
      if (U_FAILURE(status)) {
        c->pattern.reset();
        // U_REGEX_LOOK_BEHIND_LIMIT: a back-reference or similar unbounded look-behind.
        c->error = u"not supported by the regex engine: "_s + QString::fromLatin1(u_errorName(status));
      }
      c->captureCount = t.captureCount;
      c->names = std::move(t.groupNames);
      c->icuGroups = std::move(t.icuGroups);
    } else {
      c->error = t.error;
    }
  }
  if (!c->error.isEmpty()) logFailure(u"invalid regex /"_s + c->source + u"/: "_s, c->error);
  return c;
}

}  // namespace

Regex::Regex(QStringView pattern, Flags flags) : m_compiled(compile(pattern, flags, {})) {}
Regex::Regex(std::shared_ptr<const Compiled> compiled) : m_compiled(std::move(compiled)) {}

Regex Regex::withFlags(QStringView pattern, QStringView jsFlags) {
  Flags flags;
  QString error;
  for (QChar c : jsFlags) {
    Flag f{};
    switch (c.unicode()) {
      case u'i':
        f = CaseInsensitive;
        break;
      case u'm':
        f = Multiline;
        break;
      case u's':
        f = DotAll;
        break;
      case u'u':
        f = Unicode;
        break;
      case u'g':
        f = Global;
        break;
      case u'y':
        f = Sticky;
        break;
      case u'd':
        // Accepted without effect, as a match here carries its start and end positions anyway.
        continue;
      default:
        error = u"unknown flag "_s + c;
        break;
    }
    // The break in the default case leaves only the switch; this one ends the loop at the first
    // bad flag.
    if (!error.isEmpty()) break;
    if (flags.testFlag(f)) {
      error = u"repeated flag "_s + c;
      break;
    }
    flags |= f;
  }
  return Regex(compile(pattern, flags, error));
}

QString Regex::escape(QStringView literal) {
  QString out;
  out.reserve(literal.size());
  for (QChar c : literal) {
    if (QStringView(u"^$\\.*+?()[]{}|/").contains(c)) out += u'\\';
    out += c;
  }
  return out;
}

bool Regex::isValid() const noexcept {
  return m_compiled->pattern != nullptr;
}
QString Regex::errorString() const {
  return m_compiled->error;
}
QString Regex::pattern() const {
  return m_compiled->source;
}
Regex::Flags Regex::flags() const noexcept {
  return m_compiled->flags;
}
int Regex::captureCount() const noexcept {
  return m_compiled->captureCount;
}
int Regex::groupIndex(QStringView name) const {
  return m_compiled->groupIndex(name);
}

// Keeps no position between calls. An invalid regex gives a default RegexMatch, the same as no
// match.
RegexMatch Regex::match(QStringView subject, qsizetype from) const {
  Cursor cursor;
  RegexMatch m;
  if (cursor.open(m_compiled, subject)) cursor.exec(from, flags().testFlag(Sticky), m);
  return m;
}

// Walks through all matches whether or not Global is set.
RegexMatchIterator Regex::globalMatch(QStringView subject) const {
  auto cursor = std::make_unique<Cursor>();
  if (!cursor->open(m_compiled, subject)) cursor->done = true;
  return RegexMatchIterator(std::move(cursor));
}

QList<RegexMatch> Regex::matchAll(QStringView subject) const {
  QList<RegexMatch> all;
  RegexMatchIterator it = globalMatch(subject);
  while (it.hasNext()) all.append(it.next());
  return all;
}

namespace {

// GetSubstitution of ECMAScript.
QString substitute(const RegexMatch &m, QStringView subject, QStringView replacement, bool hasNames) {
  QString out;
  const qsizetype n = replacement.size();
  const int groups = m.groupCount();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = replacement[i];
    // A "$" at the very end has nothing to introduce and is copied as it is.
    if (c != u'$' || i + 1 >= n) {
      out += c;
      continue;
    }
    const QChar next = replacement[i + 1];
    if (next == u'$') {
      out += u'$';
      ++i;
    } else if (next == u'&') {
      out += m.captured(0);
      ++i;
    } else if (next == u'`') {
      out += subject.left(m.capturedStart());
      ++i;
    } else if (next == u'\'') {
      out += subject.mid(std::min(m.capturedEnd(), subject.size()));
      ++i;
    } else if (next >= u'0' && next <= u'9') {
      int digits = 1;
      int index = next.unicode() - u'0';
      // Two digits count as one number only if that group exists: with 3 groups "$12" is group 1
      // followed by the text "2", with 12 groups it is group 12.
      if (i + 2 < n && replacement[i + 2] >= u'0' && replacement[i + 2] <= u'9') {
        const int two = index * 10 + (replacement[i + 2].unicode() - u'0');
        if (two <= groups) {
          digits = 2;
          index = two;
        }
      }
      // There is no group 0 to insert, so "$0" stays in the text as written, while "$05" gives
      // group 5 if there is one.
      if (index >= 1 && index <= groups)
        out += m.captured(index);
      else
        out += replacement.mid(i, 1 + digits);
      i += digits;
    } else if (next == u'<' && hasNames) {
      const qsizetype close = replacement.indexOf(u'>', i + 2);
      if (close < 0) {
        // Without a closing ">" only these two characters are written, and the rest is then read
        // as ordinary replacement text.
        out += u"$<"_s;
        ++i;
      } else {
        out += m.captured(replacement.mid(i + 2, close - i - 2));
        i = close;
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

QString Regex::replace(QStringView subject, QStringView replacement) const {
  // If the pattern has no named groups, "$<" is plain text.
  const bool hasNames = !m_compiled->names.isEmpty();
  return replace(subject, [&](const RegexMatch &m) { return substitute(m, subject, replacement, hasNames); });
}

QString Regex::replace(QStringView subject, const std::function<QString(const RegexMatch &)> &replacer) const {
  QList<RegexMatch> found;
  if (flags().testFlag(Global)) {
    // All matches are collected before replacer runs for the first time, so nothing it does can
    // change the search.
    found = matchAll(subject);
  } else {
    Cursor cursor;
    RegexMatch m;
    if (cursor.open(m_compiled, subject) && cursor.exec(0, flags().testFlag(Sticky), m)) found.append(std::move(m));
  }
  if (found.isEmpty()) return subject.toString();
  QString out;
  qsizetype next = 0;
  for (const RegexMatch &m : found) {
    const qsizetype start = m.capturedStart();
    // Text before next is already written; a match that starts there is passed over, as the gap to
    // copy would have a negative length.
    if (start < next) continue;
    out += subject.mid(next, start - next);
    out += replacer(m);
    next = m.capturedEnd();
  }
  out += subject.mid(next);
  return out;
}

// Captured groups go into the list between the parts and count towards the limit, so the size is
// tested after each append in the loop. A negative limit means no limit.
QStringList Regex::split(QStringView subject, qsizetype limit) const {
  QStringList parts;
  if (limit == 0) return parts;
  const qsizetype max = limit < 0 ? std::numeric_limits<qsizetype>::max() : limit;
  Cursor cursor;
  if (!cursor.open(m_compiled, subject)) return {subject.toString()};
  RegexMatch m;
  const qsizetype size = subject.size();
  // An empty subject gives no parts if the pattern matches it, and one empty part if not.
  if (size == 0) {
    if (!cursor.exec(0, true, m)) parts.append(subject.toString());
    return parts;
  }
  // p is where the current part begins, q where the next search starts.
  qsizetype p = 0;
  qsizetype q = 0;
  // Trying a sticky match at each q in turn finds what one forward search from q finds.
  while (q < size) {
    if (!cursor.exec(q, false, m)) break;
    q = m.capturedStart();
    if (q >= size) break;
    const qsizetype e = std::min(m.capturedEnd(), size);
    // An empty match right at p would add an empty part and make no progress. x* on "ab" is passed
    // over at 0, cuts "a" at 1, is passed over at 1 and leaves "b" as the tail.
    if (e == p) {
      q = cursor.advance(q);
      continue;
    }
    parts.append(subject.mid(p, q - p).toString());
    if (parts.size() == max) return parts;
    p = e;
    for (int g = 1; g <= m.groupCount(); ++g) {
      parts.append(m.captured(g));
      if (parts.size() == max) return parts;
    }
    q = p;
  }
  // The tail is added even when empty: "a," split at the comma gives "a" and an empty string.
  parts.append(subject.mid(p).toString());
  return parts;
}

}  // namespace tuvo
