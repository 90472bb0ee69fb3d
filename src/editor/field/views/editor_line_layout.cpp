#include "editor/field/views/editor_line_layout.h"

#include "editor/field/line_index.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tuvo {

namespace {

const QString kSampleSentence = QStringLiteral(
    "Plain prose for a note, with a total of 4 + 5 in it. The quick brown fox jumps over the lazy dog.");

size_t mix(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

EditorLineLayout::EditorLineLayout(const LineIndex &lines, QFont baseFont, QColor baseColour, InfoSource source,
                                   double caretMargin, Qt::Alignment alignment)
    : m_lines(lines), m_baseFont(std::move(baseFont)), m_baseColour(std::move(baseColour)),
      m_source(std::move(source)), m_caretMargin(caretMargin), m_alignment(alignment) {}

EditorLineLayout::~EditorLineLayout() = default;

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

const EditorLineInfo &EditorLineLayout::lineInfo(qsizetype line) {
  auto it = m_infos.find(line);
  if (it == m_infos.end()) {
    it = m_infos.insert(line, m_source ? m_source(line) : EditorLineInfo{});
  }
  return *it;
}

void EditorLineLayout::setInfoSource(InfoSource source) {
  m_source = std::move(source);
  invalidateLines();
}

void EditorLineLayout::setDecorationSource(DecorationSource source) {
  m_decorations = std::move(source);
  invalidateLines();
}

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

std::shared_ptr<const LineLayout> EditorLineLayout::painterFor(qsizetype line, double width) {
  const EditorLineInfo &info = lineInfo(line);
  Key key{m_lines.line(line).toString(), info, width};
  const size_t hash = hashOf(key);
  const auto [first, last] = m_cacheIndex.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    if (it->second->key == key) {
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

std::shared_ptr<const LineLayout> EditorLineLayout::buildLinePainter(qsizetype line) {
  m_decorationBelow.remove(line);
  const double full = m_width.value_or(0);
  const std::optional<LineDecoration> decoration = m_decorations ? m_decorations(line) : std::nullopt;
  const double reserve = decoration ? decoration->reservedWidth : 0;
  auto narrowed = painterFor(line, std::max(0.0, full - reserve));
  if (reserve == 0 || narrowed->lineCount() < 2) {
    return narrowed;
  }
  m_decorationBelow.insert(line);
  return painterFor(line, full);
}

const LineLayout &EditorLineLayout::linePainter(qsizetype line) {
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

double EditorLineLayout::lineHeight(qsizetype line) {
  const double t = linePainter(line).height();
  const std::optional<LineDecoration> d = m_decorations ? m_decorations(line) : std::nullopt;
  const double m = d ? d->minHeight : 0;
  const double h = decorationBelow(line) ? t + std::max(singleRowHeight(), m) : std::max(t, m);
  return h + (d ? d->extraHeight : 0);
}

double EditorLineLayout::measureLine(qsizetype line) {
  const double h = lineInfo(line).hidden ? 0 : lineHeight(line);
  if (m_heights && line < m_heights->count()) {
    m_heights->setHeight(line, h);
  }
  return h;
}

double EditorLineLayout::estimateHeight(qsizetype line) const {
  const double w = m_width.value_or(0) < 1 ? 1 : *m_width;
  const double rows = std::ceil(double(m_lines.line(line).size()) * averageCharWidth() / w);
  return std::max(rows, 1.0) * singleRowHeight();
}

void EditorLineLayout::setWidth(double width) {
  if (m_width && *m_width == width) {
    return;
  }
  m_width = width;
  m_cache.clear();
  m_cacheIndex.clear();
  m_linePainters.clear();
  m_decorationBelow.clear();
  if (!m_heights) {
    std::vector<double> heights(size_t(m_lines.lineCount()));
    for (qsizetype i = 0; i < m_lines.lineCount(); ++i) {
      heights[size_t(i)] = estimateHeight(i);
    }
    m_heights = BlockHeightIndex::fromHeights(std::move(heights));
  }
}

void EditorLineLayout::onLinesReplaced(const LineSplice &splice) {
  m_infos.clear();
  m_linePainters.clear();
  m_decorationBelow.clear();
  if (m_heights) {
    m_heights->splice(splice, [this](qsizetype line) { return estimateHeight(line); });
  }
}

void EditorLineLayout::invalidateLines() {
  m_infos.clear();
  m_linePainters.clear();
  m_decorationBelow.clear();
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
