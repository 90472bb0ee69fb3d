#include "editor/markdown/styling/note_text_controller.h"

#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/kept_conceal_mask.h"
#include "editor/markdown/styling/styling_basis.h"
#include "editor/markdown/styling/text_measurer.h"

#include "core/text/changed_range.h"

namespace tuvo::markdown {
namespace {

constexpr qsizetype kFormulaValidityBound = 512;
constexpr qsizetype kDestinationMemoBound = 4096;
// Formatters parse a few proposals of a key before the controller styles the one kept.
constexpr qsizetype kParseStepsKept = 16;
// A stretch made anew that is longer than this is not searched whole for links.
constexpr qsizetype kSearchedStretch = 1024;

qsizetype lineStartOf(const QString &text, qsizetype offset) {
  if (offset <= 0) return 0;
  return text.lastIndexOf(u'\n', std::min(offset, text.size()) - 1) + 1;
}

qsizetype lineEndOf(const QString &text, qsizetype start) {
  const qsizetype e = text.indexOf(u'\n', start);
  return e < 0 ? text.size() : e;
}

bool tableCrosses(const ParsedNote &parsed, qsizetype lineStart) {
  for (const TableSpan &t : parsed.spans().tables)
    if (t.start < lineStart && t.end >= lineStart) return true;
  return false;
}

}  // namespace

NoteTextController::NoteTextController(const QString &text, QList<FormatSpan> formatSpans,
                                       std::shared_ptr<CalcLineScanner> scanner, bool markdownDisplay, UiThemePtr theme,
                                       WritingFont font, StylingServices services)
    : m_formatSpans(std::move(formatSpans)),
      m_scanner(std::move(scanner)),
      m_markdownDisplay(markdownDisplay),
      m_theme(std::move(theme)),
      m_font(font),
      m_services(std::move(services)) {
  m_value.text = text;
  if (!m_services.highlighter) m_services.highlighter = std::make_shared<PlainCodeHighlighter>();
  if (!m_services.formulas) m_services.formulas = std::make_shared<SourceOnlyFormulaRenderer>();
  if (!m_services.measurer) m_services.measurer = std::make_shared<FixedWidthMeasurer>();
}

NoteTextController::~NoteTextController() = default;

void NoteTextController::setValue(const NoteTextValue &value, std::optional<ChangedRange> change) {
  const std::optional<qsizetype> held = heldLineFor(m_value, value);
  if (held != m_heldLineStart) {
    m_heldLineStart = held;
    resetDerived();
  }
  if (value == m_value) return;
  if (!value.text.isSharedWith(m_value.text)) {
    m_lineMarks.noteChange(m_value.text, value.text, change);
    m_parseCache.noteChange(m_value.text, value.text, change);
  }
  m_value = value;
  notifyChanged();
}

void NoteTextController::resetDerived() {
  m_derivedText.reset();
  m_derivedParse.reset();
  m_plain.reset();
  m_calculationTokens.clear();
  m_links.clear();
  m_detectedLinks.clear();
  m_detectedLinkRanges.clear();
  m_basisMemo.reset();
}

void NoteTextController::setFormatSpans(const QList<FormatSpan> &spans) {
  if (spans == m_formatSpans) return;
  m_formatSpans = spans;
  notifyChanged();
}

void NoteTextController::setCalculationScanner(std::shared_ptr<CalcLineScanner> scanner) {
  if (scanner == m_scanner) return;
  m_scanner = std::move(scanner);
  resetDerived();
  notifyChanged();
}

void NoteTextController::setCalculationResultLines(std::optional<QSet<int>> lines) {
  if (lines == m_calculationResultLines) return;
  m_calculationResultLines = std::move(lines);
  m_basisMemo.reset();
}

void NoteTextController::setMarkdownDisplay(bool on) {
  if (on == m_markdownDisplay) return;
  m_markdownDisplay = on;
  resetDerived();
  notifyChanged();
}

void NoteTextController::setWritingFont(WritingFont font) {
  if (font == m_font) return;
  m_font = font;
  notifyChanged();
}

void NoteTextController::setTheme(UiThemePtr theme) {
  if (!theme || theme == m_theme) return;
  m_theme = std::move(theme);
  notifyChanged();
}

std::optional<qsizetype> NoteTextController::heldLineFor(const NoteTextValue &old, const NoteTextValue &next) {
  const TextSelection sel = next.selection;
  if (sel.start() < 0) return std::nullopt;
  const QString &text = next.text;
  const bool changed = old.text != text;
  if (!m_heldLineStart && !changed) return std::nullopt;
  const qsizetype lineStart = lineStartOf(text, sel.start());
  if (lineStart != lineStartOf(text, sel.end())) return std::nullopt;
  const qsizetype lineEnd = lineEndOf(text, lineStart);
  if (!QStringView(text).mid(lineStart, lineEnd - lineStart).contains(u'|')) return std::nullopt;
  if (m_heldLineStart) {
    std::optional<qsizetype> held = m_heldLineStart;
    const qsizetype oldStart = *held;
    if (!text.startsWith(QStringView(old.text).left(oldStart))) {
      const qsizetype moved = oldStart + (text.size() - old.text.size());
      if (moved < 0 || QStringView(text).mid(moved) != QStringView(old.text).mid(oldStart))
        held.reset();
      else
        held = moved;
    }
    if (held && lineStart == *held) return held;
  }
  if (!changed || !sel.isCollapsed()) return std::nullopt;
  if (!tableCrosses(*parseOf(text), lineStart)) return std::nullopt;
  if (!tableCrosses(*parseOf(old.text), lineStart)) return lineStart;
  return std::nullopt;
}

namespace {

bool sameOwner(const std::weak_ptr<const ParsedNote> &a, const std::weak_ptr<const ParsedNote> &b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

ParsedNotePtr NoteTextController::parseOf(const QString &text) {
  ParsedNotePtr result = m_parseCache.parse(text);
  const MarkdownParseCache::Reparse &last = m_parseCache.lastReparse();
  if (m_parseSteps.isEmpty() || !sameOwner(m_parseSteps.last().reparse.after, last.after)) {
    if (const ParsedNotePtr made = last.after.lock()) {
      if (m_parseSteps.size() >= kParseStepsKept) m_parseSteps.removeFirst();
      m_parseSteps.append({last, made->text().size()});
    }
  }
  return result;
}

std::optional<ChangedRange> NoteTextController::stretchBetween(const ParsedNotePtr &from,
                                                               const ParsedNotePtr &to) const {
  if (!from || !to) return std::nullopt;
  if (from == to) return ChangedRange{to->text().size(), to->text().size(), to->text().size()};
  const std::weak_ptr<const ParsedNote> target = to;
  qsizetype k = m_parseSteps.size() - 1;
  while (k >= 0 && !sameOwner(m_parseSteps[k].reparse.after, target)) --k;
  // The same object, not another reading sharing its owner (the tables-only parse).
  if (k < 0 || m_parseSteps[k].reparse.after.lock() != to) return std::nullopt;
  // Composed backwards: what stays before the earliest start and after the shortest kept
  // tail is the same in both parses.
  ChangedRange out = m_parseSteps[k].reparse.stretch;
  const qsizetype size = m_parseSteps[k].afterSize;
  qsizetype suffix = size - out.newEnd;
  qsizetype beforeSize = size - out.shift();
  for (;;) {
    const ParseStep &step = m_parseSteps[k];
    if (sameOwner(step.reparse.before, std::weak_ptr<const ParsedNote>(from))) {
      if (step.reparse.before.lock() != from) return std::nullopt;
      out.start = std::min(out.start, step.reparse.stretch.start);
      suffix = std::min(suffix, beforeSize - step.reparse.stretch.oldEnd);
      break;
    }
    if (k == 0 || !sameOwner(m_parseSteps[k - 1].reparse.after, step.reparse.before)) return std::nullopt;
    --k;
    const ChangedRange &earlier = m_parseSteps[k].reparse.stretch;
    out.start = std::min(out.start, earlier.start);
    suffix = std::min(suffix, m_parseSteps[k].afterSize - earlier.newEnd);
    beforeSize = m_parseSteps[k].afterSize - earlier.shift();
  }
  if (beforeSize != from->text().size()) return std::nullopt;
  out.newEnd = size - suffix;
  out.oldEnd = beforeSize - suffix;
  return out;
}

ParsedNotePtr NoteTextController::parsedNote(const QString &text) {
  ParsedNotePtr result = parseOf(text);
  if (m_heldLineStart && text == m_value.text) {
    const qsizetype start = std::min(*m_heldLineStart, text.size());
    if (m_heldParse.base != result || m_heldParse.start != start) {
      const ParsedNotePtr held = withBlankedLine(m_heldLineParseCache, text, start, lineEndOf(text, start));
      m_heldParse = {result, start, held};
    }
    result = m_heldParse.held;
  }
  if (!m_markdownDisplay) return ParsedNotePtr(result, &result->tablesOnly());
  return result;
}

bool holdsLink(const LinkList &sortedLinks, qsizetype start, qsizetype end) {
  auto it = std::lower_bound(sortedLinks.cbegin(), sortedLinks.cend(), start,
                             [](const LinkMatch &l, qsizetype v) { return l.start < v; });
  for (; it != sortedLinks.cend() && it->start == start; ++it)
    if (it->end == end) return true;
  return false;
}

namespace {

// Widens the stretch [lo, hi) of the new text to the items of a list (sorted by start) that
// an edit did not leave as they were: the same items before the edit, the same moved by its
// length change after it. Outside the stretch the old and the new items cover the same text.
template <typename T, typename Same>
void widenToChangedItems(const QList<T> &old, const QList<T> &now, const ChangedRange &edit, Same same, qsizetype &lo,
                         qsizetype &hi) {
  const qsizetype shift = edit.shift();
  const qsizetype n = std::min(old.size(), now.size());
  qsizetype front = 0;
  while (front < n && std::max<qsizetype>(old[front].start, old[front].end) <= edit.start &&
         same(old[front], now[front], 0))
    ++front;
  qsizetype back = 0;
  while (back < n - front) {
    const T &o = old[old.size() - 1 - back];
    if (std::min<qsizetype>(o.start, o.end) < edit.oldEnd || !same(o, now[now.size() - 1 - back], shift)) break;
    ++back;
  }
  const auto moved = [&edit, shift](qsizetype p, qsizetype inside) {
    return p < edit.start ? p : p >= edit.oldEnd ? p + shift : inside;
  };
  for (qsizetype k = front; k < old.size() - back; ++k) {
    lo = std::min(lo, moved(std::min<qsizetype>(old[k].start, old[k].end), edit.start));
    hi = std::max(hi, moved(std::max<qsizetype>(old[k].start, old[k].end), edit.newEnd));
  }
  for (qsizetype k = front; k < now.size() - back; ++k) {
    lo = std::min<qsizetype>(lo, std::min<qsizetype>(now[k].start, now[k].end));
    hi = std::max<qsizetype>(hi, std::max<qsizetype>(now[k].start, now[k].end));
  }
}

template <typename T>
bool sameRangeMoved(const T &old, const T &now, qsizetype shift) {
  return qsizetype(old.start) + shift == qsizetype(now.start) && qsizetype(old.end) + shift == qsizetype(now.end);
}

// Puts `fresh` in place of the links of a list sorted by start that start in [from, oldTo)
// and moves those after by `shift`; `oldTo` < 0: up to the end.
template <typename T>
void spliceLinks(QList<T> &list, qsizetype from, qsizetype oldTo, qsizetype shift, QList<T> fresh) {
  const auto startsBefore = [&list](qsizetype at) {
    return std::partition_point(list.cbegin(), list.cend(), [at](const T &l) { return l.start < at; }) - list.cbegin();
  };
  const qsizetype a = startsBefore(from);
  const qsizetype b = oldTo < 0 ? list.size() : startsBefore(oldTo);
  if (shift != 0)
    for (qsizetype k = b; k < list.size(); ++k) {
      list[k].start += shift;
      list[k].end += shift;
    }
  const qsizetype kept = std::min(b - a, fresh.size());
  for (qsizetype k = 0; k < kept; ++k) list[a + k] = std::move(fresh[k]);
  if (fresh.size() > kept)
    for (qsizetype k = kept; k < fresh.size(); ++k) list.insert(a + k, std::move(fresh[k]));
  else
    list.remove(a + kept, b - a - kept);
}

// The links of `links` that are detected addresses rather than markdown links.
QList<TextRange> detectedAmong(const LinkList &links, const LinkList &detected) {
  QList<TextRange> out;
  for (const LinkMatch &l : links)
    if (holdsLink(detected, l.start, l.end)) out.append({l.start, l.end});
  return out;
}

void sortByStartIfNeeded(LinkList &links) {
  const auto byStart = [](const LinkMatch &x, const LinkMatch &y) { return x.start < y.start; };
  if (!std::is_sorted(links.cbegin(), links.cend(), byStart)) std::stable_sort(links.begin(), links.end(), byStart);
}

}  // namespace

LinkList NoteTextController::linksOf(const ParsedNote &parsed, const LinkList &detected, qsizetype from, qsizetype to) {
  const LinkDetector detect = [this](QStringView t) {
    const QString key = t.toString();
    if (m_destinationLinks.contains(key)) return m_destinationLinks.value(key);
    if (m_destinationLinks.size() > kDestinationMemoBound) m_destinationLinks.clear();
    LinkList found = detectLinks(t);
    m_destinationLinks.insert(key, found);
    return found;
  };
  if (from <= 0 && to > parsed.text().size()) return linksIn(parsed, detected, detect);
  return linksIn(parsed, detected, detect, from, to);
}

void NoteTextController::refreshLinksAfterEdit(const ParsedNotePtr &oldParse, const ParsedNotePtr &parsed) {
  const QString &text = parsed->text();
  // The stretch the parse made anew holds the edit and every item that changed with it.
  const std::optional<ChangedRange> stretch = stretchBetween(oldParse, parsed);
  // A stretch made anew in a long paragraph can be most of the note: searching it all for
  // links costs far more than finding the items that changed around the edit within it.
  const bool searchStretch = stretch && stretch->newEnd - stretch->start <= kSearchedStretch;
  const ChangedRange edit = searchStretch ? *stretch
                            : stretch     ? tightenedRange(oldParse->text(), text, *stretch)
                                          : changedRange(oldParse->text(), text);
  qsizetype lo = edit.start;
  qsizetype hi = edit.newEnd;
  if (!searchStretch) {
    const MarkdownSpans &was = oldParse->spans();
    const MarkdownSpans &now = parsed->spans();
    const auto sameRange = [](const auto &x, const auto &y, qsizetype shift) { return sameRangeMoved(x, y, shift); };
    // What the plain reading blanks, and what keeps a detected link from counting.
    widenToChangedItems(was.tables, now.tables, edit, sameRange, lo, hi);
    widenToChangedItems(was.codeBlockRanges, now.codeBlockRanges, edit, sameRange, lo, hi);
    widenToChangedItems(was.strippedRanges, now.strippedRanges, edit, sameRange, lo, hi);
    widenToChangedItems(was.maths, now.maths, edit, sameRange, lo, hi);
    widenToChangedItems(was.blockMarkers, now.blockMarkers, edit, sameRange, lo, hi);
    widenToChangedItems(was.verbatimRanges, now.verbatimRanges, edit, sameRange, lo, hi);
    widenToChangedItems(was.linkDestinations, now.linkDestinations, edit, sameRange, lo, hi);
    widenToChangedItems(
        was.links, now.links, edit,
        [](const LinkSpan &x, const LinkSpan &y, qsizetype shift) {
          return sameRangeMoved(x, y, shift) && x.destination == y.destination;
        },
        lo, hi);
  }
  // Whole lines: an address never spans a line break.
  const qsizetype from = lineStartOf(text, std::clamp<qsizetype>(lo, 0, text.size()));
  const qsizetype lineBreak = text.indexOf(u'\n', std::clamp<qsizetype>(hi, from, text.size()));
  const qsizetype to = lineBreak < 0 ? text.size() + 1 : lineBreak + 1;
  const qsizetype oldTo = lineBreak < 0 ? -1 : to - edit.shift();

  const QString plain = plainTextIn(*parsed, from, to);
  if (m_scanner && m_plain) m_plain->replace(from, (oldTo < 0 ? m_plain->size() : oldTo) - from, plain);
  LinkList detected = detectLinks(plain);
  for (LinkMatch &l : detected) {
    l.start += from;
    l.end += from;
  }
  sortByStartIfNeeded(detected);
  LinkList links = linksOf(*parsed, detected, from, to);
  spliceLinks(m_detectedLinkRanges, from, oldTo, edit.shift(), detectedAmong(links, detected));
  spliceLinks(m_detectedLinks, from, oldTo, edit.shift(), std::move(detected));
  spliceLinks(m_links, from, oldTo, edit.shift(), std::move(links));
}

const LinkList &NoteTextController::refreshDerived(const QString &text) {
  if (m_derivedText == text) return m_links;
  const ParsedNotePtr parsed = parsedNote(text);
  if (m_derivedParse) {
    refreshLinksAfterEdit(m_derivedParse, parsed);
  } else {
    QString plain = plainTextIn(*parsed, 0, parsed->text().size());
    m_detectedLinks = detectLinks(plain);
    sortByStartIfNeeded(m_detectedLinks);
    m_links = linksOf(*parsed, m_detectedLinks, 0, parsed->text().size() + 1);
    m_detectedLinkRanges = detectedAmong(m_links, m_detectedLinks);
    if (m_scanner) m_plain = std::move(plain);
  }
  // The scanner finds the lines that changed itself.
  m_calculationTokens = m_scanner && m_plain ? m_scanner->scan(*m_plain, m_detectedLinks) : QList<HighlightSpan>{};
  m_derivedParse = parsed;
  m_derivedText = text;
  return m_links;
}

const QList<HighlightSpan> &NoteTextController::calculationTokens(const QString &text) {
  (void)refreshDerived(text);
  return m_calculationTokens;
}

QList<HighlightSpan> NoteTextController::shownCalculationTokens(const QString &text) {
  const QList<HighlightSpan> &tokens = calculationTokens(text);
  if (!m_calculationResultLines) return tokens;
  QList<HighlightSpan> out;
  int line = 0;
  qsizetype counted = 0;
  for (const HighlightSpan &t : tokens) {
    const qsizetype upTo = std::clamp<qsizetype>(t.start, counted, text.size());
    line += int(QStringView(text).mid(counted, upTo - counted).count(u'\n'));
    counted = upTo;
    if (t.kind == HighlightKind::comment || m_calculationResultLines->contains(line)) out.append(t);
  }
  return out;
}

const ConcealMask &NoteTextController::concealMask() {
  const ParsedNotePtr parsed = parsedNote(m_value.text);
  if (m_concealMemo && m_concealMemo->parsed == parsed && m_concealMemo->selection == m_value.selection &&
      m_concealMemo->flags == m_reveal && m_concealMemo->tableRowHeights == m_tableRowHeights)
    return m_concealMemo->kept.mask();
  // A table is drawn over its rows once the editor has laid it out (every row has a height).
  // Tables and their rows come in text order, as the heights do: the walk seldom searches.
  auto next = m_tableRowHeights.constBegin();
  const auto drawn = [this, &next](const TableSpan &t) {
    const auto end = m_tableRowHeights.constEnd();
    for (const TableRowSpan &row : t.rows) {
      if (next == end || next.key() != row.start) next = std::as_const(m_tableRowHeights).lowerBound(row.start);
      if (next == end || next.key() != row.start) return false;
      ++next;
    }
    return true;
  };
  const FormulaPredicate canRender = [this](const MarkdownMath &m) { return canRenderFormula(m); };
  if (!m_concealMemo) m_concealMemo.emplace();
  ConcealMemo &memo = *m_concealMemo;
  const std::optional<ChangedRange> stretch = stretchBetween(memo.parsed, parsed);
  // Heights are kept by row start: a table the edit moved may no longer find its own.
  const bool tablesChanged = !(memo.tableRowHeights == m_tableRowHeights) ||
                             (stretch && stretch->shift() != 0 && !m_tableRowHeights.isEmpty());
  if (stretch)
    memo.kept.update(*parsed, *stretch, m_value.selection, canRender, m_reveal.editing, m_reveal.revealAtCaret, drawn,
                     tablesChanged);
  else
    memo.kept.rebuild(*parsed, m_value.selection, canRender, m_reveal.editing, m_reveal.revealAtCaret, drawn);
  memo.parsed = parsed;
  memo.selection = m_value.selection;
  memo.flags = m_reveal;
  memo.tableRowHeights = m_tableRowHeights;
  return memo.kept.mask();
}

QList<TextRange> NoteTextController::hiddenRanges(const QString &text) {
  QList<TextRange> out = concealMask().hidden;
  const qsizetype first = lineEndOf(text, 0);
  const LinkList &links = refreshDerived(text);
  const TextSelection sel = m_value.selection;
  bool added = false;
  for (const LinkMatch &link : links) {
    // The cheap tests first: most links are markdown links or have no scheme to hide.
    if (link.start < first) continue;
    if (!(sel.end() < link.start || link.end < sel.start())) continue;
    const qsizetype end = std::min(link.end, text.size());
    if (link.start >= end || text[link.start] != u'h') continue;
    const QStringView linkText = QStringView(text).sliced(link.start, end - link.start);
    const qsizetype scheme = linkText.startsWith(u"https://") ? 8 : linkText.startsWith(u"http://") ? 7 : 0;
    if (scheme == 0 || !holdsLink(m_detectedLinks, link.start, link.end)) continue;
    out.append({link.start, link.start + scheme});
    added = true;
  }
  if (added)
    std::stable_sort(out.begin(), out.end(), [](const TextRange &x, const TextRange &y) { return x.start < y.start; });
  return out;
}

QList<TextRange> NoteTextController::detectedLinkRanges(const QString &text) {
  (void)refreshDerived(text);
  const qsizetype first = lineEndOf(text, 0);
  const auto shown = std::partition_point(m_detectedLinkRanges.cbegin(), m_detectedLinkRanges.cend(),
                                          [first](const TextRange &r) { return r.start < first; });
  if (shown == m_detectedLinkRanges.cbegin()) return m_detectedLinkRanges;
  return QList<TextRange>(shown, m_detectedLinkRanges.cend());
}

const QList<InlineGlyphSpan> &NoteTextController::plainCheckboxes(const QString &text) {
  m_lineMarks.update(text);
  return m_lineMarks.checkboxes();
}

bool NoteTextController::canRenderFormula(const MarkdownMath &math) {
  if (m_formulaValidity.contains(math.latex)) return m_formulaValidity.value(math.latex);
  if (m_formulaValidity.size() > kFormulaValidityBound) m_formulaValidity.clear();
  const bool ok = m_services.formulas->canRender(math.latex);
  m_formulaValidity.insert(math.latex, ok);
  return ok;
}

namespace {

// Whether block `b` of `text` holds the same code, language and lines as `o` of `oldText`.
bool sameCodeAs(const CodeBlockSpan &o, const QString &oldText, const CodeBlockSpan &b, const QString &text) {
  const qsizetype from = o.lines.first().start, start = b.lines.first().start;
  const qsizetype length = b.lines.last().end - start;
  if (o.language != b.language || o.lines.size() != b.lines.size() || o.lines.last().end - from != length) return false;
  if (from < 0 || from + length > oldText.size() || start < 0 || start + length > text.size()) return false;
  for (qsizetype k = 0; k < o.lines.size(); ++k)
    if (o.lines[k].start - from != b.lines[k].start - start || o.lines[k].end - from != b.lines[k].end - start)
      return false;
  return QStringView(oldText).mid(from, length) == QStringView(text).mid(start, length);
}

}  // namespace

// Only blocks whose code changed go to the highlighter; the others keep their runs.
QList<CodeRun> NoteTextController::codeRuns(const ParsedNotePtr &parsed) {
  return codeMemoFor(parsed)->runsIn(kWholeText);
}

// Blocks come in note order in both parses: one walk pairs each block with the old block at
// its place or moved by the edit's length change, and reads the blocks where the parse
// keeps them rather than copying them.
std::shared_ptr<const NoteTextController::CodeMemo> NoteTextController::codeMemoFor(const ParsedNotePtr &parsed) {
  if (m_codeMemo && m_codeMemo->parsed == parsed) return m_codeMemo;
  const QList<CodeBlockSpan> &all = parsed->spans().codeBlocks;
  auto memo = std::make_shared<CodeMemo>();
  memo->parsed = parsed;
  const QString &text = parsed->text();
  const CodeMemo *old = m_codeMemo && m_codeMemo->parsed ? m_codeMemo.get() : nullptr;
  const qsizetype shift = old ? text.size() - old->parsed->text().size() : 0;
  // Blocks outside the stretch the parse made anew are the old ones: their code is not compared.
  const std::optional<ChangedRange> stretch = old ? stretchBetween(old->parsed, parsed) : std::nullopt;
  const qsizetype stretchStart = stretch ? stretch->start : 0,
                  stretchEnd = stretch ? stretch->newEnd : std::numeric_limits<qsizetype>::max();
  QList<qsizetype> reused;
  QList<CodeBlockSpan> fresh;
  reused.reserve(all.size());
  memo->blocks.reserve(all.size());
  qsizetype cursor = 0;  // the first old block that may still pair
  // The old block starting at `from`, searched forward from the cursor, or -1.
  const auto oldAt = [&](qsizetype from) -> qsizetype {
    if (!old) return -1;
    const QList<CodeMemo::Block> &was = old->blocks;
    qsizetype k = cursor;
    // Gallop: the pair is most often the next block, else far ahead past an edit.
    if (k < was.size() && was[k].start < from) {
      qsizetype step = 1;
      while (k + step < was.size() && was[k + step].start < from) step *= 2;
      k = std::lower_bound(was.cbegin() + k + step / 2, was.cbegin() + std::min(was.size(), k + step), from,
                           [](const CodeMemo::Block &b, qsizetype v) { return b.start < v; }) -
          was.cbegin();
    }
    return k < was.size() && was[k].start == from ? k : -1;
  };
  for (qsizetype i = 0; i < all.size(); ++i) {
    const CodeBlockSpan &b = all[i];
    if (b.language.isEmpty() || b.lines.isEmpty()) continue;
    const qsizetype start = b.lines.first().start;
    qsizetype found = -1;
    const bool kept = start < stretchStart || start >= stretchEnd;
    for (const qsizetype from : {start, start - shift}) {
      if (kept && from != (start < stretchStart ? start : start - shift)) continue;
      const qsizetype k = oldAt(from);
      if (k < 0) continue;
      const CodeMemo::Block &o = old->blocks[k];
      if (kept || sameCodeAs(old->parsed->spans().codeBlocks[o.index], old->parsed->text(), b, text)) {
        found = k;
        break;
      }
    }
    if (found >= 0) cursor = found + 1;
    reused.append(found);
    if (found < 0) fresh.append(b);
    memo->blocks.append(CodeMemo::Block{nullptr, SpanOffset(i), SpanOffset(start), SpanOffset(b.lines.last().end)});
  }
  // Kept as long as a block coloured now stays unedited: no room for runs never added.
  QList<CodeRun> colours = fresh.isEmpty() ? QList<CodeRun>{} : m_services.highlighter->colourBlocks(text, fresh);
  if (colours.capacity() > colours.size()) colours.squeeze();
  memo->blocks.squeeze();
  const auto freshRuns = std::make_shared<const QList<CodeRun>>(std::move(colours));
  qsizetype next = 0;
  for (qsizetype i = 0; i < memo->blocks.size(); ++i) {
    CodeMemo::Block &entry = memo->blocks[i];
    if (reused[i] >= 0) {
      const CodeMemo::Block &was = old->blocks[reused[i]];
      entry.runs = was.runs;
      entry.firstRun = was.firstRun;
      entry.runCount = was.runCount;
      entry.delta = was.delta + entry.start - was.start;
    } else {
      entry.runs = freshRuns;
      entry.firstRun = SpanOffset(next);
      while (next < freshRuns->size() && freshRuns->at(next).start < entry.end) ++next;
      entry.runCount = SpanOffset(next - entry.firstRun);
    }
  }
  m_codeMemo = std::move(memo);
  return m_codeMemo;
}

void NoteTextController::refreshCodeColours() {
  m_codeMemo.reset();
  m_basisMemo.reset();
  notifyChanged();
}

void NoteTextController::dispose() {
  m_services.formulas->dispose();
  disconnect(this, nullptr, nullptr, nullptr);
}

}  // namespace tuvo::markdown
