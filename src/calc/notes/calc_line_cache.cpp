#include "calc/notes/calc_line_cache.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace tuvo {
namespace {

// `line` stands in `text` at `at`: the same code units, compared as memory (a long note's
// thousands of lines are compared on every key).
bool standsAt(QStringView text, qsizetype at, const QString &line) {
  if (at < 0 || line.size() > text.size() - at) return false;
  return line.isEmpty() || std::memcmp(text.data() + at, line.constData(), size_t(line.size()) * sizeof(QChar)) == 0;
}

// The lines joined by line breaks give the text, without making the joined text.
bool joinsTo(const QStringList &lines, QStringView text) {
  qsizetype at = 0;
  for (qsizetype k = 0; k < lines.size(); ++k) {
    if (k > 0) {
      if (at >= text.size() || text[at] != u'\n') return false;
      ++at;
    }
    if (!standsAt(text, at, lines[k])) return false;
    at += lines[k].size();
  }
  return at == text.size() && !lines.isEmpty();
}

// `from`'s first `prefix` items, `middle` and `from`'s last `suffix` items, copied once.
template <typename T>
QList<T> joinedAround(const QList<T> &from, qsizetype prefix, QList<T> middle, qsizetype suffix) {
  QList<T> out(from.cbegin(), from.cbegin() + prefix);
  out.reserve(prefix + middle.size() + suffix);
  out.append(std::move(middle));
  out.append(QList<T>(from.cend() - suffix, from.cend()));
  return out;
}

// The same in place of `from` itself, which is let go of: the items kept are not copied.
template <typename T>
QList<T> joinedAroundIn(QList<T> from, qsizetype prefix, qsizetype middle, qsizetype suffix) {
  from.remove(prefix, from.size() - prefix - suffix);
  from.insert(prefix, middle, T());
  return from;
}

bool sameOptional(const std::optional<CalcValue> &a, const std::optional<CalcValue> &b) {
  if (!a || !b) return !a && !b;
  return valuesEqual(*a, *b);
}

}  // namespace

LineSplit CalcLineCache::split(const QString &text) {
  const LineSplit *reference = nullptr;
  qsizetype refIndex = -1;
  int refPrefix = 0;
  int refSuffix = 0;
  qsizetype refPrefixEnd = 0;
  qsizetype refSuffixStart = text.size();
  for (qsizetype s = 0; s < m_recentSplits.size(); ++s) {
    const LineSplit &candidate = m_recentSplits[s];
    int prefix = 0;
    qsizetype offset = 0;
    for (const QString &line : candidate.lines) {
      if (!standsAt(text, offset, line)) break;
      const qsizetype end = offset + line.size();
      if (end != text.size() && text[end] != u'\n') break;
      ++prefix;
      offset = end + 1;
      if (end == text.size()) break;
    }
    const qsizetype prefixEnd = std::min<qsizetype>(offset, text.size());
    int suffix = 0;
    qsizetype suffixStart = text.size();
    for (qsizetype k = candidate.lines.size() - 1; k >= 0 && suffix < candidate.lines.size() - prefix; --k) {
      const QString &line = candidate.lines[k];
      const qsizetype begin = suffixStart - line.size();
      if (begin < prefixEnd || !standsAt(text, begin, line)) break;
      if (begin != 0 && text[begin - 1] != u'\n') break;
      ++suffix;
      suffixStart = begin - 1;
      if (begin == 0) break;
    }
    if (!reference || prefix + suffix > refPrefix + refSuffix) {
      if (prefix + suffix == 0) continue;
      reference = &candidate;
      refIndex = s;
      refPrefix = prefix;
      refSuffix = suffix;
      refPrefixEnd = prefixEnd;
      refSuffixStart = suffixStart;
    }
    // All but one line matched (a key in a line): no other split can do better.
    if (reference && refPrefix + refSuffix + 1 >= candidate.lines.size()) break;
  }
  LineSplit out;
  out.generation = ++m_generation;
  if (!reference) {
    out.lines = text.split(u'\n');
    out.cached.resize(out.lines.size());
    return out;
  }
  // Lines matched from both ends must not overlap and must cover the text exactly.
  QStringList middle;
  if (refSuffixStart >= refPrefixEnd) {
    middle = text.mid(refPrefixEnd, refSuffixStart - refPrefixEnd).split(u'\n');
    if (refSuffix == 0 && refPrefixEnd == text.size() && refPrefix > 0) middle.clear();
    if (refPrefix == 0 && refSuffixStart == -1) middle.clear();
  }
  const qsizetype middleLines = middle.size();
  // A split mostly taken over is let go of: its lines and places move over rather than being
  // copied (a long note's thousands of lines on every key).
  const bool takenOver = 2 * (refPrefix + refSuffix) > reference->lines.size();
  if (takenOver) {
    out.lines = joinedAroundIn(std::move(m_recentSplits[refIndex].lines), refPrefix, middleLines, refSuffix);
    for (qsizetype k = 0; k < middleLines; ++k) out.lines[refPrefix + k] = std::move(middle[k]);
  } else {
    out.lines = joinedAround(reference->lines, refPrefix, std::move(middle), refSuffix);
  }
  if (!joinsTo(out.lines, text)) {  // a split that would not give back the text is no reference
    if (takenOver) m_recentSplits.removeAt(refIndex);
    out.lines = text.split(u'\n');
    out.cached = QList<CachedLinePtr>(out.lines.size());
    return out;
  }
  if (takenOver) {
    out.cached = joinedAroundIn(std::move(m_recentSplits[refIndex].cached), refPrefix, middleLines, refSuffix);
    m_recentSplits.removeAt(refIndex);
  } else {
    out.cached = joinedAround(reference->cached, refPrefix, QList<CachedLinePtr>(middleLines), refSuffix);
  }
  return out;
}

bool CalcLineCache::holds(const LineRecorder &r, CalcSheet &sheet) {
  // The running state first: a line reading the total is the one that changes most often.
  if (r.readsPrevious && !sameOptional(sheet.peekPrevious(), r.previous)) return false;
  if (r.readsTotal && !sameOptional(sheet.peekTotal(), r.total)) return false;
  if (r.readsCount && sheet.peekCount() != r.count) return false;
  // Each name the line asked about, unless the sheet has the very names the line saw.
  if (r.namesBefore != sheet.namesToken())
    for (const auto &[name, present] : r.flat.existence)
      if (sheet.hasVariable(name) != present) return false;
  for (const auto &[name, value] : r.flat.values) {
    const auto present = sheet.variable(name);
    if (!present || !valuesEqual(*present, value)) return false;
  }
  for (const auto &[name, label] : r.flat.labelChecks)
    if (sheet.isLabel(name) != label) return false;
  return true;
}

CachedLinePtr CalcLineCache::validateAndReplay(const CachedLinePtr &entry, CalcSheet &sheet, bool shared) {
  LineRecorder &r = entry->recorder;
  if (!holds(r, sheet)) return nullptr;
  const NamesToken before = sheet.namesToken();
  for (const auto &[name, value] : r.flat.writes) {
    if (value)
      sheet.setVariable(name, *value);
    else
      sheet.removeVariable(name);
  }
  for (const auto &[name, on] : r.flat.labelWrites) sheet.setLabel(name, on);
  // The same names and the same writes leave the same names; else the entry learns the tokens
  // of this sheet, which the next evaluation's lines will see again.
  if (before == r.namesBefore) {
    sheet.adoptNamesToken(r.namesAfter);
    return entry;
  }
  // A text met in many places ("Call the bank") meets other names in each: were one entry to
  // learn every place's names in turn, none would find its own on the next evaluation and all
  // would ask the sheet name by name. A place that found the entry under its text keeps a copy.
  CachedLinePtr kept = shared ? std::make_shared<CachedLine>(*entry) : entry;
  kept->recorder.namesBefore = before;
  kept->recorder.namesAfter = sheet.namesToken();
  return kept;
}

CachedLinePtr CalcLineCache::lookup(LineSplit &split, int line, Cover cover, CalcSheet &sheet,
                                    CachedLinePtr &tried) {
  tried = split.cached[line];
  CachedLinePtr hit;
  if (tried && tried->cover == cover) hit = validateAndReplay(tried, sheet, false);
  if (!hit) {
    split.cached[line].reset();
    for (const CachedLinePtr &e : m_entriesByText.value(split.lines[line])) {
      if (e == tried || e->cover != cover) continue;
      if ((hit = validateAndReplay(e, sheet, true))) {
        split.cached[line] = hit;
        break;
      }
    }
  }
  if (hit) hit->generation = split.generation;
  return hit;
}

std::shared_ptr<const ParsedLine> CalcLineCache::resumable(const LineSplit &split, int line, Cover cover,
                                                           const CachedLinePtr &tried, CalcSheet &sheet) const {
  const auto fits = [&](const CachedLinePtr &e) {
    return e && e->cover == cover && e->recorder.parsed && holds(e->recorder.parsed->readsBefore, sheet);
  };
  if (fits(tried)) return tried->recorder.parsed;
  for (const CachedLinePtr &e : m_entriesByText.value(split.lines[line]))
    if (e != tried && fits(e)) return e->recorder.parsed;
  return nullptr;
}

const LineOutcome *CalcLineCache::outcome(LineSplit &split, int line, Cover cover, CalcSheet &sheet,
                                          const EvaluateLine &evaluate, const ResumeLine &resume) {
  m_lastUncacheable = false;
  m_uncached.reset();
  CachedLinePtr tried;
  if (const CachedLinePtr hit = lookup(split, line, cover, sheet, tried)) return hit->outcome ? &*hit->outcome : nullptr;
  LineRecorder recorder;
  recorder.namesBefore = sheet.namesToken();
  std::optional<LineOutcome> out;
  // A line that only read something else after its tree was made (a running total, a name's
  // value) evaluates that tree again, without going through its text.
  std::shared_ptr<const ParsedLine> parsed = resume ? resumable(split, line, cover, tried, sheet) : nullptr;
  if (parsed) {
    recorder = parsed->readsBefore;
    recorder.namesBefore = sheet.namesToken();
    sheet.setRecorder(&recorder);
    out = resume(line, *parsed);
    if (out) {
      recorder.parsed = std::move(parsed);
    } else {  // the tree assigns nothing, so a failed evaluation left the sheet as it was
      sheet.setRecorder(nullptr);
      recorder = LineRecorder();
      recorder.namesBefore = sheet.namesToken();
    }
  }
  if (!recorder.parsed) {
    sheet.setRecorder(&recorder);
    out = evaluate(line, split.lines[line], cover);
  }
  if (out && recorder.usesRunningState()) out->usesRunningState = true;
  sheet.setRecorder(nullptr);
  recorder.namesAfter = sheet.namesToken();
  // Kept only where the tree's own reads may change: most lines read nothing.
  if (recorder.parsed && !recorder.usesRunningState() &&
      recorder.values.size() == recorder.parsed->readsBefore.values.size())
    recorder.parsed.reset();
  if (recorder.uncacheable) {
    m_lastUncacheable = true;
    m_uncached = std::move(out);
    return m_uncached ? &*m_uncached : nullptr;
  }
  recorder.flatten();
  auto entry = std::make_shared<CachedLine>(CachedLine{std::move(recorder), cover, std::move(out), split.generation});
  QList<CachedLinePtr> &list = m_entriesByText[split.lines[line]];
  if (list.size() >= kPerText) {
    const auto oldest = std::min_element(list.begin(), list.end(), [](const auto &a, const auto &b) {
      return a->generation < b->generation;
    });
    list.erase(oldest);
  } else {
    ++m_entryCount;
  }
  list.append(entry);
  split.cached[line] = entry;
  return entry->outcome ? &*entry->outcome : nullptr;
}

void CalcLineCache::remember(const LineSplit &split) {
  m_recentSplits.prepend(split);
  while (m_recentSplits.size() > kRecentSplits) m_recentSplits.removeLast();
  if (m_entryCount > m_trimAbove) trim();
}

void CalcLineCache::trim() {
  QList<int> generations;
  for (const auto &list : std::as_const(m_entriesByText))
    for (const CachedLinePtr &e : list) generations.append(e->generation);
  std::sort(generations.begin(), generations.end());
  const int keep = std::max(kKeepAfterTrim, m_trimAbove / 2);
  const int threshold = generations.at(generations.size() - keep);
  int left = 0;
  for (auto it = m_entriesByText.begin(); it != m_entriesByText.end();) {
    it->removeIf([threshold](const CachedLinePtr &e) { return e->generation <= threshold; });
    if (it->isEmpty()) {
      it = m_entriesByText.erase(it);
    } else {
      left += int(it->size());
      ++it;
    }
  }
  m_entryCount = left;
}

}  // namespace tuvo
