#include "editor/field/views/line_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tuvo {

namespace {

constexpr QChar kSpacer(0x00A0);

// What one code unit of the line looks like; equal neighbours share a format range.
struct UnitStyle {
  QFont::Weight weight = QFont::Normal;
  bool italic = false;
  QColor colour;
  bool hidden = false;
  double placeholderWidth = -1;  // >= 0: the unit is an inline placeholder
  int formatRun = -1;            // index of the run whose own format applies

  friend bool operator==(const UnitStyle &, const UnitStyle &) = default;
};

// Holds one font of each face the lines use, with its engine loaded. The toolkit's font cache
// lets go of engines no font holds about once a second when its glyph caches are over budget,
// as they are in the whole window; a line drawn after that made its engine and glyphs anew on
// every key. Letter spacing is not part of a face, so placeholders of any width share one.
void holdFace(const QFont &font) {
  constexpr qsizetype kMostFaces = 256;
  thread_local auto *const held = new QHash<QString, QFont>;  // never freed: fonts outlive the app object
  QFont face = font;
  face.setLetterSpacing(QFont::PercentageSpacing, 100);
  const QString key = face.key();
  if (held->size() >= kMostFaces || held->contains(key)) return;
  (void)QFontMetricsF(face).height();
  held->insert(key, face);
}

QTextCharFormat formatFor(const UnitStyle &style, const QFont &baseFont, const QColor &baseColour,
                          const QTextCharFormat *own) {
  QFont font = baseFont;
  QTextCharFormat format;
  if (own != nullptr) {
    format = *own;
    font = own->font().resolve(baseFont);
  } else {
    font.setWeight(style.weight);
    font.setItalic(style.italic);
  }
  // A no-break space keeps the offsets and takes letter spacing exactly, which U+FFFC
  // does not in a bare QTextLayout; its spacing makes up the width wanted.
  double wanted = -1;
  if (style.placeholderWidth >= 0) {
    wanted = style.placeholderWidth;
  } else if (style.hidden) {
    wanted = LineLayout::kHiddenWidth;
  }
  if (wanted >= 0) {
    const double natural = QFontMetricsF(font).horizontalAdvance(kSpacer);
    font.setLetterSpacing(QFont::AbsoluteSpacing, wanted - natural);
    format.setForeground(Qt::transparent);
  } else if (style.colour.isValid()) {
    format.setForeground(style.colour);
  } else if (own == nullptr || !own->hasProperty(QTextFormat::ForegroundBrush)) {
    format.setForeground(baseColour);
  }
  holdFace(font);
  format.setFont(font, QTextCharFormat::FontPropertiesAll);
  return format;
}

}  // namespace

LineLayout::LineLayout(const QFont &baseFont, const QColor &baseColour)
    : m_baseFont(baseFont), m_baseColour(baseColour), m_layout(std::make_unique<QTextLayout>()) {
  // Letter spacing is rounded to whole pixels where glyphs snap to them (full hinting),
  // which would make hidden markers vanish into one caret stop; unhinted glyphs keep
  // fractional advances on every desktop.
  m_baseFont.setHintingPreference(QFont::PreferNoHinting);
  relayout();
}

LineLayout::~LineLayout() = default;

void LineLayout::setContent(LineContent content) {
  m_content = std::move(content);
  const int size = int(m_content.text.size());
  if (m_preeditOffset > size) {
    m_preeditOffset = size;
  }
  relayout();
}

void LineLayout::setPreedit(int offset, const QString &text, int cursor) {
  if (text.isEmpty()) {
    clearPreedit();
    return;
  }
  m_preeditOffset = std::clamp(offset, 0, int(m_content.text.size()));
  m_preedit = text;
  m_preeditCursor = std::clamp(cursor, 0, int(text.size()));
  relayout();
}

void LineLayout::clearPreedit() {
  if (m_preeditOffset < 0) {
    return;
  }
  m_preeditOffset = -1;
  m_preedit.clear();
  m_preeditCursor = 0;
  relayout();
}

void LineLayout::relayout() {
  const QString &text = m_content.text;
  const int size = int(text.size());

  std::vector<UnitStyle> units(static_cast<std::size_t>(size));
  for (int r = 0; r < int(m_content.runs.size()); ++r) {
    const LineFormatRun &run = m_content.runs[r];
    const int from = std::clamp(run.start, 0, size);
    const int to = std::clamp(run.start + std::max(run.length, 0), from, size);
    for (int i = from; i < to; ++i) {
      UnitStyle &unit = units[std::size_t(i)];
      unit.weight = run.weight;
      unit.italic = run.italic;
      unit.colour = run.colour;
      unit.hidden = unit.hidden || run.hidden;
      if (run.format) {
        unit.formatRun = r;
      }
    }
  }
  for (const LinePlaceholder &placeholder : m_content.placeholders) {
    if (placeholder.offset >= 0 && placeholder.offset < size && std::isfinite(placeholder.width)) {
      units[std::size_t(placeholder.offset)].placeholderWidth = std::max(placeholder.width, 0.0);
    }
  }

  QString display = text;
  for (int i = 0; i < size; ++i) {
    const UnitStyle &unit = units[std::size_t(i)];
    if (unit.hidden || unit.placeholderWidth >= 0) {
      display[i] = kSpacer;
    }
  }

  // Format ranges count in the laid-out string, where the composition sits before the
  // committed unit at its offset; no range spans it.
  const bool composing = m_preeditOffset >= 0;
  const int preeditSize = int(m_preedit.size());
  QList<QTextLayout::FormatRange> formats;
  for (int i = 0; i < size;) {
    const UnitStyle &style = units[std::size_t(i)];
    int end = i + 1;
    // Each placeholder is a range of its own: its letter spacing is its own.
    if (style.placeholderWidth < 0) {
      while (end < size && units[std::size_t(end)] == style && !(composing && end == m_preeditOffset)) {
        ++end;
      }
    }
    if (style != UnitStyle{}) {
      QTextLayout::FormatRange range;
      range.start = composing && i >= m_preeditOffset ? i + preeditSize : i;
      range.length = end - i;
      const QTextCharFormat *own = style.formatRun >= 0 ? &*m_content.runs[style.formatRun].format : nullptr;
      range.format = formatFor(style, m_baseFont, m_baseColour, own);
      formats.append(range);
    }
    i = end;
  }
  if (composing) {
    QTextLayout::FormatRange range;
    range.start = m_preeditOffset;
    range.length = preeditSize;
    range.format.setFontUnderline(true);
    range.format.setForeground(m_baseColour);
    formats.append(range);
  }

  m_layout = std::make_unique<QTextLayout>(display, m_baseFont);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  option.setAlignment(m_content.alignment);
  m_layout->setTextOption(option);
  m_layout->setCacheEnabled(true);
  if (composing) {
    m_layout->setPreeditArea(m_preeditOffset, m_preedit);
  }
  m_layout->setFormats(formats);

  const double indent = std::max(m_content.indent, 0.0);
  const double base = std::max(m_content.width - 2 * indent, 0.0);
  m_hanging = std::max(m_content.hangingIndent, 0.0);
  double y = 0;
  m_rowBands.clear();
  const double minRow = std::isfinite(m_content.minRowHeight) ? std::max(m_content.minRowHeight, 0.0) : 0.0;
  m_layout->beginLayout();
  for (int row = 0;; ++row) {
    QTextLine line = m_layout->createLine();
    if (!line.isValid()) {
      break;
    }
    double x = indent;
    if (row == 0) {
      line.setLineWidth(base);
      if (m_content.prefixLength > 0) {
        const int prefixEnd = toLayout(std::min(m_content.prefixLength, size));
        line.setPosition(QPointF(indent, y));
        m_hanging = std::max(line.cursorToX(prefixEnd) - indent, 0.0);
        // A prefix taking half the width or more would leave continuation rows no room.
        if (m_hanging >= base / 2) {
          m_hanging = 0;
        }
      }
    } else {
      line.setLineWidth(std::max(base - m_hanging, 0.0));
      x = indent + m_hanging;
    }
    const double band = std::max(line.height(), minRow);
    line.setPosition(QPointF(x, y + (band - line.height()) / 2));
    m_rowBands.append({y, y + band});
    y += band;
  }
  m_layout->endLayout();
}

int LineLayout::toLayout(int offset) const {
  if (m_preeditOffset >= 0 && offset > m_preeditOffset) {
    return offset + int(m_preedit.size());
  }
  return offset;
}

int LineLayout::fromLayout(int position) const {
  if (m_preeditOffset < 0 || position <= m_preeditOffset) {
    return position;
  }
  const int preeditEnd = m_preeditOffset + int(m_preedit.size());
  return position < preeditEnd ? m_preeditOffset : position - int(m_preedit.size());
}

int LineLayout::lineCount() const {
  return m_layout->lineCount();
}

double LineLayout::height() const {
  return m_rowBands.isEmpty() ? 0 : m_rowBands.last().second;
}

QRectF LineLayout::rowRect(int row) const {
  if (row < 0 || row >= m_layout->lineCount()) {
    return {};
  }
  const QTextLine line = m_layout->lineAt(row);
  return {line.x(), m_rowBands[row].first, line.naturalTextWidth(), m_rowBands[row].second - m_rowBands[row].first};
}

int LineLayout::rowOf(int offset) const {
  const int position = toLayout(std::clamp(offset, 0, int(m_content.text.size())));
  const int row = m_layout->lineForTextPosition(position).lineNumber();
  return row < 0 ? std::max(m_layout->lineCount() - 1, 0) : row;
}

QRectF LineLayout::caretRect(int offset, bool upstream) const {
  const int position = toLayout(std::clamp(offset, 0, int(m_content.text.size())));
  const int row = m_layout->lineForTextPosition(position).lineNumber();
  if (upstream && row > 0 && m_layout->lineAt(row).textStart() == position) {
    const QTextLine line = m_layout->lineAt(row - 1);
    const double x = line.cursorToX(position);
    return {x - kCaretWidth / 2, line.y(), kCaretWidth, line.height()};
  }
  return caretAt(position);
}

QList<QRectF> LineLayout::boxesFor(int start, int end) const {
  QList<QRectF> boxes;
  const int size = int(m_content.text.size());
  const int from = toLayout(std::clamp(start, 0, size));
  const int to = toLayout(std::clamp(end, 0, size));
  if (from >= to) {
    return boxes;
  }
  for (int row = 0; row < m_layout->lineCount(); ++row) {
    const QTextLine line = m_layout->lineAt(row);
    const int rowStart = line.textStart();
    const int rowEnd = rowStart + line.textLength();
    const int a = std::max(from, rowStart);
    const int b = std::min(to, rowEnd);
    if (a >= b) {
      continue;
    }
    const double x1 = line.cursorToX(a);
    const double x2 = line.cursorToX(b);
    const auto [top, bottom] = m_rowBands[row];
    boxes.append(QRectF(std::min(x1, x2), top, std::abs(x2 - x1), bottom - top));
  }
  return boxes;
}

QRectF LineLayout::caretAt(int layoutPosition) const {
  if (m_layout->lineCount() == 0) {
    return {};
  }
  int row = m_layout->lineForTextPosition(layoutPosition).lineNumber();
  if (row < 0) {
    row = m_layout->lineCount() - 1;
  }
  const QTextLine line = m_layout->lineAt(row);
  const double x = line.cursorToX(layoutPosition);
  return {x - kCaretWidth / 2, line.y(), kCaretWidth, line.height()};
}

QRectF LineLayout::caretRect(int offset) const {
  return caretAt(toLayout(std::clamp(offset, 0, int(m_content.text.size()))));
}

QRectF LineLayout::preeditCaretRect() const {
  if (m_preeditOffset < 0) {
    return caretRect(0);
  }
  return caretAt(m_preeditOffset + m_preeditCursor);
}

int LineLayout::hitTest(QPointF point) const {
  const int count = m_layout->lineCount();
  if (count == 0) {
    return 0;
  }
  int row = count - 1;
  for (int i = 0; i < count; ++i) {
    if (point.y() < m_rowBands[i].second) {
      row = i;
      break;
    }
  }
  const QTextLine line = m_layout->lineAt(row);
  int best = line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters);
  double bestDistance = std::abs(line.cursorToX(best) - point.x());
  // Where a right-to-left run meets left-to-right text (and after some clusters) Qt's
  // answer can lie elsewhere than the caret it draws for it; the nearest caret wins.
  // A row holds only what fits the width, so the scan stays short.
  if (bestDistance > 0.5) {
    const int end = line.textStart() + line.textLength();
    for (int position = line.textStart(); position <= end; ++position) {
      if (!m_layout->isValidCursorPosition(position)) {
        continue;
      }
      const double distance = std::abs(line.cursorToX(position) - point.x());
      if (distance < bestDistance) {
        best = position;
        bestDistance = distance;
      }
    }
  }
  return std::clamp(fromLayout(best), 0, int(m_content.text.size()));
}

int LineLayout::nextCaretOffset(int offset) const {
  const QString &text = m_content.text;
  const int size = int(text.size());
  if (offset >= size) {
    return size;
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(std::max(offset, 0));
  const qsizetype next = finder.toNextBoundary();
  return next < 0 ? size : int(next);
}

int LineLayout::previousCaretOffset(int offset) const {
  const QString &text = m_content.text;
  if (offset <= 0) {
    return 0;
  }
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(std::min(offset, int(text.size())));
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? 0 : int(previous);
}

void LineLayout::draw(QPainter *painter, QPointF origin) const {
  painter->save();
  painter->setPen(m_baseColour);
  m_layout->draw(painter, origin);
  painter->restore();
}

}  // namespace tuvo
