#include "editor/field/views/line_layout.h"

#include <QFontMetricsF>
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

  friend bool operator==(const UnitStyle &, const UnitStyle &) = default;
};

QTextCharFormat formatFor(const UnitStyle &style, const QFont &baseFont, const QColor &baseColour) {
  QFont font = baseFont;
  font.setWeight(style.weight);
  font.setItalic(style.italic);
  QTextCharFormat format;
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
  } else {
    format.setForeground(style.colour.isValid() ? style.colour : baseColour);
  }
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
  for (const LineFormatRun &run : m_content.runs) {
    const int from = std::clamp(run.start, 0, size);
    const int to = std::clamp(run.start + std::max(run.length, 0), from, size);
    for (int i = from; i < to; ++i) {
      UnitStyle &unit = units[std::size_t(i)];
      unit.weight = run.weight;
      unit.italic = run.italic;
      unit.colour = run.colour;
      unit.hidden = unit.hidden || run.hidden;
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
      range.format = formatFor(style, m_baseFont, m_baseColour);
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
  m_layout->beginLayout();
  for (int row = 0;; ++row) {
    QTextLine line = m_layout->createLine();
    if (!line.isValid()) {
      break;
    }
    if (row == 0) {
      line.setLineWidth(base);
      line.setPosition(QPointF(indent, y));
      if (m_content.prefixLength > 0) {
        const int prefixEnd = toLayout(std::min(m_content.prefixLength, size));
        m_hanging = std::max(line.cursorToX(prefixEnd) - indent, 0.0);
      }
    } else {
      line.setLineWidth(std::max(base - m_hanging, 0.0));
      line.setPosition(QPointF(indent + m_hanging, y));
    }
    y += line.height();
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
  const int count = m_layout->lineCount();
  if (count == 0) {
    return 0;
  }
  const QTextLine last = m_layout->lineAt(count - 1);
  return last.y() + last.height();
}

QRectF LineLayout::rowRect(int row) const {
  if (row < 0 || row >= m_layout->lineCount()) {
    return {};
  }
  const QTextLine line = m_layout->lineAt(row);
  return {line.x(), line.y(), line.naturalTextWidth(), line.height()};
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
    const QTextLine line = m_layout->lineAt(i);
    if (point.y() < line.y() + line.height()) {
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
