/*
 * Turns an answer's text into blocks of styled spans in two passes. The line pass sorts lines into
 * fences, blanks, headings, list items and paragraphs, and hands the content of all but code to
 * the inline pass. That pass builds lookup tables over its text, runs the pattern only where they
 * report a match, and recurses into bold, italic and some link labels with the style carried down.
 * Spans go to one list in reading order, so the text before a match has to be emitted first.
 */
#include "ai/answers/answer_markup.h"

#include "core/regex/regex.h"
#include "core/text/text.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const Regex &fencePattern() {
  static const Regex re(u"^\\s*```");
  return re;
}
const Regex &headingPattern() {
  static const Regex re(u"^\\s*#{1,6}\\s+(.*)$");
  return re;
}
// The white space after the marker is required, which keeps "**Plan** now" from reading as a
// bullet. One to three digits make a number, so "1234." stays text.
const Regex &listItemPattern() {
  static const Regex re(u"^\\s*([-*+\u2022]|\\d{1,3}[.)])\\s+(.*)$");
  return re;
}
// InlineReader relies on the group numbers: 1 is code, 2 and 3 bold, 4 and 5 italic, 6 and 7 a
// link's label and target. InlineOpenings restates each alternative by hand, so a change here
// needs the same change in opensAt. Sticky makes a match start exactly at the given position.
const Regex &inlinePattern() {
  static const Regex re(
      u"`([^`]+)`|\\*\\*(.+?)\\*\\*|__(.+?)__|\\*(?![\\s*])(.+?)\\*|(?<![A-Za-z0-9])_(?![\\s_])(.+?)_(?![A-Za-z0-9])|"
      u"\\[([^\\]]+)\\]\\(([^)\\s]+)\\)",
      Regex::Sticky);
  return re;
}

bool isAsciiWordChar(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
// The characters that `.` in the pattern does not cross, which confines bold and italic to one
// line.
bool isLineTerminator(QChar c) { return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029'; }

// Where the inline pattern can match, found without running it. A search that tries the
// pattern at every position rescans to the end of the line for each opener that has no
// closer ("_x _x _x …" took half a minute at 60 KB); these tables say in constant time
// whether a match starts at a position, so the pattern runs only where it will match and
// each character is scanned about once.
class InlineOpenings {
public:
  explicit InlineOpenings(QStringView text) : m_text(text), m_n(text.size()) {
    const qsizetype n = m_n;
    // Index n stands for "none found" (in m_lineEnd, the end of the text). It has to be readable:
    // a '[' as the last character looks up m_bracket[n].
    m_lineEnd.resize(n + 2);
    m_backtick.resize(n + 2);
    m_star.resize(n + 2);
    m_stars.resize(n + 2);
    m_unders.resize(n + 2);
    m_underCloser.resize(n + 2);
    m_bracket.resize(n + 2);
    m_targetEnd.resize(n + 2);
    for (auto *table : {&m_lineEnd, &m_backtick, &m_star, &m_stars, &m_unders, &m_underCloser, &m_bracket,
                        &m_targetEnd}) {
      (*table)[n] = (*table)[n + 1] = n;
    }
    // Filled from the back, so each entry is the nearest hit at or after its index: for "a*b*"
    // m_star becomes 1, 1, 3, 3, then 4 for none.
    for (qsizetype i = n - 1; i >= 0; --i) {
      const QChar c = text[i];
      const QChar next = i + 1 < n ? text[i + 1] : QChar();
      m_lineEnd[i] = isLineTerminator(c) ? i : m_lineEnd[i + 1];
      m_backtick[i] = c == u'`' ? i : m_backtick[i + 1];
      m_star[i] = c == u'*' ? i : m_star[i + 1];
      m_stars[i] = c == u'*' && next == u'*' ? i : m_stars[i + 1];
      m_unders[i] = c == u'_' && next == u'_' ? i : m_unders[i + 1];
      m_underCloser[i] = c == u'_' && (i + 1 == n || !isAsciiWordChar(next)) ? i : m_underCloser[i + 1];
      m_bracket[i] = c == u']' ? i : m_bracket[i + 1];
      m_targetEnd[i] = c == u')' || text::isWhiteSpace(c.unicode()) ? i : m_targetEnd[i + 1];
    }
  }

  // Whether one of the pattern's alternatives matches at `at`.
  [[nodiscard]] bool opensAt(qsizetype at) const {
    const QChar c = m_text[at];
    const QChar next = at + 1 < m_n ? m_text[at + 1] : QChar();
    switch (c.unicode()) {
      // At least one character must lie between the backticks, so "``" opens nothing. A line break
      // between them is allowed.
      case u'`': return at + 1 < m_n && m_backtick[at + 1] >= at + 2 && m_backtick[at + 1] < m_n;
      case u'*':
        // Two characters of opener and one of content put the earliest closer at at + 3: in
        // "**a**" that is 3, and 3 + 1 is below the line end 5. A failed "**" cannot fall back to
        // italic, as the pattern forbids a second star there.
        if (next == u'*') return closesInLine(m_stars, at + 3, at, 1);
        return at + 1 < m_n && !text::isWhiteSpace(next.unicode()) && closesInLine(m_star, at + 2, at, 0);
      case u'_':
        if (next == u'_') return closesInLine(m_unders, at + 3, at, 1);
        if (at > 0 && isAsciiWordChar(m_text[at - 1])) return false;
        return at + 1 < m_n && !text::isWhiteSpace(next.unicode()) && closesInLine(m_underCloser, at + 2, at, 0);
      case u'[': {
        // For "[a](b)" close is 2 and end is 5. In "[a](b c)" the white space is found before the
        // ')', so there is no link.
        const qsizetype close = m_bracket[at + 1];
        if (close <= at + 1 || close + 1 >= m_n || m_text[close + 1] != u'(') return false;
        const qsizetype end = m_targetEnd[close + 2];
        return end > close + 2 && end < m_n && m_text[end] == u')';
      }
      default: return false;
    }
  }

private:
  // A closer found in `table` from `from` on, its last unit (`width` past it) still on the
  // line that `at` is on.
  [[nodiscard]] bool closesInLine(const QList<qsizetype> &table, qsizetype from, qsizetype at, qsizetype width) const {
    if (from >= m_n) return false;
    const qsizetype closer = table[from];
    return closer < m_n && closer + width < m_lineEnd[at];
  }

  QStringView m_text;
  qsizetype m_n;
  QList<qsizetype> m_lineEnd, m_backtick, m_star, m_stars, m_unders, m_underCloser, m_bracket, m_targetEnd;
};

// Emphasis nests only a few levels in any real text (each delimiter closes at its first
// partner); deeper than this the rest stays plain rather than growing the stack.
constexpr int kMaxNesting = 12;

class InlineReader {
public:
  explicit InlineReader(QStringView linkSource) : m_linkSource(linkSource) {}

  void read(QStringView text, bool strong, bool italic, int depth) {
    if (depth > kMaxNesting) {
      plain(text, strong, italic);
      return;
    }
    qsizetype at = 0;
    for (const RegexMatch &m : inlineMarkupMatches(text)) {
      plain(text.sliced(at, m.capturedStart() - at), strong, italic);
      at = m.capturedEnd();
      if (m.hasCaptured(1)) {
        AnswerSpan span{m.captured(1), strong, italic};
        span.code = true;
        m_out.append(std::move(span));
      } else if (m.hasCaptured(2) || m.hasCaptured(3)) {
        read(m.captured(m.hasCaptured(2) ? 2 : 3), true, italic, depth + 1);
      } else if (m.hasCaptured(4) || m.hasCaptured(5)) {
        read(m.captured(m.hasCaptured(4) ? 4 : 5), strong, true, depth + 1);
      } else {
        link(m.captured(6), m.captured(7), strong, italic, depth);
      }
    }
    plain(text.sliced(at), strong, italic);
  }

  QList<AnswerSpan> take() { return std::move(m_out); }

private:
  void plain(QStringView text, bool strong, bool italic) {
    if (text.isEmpty()) return;
    m_out.append(AnswerSpan{text.toString(), strong, italic});
  }

  // Three outcomes: a target that parseAnswerLink refuses leaves just the label; one missing from
  // the link source leaves the label and the target in parentheses, unless they are the same; one
  // found there becomes a tappable span. The first two read the label for markup, the third keeps
  // it as written.
  void link(const QString &label, const QString &target, bool strong, bool italic, int depth) {
    const std::optional<AnswerLink> parsed = parseAnswerLink(target);
    if (!parsed) {
      read(label, strong, italic, depth + 1);
      return;
    }
    const QString trimmedTarget = target.trimmed();
    if (!m_linkSource.contains(trimmedTarget)) {
      read(label, strong, italic, depth + 1);
      if (label.trimmed() != trimmedTarget) plain(QString(u" ("_s + target + u')'), strong, italic);
      return;
    }
    AnswerSpan tappable{label, strong, italic};
    tappable.link = parsed;
    m_out.append(std::move(tappable));
    if (const std::optional<QString> host = displayHostFor(*parsed, label)) {
      AnswerSpan note{u" ("_s + *host + u')', false, false};
      note.hostNote = true;
      m_out.append(std::move(note));
    }
  }

  QStringView m_linkSource;
  QList<AnswerSpan> m_out;
};

}  // namespace

QList<RegexMatch> inlineMarkupMatches(QStringView text) {
  QList<RegexMatch> out;
  const InlineOpenings openings(text);
  for (qsizetype from = 0; from < text.size(); ++from) {
    if (!openings.opensAt(from)) continue;
    RegexMatch m = inlinePattern().match(text, from);
    if (!m.hasMatch()) continue;
    // The loop's ++from makes up for the - 1, so the search goes on right after the match. A match
    // is never empty, so this moves forward.
    from = m.capturedEnd() - 1;
    out.append(std::move(m));
  }
  return out;
}

QList<AnswerSpan> parseAnswerInline(QStringView text, QStringView linkSourceText, bool strong, bool italic) {
  InlineReader reader(linkSourceText);
  reader.read(text, strong, italic, 0);
  return reader.take();
}

QString plainTextOf(const QList<AnswerSpan> &spans) {
  QString out;
  for (const AnswerSpan &span : spans) out += span.text;
  return out;
}

QList<AnswerBlock> parseAnswerText(QStringView text, QStringView linkSourceText) {
  QList<AnswerBlock> blocks;
  QStringList paragraph;
  // Runs before each block of another kind and once at the end, so blocks keep the order of the
  // lines. Lines are joined before the inline pass, so a code span or a link label can run over a
  // line break, while bold and italic cannot.
  const auto flush = [&] {
    if (paragraph.isEmpty()) return;
    AnswerBlock block;
    block.spans = parseAnswerInline(paragraph.join(u'\n'), linkSourceText);
    blocks.append(std::move(block));
    paragraph.clear();
  };

  const QList<QStringView> lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringView line = lines[i];
    if (fencePattern().test(line)) {
      flush();
      QStringList code;
      qsizetype j = i + 1;
      while (j < lines.size() && !fencePattern().test(lines[j])) code.append(lines[j++].toString());
      AnswerBlock block;
      block.kind = AnswerBlockKind::code;
      block.code = code.join(u'\n');
      blocks.append(std::move(block));
      i = j;  // the closing fence, or past the end when there is none
      continue;
    }
    if (line.trimmed().isEmpty()) {
      flush();
      continue;
    }
    if (const RegexMatch heading = headingPattern().match(line); heading.hasMatch()) {
      flush();
      AnswerBlock block;
      block.kind = AnswerBlockKind::heading;
      block.spans = parseAnswerInline(heading.captured(1), linkSourceText, true);
      blocks.append(std::move(block));
      continue;
    }
    if (const RegexMatch item = listItemPattern().match(line); item.hasMatch()) {
      flush();
      AnswerBlock block;
      block.kind = AnswerBlockKind::listItem;
      const QString marker = item.captured(1);
      block.numbered = marker.front().isDigit();
      block.marker = block.numbered ? marker : u"\u2022"_s;
      block.spans = parseAnswerInline(item.captured(2), linkSourceText);
      blocks.append(std::move(block));
      continue;
    }
    paragraph.append(line.trimmed().toString());
  }
  flush();
  return blocks;
}

}  // namespace tuvo
