#include "editor/markdown/styling/note_text_controller.h"

#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/styling/code_highlighter.h"
#include "editor/markdown/styling/formula_renderer.h"
#include "editor/markdown/styling/kept_conceal_mask.h"
#include "editor/markdown/styling/styling_basis.h"
#include "editor/markdown/styling/text_measurer.h"

#include "core/spare_storage.h"
#include "core/text/changed_range.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tuvo::markdown {
namespace {

constexpr qsizetype kFormulaValidityBound = 512;
constexpr qsizetype kDestinationMemoBound = 4096;
// Formatters parse a few proposals of a key before the controller styles the one kept.
constexpr qsizetype kParseStepsKept = 16;
// A stretch made anew that is longer than this is not searched whole for links.
constexpr qsizetype kSearchedStretch = 1024;
// Past this many characters a whole-text calculation scan costs frames: the first one runs
// on a worker and the note shows without calculation colours until it is done.
constexpr qsizetype kBackgroundScanChars = 64 * 1024;
// Past this many characters the first parse of a note, and its links, are made on a worker;
// until they are done each text is read in two windows of kWindowChars: its start (the
// title) and its end (where the caret opens).
constexpr qsizetype kBackgroundParseChars = 256 * 1024;
constexpr qsizetype kWindowChars = 32 * 1024;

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
      m_scannerGiven(scanner),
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

NoteTextController::~NoteTextController() {
  stopScan();
  if (m_parseStop) m_parseStop->store(true);
}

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
  ++m_derivedGeneration;
  m_derivedText.reset();
  m_derivedParse.reset();
  m_plain.reset();
  m_plainIsText = false;
  m_calculationTokens.clear();
  m_tokensReuse.reset();
  m_plainEdit.reset();
  m_plainEditsSinceScan = 0;
  m_scanSerial = 0;
  m_links.clear();
  m_linksChange.reset();
  m_detectedLinks.clear();
  m_detectedLinkRanges.clear();
  m_linkSchemes.clear();
  m_hiddenMemo.reset();
  m_basisMemo.reset();
  // A scan still running answers for a text or a scanner that is gone.
  stopScan();
}

void NoteTextController::stopScan() {
  if (m_scanStop) m_scanStop->store(true);
  m_scanStop.reset();
  delete m_scanWorker;
  m_scanWorker = nullptr;
}

void NoteTextController::setFormatSpans(const QList<FormatSpan> &spans) {
  if (spans == m_formatSpans) return;
  m_formatSpans = spans;
  notifyChanged();
}

void NoteTextController::setCalculationScanner(std::shared_ptr<CalcLineScanner> scanner) {
  if (scanner == m_scannerGiven) return;
  m_scannerGiven = scanner;
  m_scanner = std::move(scanner);
  resetDerived();
  notifyChanged();
}

void NoteTextController::setCalculationResultLines(std::optional<QSet<int>> lines) {
  if (lines == m_calculationResultLines) return;
  m_calculationResultLines = std::move(lines);
  ++m_resultLinesGeneration;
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
  if (m_parseWorker || (m_parseCache.chunkCount() == 0 && text.size() >= kBackgroundParseChars)) {
    if (!m_parseWorker) parseInBackground(text);
    return windowedParseOf(text);
  }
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

std::optional<ChangedRange> NoteTextController::parseStretch(const ParsedNotePtr &from, const ParsedNotePtr &to) const {
  return stretchBetween(from, to);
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

ParsedNotePtr NoteTextController::parsedNote(const QString &text, TextRange needed) {
  awaitWholeParseFor(text, needed);
  ParsedNotePtr result = parseOf(text);
  // The held line's parse is a whole-text one: it waits for the whole parse too.
  if (m_heldLineStart && text == m_value.text && !m_parseWorker) {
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
template <typename List, typename Same, typename T = typename List::value_type>
void widenToChangedItems(const List &old, const List &now, const ChangedRange &edit, Same same, qsizetype &lo,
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
// and moves those after by `shift`; `oldTo` < 0: up to the end. The blocks of links away
// from the edit are shared with the old list.
void spliceLinks(LinkPlaceList &list, qsizetype from, qsizetype oldTo, qsizetype shift, const QList<LinkPlace> &fresh) {
  const auto startsBefore = [&list](qsizetype at) {
    return std::partition_point(list.cbegin(), list.cend(), [at](const LinkPlace &l) { return l.start < at; }) -
           list.cbegin();
  };
  const qsizetype a = startsBefore(from);
  const qsizetype b = oldTo < 0 ? list.size() : startsBefore(oldTo);
  LinkPlaceList::Builder into;
  into.append(list, 0, a, 0);
  into.append(LinkPlaceList(fresh), 0);
  into.append(list, b, list.size() - b, shift);
  list = into.take();
}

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

// The places of links found in `text`, where `detected` holds every address found there.
LinkPlaces placesOf(const QString &text, const LinkList &links, const LinkList &detected) {
  LinkPlaces out;
  out.reserve(links.size());
  for (const LinkMatch &l : links) {
    auto it = std::lower_bound(detected.cbegin(), detected.cend(), l.start,
                               [](const LinkMatch &d, qsizetype v) { return d.start < v; });
    while (it != detected.cend() && it->start == l.start && !(*it == l)) ++it;
    const bool address = it != detected.cend() && it->start == l.start;
    out.append(placeOf(text, l, !address, address || holdsLink(detected, l.start, l.end)));
  }
  return out;
}

LinkPlaces placesOf(const QString &text, const LinkList &detected) {
  LinkPlaces out;
  out.reserve(detected.size());
  for (const LinkMatch &l : detected) out.append(placeOf(text, l, false, true));
  return out;
}

QList<TextRange> bareRangesOf(const LinkPlaces &links) {
  QList<TextRange> out;
  for (const LinkPlace &l : links)
    if (l.bare) out.append({l.start, l.end});
  return out;
}

QList<TextRange> schemesOf(const LinkPlaces &links) {
  QList<TextRange> out;
  for (const LinkPlace &l : links)
    if (l.bare && l.scheme > 0) out.append({l.start, l.start + l.scheme});
  return out;
}

void sortByStartIfNeeded(LinkList &links) {
  const auto byStart = [](const LinkMatch &x, const LinkMatch &y) { return x.start < y.start; };
  if (!std::is_sorted(links.cbegin(), links.cend(), byStart)) std::stable_sort(links.begin(), links.end(), byStart);
}

}  // namespace

LinkDetector NoteTextController::destinationDetector() {
  return [this](QStringView t) {
    const QString key = t.toString();
    if (m_destinationLinks.contains(key)) return m_destinationLinks.value(key);
    if (m_destinationLinks.size() > kDestinationMemoBound) m_destinationLinks.clear();
    LinkList found = detectLinks(t);
    m_destinationLinks.insert(key, found);
    return found;
  };
}

LinkList NoteTextController::linksOf(const ParsedNote &parsed, const LinkList &detected, qsizetype from, qsizetype to) {
  const LinkDetector detect = destinationDetector();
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
  if (m_scanner && m_plain) {
    const qsizetype oldEnd = oldTo < 0 ? m_plain->size() : oldTo;
    QString replaced = m_plain->mid(from, oldEnd - from);
    // A reading that is the text itself stays the text: a long note's key then moves no
    // second copy of everything after it.
    if (m_plainIsText && QStringView(text).mid(from, plain.size()) == plain) {
      m_plain = text;
    } else {
      m_plain->replace(from, oldEnd - from, plain);
      m_plainIsText = false;
    }
    // The scanner is told the edit when it is the one edit since its last scan.
    if (++m_plainEditsSinceScan == 1)
      m_plainEdit = PlainEdit{{from, oldEnd, from + plain.size()}, std::move(replaced)};
    else
      m_plainEdit.reset();
  }
  LinkList detected = detectLinks(plain);
  for (LinkMatch &l : detected) {
    l.start += from;
    l.end += from;
  }
  sortByStartIfNeeded(detected);
  LinkPlaces links = placesOf(text, linksOf(*parsed, detected, from, to), detected);
  spliceLinks(m_detectedLinkRanges, from, oldTo, edit.shift(), bareRangesOf(links));
  spliceLinks(m_linkSchemes, from, oldTo, edit.shift(), schemesOf(links));
  if (m_scanner && m_plain) spliceLinks(m_detectedLinks, from, oldTo, edit.shift(), placesOf(text, detected));
  const void *before = storageOf(m_links);
  spliceLinks(m_links, from, oldTo, edit.shift(), links);
  // The links that start before `from` are the old ones, those from the end of the lines
  // searched on the old ones moved (past the end of the text when the search reached it).
  m_linksChange = std::pair{before, ChangedRange{from, to - edit.shift(), to}};
}

const LinkPlaceList &NoteTextController::refreshDerived(const QString &text) {
  if (m_derivedText == text) return m_links;
  const ParsedNotePtr parsed = parsedNote(text);
  if (m_parseWorker) {
    deriveInWindows(parsed);
    return m_links;
  }
  if (m_derivedParse) {
    refreshLinksAfterEdit(m_derivedParse, parsed);
  } else {
    QString plain = plainTextIn(*parsed, 0, parsed->text().size());
    LinkList detected = detectLinks(plain);
    sortByStartIfNeeded(detected);
    const LinkPlaces links =
        placesOf(parsed->text(), linksOf(*parsed, detected, 0, parsed->text().size() + 1), detected);
    m_links = links;
    m_linksChange.reset();
    m_detectedLinkRanges = bareRangesOf(links);
    m_linkSchemes = schemesOf(links);
    if (m_scanner) {
      m_detectedLinks = placesOf(parsed->text(), detected);
      keepPlain(std::move(plain), parsed->text());
      m_plainEdit.reset();
      m_plainEditsSinceScan = 0;
    }
  }
  const bool first = !m_derivedParse;
  m_derivedParse = parsed;
  m_derivedText = text;
  if (!m_scanner || !m_plain) {
    m_calculationTokens.clear();
    m_tokensReuse.reset();
  } else if (first && m_plain->size() >= kBackgroundScanChars) {
    scanInBackground();
  } else if (!m_scanWorker) {
    // Told the one edit since its last scan, the scanner reads only its lines; else it finds
    // the lines that changed itself.
    m_calculationTokens = m_plainEdit ? m_scanner->scanEdited(*m_plain, m_detectedLinks, m_scanSerial,
                                                              m_plainEdit->change, m_plainEdit->replaced)
                                      : m_scanner->scan(*m_plain, m_detectedLinks);
    m_tokensReuse = m_scanner->lastReuse();
    scanned();
  }
  return m_links;
}

std::optional<QString> NoteTextController::plainReading(const QString &text, const ParsedNotePtr &note) {
  if (!m_scanner || m_parseWorker || !note || note->text() != text) return std::nullopt;
  (void)refreshDerived(text);
  if (!m_plain || m_parseWorker || m_derivedParse != note) return std::nullopt;
  return *m_plain;
}

void NoteTextController::keepPlain(QString plain, const QString &text) {
  m_plainIsText = plain == text;
  m_plain = m_plainIsText ? text : std::move(plain);
}

void NoteTextController::scanned() {
  m_scanSerial = m_scanner->serial();
  m_plainEdit.reset();
  m_plainEditsSinceScan = 0;
}

QThreadPool &longNoteWorkers() {
  // Never deleted: deleting a pool waits for its threads.
  static QThreadPool *const workers = new QThreadPool;
  return *workers;
}

void NoteTextController::scanInBackground() {
  m_calculationTokens.clear();
  m_tokensReuse.reset();
  m_scanSerial = 0;
  stopScan();
  // A scanner of this note's own, so that the shared one's memory of another text is not
  // touched off the UI thread; it keeps the given one, and with it the unit table, alive.
  const std::shared_ptr<CalcLineScanner> given = m_scanner;
  auto own = std::shared_ptr<CalcLineScanner>(new CalcLineScanner(*given), [given](CalcLineScanner *s) { delete s; });
  auto *watcher = new QFutureWatcher<QList<HighlightSpan>>(this);
  m_scanWorker = watcher;
  m_scanStop = std::make_shared<std::atomic_bool>(false);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, own] {
    if (watcher != m_scanWorker) return;
    m_scanWorker = nullptr;
    m_scanStop.reset();
    watcher->deleteLater();
    m_scanner = own;
    // Keys typed meanwhile: the scanner takes the lines they changed from its last text.
    m_calculationTokens = m_plain ? m_scanner->scan(*m_plain, m_detectedLinks) : QList<HighlightSpan>{};
    m_tokensReuse.reset();
    scanned();
    m_basisMemo.reset();
    notifyChanged();
  });
  watcher->setFuture(QtConcurrent::run(&longNoteWorkers(), [own, plain = *m_plain, links = m_detectedLinks,
                                                              stop = m_scanStop] {
    return own->scanUnless(*stop, plain, links).value_or(QList<HighlightSpan>{});
  }));
}

bool NoteTextController::settled() const { return !m_scanWorker && !m_parseWorker; }

namespace {

// The start of the fenced code block that holds line `from`, as the fences read from the top
// of the text tell, or `from` itself: a window that began inside a block would read it
// inside out.
qsizetype outsideFences(QStringView text, qsizetype from) {
  qsizetype open = -1;
  QChar fence;
  qsizetype fenceLength = 0;
  for (qsizetype line = 0; line < from;) {
    qsizetype k = line;
    while (k < text.size() && k - line < 4 && text[k] == u' ') ++k;
    if (k - line < 4 && k < text.size() && (text[k] == u'`' || text[k] == u'~')) {
      const QChar c = text[k];
      qsizetype n = 0;
      while (k + n < text.size() && text[k + n] == c) ++n;
      if (n >= 3 && open < 0) {
        open = line;
        fence = c;
        fenceLength = n;
      } else if (n >= 3 && c == fence && n >= fenceLength) {
        open = -1;
      }
    }
    const qsizetype lineBreak = text.indexOf(u'\n', line);
    if (lineBreak < 0) break;
    line = lineBreak + 1;
  }
  return open >= 0 ? open : from;
}

}  // namespace

ParsedNotePtr NoteTextController::windowedParseOf(const QString &text) {
  if (m_windowed && m_windowed->text().isSharedWith(text)) return m_windowed;
  const qsizetype headBreak = text.indexOf(u'\n', std::min(kWindowChars, text.size()));
  const qsizetype headEnd = headBreak < 0 ? text.size() : headBreak + 1;
  const qsizetype tailBreak = text.lastIndexOf(u'\n', std::max<qsizetype>(0, text.size() - kWindowChars));
  const qsizetype tailStart = std::max(headEnd, outsideFences(text, tailBreak + 1));
  m_windowed = windowedParse(text, headEnd, tailStart);
  m_windows = {headEnd, tailStart};
  return m_windowed;
}

void NoteTextController::deriveInWindows(const ParsedNotePtr &parsed) {
  const QString &text = parsed->text();
  LinkPlaces links;
  for (const auto &[from, to] : {std::pair<qsizetype, qsizetype>{0, m_windows.first},
                                 std::pair<qsizetype, qsizetype>{m_windows.second, text.size() + 1}}) {
    LinkList detected = detectLinks(plainTextIn(*parsed, from, to));
    for (LinkMatch &l : detected) {
      l.start += from;
      l.end += from;
    }
    sortByStartIfNeeded(detected);
    links += placesOf(text, linksOf(*parsed, detected, from, to), detected);
  }
  m_links = links;
  m_linksChange.reset();
  m_detectedLinkRanges = bareRangesOf(links);
  m_linkSchemes = schemesOf(links);
  m_plain.reset();
  m_plainIsText = false;
  m_detectedLinks.clear();
  m_calculationTokens.clear();
  m_tokensReuse.reset();
  m_plainEdit.reset();
  m_plainEditsSinceScan = 0;
  m_scanSerial = 0;
  m_derivedParse = parsed;
  m_derivedText = text;
}

// Everything the whole parse of a text gives, made on a worker.
struct NoteTextController::WholeParse {
  MarkdownParseCache cache;
  ParsedNotePtr parsed;
  // The reading the links were found in: the parse, or its tables alone without markdown.
  ParsedNotePtr read;
  QString plain;
  LinkList detected;
  LinkPlaces links;
};

namespace {

// Thrown by a worker's parser once its result is no longer wanted.
struct Stopped {};

// A worker's thread keeps what its first parse of a long note freed, some hundred megabytes
// for a million lines, until the allocator is asked for it back: the thread's heap is not
// one the interface thread allocates from, so nothing would reuse it.
void giveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// The addresses of a long text a slice of whole lines at a time (none spans a line break),
// none once `stop` is set.
std::optional<LinkList> detectLinksUnless(const std::atomic_bool &stop, QStringView text) {
  constexpr qsizetype kSlice = 64 * 1024;
  LinkList out;
  for (qsizetype from = 0; from < text.size();) {
    if (stop.load(std::memory_order_relaxed)) return std::nullopt;
    const qsizetype lineBreak = text.indexOf(u'\n', std::min(from + kSlice, text.size()));
    const qsizetype to = lineBreak < 0 ? text.size() : lineBreak + 1;
    for (LinkMatch &l : detectLinks(text.sliced(from, to - from))) {
      l.start += from;
      l.end += from;
      out.append(std::move(l));
    }
    from = to;
  }
  return out;
}

}  // namespace

void NoteTextController::parseInBackground(const QString &text) {
  auto *watcher = new QFutureWatcher<std::shared_ptr<WholeParse>>(this);
  m_parseWorker = watcher;
  m_parseStop = std::make_shared<std::atomic_bool>(false);
  m_parseGeneration = m_derivedGeneration;
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
    m_parseWorker = nullptr;
    m_parseStop.reset();
    watcher->deleteLater();
    // Taken out, not copied: the future would keep the whole parse of the first text, and
    // that text, alive as long as the watcher lives.
    adoptWholeParse(watcher->future().takeResult(), m_parseGeneration);
  });
  watcher->setFuture(
      QtConcurrent::run(&longNoteWorkers(), &NoteTextController::wholeParseUnless, m_parseStop, text, m_markdownDisplay));
}

std::shared_ptr<NoteTextController::WholeParse> NoteTextController::wholeParseUnless(
    const std::shared_ptr<std::atomic_bool> &stop, const QString &text, bool markdown) {
  auto out = std::make_shared<WholeParse>();
  // The parse looks at `stop` before each chunk. The cache goes on with this parser on the UI
  // thread, where nothing sets `stop` any more.
  out->cache = MarkdownParseCache([stop](QStringView chunk) {
    if (stop->load(std::memory_order_relaxed)) throw Stopped{};
    return parseMarkdownSpans(chunk);
  });
  try {
    out->parsed = out->cache.parse(text);
  } catch (const Stopped &) {
    giveBackFreedMemory();
    return nullptr;
  }
  out->read = markdown ? out->parsed : ParsedNotePtr(out->parsed, &out->parsed->tablesOnly());
  out->plain = plainTextIn(*out->read, 0, text.size());
  std::optional<LinkList> detected = detectLinksUnless(*stop, out->plain);
  if (!detected) {
    out.reset();
    giveBackFreedMemory();
    return nullptr;
  }
  out->detected = std::move(*detected);
  sortByStartIfNeeded(out->detected);
  const LinkDetector detect = [](QStringView t) { return detectLinks(t); };
  out->links = placesOf(text, linksIn(*out->read, out->detected, detect), out->detected);
  giveBackFreedMemory();
  return out;
}

ParsedNotePtr NoteTextController::wholeParse(const QString &text, TextRange needed) {
  awaitWholeParseFor(text, needed);
  return parseOf(text);
}

void NoteTextController::awaitWholeParseFor(const QString &text, TextRange needed) {
  if (!m_parseWorker || needed == kWindowsSuffice) return;
  (void)windowedParseOf(text);
  const auto [headEnd, tailStart] = m_windows;
  if (needed.start >= 0 && (needed.end < headEnd || needed.start >= tailStart)) return;
  auto *watcher = static_cast<QFutureWatcher<std::shared_ptr<WholeParse>> *>(m_parseWorker);
  watcher->disconnect(this);
  m_parseWorker = nullptr;
  m_parseStop.reset();
  // Taken from the pool's queue and run here when no worker has started on it yet.
  const std::shared_ptr<WholeParse> whole = watcher->future().takeResult();
  watcher->deleteLater();
  adoptWholeParse(whole, m_parseGeneration);
}

void NoteTextController::adoptWholeParse(const std::shared_ptr<WholeParse> &whole, quint64 generation) {
  if (!whole) return;
  m_parseCache = std::move(whole->cache);
  m_parseSteps.clear();
  m_windowed.reset();
  m_heldParse = {};
  // A reading asked for since (another display mode, a held line) is found again on the UI
  // thread; the parse stands either way.
  const bool derivedStands = generation == m_derivedGeneration && !m_heldLineStart;
  resetDerived();
  if (derivedStands) {
    const QString &text = whole->parsed->text();
    m_links = whole->links;
    m_detectedLinkRanges = bareRangesOf(whole->links);
    m_linkSchemes = schemesOf(whole->links);
    m_derivedParse = whole->read;
    m_derivedText = text;
    if (m_scanner) {
      m_detectedLinks = placesOf(text, whole->detected);
      keepPlain(whole->plain, text);
      m_plainEdit.reset();
      m_plainEditsSinceScan = 0;
      if (m_plain->size() >= kBackgroundScanChars) {
        scanInBackground();
      } else {
        m_calculationTokens = m_scanner->scan(*m_plain, m_detectedLinks);
        m_tokensReuse.reset();
        scanned();
      }
    }
  }
  notifyChanged();
}

LinkList NoteTextController::linksAt(const QString &text, qsizetype from, qsizetype to) {
  const LinkPlaceList &links = refreshDerived(text);
  // Walked back from the last link starting by `to`: an image's link may lie inside a
  // markdown link, but nothing overlaps an address, so one ending before `from` ends the walk.
  auto first = std::partition_point(links.cbegin(), links.cend(), [to](const LinkPlace &l) { return l.start <= to; });
  QList<LinkPlace> metPlaces;
  while (first != links.cbegin()) {
    const LinkPlace l = *--first;
    if (l.end >= from)
      metPlaces.prepend(l);
    else if (!l.markdown)
      break;
  }
  QList<const LinkPlace *> met;
  for (const LinkPlace &l : std::as_const(metPlaces)) met.append(&l);
  const QString &found = m_derivedParse->text();
  const auto &spans = m_derivedParse->spans().links;
  LinkList out;
  for (const LinkPlace *it : std::as_const(met)) {
    if (!it->markdown) {
      out.append(addressAt(found, *it));
      continue;
    }
    auto span = std::lower_bound(spans.cbegin(), spans.cend(), it->start,
                                 [](const LinkSpan &s, qsizetype v) { return s.start < v; });
    while (span != spans.cend() && span->start == it->start && span->end != it->end) ++span;
    if (span == spans.cend() || span->start != it->start) continue;
    if (const auto target = linkTargetOf(span->destination, destinationDetector()))
      out.append({it->start, it->end, span->destination.trimmed(), *target});
  }
  return out;
}

const QList<HighlightSpan> &NoteTextController::calculationTokens(const QString &text) {
  (void)refreshDerived(text);
  return m_calculationTokens;
}

QList<HighlightSpan> NoteTextController::shownCalculationTokens(const QString &text) {
  const QList<HighlightSpan> &tokens = calculationTokens(text);
  if (!m_calculationResultLines) return tokens;
  ShownTokens &memo = m_shownTokens;
  if (memo.resultLines == m_resultLinesGeneration && memo.text.isSharedWith(text) && memo.tokens.constData() == tokens.constData() &&
      memo.tokens.size() == tokens.size())
    return memo.out;
  // A key in a long note changes the tokens of its own lines: when it breaks or joins no
  // line, the tokens of every other line keep their line and the memo's answer for them.
  const std::optional<CalcLineScanner::Reuse> &reuse = m_tokensReuse;
  const bool spliced = memo.resultLines == m_resultLinesGeneration && reuse && reuse->before == memo.tokens.constData() &&
                       memo.text.size() - reuse->oldEnd == text.size() - reuse->newEnd &&
                       reuse->oldEnd <= memo.text.size() && reuse->keptFrom <= memo.tokens.size() &&
                       QStringView(memo.text).mid(reuse->start, reuse->oldEnd - reuse->start).count(u'\n') ==
                           QStringView(text).mid(reuse->start, reuse->newEnd - reuse->start).count(u'\n');
  const auto shown = [this](const HighlightSpan &t, int line) {
    return t.kind == HighlightKind::comment || m_calculationResultLines->contains(line);
  };
  ShownTokens next;
  next.text = text;
  next.tokens = tokens;
  next.resultLines = m_resultLinesGeneration;
  if (spliced) {
    const qsizetype keptAfter = memo.tokens.size() - reuse->keptFrom;
    const qsizetype freshEnd = tokens.size() - keptAfter;
    const qsizetype shownBefore =
        std::partition_point(memo.out.cbegin(), memo.out.cend(),
                             [&reuse](const HighlightSpan &t) { return t.start < reuse->start; }) -
        memo.out.cbegin();
    QList<HighlightSpan> freshOut;
    QList<int> freshLines;
    // The line of the first new token, counted from the last token kept before it.
    qsizetype counted = reuse->keptBefore > 0 ? std::as_const(memo.tokens)[reuse->keptBefore - 1].start : 0;
    int line = reuse->keptBefore > 0 ? std::as_const(memo.lines)[reuse->keptBefore - 1] : 0;
    for (qsizetype k = reuse->keptBefore; k < freshEnd; ++k) {
      const HighlightSpan &t = tokens[k];
      const qsizetype upTo = std::clamp<qsizetype>(t.start, counted, text.size());
      line += int(QStringView(text).mid(counted, upTo - counted).count(u'\n'));
      counted = upTo;
      freshLines.append(line);
      if (shown(t, line)) freshOut.append(t);
    }
    const qsizetype shift = reuse->newEnd - reuse->oldEnd;
    const qsizetype shownAfter =
        std::partition_point(memo.out.cbegin(), memo.out.cend(),
                             [&reuse](const HighlightSpan &t) { return t.start < reuse->oldEnd; }) -
        memo.out.cbegin();
    // A long note keeps a million of them: written into the lists of the key before last
    // only between the two edits, when nothing else holds those.
    next.out = keptAround(m_shownSpare.out, memo.outMade, memo.out, shownBefore, shownAfter, freshOut, shift,
                          [](HighlightSpan &t, qsizetype by) {
                            t.start += by;
                            t.end += by;
                          });
    next.lines = keptAround(m_shownSpare.lines, memo.linesMade, memo.lines, reuse->keptBefore, reuse->keptFrom,
                            freshLines, 0, [](int &, qsizetype) {});
    next.outMade = KeptAround{storageOf(memo.out), shownBefore, shownAfter, shift};
    next.linesMade = KeptAround{storageOf(memo.lines), reuse->keptBefore, reuse->keptFrom, 0};
    next.splicedFrom = storageOf(memo.out);
    next.change = {reuse->start, reuse->oldEnd, reuse->newEnd};
  } else {
    next.out = fromSpare(m_shownSpare.out, memo.out.size() + 64);
    next.lines = fromSpare(m_shownSpare.lines, tokens.size());
    next.lines.reserve(tokens.size());
    int line = 0;
    qsizetype counted = 0;
    for (const HighlightSpan &t : tokens) {
      const qsizetype upTo = std::clamp<qsizetype>(t.start, counted, text.size());
      line += int(QStringView(text).mid(counted, upTo - counted).count(u'\n'));
      counted = upTo;
      next.lines.append(line);
      if (shown(t, line)) next.out.append(t);
    }
  }
  keepSpare(m_shownSpare.out, memo.out, kSpareTokensFrom);
  keepSpare(m_shownSpare.lines, memo.lines, kSpareTokensFrom);
  memo = std::move(next);
  return memo.out;
}

void NoteTextController::readyForKey(qsizetype at, qsizetype shift) {
  if (m_scanWorker || shift == 0) return;
  if (m_scanner) m_scanner->readyFor(at, shift);
  ShownTokens &memo = m_shownTokens;
  if (memo.out.size() < kSpareTokensFrom) return;
  const qsizetype from = std::partition_point(memo.out.cbegin(), memo.out.cend(),
                                              [at](const HighlightSpan &t) { return t.start < at; }) -
                         memo.out.cbegin();
  if (const std::optional<KeptAround> readied =
          readyKeptAround(m_shownSpare.out, memo.outMade, memo.out, from, shift, [](HighlightSpan &t, qsizetype by) {
            t.start += by;
            t.end += by;
          }))
    memo.outMade = readied;
}

std::optional<ChangedRange> NoteTextController::shownTokensChange(const void *from,
                                                                   const QList<HighlightSpan> &shown) const {
  const ShownTokens &memo = m_shownTokens;
  if (from == nullptr || memo.splicedFrom != from || storageOf(memo.out) != storageOf(shown) ||
      memo.out.size() != shown.size())
    return std::nullopt;
  return memo.change;
}

namespace {

// Whether the row starts of `now` are those of `was` outside a reparse's stretch, those after
// it moved by its length change, with no table reaching across the stretch's ends: then no
// table outside the stretch is drawn otherwise. The heights themselves do not decide it.
bool rowsMovedWith(const TableRowHeights &was, const TableRowHeights &now, const ChangedRange &stretch,
                   const SpanList<TableSpan> &tables) {
  using Row = TableRowHeights::Row;
  const auto from = [](const Row *first, const Row *last, qsizetype at) {
    return std::lower_bound(first, last, at, [](const Row &r, qsizetype v) { return r.first < v; });
  };
  const Row *a = was.data(), *aEnd = a + was.size();
  const Row *b = now.data(), *bEnd = b + now.size();
  const Row *aMid = from(a, aEnd, stretch.start), *bMid = from(b, bEnd, stretch.start);
  const auto sameStart = [](const Row &x, const Row &y) { return x.first == y.first; };
  if (aMid - a != bMid - b || !std::equal(a, aMid, b, sameStart)) return false;
  const Row *aTail = from(aMid, aEnd, stretch.oldEnd), *bTail = from(bMid, bEnd, stretch.newEnd);
  if (aEnd - aTail != bEnd - bTail) return false;
  const qsizetype shift = stretch.shift();
  for (; aTail != aEnd; ++aTail, ++bTail)
    if (aTail->first + shift != bTail->first) return false;
  const auto crosses = [&tables](qsizetype at) {
    const auto t = std::partition_point(tables.cbegin(), tables.cend(),
                                        [at](const TableSpan &x) { return qsizetype(x.end) <= at; });
    return t != tables.cend() && qsizetype(t->start) < at;
  };
  return !crosses(stretch.start) && !crosses(stretch.newEnd);
}

}  // namespace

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
    for (qsizetype r = 0; r < t.rows.size(); ++r) {
      const qsizetype start = t.rows.startAt(r);
      if (next == end || next.key() != start) next = std::as_const(m_tableRowHeights).lowerBound(start);
      if (next == end || next.key() != start) return false;
      ++next;
    }
    return true;
  };
  const FormulaPredicate canRender = [this](const MarkdownMath &m) { return canRenderFormula(m); };
  if (!m_concealMemo) m_concealMemo.emplace();
  ConcealMemo &memo = *m_concealMemo;
  const std::optional<ChangedRange> stretch = stretchBetween(memo.parsed, parsed);
  // Heights are kept by row start: a table the edit moved may no longer find its own. Those
  // before the edit keep their rows and, under the same heights, their drawing; heights the
  // table layouts moved with the edit keep the drawing of every table outside it.
  const qsizetype tablesChangedFrom =
      !stretch || rowsMovedWith(memo.tableRowHeights, m_tableRowHeights, *stretch, parsed->spans().tables)
          ? std::numeric_limits<qsizetype>::max()
      : !(memo.tableRowHeights == m_tableRowHeights) ? 0
                                                     : stretch->newEnd;
  if (stretch)
    memo.kept.update(*parsed, *stretch, m_value.selection, canRender, m_reveal.editing, m_reveal.revealAtCaret, drawn,
                     tablesChangedFrom);
  else
    memo.kept.rebuild(*parsed, m_value.selection, canRender, m_reveal.editing, m_reveal.revealAtCaret, drawn);
  memo.parsed = parsed;
  memo.selection = m_value.selection;
  memo.flags = m_reveal;
  memo.tableRowHeights = m_tableRowHeights;
  return memo.kept.mask();
}

RangeList NoteTextController::hiddenRanges(const QString &text) {
  const RangeList &masked = concealMask().hidden;
  const qsizetype firstLineEnd = lineEndOf(text, 0);
  (void)refreshDerived(text);
  const TextSelection sel = m_value.selection;
  // Only the schemes off the first line and away from the selection are hidden: the
  // addresses the selection meets are found by bisection (they do not overlap), not by a walk.
  const auto startsBefore = [this](qsizetype at) {
    return std::partition_point(m_linkSchemes.cbegin(), m_linkSchemes.cend(),
                                [at](const TextRange &r) { return r.start < at; }) -
           m_linkSchemes.cbegin();
  };
  const qsizetype shownFrom = startsBefore(firstLineEnd);
  const QList<TextRange> &bare = m_detectedLinkRanges;
  const auto met =
      std::partition_point(bare.cbegin(), bare.cend(), [&sel](const TextRange &l) { return l.end < sel.start(); });
  const qsizetype keptFrom = std::max(shownFrom, startsBefore(met == bare.cend() ? text.size() + 1 : met->start));
  const qsizetype keptTo = std::max(keptFrom, startsBefore(sel.end() + 1));
  if (m_hiddenMemo && storageOf(m_hiddenMemo->masked) == storageOf(masked) &&
      m_hiddenMemo->masked.size() == masked.size() && m_hiddenMemo->schemes.constData() == m_linkSchemes.constData() &&
      m_hiddenMemo->schemes.size() == m_linkSchemes.size() && m_hiddenMemo->firstLineEnd == firstLineEnd &&
      m_hiddenMemo->keptFrom == keptFrom && m_hiddenMemo->keptTo == keptTo)
    return m_hiddenMemo->hidden;
  RangeList out;
  const qsizetype n = m_linkSchemes.size();
  if (shownFrom + (keptTo - keptFrom) == n) {
    out = masked;
  } else {
    // Merged by start, a hidden range before a scheme of the same start: the mask's ranges
    // between two schemes are found by bisection and share the mask's blocks.
    RangeList::Builder merged;
    qsizetype m = 0;
    for (qsizetype k = shownFrom == keptFrom ? keptTo : shownFrom; k < n; k = k + 1 == keptFrom ? keptTo : k + 1) {
      const qsizetype at = m_linkSchemes[k].start;
      const qsizetype upTo =
          std::partition_point(masked.cbegin() + m, masked.cend(), [at](const TextRange &r) { return r.start <= at; }) -
          masked.cbegin();
      merged.append(masked, m, upTo - m, 0);
      merged.append(m_linkSchemes[k]);
      m = upTo;
    }
    merged.append(masked, m, masked.size() - m, 0);
    out = merged.take();
  }
  m_hiddenMemo = HiddenMemo{masked, m_linkSchemes, firstLineEnd, keptFrom, keptTo, out};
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

QList<CodeRun> NoteTextController::CodeMemo::runsIn(TextRange within) const {
  QList<CodeRun> out;
  // Blocks do not overlap: the first that may reach into `within` is found by bisection.
  auto piece = std::partition_point(pieces.cbegin(), pieces.cend(), [&within](const Piece &p) {
    return (*p.blocks)[p.to - 1].end + p.shift < within.start;
  });
  if (piece == pieces.cend()) return out;
  qsizetype k =
      std::partition_point(piece->blocks->cbegin() + piece->from, piece->blocks->cbegin() + piece->to,
                           [&piece, &within](const Block &b) { return b.end + piece->shift < within.start; }) -
      piece->blocks->cbegin();
  for (; piece != pieces.cend(); ++piece, k = piece == pieces.cend() ? 0 : piece->from) {
    for (; k < piece->to; ++k) {
      const Block &b = (*piece->blocks)[k];
      if (b.start + piece->shift >= within.end) return out;
      const qsizetype delta = b.delta + piece->shift;
      for (qsizetype r = b.firstRun; r < b.firstRun + b.runCount; ++r) {
        const CodeRun &run = b.runs->at(r);
        out.append(CodeRun{SpanOffset(run.start + delta), SpanOffset(run.end + delta), run.kind});
      }
    }
  }
  return out;
}

QList<NoteTextController::CodeMemo::Block> NoteTextController::CodeMemo::allBlocks() const {
  QList<Block> out;
  for (const Piece &p : pieces)
    for (qsizetype k = p.from; k < p.to; ++k) out.append(p.at(k));
  return out;
}

namespace {

// A memo read through more pieces than this is made again in one.
constexpr qsizetype kCodePiecesKept = 16;

using CodeBlock = NoteTextController::CodeMemo::Block;
using CodePiece = NoteTextController::CodeMemo::Piece;

// The place of the first block of `pieces` that starts at or after `at`: its piece and index.
std::pair<qsizetype, qsizetype> firstCodeBlockFrom(const std::vector<CodePiece> &pieces, qsizetype at) {
  const auto piece = std::partition_point(
      pieces.cbegin(), pieces.cend(), [at](const CodePiece &p) { return (*p.blocks)[p.to - 1].start + p.shift < at; });
  if (piece == pieces.cend()) return {qsizetype(pieces.size()), 0};
  const qsizetype k = std::partition_point(piece->blocks->cbegin() + piece->from, piece->blocks->cbegin() + piece->to,
                                           [&piece, at](const CodeBlock &b) { return b.start + piece->shift < at; }) -
                      piece->blocks->cbegin();
  return {piece - pieces.cbegin(), k};
}

}  // namespace

// Only the blocks of the stretch the parse made anew are walked: those before it are the old
// memo's, those after it its blocks moved. Blocks come in note order in both parses: one walk
// pairs each walked block with the old block at its place or moved by the edit's length
// change, and reads the blocks where the parse keeps them rather than copying them.
std::shared_ptr<const NoteTextController::CodeMemo> NoteTextController::codeMemoFor(const ParsedNotePtr &parsed) {
  if (m_codeMemo && m_codeMemo->parsed == parsed) return m_codeMemo;
  const auto &all = parsed->spans().codeBlocks;
  auto memo = std::make_shared<CodeMemo>();
  memo->parsed = parsed;
  const QString &text = parsed->text();
  const CodeMemo *old = m_codeMemo && m_codeMemo->parsed ? m_codeMemo.get() : nullptr;
  const qsizetype shift = old ? text.size() - old->parsed->text().size() : 0;
  // Blocks outside the stretch the parse made anew are the old ones: their code is not compared.
  const std::optional<ChangedRange> stretch = old ? stretchBetween(old->parsed, parsed) : std::nullopt;
  const qsizetype stretchStart = stretch ? stretch->start : 0,
                  stretchEnd = stretch ? stretch->newEnd : std::numeric_limits<qsizetype>::max();

  // The old blocks [head, tail) may pair with the walked blocks [from, to) of the parse.
  std::pair<qsizetype, qsizetype> head{0, 0}, tail{0, 0};
  qsizetype from = 0, to = all.size();
  QList<CodeBlock> was;
  const bool splice = stretch && qsizetype(old->pieces.size()) < kCodePiecesKept;
  if (splice) {
    const std::vector<CodePiece> &pieces = old->pieces;
    head = firstCodeBlockFrom(pieces, stretch->start);
    tail = firstCodeBlockFrom(pieces, stretch->oldEnd);
    const qsizetype countDelta = all.size() - old->parsed->spans().codeBlocks.size();
    if (head.second > (head.first < qsizetype(pieces.size()) ? pieces[head.first].from : 0))
      from = pieces[head.first].at(head.second - 1).index + 1;
    else if (head.first > 0)
      from = pieces[head.first - 1].at(pieces[head.first - 1].to - 1).index + 1;
    if (tail.first < qsizetype(pieces.size())) to = pieces[tail.first].at(tail.second).index + countDelta;
    for (auto at = head; at != tail;) {
      was.append(pieces[at.first].at(at.second));
      if (++at.second == pieces[at.first].to) {
        ++at.first;
        at.second = at.first < qsizetype(pieces.size()) ? pieces[at.first].from : 0;
      }
    }
  } else if (old) {
    was = old->allBlocks();
  }
  if (from < 0 || to < from || to > all.size()) {
    // Not the lists the stretch speaks of: colour the whole parse again.
    m_codeMemo.reset();
    return codeMemoFor(parsed);
  }

  QList<qsizetype> reused;
  QList<CodeBlockSpan> fresh;
  std::vector<CodeBlock> blocks;
  blocks.reserve(to - from);
  qsizetype cursor = 0;  // the first old block that may still pair
  // The old block starting at `at`, searched forward from the cursor, or -1.
  const auto oldAt = [&](qsizetype at) -> qsizetype {
    qsizetype k = cursor;
    // Gallop: the pair is most often the next block, else far ahead past an edit.
    if (k < was.size() && was[k].start < at) {
      qsizetype step = 1;
      while (k + step < was.size() && was[k + step].start < at) step *= 2;
      k = std::lower_bound(was.cbegin() + k + step / 2, was.cbegin() + std::min(was.size(), k + step), at,
                           [](const CodeBlock &b, qsizetype v) { return b.start < v; }) -
          was.cbegin();
    }
    return k < was.size() && was[k].start == at ? k : -1;
  };
  for (qsizetype i = from; i < to; ++i) {
    const CodeBlockSpan &b = all[i];
    if (b.language.isEmpty() || b.lines.isEmpty()) continue;
    const qsizetype start = b.lines.first().start;
    qsizetype found = -1;
    const bool kept = start < stretchStart || start >= stretchEnd;
    for (const qsizetype at : {start, start - shift}) {
      if (kept && at != (start < stretchStart ? start : start - shift)) continue;
      const qsizetype k = oldAt(at);
      if (k < 0) continue;
      const CodeBlock &o = was[k];
      if (kept || sameCodeAs(old->parsed->spans().codeBlocks[o.index], old->parsed->text(), b, text)) {
        found = k;
        break;
      }
    }
    if (found >= 0) cursor = found + 1;
    reused.append(found);
    if (found < 0) fresh.append(b);
    blocks.push_back(CodeBlock{nullptr, SpanOffset(i), SpanOffset(start), SpanOffset(b.lines.last().end)});
  }
  // Kept as long as a block coloured now stays unedited: no room for runs never added.
  QList<CodeRun> colours = fresh.isEmpty() ? QList<CodeRun>{} : m_services.highlighter->colourBlocks(text, fresh);
  if (colours.capacity() > colours.size()) colours.squeeze();
  blocks.shrink_to_fit();
  const auto freshRuns = std::make_shared<const QList<CodeRun>>(std::move(colours));
  qsizetype next = 0;
  for (qsizetype i = 0; i < qsizetype(blocks.size()); ++i) {
    CodeBlock &entry = blocks[i];
    if (reused[i] >= 0) {
      const CodeBlock &w = was[reused[i]];
      entry.runs = w.runs;
      entry.firstRun = w.firstRun;
      entry.runCount = w.runCount;
      entry.delta = SpanOffset(w.delta + entry.start - w.start);
    } else {
      entry.runs = freshRuns;
      entry.firstRun = SpanOffset(next);
      while (next < freshRuns->size() && freshRuns->at(next).start < entry.end) ++next;
      entry.runCount = SpanOffset(next - entry.firstRun);
    }
  }

  const qsizetype walked = qsizetype(blocks.size());
  const auto middle = std::make_shared<const std::vector<CodeBlock>>(std::move(blocks));
  if (splice) {
    const std::vector<CodePiece> &pieces = old->pieces;
    for (qsizetype p = 0; p <= head.first && p < qsizetype(pieces.size()); ++p) {
      CodePiece piece = pieces[p];
      if (p == head.first) piece.to = head.second;
      if (piece.to > piece.from) memo->pieces.push_back(std::move(piece));
    }
    if (walked > 0) memo->pieces.push_back({middle, 0, walked, 0, 0});
    const qsizetype countDelta = all.size() - old->parsed->spans().codeBlocks.size();
    for (qsizetype p = tail.first; p < qsizetype(pieces.size()); ++p) {
      CodePiece piece = pieces[p];
      if (p == tail.first) piece.from = tail.second;
      if (piece.to <= piece.from) continue;
      piece.shift += shift;
      piece.indexDelta += countDelta;
      memo->pieces.push_back(std::move(piece));
    }
  } else if (walked > 0) {
    memo->pieces.push_back({middle, 0, walked, 0, 0});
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
