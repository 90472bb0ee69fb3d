#include "calc/notes/calc_line_scanner.h"

#include "calc/calc_words.h"
#include "calc/notes/calc_rewriter.h"
#include "calc/notes/calculator.h"
#include "calc/text/calc_number_words.h"
#include "calc/units/unit_table.h"
#include "core/spare_storage.h"
#include "core/text/changed_range.h"

#include <QSet>

#include <atomic>

namespace tuvo {
namespace {

bool isPhraseKeyword(const QString &lower) {
  static const QSet<QString> words = {u"vat"_qs,   u"split"_qs,    u"decrease"_qs, u"increase"_qs,
                                      u"from"_qs,  u"until"_qs,    u"since"_qs,    u"left"_qs,
                                      u"week"_qs,  u"timespan"_qs, u"mixed"_qs,    u"fraction"_qs,
                                      u"improper"_qs, u"power"_qs, u"root"_qs,     u"square"_qs};
  return words.contains(lower);
}

QString blankOutLinks(const QString &text, const LinkPlaces &links) {
  QString out = text;
  for (const LinkPlace &l : links)
    for (qsizetype i = std::max<qsizetype>(0, l.start); i < std::min<qsizetype>(l.end, out.size()); ++i) out[i] = u' ';
  return out;
}

// Where a comment starts outside any link, or -1: "//" inside an address starts nothing.
qsizetype commentStartOutsideLinks(const QString &line, const LinkPlaces &links) {
  // A comment starts only at one of these; most lines have none and are not read twice.
  if (!line.contains(u'/') && !line.contains(u'#') && !line.contains(u'"')) return -1;
  for (const CalcToken &t : tokenize(blankOutLinks(line, links)))
    if (t.type == TokenType::Comment) return t.start;
  return -1;
}

constexpr int kLinesBetweenLooks = 256;

// Names defined by the lines of a part of a text; false when `stop` was set first.
bool countDefinitions(QStringView part, int sign, QHash<QString, int> &names, const std::atomic_bool *stop = nullptr) {
  int lines = 0;
  for (QStringView line : part.split(u'\n')) {
    if (stop && ++lines % kLinesBetweenLooks == 0 && stop->load(std::memory_order_relaxed)) return false;
    QList<CalcToken> tokens;
    for (CalcToken &t : tokenize(line))
      if (t.type != TokenType::Whitespace && t.type != TokenType::Comment) tokens.append(std::move(t));
    if (tokens.size() < 3 || tokens[0].type != TokenType::Identifier || tokens[1].type != TokenType::Operator ||
        !calcwords::isAssignmentStart(tokens[0].text, tokens[1].text) ||
        calcwords::isTypographicName(tokens[0].text.toLower()))
      continue;
    names[tokens[0].text] += sign;
  }
  return true;
}

}  // namespace

QList<HighlightSpan> CalcLineScanner::scan(const QString &text, const QList<LinkMatch> &links) {
  LinkPlaces places;
  places.reserve(links.size());
  for (const LinkMatch &l : links) places.append({qint32(l.start), qint32(l.end)});
  return scan(text, places);
}

QList<HighlightSpan> CalcLineScanner::scan(const QString &text, const LinkPlaces &links) {
  return *scanOrStop(text, links, nullptr);
}

std::optional<QList<HighlightSpan>> CalcLineScanner::scanUnless(const std::atomic_bool &stop, const QString &text,
                                                                const LinkPlaces &links) {
  return scanOrStop(text, links, &stop);
}

namespace {
std::atomic<quint64> nextScanSerial{1};
}  // namespace

QList<HighlightSpan> CalcLineScanner::scanEdited(const QString &text, const LinkPlaces &links, quint64 after,
                                                 const ChangedRange &change, const QString &replaced) {
  const Edit edit{change, replaced};
  // Only from the scan it follows, and only an edit that fits both texts; else compared or whole.
  const bool fits = after != 0 && after == m_serial && change.start >= 0 && change.start <= change.oldEnd &&
                    change.start <= change.newEnd && change.newEnd <= text.size() &&
                    change.oldEnd - change.start == replaced.size() &&
                    m_lastSize - change.oldEnd == text.size() - change.newEnd;
  return *scanOrStop(text, links, nullptr, fits ? &edit : nullptr);
}

std::optional<QList<HighlightSpan>> CalcLineScanner::scanOrStop(const QString &text, const LinkPlaces &links,
                                                                const std::atomic_bool *stop, const Edit *edit) {
  m_linesScanned = 0;
  // How the last spans were made from the spare's, when they were.
  const std::optional<Reuse> lastReuse = std::exchange(m_reuse, std::nullopt);
  bool region = false;
  qsizetype start = 0;
  qsizetype newEnd = text.size();
  qsizetype oldEnd = 0;
  // The lines [start, oldEnd) of the last text, when it is not kept.
  QString oldLines;
  if (edit) {
    const ChangedRange &c = edit->change;
    const qsizetype q = m_lastSize - c.oldEnd;
    start = c.start == 0 ? 0 : text.lastIndexOf(u'\n', c.start - 1) + 1;
    const qsizetype nl = text.indexOf(u'\n', text.size() - q);
    newEnd = nl < 0 ? text.size() : nl;
    oldEnd = m_lastSize + newEnd - text.size();
    // Before and after the edit the two texts agree.
    oldLines = QStringView(text).mid(start, c.start - start).toString();
    oldLines += edit->replaced;
    oldLines += QStringView(text).mid(c.newEnd, newEnd - c.newEnd);
    region = true;
  } else if (m_lastText) {
    const QString &old = *m_lastText;
    // Compared a block at a time: a key in a long note would read both texts unit by unit.
    const ChangedRange diff = changedRange(old, text);
    const qsizetype p = diff.start;
    const qsizetype q = old.size() - diff.oldEnd;
    start = p == 0 ? 0 : text.lastIndexOf(u'\n', p - 1) + 1;
    const qsizetype nl = text.indexOf(u'\n', text.size() - q);
    newEnd = nl < 0 ? text.size() : nl;
    oldEnd = old.size() + newEnd - text.size();
    region = true;
  }
  QHash<QString, int> names;
  if (region) {
    names = m_names;
    countDefinitions(edit ? QStringView(oldLines) : QStringView(*m_lastText).mid(start, oldEnd - start), -1, names);
    countDefinitions(QStringView(text).mid(start, newEnd - start), 1, names);
  } else if (!countDefinitions(text, 1, names, stop)) {
    return std::nullopt;
  }
  names.removeIf([](const auto &it) { return it.value() < 1; });
  bool reuse = region && names.size() == m_names.size();
  if (reuse)
    for (auto it = names.cbegin(); it != names.cend(); ++it) reuse = reuse && m_names.contains(it.key());
  const qsizetype from = reuse ? start : 0;
  const qsizetype to = reuse ? newEnd : text.size();
  const qsizetype shift = newEnd - oldEnd;
  QHash<QString, int> oldNames = std::exchange(m_names, names);

  // A whole scan: into the spare's storage. Else the spans of the lines read, kept around
  // by a head and a tail of the last ones.
  QList<HighlightSpan> out = reuse ? QList<HighlightSpan>() : fromSpare(m_spareSpans, 0);
  QList<HighlightSpan> freshSpans;
  QList<HighlightSpan> &into = reuse ? freshSpans : out;
  qsizetype offset = from;
  // Addresses do not overlap: their ends come in the order of their starts.
  qsizetype linkIndex =
      std::partition_point(links.cbegin(), links.cend(), [from](const LinkPlace &l) { return l.end <= from; }) -
      links.cbegin();
  for (QStringView line : QStringView(text).mid(from, to - from).split(u'\n')) {
    const qsizetype lineEnd = offset + line.size();
    while (linkIndex < links.size() && links[linkIndex].end <= offset) ++linkIndex;
    LinkPlaces lineLinks;
    for (qsizetype k = linkIndex; k < links.size() && links[k].start < lineEnd; ++k) {
      LinkPlace l = links[k];
      l.start -= offset;
      l.end -= offset;
      lineLinks.append(l);
    }
    scanLine(line.toString(), lineLinks, offset, into);
    offset = lineEnd + 1;
    if (stop && m_linesScanned % kLinesBetweenLooks == 0 && stop->load(std::memory_order_relaxed)) {
      m_names = std::move(oldNames);
      return std::nullopt;
    }
  }
  const qsizetype fresh = freshSpans.size();
  qsizetype keptBefore = 0;
  if (reuse) {
    // The spans come by start: those kept are a head and a tail of the last ones.
    const auto byStart = [](const HighlightSpan &s, qsizetype at) { return s.start < at; };
    keptBefore = std::lower_bound(m_lastSpans.cbegin(), m_lastSpans.cend(), start, byStart) - m_lastSpans.cbegin();
    const qsizetype keptFrom =
        std::lower_bound(m_lastSpans.cbegin(), m_lastSpans.cend(), oldEnd, byStart) - m_lastSpans.cbegin();
    // The spare holds the spans the last ones were made from: a long note's million spans
    // are then not copied on every key.
    const std::optional<KeptAround> made =
        lastReuse ? std::optional(KeptAround{lastReuse->before, lastReuse->keptBefore, lastReuse->keptFrom,
                                             lastReuse->newEnd - lastReuse->oldEnd})
                  : std::nullopt;
    out = keptAround(m_spareSpans, made, m_lastSpans, keptBefore, keptFrom, freshSpans, shift,
                     [](HighlightSpan &span, qsizetype by) {
                       span.start += by;
                       span.end += by;
                     });
  }
  // The spans come by start, so those kept are a head and a tail of the last ones.
  const QList<HighlightSpan> &last = m_lastSpans;
  if (reuse && (keptBefore == 0 || last[keptBefore - 1].start < start) &&
      (keptBefore == last.size() || last[keptBefore].start >= start)) {
    const qsizetype keptAfter = out.size() - keptBefore - fresh;
    const qsizetype keptFrom = last.size() - keptAfter;
    if (keptFrom >= keptBefore && (keptFrom == last.size() || last[keptFrom].start >= oldEnd) &&
        (keptFrom == keptBefore || last[keptFrom - 1].start < oldEnd))
      m_reuse = Reuse{last.constData(), start, oldEnd, newEnd, keptBefore, keptFrom};
  }
  // Told the edits, the scanner keeps no copy of the text: its owner changes it in place.
  if (edit)
    m_lastText.reset();
  else
    m_lastText = text;
  m_lastSize = text.size();
  m_serial = nextScanSerial.fetch_add(1, std::memory_order_relaxed);
  keepSpare(m_spareSpans, m_lastSpans, kSpareFrom);
  m_lastSpans = out;
  return out;
}

void CalcLineScanner::readyFor(qsizetype at, qsizetype shift) {
  if (!m_reuse || m_lastSpans.size() < kSpareFrom || shift == 0) return;
  const std::optional<KeptAround> made{
      KeptAround{m_reuse->before, m_reuse->keptBefore, m_reuse->keptFrom, m_reuse->newEnd - m_reuse->oldEnd}};
  const qsizetype from = std::lower_bound(m_lastSpans.cbegin(), m_lastSpans.cend(), at,
                                          [](const HighlightSpan &s, qsizetype v) { return s.start < v; }) -
                         m_lastSpans.cbegin();
  const std::optional<KeptAround> readied =
      readyKeptAround(m_spareSpans, made, m_lastSpans, from, shift, [](HighlightSpan &span, qsizetype by) {
        span.start += by;
        span.end += by;
      });
  // Only the spare's storage and the last spans' place in it are read of this by the next scan.
  if (readied) m_reuse = Reuse{readied->from, at, at + shift, at, from, from};
}

void CalcLineScanner::scanLine(const QString &line, const LinkPlaces &links, qsizetype offset,
                               QList<HighlightSpan> &out) {
  ++m_linesScanned;
  const qsizetype c = commentStartOutsideLinks(line, links);
  QString body = blankOutLinks(c < 0 ? line : line.left(c), links);
  const qsizetype s = labelEnd(body);
  if (s > 0) body = body.mid(s);
  const auto isVariable = [this](const QString &n) { return isDefined(n); };
  if (!body.trimmed().isEmpty() && looksLikeCalculation(body, isVariable)) classify(body, offset + std::max<qsizetype>(s, 0), out);
  if (c >= 0) out.append({offset + c, offset + line.size(), HighlightKind::comment});
}

qsizetype CalcLineScanner::labelEnd(const QString &body) const {
  const QList<CalcToken> tokens = significantTokens(body);
  const auto isVariable = [this](const QString &n) { return isDefined(n); };
  for (qsizetype j = tokens.size() - 2; j >= 1; --j) {
    const CalcToken &t = tokens[j];
    if (t.type != TokenType::Operator || t.text != u":") continue;
    if (tokens[j - 1].type == TokenType::Number && tokens[j + 1].type == TokenType::Number &&
        tokens[j - 1].end == t.start && tokens[j + 1].start == t.end)
      continue;
    int identifiers = 0;
    bool numberOrUnknown = false;
    for (qsizetype b = 0; b < j; ++b) {
      identifiers += tokens[b].type == TokenType::Identifier;
      numberOrUnknown |= tokens[b].type == TokenType::Number || tokens[b].type == TokenType::Unknown;
    }
    if (identifiers < 2 && !numberOrUnknown) continue;
    qsizetype m = t.end;
    while (m < body.size() && isCalcBlank(body[m].unicode())) ++m;
    if (m < body.size() && looksLikeCalculation(QStringView(body).mid(m), isVariable)) return m;
  }
  return -1;
}

void CalcLineScanner::classify(const QString &text, qsizetype offset, QList<HighlightSpan> &out) const {
  const QList<CalcToken> tokens = tokenize(text);
  // Asked only when a phrase word is there: the phrase patterns cost more than the rest.
  std::optional<bool> phrase;
  const auto isPhrase = [&phrase, &text] {
    if (!phrase) phrase = matchesRewritePhrase(text);
    return *phrase;
  };
  for (qsizetype j = 0; j < tokens.size(); ++j) {
    const CalcToken &t = tokens[j];
    HighlightKind kind = HighlightKind::plain;
    switch (t.type) {
    case TokenType::Number: kind = HighlightKind::number; break;
    case TokenType::CurrencySymbol: kind = HighlightKind::currency; break;
    case TokenType::Operator:
    case TokenType::Percent: kind = HighlightKind::operatorKind; break;
    case TokenType::LParen:
    case TokenType::RParen:
    case TokenType::Comma: kind = HighlightKind::punctuation; break;
    case TokenType::Comment: kind = HighlightKind::comment; break;
    case TokenType::Identifier:
      kind = identifierKind(tokens, j);
      if (kind != HighlightKind::variable && isPhraseKeyword(t.text.toLower()) && isPhrase())
        kind = HighlightKind::keyword;
      break;
    default: break;
    }
    if (kind != HighlightKind::plain) out.append({offset + t.start, offset + t.end, kind});
  }
}

HighlightKind CalcLineScanner::identifierKind(const QList<CalcToken> &tokens, qsizetype j) const {
  const QString &text = tokens[j].text;
  const QString w = text.toLower();
  qsizetype n = j + 1;
  while (n < tokens.size() && (tokens[n].type == TokenType::Whitespace || tokens[n].type == TokenType::Comment)) ++n;
  if (n < tokens.size() && tokens[n].type == TokenType::LParen && calcwords::isFunctionName(w))
    return HighlightKind::function;
  if (isDefined(text)) return HighlightKind::variable;
  if (calcwords::isAggregateWord(w)) return HighlightKind::aggregate;
  if (calcwords::isConstantWord(w) || calcwords::isBooleanWord(w) || calcwords::isDateWord(w))
    return HighlightKind::constant;
  if (calcwords::isFunctionName(w)) return HighlightKind::function;
  if (calcwords::isKeyword(w)) return HighlightKind::keyword;
  const UnitPtr unit = m_catalogue.lookup(w);
  if (!unit) return HighlightKind::plain;
  return unit->isCurrency() ? HighlightKind::currency : HighlightKind::unit;
}

}  // namespace tuvo
