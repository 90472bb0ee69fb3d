/*
 * Lays out a text's lines on demand and keeps their styling, painters and heights until an edit, a
 * restyle or a new width makes them stale. A read fetches a line's info from the source, builds a
 * painter at the current width and keeps it by line number, while a second cache finds painters by
 * content. Edits and invalidations only move or drop what is kept and leave a mark; the next read
 * then asks the damage source which lines to drop. The line index must already hold the new text
 * when a splice is reported, and heights exist only once a width is set.
 */
#include "editor/field/views/editor_line_layout.h"

#include "editor/field/line_index.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

// Measured once for the average character width; it affects estimated heights, not laid out ones.
const QString kSampleSentence = QStringLiteral(
    "Plain prose for a note, with a total of 4 + 5 in it. The quick brown fox jumps over the lazy dog.");

// Depends on order, so the same values mixed in another sequence give a different hash.
size_t mix(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

EditorLineLayout::EditorLineLayout(const LineIndex &lines, QFont baseFont, QColor baseColour, InfoSource source,
                                   double caretMargin, Qt::Alignment alignment)
    : m_lines(lines), m_baseFont(std::move(baseFont)), m_baseColour(std::move(baseColour)),
      m_source(std::move(source)), m_caretMargin(caretMargin), m_alignment(alignment) {}

EditorLineLayout::~EditorLineLayout() = default;

// Hashes only part of the key: run formats and the placeholders' contents are left out. Keys
// differing only there collide, and painterFor tells them apart by full comparison.
size_t EditorLineLayout::hashOf(const Key &key) {
  size_t h = qHash(key.text);
  h = mix(h, qHash(key.width));
  h = mix(h, size_t(key.info.runs.size()));
  h = mix(h, size_t(key.info.placeholders.size()));
  h = mix(h, qHash(key.info.indent));
  h = mix(h, size_t(key.info.prefixLength));
  h = mix(h, key.info.hidden ? 1 : 0);
  h = mix(h, qHash(key.info.rowHeight.value_or(-1)));
  for (const LineFormatRun &run : key.info.runs) {
    h = mix(h, size_t(run.start) * 31 + size_t(run.length));
  }
  return h;
}

// Pending edits are synced first, or the line could be answered with old styling. Marking it as
// used keeps it through the next sync. The reference points into the hash, so a later read that
// adds or drops lines can invalidate it.
const EditorLineInfo &EditorLineLayout::lineInfo(qsizetype line) {
  if (m_restyle || m_edited) syncStyling();
  m_used.insert(line);
  auto it = m_infos.find(line);
  if (it == m_infos.end()) {
    it = m_infos.insert(line, m_source ? m_source(line) : EditorLineInfo{});
  }
  return *it;
}

void EditorLineLayout::setInfoSource(InfoSource source, DamageSource damage) {
  m_source = std::move(source);
  m_damage = std::move(damage);
  invalidateLines();
}

void EditorLineLayout::setDecorationSource(DecorationSource source) {
  m_decorations = std::move(source);
  invalidateLines();
}

// Infos and heights stay, as the base colour changes neither.
void EditorLineLayout::setBaseColour(const QColor &colour) {
  if (colour == m_baseColour) {
    return;
  }
  m_baseColour = colour;
  // Painters hold the colour: all of them are stale.
  m_cache.clear();
  m_cacheIndex.clear();
  m_linePainters.clear();
}

// Looks a painter up by text, info and width rather than by line number, so equal lines share one
// and a line that moved finds its own again.
std::shared_ptr<const LineLayout> EditorLineLayout::painterFor(qsizetype line, double width) {
  const EditorLineInfo &info = lineInfo(line);
  Key key{m_lines.line(line).toString(), info, width};
  const size_t hash = hashOf(key);
  const auto [first, last] = m_cacheIndex.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (it->second->key == key) {
      // Moves the entry to the back, which keeps the front the least recently used. Splicing a
      // list leaves its iterators valid, so the index needs no update.
      m_cache.splice(m_cache.end(), m_cache, it->second);
      return it->second->painter;
    }
  }
  LineContent content;
  content.text = key.text;
  content.runs = info.runs;
  content.placeholders = info.placeholders;
  content.indent = info.indent;
  content.prefixLength = info.prefixLength;
  content.width = std::max(0.0, width - m_caretMargin);
  content.minRowHeight = info.rowHeight.value_or(0);
  content.alignment = m_alignment;
  auto painter = std::make_shared<LineLayout>(m_baseFont, m_baseColour);
  painter->setContent(std::move(content));
  ++m_layoutCount;
  m_cache.push_back({std::move(key), hash, painter});
  m_cacheIndex.emplace(hash, std::prev(m_cache.end()));
  // One entry too many at most, so one eviction is enough. Several entries can share the hash,
  // hence the search for the very iterator before the list frees it. The painter itself lives on
  // while a line or a caller still holds it.
  if (int(m_cache.size()) > kPainterCacheSize) {
    const Entry &oldest = m_cache.front();
    const auto [from, to] = m_cacheIndex.equal_range(oldest.hash);
    for (auto it = from; it != to; ++it) {
      if (it->second == m_cache.begin()) {
        m_cacheIndex.erase(it);
        break;
      }
    }
    m_cache.pop_front();
  }
  return painter;
}

// Tries the line beside its decoration first. With a width of 600 and 80 reserved, it is laid out
// at 520; if it wraps there, it gets the full 600 and the decoration goes below, even when the
// text then fits one row.
std::shared_ptr<const LineLayout> EditorLineLayout::buildLinePainter(qsizetype line) {
  m_decorationBelow.remove(line);
  const double full = m_width.value_or(0);
  const std::optional<LineDecoration> decoration = m_decorations ? m_decorations(line) : std::nullopt;
  // Kept even when there is none, so that redecorateLines can compare it with the decoration of
  // the moment.
  m_painterDecorations.insert(line, decoration);
  const double reserve = decoration ? decoration->reservedWidth : 0;
  auto narrowed = painterFor(line, std::max(0.0, full - reserve));
  if (reserve == 0 || narrowed->lineCount() < 2) {
    return narrowed;
  }
  m_decorationBelow.insert(line);
  return painterFor(line, full);
}

// The reference lasts only while the painter is kept; a caller that holds it across edits takes
// sharedLinePainter instead.
const LineLayout &EditorLineLayout::linePainter(qsizetype line) {
  if (m_restyle || m_edited) syncStyling();
  auto it = m_linePainters.find(line);
  if (it == m_linePainters.end()) {
    it = m_linePainters.insert(line, buildLinePainter(line));
  }
  return **it;
}

std::shared_ptr<const LineLayout> EditorLineLayout::sharedLinePainter(qsizetype line) {
  (void)linePainter(line);
  return m_linePainters.value(line);
}

// The painter must be built first, since that decides whether the decoration goes below. With text
// 48 high, a row of 24, a minimum of 30 and 4 extra, the line is 52 high beside the decoration and
// 82 with it below.
double EditorLineLayout::lineHeight(qsizetype line) {
  const double t = linePainter(line).height();
  const std::optional<LineDecoration> d = m_decorations ? m_decorations(line) : std::nullopt;
  const double m = d ? d->minHeight : 0;
  const double h = decorationBelow(line) ? t + std::max(singleRowHeight(), m) : std::max(t, m);
  return h + (d ? d->extraHeight : 0);
}

// Replaces the estimate in the height index with the real height; a hidden line takes none and is
// not laid out.
double EditorLineLayout::measureLine(qsizetype line) {
  const double h = lineInfo(line).hidden ? 0 : lineHeight(line);
  if (m_heights && line < m_heights->count()) {
    m_heights->setHeight(line, h);
  }
  return h;
}

// 200 characters of 7 pixels in a width of 600 make 2.33 rows, counted as 3. An empty line still
// takes one row, and a missing or tiny width counts as 1 to keep the division valid.
double EditorLineLayout::estimateHeight(qsizetype line) const {
  const double w = m_width.value_or(0) < 1 ? 1 : *m_width;
  const double rows = std::ceil(double(m_lines.line(line).size()) * averageCharWidth() / w);
  return std::max(rows, 1.0) * singleRowHeight();
}

// Infos stay, as they do not depend on the width. Heights are estimated for the whole text only
// the first time; after later changes the index keeps its values until lines are measured again.
void EditorLineLayout::setWidth(double width) {
  if (m_width && *m_width == width) {
    return;
  }
  m_width = width;
  m_cache.clear();
  m_cacheIndex.clear();
  m_linePainters.clear();
  m_decorationBelow.clear();
  m_painterDecorations.clear();
  if (!m_heights) {
    std::vector<double> heights(size_t(m_lines.lineCount()));
    for (qsizetype i = 0; i < m_lines.lineCount(); ++i) {
      heights[size_t(i)] = estimateHeight(i);
    }
    m_heights = BlockHeightIndex::fromHeights(std::move(heights));
  }
}

namespace {

// Moves what is kept per line past a splice; what the replaced lines kept goes.
template <typename Map>
void moveKept(Map &kept, const LineSplice &splice) {
  const qsizetype delta = splice.inserted - splice.removed;
  Map moved;
  moved.reserve(kept.size());
  for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
    // Serves both maps and sets: an iterator with a key is a map's, otherwise the element is the
    // line itself.
    const qsizetype line = [&] {
      if constexpr (requires { it.key(); })
        return it.key();
      else
        return *it;
    }();
    const qsizetype to = line < splice.start ? line : line >= splice.start + splice.removed ? line + delta : -1;
    if (to < 0) continue;
    if constexpr (requires { it.value(); })
      moved.insert(to, it.value());
    else
      moved.insert(to);
  }
  kept = std::move(moved);
}

}  // namespace

void EditorLineLayout::onLinesReplaced(const LineSplice &splice) {
  moveKept(m_infos, splice);
  moveKept(m_used, splice);
  moveKept(m_linePainters, splice);
  moveKept(m_decorationBelow, splice);
  moveKept(m_painterDecorations, splice);
  const qsizetype delta = splice.inserted - splice.removed;
  // At least one line counts as edited, so a pure removal still marks the line that moved up into
  // its place.
  qsizetype first = splice.start, last = splice.start + std::max<qsizetype>(splice.inserted, 1);
  if (m_edited) {
    auto [a, b] = *m_edited;
    if (a >= splice.start + splice.removed) {
      a += delta;
      b += delta;
    } else if (b > splice.start) {
      b = std::max(b + delta, last);
    }
    first = std::min(first, a);
    last = std::max(last, b);
  }
  m_edited = std::pair(first, std::min(last, m_lines.lineCount()));
  if (m_heights) {
    m_heights->splice(splice, [this](qsizetype line) { return estimateHeight(line); });
  }
}

// The content cache stays: its keys hold the info, so a line whose styling comes back the same
// finds its old painter.
void EditorLineLayout::invalidateLines() {
  m_infos.clear();
  m_linePainters.clear();
  m_decorationBelow.clear();
  m_painterDecorations.clear();
  // The next read tells the source which styling the new infos come from.
  m_restyle = true;
}

void EditorLineLayout::dropLine(qsizetype line) {
  m_infos.remove(line);
  m_linePainters.remove(line);
  m_decorationBelow.remove(line);
  m_painterDecorations.remove(line);
}

// Drops only painters whose decoration differs from the one they were built with, and returns how
// many. Infos stay, as decorations do not alter them.
qsizetype EditorLineLayout::redecorateLines() {
  qsizetype dropped = 0;
  for (auto it = m_linePainters.begin(); it != m_linePainters.end();) {
    const qsizetype line = it.key();
    const auto built = m_painterDecorations.constFind(line);
    const std::optional<LineDecoration> now = m_decorations ? m_decorations(line) : std::nullopt;
    if (built != m_painterDecorations.cend() && *built == now) {
      ++it;
      continue;
    }
    it = m_linePainters.erase(it);
    m_decorationBelow.remove(line);
    m_painterDecorations.remove(line);
    ++dropped;
  }
  return dropped;
}

// The kept lines in runs: lines close together share one stretch, far ones (the viewport and
// the note's end) get their own, so that the source looks at no stretch in between.
QList<markdown::TextRange> EditorLineLayout::keptScopes() const {
  constexpr qsizetype kJoinedGap = 16;
  QList<qsizetype> lines = m_infos.keys();
  std::sort(lines.begin(), lines.end());
  QList<markdown::TextRange> scopes;
  const qsizetype length = m_lines.textLength();
  for (qsizetype i = 0; i < lines.size();) {
    qsizetype j = i + 1;
    while (j < lines.size() && lines[j] - lines[j - 1] <= kJoinedGap) ++j;
    // One past the line's end, which takes in its break and keeps the stretch of an empty last
    // line from being empty.
    scopes.append({m_lines.lineStart(lines[i]), std::min(m_lines.lineEnd(lines[j - 1]), length) + 1});
    i = j;
  }
  return scopes;
}

// Settles all pending edits with one question to the damage source. No answer drops everything
// kept; otherwise only the edited lines and those the damage touches go.
void EditorLineLayout::syncStyling() {
  const std::optional<std::pair<qsizetype, qsizetype>> edited = std::exchange(m_edited, std::nullopt);
  m_restyle = false;
  StylingQuestion question;
  question.textLength = m_lines.textLength();
  if (edited) {
    const auto [a, b] = *edited;
    // The edit in text offsets, up to the start of the first line after it, or to the text's end
    // when there is none.
    question.edited =
        markdown::TextRange{m_lines.lineStart(a), b < m_lines.lineCount() ? m_lines.lineStart(b) : question.textLength};
  }
  // Only the lines read since the last change are kept: those far off would widen the
  // stretches the source compares for lines that may never be shown again.
  QList<qsizetype> unused;
  // Collected before dropping, as dropLine removes from the hash being walked.
  for (auto it = m_infos.cbegin(); it != m_infos.cend(); ++it)
    if (!m_used.contains(it.key())) unused.append(it.key());
  for (const qsizetype line : unused) dropLine(line);
  m_used.clear();
  if (m_damage && !m_infos.isEmpty()) question.scopes = keptScopes();
  // Asked even with no lines kept, so that the source still learns which styling the next infos
  // come from.
  std::optional<QList<markdown::TextRange>> damage = m_damage ? m_damage(question) : std::nullopt;
  if (!damage) {
    m_infos.clear();
    m_linePainters.clear();
    m_decorationBelow.clear();
    m_painterDecorations.clear();
    return;
  }
  // Edited lines go whatever the damage says, since their text itself changed.
  if (edited)
    for (qsizetype line = edited->first; line < edited->second; ++line) dropLine(line);
  if (damage->isEmpty() || m_infos.isEmpty()) return;
  // Disjoint and sorted, an empty stretch counting as its one character: a line meets the
  // first stretch that ends after its start when that starts by its end.
  QList<markdown::TextRange> &ranges = *damage;
  for (markdown::TextRange &r : ranges) r.end = std::max(r.end, r.start + 1);
  std::sort(ranges.begin(), ranges.end(), [](const auto &x, const auto &y) { return x.start < y.start; });
  qsizetype kept = 0;
  // Merges in place, the write position never passing the read one: 2 to 5, 5 to 9 and 12 to 13
  // become 2 to 9 and 12 to 13. Ends then ascend as starts do, which the binary search below
  // needs.
  for (const markdown::TextRange &r : std::as_const(ranges)) {
    if (kept > 0 && r.start <= ranges[kept - 1].end)
      ranges[kept - 1].end = std::max(ranges[kept - 1].end, r.end);
    else
      ranges[kept++] = r;
  }
  ranges.resize(kept);
  QList<qsizetype> stale;
  for (auto it = m_infos.cbegin(); it != m_infos.cend(); ++it) {
    const qsizetype start = m_lines.lineStart(it.key()), end = m_lines.lineEnd(it.key());
    const auto hit = std::upper_bound(ranges.cbegin(), ranges.cend(), start,
                                      [](qsizetype v, const markdown::TextRange &r) { return v < r.end; });
    // For a line from 10 to 15 and stretches 2 to 9 and 15 to 16, the search gives the second, and
    // it counts because the break at 15 belongs to the line.
    if (hit != ranges.cend() && hit->start <= end) stale.append(it.key());
  }
  for (const qsizetype line : stale) dropLine(line);
}

double EditorLineLayout::endScrollOffset(double viewportExtent, double room) {
  if (!m_heights || m_lines.lineCount() == 0) {
    return 0;
  }
  const double target = viewportExtent - room;
  double sum = 0;
  for (qsizetype line = m_lines.lineCount() - 1; line >= 0 && sum < target; --line) {
    sum += measureLine(line);
  }
  return std::max(0.0, m_heights->total() - target);
}

// With no line width set, the text is not wrapped and its natural width is the full one.
QSizeF EditorLineLayout::measureText(const QString &text) const {
  QTextLayout layout(text, m_baseFont);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  return line.isValid() ? QSizeF(line.naturalTextWidth(), line.height()) : QSizeF();
}

// Measured at the first call and kept, as the base font is set at construction.
double EditorLineLayout::singleRowHeight() const {
  if (!m_singleRowHeight) {
    m_singleRowHeight = measureText(QStringLiteral(" ")).height();
  }
  return *m_singleRowHeight;
}

double EditorLineLayout::averageCharWidth() const {
  if (!m_averageCharWidth) {
    m_averageCharWidth = measureText(kSampleSentence).width() / double(kSampleSentence.size());
  }
  return *m_averageCharWidth;
}

}  // namespace tuvo
