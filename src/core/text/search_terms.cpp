/*
 * Splits a typed query into lower-cased terms and marks where such terms occur in a text. Matching
 * runs on a lowered copy, and hits are mapped back to source offsets before the runs are built.
 */
#include "core/text/search_terms.h"

#include "core/regex/regex.h"
#include "core/text/lowered_text.h"
#include "core/text/text.h"

#include <algorithm>

namespace tuvo {
namespace {

QString collapseWhiteSpace(QStringView s) {
  QString out;
  out.reserve(s.size());
  bool inSpace = false;
  for (QChar c : s) {
    if (text::isWhiteSpace(c.unicode())) {
      inSpace = true;
      continue;
    }
    // The space is written only once another visible unit follows, so white space at either end
    // vanishes: "  a  b " gives "a b".
    if (inSpace && !out.isEmpty()) out += u' ';
    inSpace = false;
    out += c;
  }
  return out;
}

}  // namespace

QStringList splitSearchTerms(QStringView query) {
  // A quote without a partner falls to the second alternative and is then removed: "\"foo bar"
  // gives "foo" and "bar".
  static const Regex kTerm(u"\"([^\"]+)\"|(\\S+)");
  QStringList terms;
  auto it = kTerm.globalMatch(query);
  while (it.hasNext()) {
    const RegexMatch m = it.next();
    QString raw = m.hasCaptured(1) ? m.captured(1) : m.captured(2).remove(u'"');
    // Collapsing and trimming in one pass: runs become one space, ends are dropped.
    QString term = collapseWhiteSpace(raw.toLower());
    if (term.isEmpty() || terms.contains(term)) continue;
    terms.append(std::move(term));
  }
  return terms;
}

// Only the text is lowered here; terms are matched as given, in the lower-case form
// splitSearchTerms returns.
QList<HighlightRun> highlightRuns(QStringView text, const QStringList &terms) {
  if (text.isEmpty()) return {};
  const bool anyTerm = std::any_of(terms.begin(), terms.end(), [](const QString &t) { return !t.isEmpty(); });
  if (!anyTerm) return {HighlightRun{0, text.size(), false}};

  const text::LoweredText lower(text);
  const QString &haystack = lower.text();
  QList<bool> flags(text.size(), false);
  for (const QString &term : terms) {
    if (term.isEmpty()) continue;
    // Stepping by one unit finds overlapping hits: "aa" in "aaa" matches at 0 and 1, so all three
    // units are marked.
    for (qsizetype e = haystack.indexOf(term); e >= 0; e = haystack.indexOf(term, e + 1)) {
      const qsizetype from = lower.sourceStart(e);
      const qsizetype to = lower.sourceEnd(std::min(e + term.size(), haystack.size()));
      std::fill(flags.begin() + from, flags.begin() + to, true);
    }
  }

  QList<HighlightRun> runs;
  qsizetype runStart = 0;
  for (qsizetype i = 1; i <= text.size(); ++i) {
    // The end test comes first so that flags is not read past its last entry; it also closes the
    // final run.
    if (i == text.size() || flags[i] != flags[runStart]) {
      runs.append(HighlightRun{runStart, i, flags[runStart]});
      runStart = i;
    }
  }
  return runs;
}

}  // namespace tuvo
