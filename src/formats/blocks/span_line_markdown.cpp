/*
 * Writes one line of text as markdown, turning bold and italic spans into asterisk markers and
 * escaping characters that would read as markup. formatSpansToMarkdown() clips the spans to the
 * line, cuts it at their edges and walks the pieces with a stack of open markers. The helper
 * predicates look at neighbours in the whole text and accept indexes outside it.
 */
#include "formats/blocks/span_line_markdown.h"

namespace tuvo {
namespace {

bool isLineBlank(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

QString marker(NoteFormat f) { return f == NoteFormat::bold ? QStringLiteral("**") : QStringLiteral("*"); }

}  // namespace

bool isWhitespaceAt(const QString &text, qsizetype index) {
  return index < 0 || index >= text.size() || isLineBlank(text[index]);
}

// Everything above 127 counts as a word character, accented letters and non-ASCII punctuation
// alike.
bool isWordCharAt(const QString &text, qsizetype index) {
  if (index < 0 || index >= text.size()) return false;
  const char16_t u = text[index].unicode();
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u > 127;
}

// Markdown emphasis does not open before a blank or close after one, so spans are shrunk to their
// visible text; an all-blank range gives nullopt.
std::optional<std::pair<qsizetype, qsizetype>> trimRange(const QString &text, qsizetype start, qsizetype end) {
  while (start < end && isLineBlank(text[start])) ++start;
  while (end > start && isLineBlank(text[end - 1])) --end;
  if (start >= end) return std::nullopt;
  return std::pair{start, end};
}

// Without inline spans, "2 * 3" and "snake_case" stay as they are, while "a*b" is escaped. With
// spans, each literal asterisk or underscore is escaped so it cannot pair with a written marker.
bool escapeNeeded(const QString &text, qsizetype i, QChar c, bool hasInlineSpans) {
  switch (c.unicode()) {
    case u'\\':
    case u'`':
    case u'[':
      return true;
    case u'*':
      return hasInlineSpans || !(isWhitespaceAt(text, i - 1) && isWhitespaceAt(text, i + 1));
    case u'_':
      if (hasInlineSpans) return true;
      if (isWordCharAt(text, i - 1) && isWordCharAt(text, i + 1)) return false;
      return !(isWhitespaceAt(text, i - 1) && isWhitespaceAt(text, i + 1));
    case u'#':
      return i == 0 || text[i - 1] == u'\n';
    default:
      return false;
  }
}

QString formatSpansToMarkdown(const QString &text, qsizetype start, qsizetype end, const QList<FormatSpan> &spans) {
  start = std::clamp<qsizetype>(start, 0, text.size());
  end = std::clamp<qsizetype>(end, start, text.size());
  QString out;
  if (start < end) {
    const auto overlaps = [&](NoteFormat f) {
      return std::any_of(spans.begin(), spans.end(),
                         [&](const FormatSpan &s) { return s.format == f && s.start < end && start < s.end; });
    };
    // Touching the line anywhere is enough to make all of it a heading, and heading wins over
    // subtitle.
    if (overlaps(NoteFormat::heading)) out += QStringLiteral("# ");
    else if (overlaps(NoteFormat::subtitle)) out += QStringLiteral("## ");
  }
  QList<FormatSpan> kept;
  for (const FormatSpan &s : spans) {
    if (s.format != NoteFormat::bold && s.format != NoteFormat::italic) continue;
    if (!(s.start < end && start < s.end)) continue;
    if (auto r = trimRange(text, std::max(s.start, start), std::min(s.end, end))) kept.append({r->first, r->second, s.format});
  }
  const bool hasInlineSpans = !kept.isEmpty();
  QList<qsizetype> cuts{start, end};
  for (const FormatSpan &s : kept) cuts << s.start << s.end;
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

  QList<NoteFormat> open;
  QString pending;
  for (qsizetype k = 0; k + 1 < cuts.size(); ++k) {
    const qsizetype a = cuts[k], b = cuts[k + 1];
    QList<NoteFormat> wanted;
    for (const FormatSpan &s : kept) {
      if (s.start <= a && s.end >= b && !wanted.contains(s.format)) wanted.append(s.format);
    }
    // Markers must nest, so closing one closes those opened after it too. In that example, bold
    // ending at 6 closes italic first, and the loop below opens italic again.
    for (qsizetype o = 0; o < open.size(); ++o) {
      if (!wanted.contains(open[o])) {
        while (open.size() > o) out += marker(open.takeLast());
        break;
      }
    }
    // Trailing blanks of the previous piece were held back so that closing markers come before
    // them.
    out += pending;
    pending.clear();
    QString piece;
    for (qsizetype i = a; i < b; ++i) {
      if (escapeNeeded(text, i, text[i], hasInlineSpans)) piece += u'\\';
      piece += text[i];
    }
    qsizetype lead = 0;
    while (lead < piece.size() && isLineBlank(piece[lead])) ++lead;
    qsizetype trailStart = piece.size();
    while (trailStart > lead && isLineBlank(piece[trailStart - 1])) --trailStart;
    out += piece.left(lead);
    for (NoteFormat f : {NoteFormat::bold, NoteFormat::italic}) {
      if (wanted.contains(f) && !open.contains(f)) {
        open.append(f);
        out += marker(f);
      }
    }
    out += piece.mid(lead, trailStart - lead);
    pending = piece.mid(trailStart);
  }
  while (!open.isEmpty()) out += marker(open.takeLast());
  out += pending;
  return out;
}

}  // namespace tuvo
