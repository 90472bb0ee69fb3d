#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>

namespace tuvo {

namespace regex_detail {
struct Compiled;
struct Cursor;
}  // namespace regex_detail

// One match: group 0 is the whole match. Offsets are UTF-16 units of the subject; a group
// that took no part has start and end -1 and a null captured text.
class RegexMatch {
public:
  RegexMatch() = default;

  [[nodiscard]] bool hasMatch() const noexcept { return !m_spans.isEmpty(); }
  [[nodiscard]] int groupCount() const noexcept { return hasMatch() ? int(m_spans.size()) - 1 : 0; }
  // The highest group number that captured, like QRegularExpressionMatch; -1 without a match.
  [[nodiscard]] int lastCapturedIndex() const noexcept;

  [[nodiscard]] bool hasCaptured(int n) const noexcept { return capturedStart(n) >= 0; }
  [[nodiscard]] qsizetype capturedStart(int n = 0) const noexcept;
  [[nodiscard]] qsizetype capturedEnd(int n = 0) const noexcept;
  [[nodiscard]] qsizetype capturedLength(int n = 0) const noexcept;
  [[nodiscard]] QString captured(int n = 0) const;

  [[nodiscard]] int groupIndex(QStringView name) const;  // -1 when the pattern has no such group
  [[nodiscard]] bool hasCaptured(QStringView name) const { return hasCaptured(groupIndex(name)); }
  [[nodiscard]] qsizetype capturedStart(QStringView name) const { return capturedStart(groupIndex(name)); }
  [[nodiscard]] qsizetype capturedEnd(QStringView name) const { return capturedEnd(groupIndex(name)); }
  [[nodiscard]] QString captured(QStringView name) const { return captured(groupIndex(name)); }

private:
  friend class Regex;
  friend struct regex_detail::Cursor;
  struct Span {
    qsizetype start = -1;
    qsizetype end = -1;
  };
  std::shared_ptr<const regex_detail::Compiled> m_compiled;
  QList<Span> m_spans;
  QString m_text;  // the subject from the first to the last unit any group covers
  qsizetype m_textOffset = 0;
};

// Lazy iteration over successive matches. The subject passed to globalMatch must outlive
// the iterator.
class RegexMatchIterator {
public:
  RegexMatchIterator(RegexMatchIterator &&) noexcept;
  RegexMatchIterator &operator=(RegexMatchIterator &&) noexcept;
  ~RegexMatchIterator();

  [[nodiscard]] bool hasNext();
  RegexMatch next();

private:
  friend class Regex;
  explicit RegexMatchIterator(std::unique_ptr<regex_detail::Cursor> cursor);
  std::unique_ptr<regex_detail::Cursor> m_cursor;
};

// A regular expression written in ECMAScript syntax with ECMAScript meaning, run by ICU.
// The layer rewrites what ICU reads differently (\s as the conventions' white space, \d
// and \w ASCII, "$" at the very end, "." and the multi-line anchors with the four line
// terminators, [^] and [], \uXXXX, case folding by ECMAScript's rules) and caps unbounded
// quantifiers inside a look-behind at 64 repetitions beyond their minimum.
//
// Compile once: a pattern used by shared code is a function-local static,
//   static const Regex kFence(u"^ {0,3}(`{3,}|~{3,})", Regex::Multiline);
// Matching is const and thread-safe; every call runs its own matcher.
//
// An invalid pattern is a programming error: it is logged once, isValid() is false and
// it never matches.
class Regex {
public:
  enum Flag {
    CaseInsensitive = 0x01,  // i
    Multiline = 0x02,        // m
    DotAll = 0x04,           // s
    Unicode = 0x08,          // u: \u{...}, \p{...}, code-point classes, strict syntax
    Global = 0x10,           // g: replace() replaces every match
    Sticky = 0x20,           // y: a match must start exactly at the start offset
  };
  Q_DECLARE_FLAGS(Flags, Flag)

  explicit Regex(QStringView pattern, Flags flags = {});
  // Flags as JavaScript writes them after the closing slash ("gimsuy"; "d" is accepted
  // and ignored). An unknown or repeated letter makes the regex invalid.
  [[nodiscard]] static Regex withFlags(QStringView pattern, QStringView jsFlags);
  // The text with the syntax characters escaped, for building alternations of words.
  [[nodiscard]] static QString escape(QStringView literal);

  [[nodiscard]] bool isValid() const noexcept;
  [[nodiscard]] QString errorString() const;
  [[nodiscard]] QString pattern() const;
  [[nodiscard]] Flags flags() const noexcept;
  [[nodiscard]] int captureCount() const noexcept;
  [[nodiscard]] int groupIndex(QStringView name) const;

  // The first match starting at or after `from` (exactly at `from` when sticky).
  [[nodiscard]] RegexMatch match(QStringView subject, qsizetype from = 0) const;
  [[nodiscard]] bool test(QStringView subject, qsizetype from = 0) const { return match(subject, from).hasMatch(); }
  // Every match from the start, as String.prototype.matchAll: after an empty match the
  // search goes on one unit later (one code point with the u flag).
  [[nodiscard]] RegexMatchIterator globalMatch(QStringView subject) const;
  [[nodiscard]] QList<RegexMatch> matchAll(QStringView subject) const;

  // String.prototype.replace: every match when Global, else the first. The replacement
  // text understands $$, $&, $`, $', $1..$99 and $<name>.
  [[nodiscard]] QString replace(QStringView subject, QStringView replacement) const;
  [[nodiscard]] QString replace(QStringView subject, const std::function<QString(const RegexMatch &)> &replacer) const;
  // String.prototype.split: captured groups are inserted between the pieces (a group
  // that took no part gives a null string); limit < 0 means no limit.
  [[nodiscard]] QStringList split(QStringView subject, qsizetype limit = -1) const;

private:
  explicit Regex(std::shared_ptr<const regex_detail::Compiled> compiled);
  std::shared_ptr<const regex_detail::Compiled> m_compiled;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Regex::Flags)

}  // namespace tuvo
