#include "editor/markdown/views/qt_text_measurer.h"

#include "editor/markdown/views/run_format.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace tuvo::markdown {
namespace {

constexpr double kUnbounded = 1e7;

// Widths of text in a font. Plain ASCII text adds up per-letter advances measured once per
// font (a table measures tens of thousands of short cells); other text is shaped whole.
class FontWidths {
public:
  // With `advances`, each letter's advance is appended; it is cleared (none) when the text
  // is not plain ASCII.
  double width(const QFont &font, QStringView text, QList<double> *advances = nullptr) {
    Table &table = tableFor(font);
    double sum = 0;
    for (const QChar c : text) {
      const char16_t u = c.unicode();
      if (u < 32 || u >= 127) {
        if (advances) advances->clear();
        return table.metrics.horizontalAdvance(text.toString());
      }
      double &w = table.ascii[u];
      if (w < 0) w = table.metrics.horizontalAdvance(c);
      if (advances) advances->append(w);
      sum += w;
    }
    return sum;
  }

private:
  struct Table {
    explicit Table(const QFont &font) : metrics(font) { ascii.fill(-1); }
    QFontMetricsF metrics;
    std::array<double, 128> ascii{};
  };
  Table &tableFor(const QFont &font) {
    if (m_last && m_lastFont == font) return *m_last;
    auto it = m_tables.find(font);
    if (it == m_tables.end()) {
      if (m_tables.size() > 64) m_tables.clear();
      it = m_tables.insert(font, std::make_shared<Table>(font));
    }
    m_lastFont = font;
    m_last = *it;
    return *m_last;
  }
  QHash<QFont, std::shared_ptr<Table>> m_tables;
  QFont m_lastFont;
  std::shared_ptr<Table> m_last;
};

// The character format of a run style, kept while consecutive runs share the style.
struct FormatMemo {
  std::optional<RunStyle> style;
  double scale = 0;
  QTextCharFormat format;
  QFont font;
  const QTextCharFormat &formatFor(const RunStyle &s, double textScale) {
    if (!style || !(*style == s) || scale != textScale) {
      style = s;
      scale = textScale;
      format = runFormat(s, textScale);
      font = format.font();
    }
    return format;
  }
};

// A cell paragraph. It is measured with font metrics; plain ASCII text is also wrapped
// here, letter by letter, and the toolkit's text layout is made only when the cell is drawn
// (its lines cut where the wrapping cut them), so a large table costs little until it is on
// screen. Other text is wrapped by the text layout itself. Lines are 4/3 of the largest font
// high, as the table's text style asks.
class QtCellTextLayout final : public CellTextLayout {
public:
  QtCellTextLayout(QString text, QList<QTextLayout::FormatRange> formats, double lineHeight, double max, double min,
                   QList<double> advances)
      : m_text(std::move(text)), m_formats(std::move(formats)), m_lineHeight(lineHeight), m_max(max), m_min(min),
        m_advances(std::move(advances)) {}
  [[nodiscard]] double minIntrinsicWidth() const override { return m_min; }
  [[nodiscard]] double maxIntrinsicWidth() const override { return m_max; }
  void layout(double maxWidth) override {
    m_layout.reset();
    m_lines.clear();
    m_wrapWidth = maxWidth >= m_max ? std::nullopt : std::optional(maxWidth);
    if (!m_wrapWidth) {
      m_width = m_max;
      m_height = m_lineHeight;
    } else if (m_advances.size() == m_text.size()) {
      m_width = std::min(wrapByAdvances(maxWidth), maxWidth);
      m_height = std::max<double>(1, m_lines.size()) * m_lineHeight;
    } else {
      m_width = std::min(ensureLayout(), maxWidth);
    }
  }
  [[nodiscard]] double width() const override { return m_width; }
  [[nodiscard]] double height() const override { return m_height; }
  [[nodiscard]] const QString &text() const override { return m_text; }
  void draw(QPainter &painter, QPointF topLeft) const override {
    if (m_text.isEmpty()) return;
    const_cast<QtCellTextLayout *>(this)->ensureLayout();
    if (m_layout) m_layout->draw(&painter, topLeft);
  }
  [[nodiscard]] QList<QRectF> boxesFor(qsizetype from, qsizetype to) const override {
    QList<QRectF> boxes;
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    to = std::clamp<qsizetype>(to, 0, m_text.size());
    if (from >= to) return boxes;
    const_cast<QtCellTextLayout *>(this)->ensureLayout();
    if (!m_layout) return boxes;
    for (int i = 0; i < m_layout->lineCount(); ++i) {
      const QTextLine line = m_layout->lineAt(i);
      const qsizetype a = std::max<qsizetype>(from, line.textStart());
      const qsizetype b = std::min<qsizetype>(to, line.textStart() + line.textLength());
      if (a >= b) continue;
      const double x1 = line.cursorToX(int(a));
      const double x2 = line.cursorToX(int(b));
      boxes.append(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()));
    }
    return boxes;
  }
  [[nodiscard]] std::optional<QRectF> caretRect(qsizetype offset) const override {
    const_cast<QtCellTextLayout *>(this)->ensureLayout();
    if (!m_layout || m_layout->lineCount() == 0) return QRectF(0, (m_height - m_lineHeight) / 2, 0, m_lineHeight);
    offset = std::clamp<qsizetype>(offset, 0, m_text.size());
    const QTextLine line = m_layout->lineForTextPosition(int(offset));
    const QTextLine at = line.isValid() ? line : m_layout->lineAt(m_layout->lineCount() - 1);
    return QRectF(at.cursorToX(int(offset)), at.y(), 0, at.height());
  }
  void setMeasuredLimit(double limit) {
    m_width = std::min(m_max, limit);
    m_height = m_lineHeight;
  }

private:
  static bool breaksAfter(QChar c) { return c == u' ' || c == u'\t'; }

  // Greedy wrapping at blanks, inside a word only when it alone is too wide; a line break
  // always ends a line. Answers the widest line without its trailing blanks.
  double wrapByAdvances(double maxWidth) {
    const qsizetype n = m_text.size();
    double widest = 0;
    qsizetype start = 0;
    while (start < n) {
      double x = 0, ink = 0, inkAtBreak = 0;
      qsizetype lastBreak = -1, end = n, i = start;
      for (; i < n; ++i) {
        const QChar c = m_text[i];
        if (c == u'\n') {
          end = i + 1;
          break;
        }
        const double w = m_advances[i];
        if (!breaksAfter(c) && x + w > maxWidth && i > start) {
          end = lastBreak > start ? lastBreak : i;
          if (lastBreak > start) ink = inkAtBreak;
          break;
        }
        x += w;
        if (!breaksAfter(c)) ink = x;
        if (breaksAfter(c) && (i + 1 == n || !breaksAfter(m_text[i + 1]))) {
          lastBreak = i + 1;
          inkAtBreak = ink;
        }
      }
      if (i == n) end = n;
      widest = std::max(widest, ink);
      m_lines.append(int(end - start));
      start = end;
    }
    return widest;
  }

  // Makes the text layout for drawing (or for wrapping text measured whole) and answers
  // the widest line's natural width.
  double ensureLayout() {
    if (m_layout) return m_widest;
    QString shown = m_text;
    shown.replace(u'\n', QChar::LineSeparator);
    // The blank before each line cut becomes a line separator, so the text layout cuts
    // exactly where the measuring did (a word cut inside is left to the layout).
    qsizetype cut = 0;
    for (qsizetype l = 0; l + 1 < m_lines.size(); ++l) {
      cut += m_lines[l];
      if (cut > 0 && cut <= shown.size() && breaksAfter(shown[cut - 1])) shown[cut - 1] = QChar::LineSeparator;
    }
    m_layout = std::make_unique<QTextLayout>(shown);
    m_layout->setFormats(m_formats);
    QTextOption option;
    option.setWrapMode(m_wrapWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    m_layout->setTextOption(option);
    double y = 0, widest = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
      // A pixel of slack keeps rounding from cutting a line the measuring kept whole.
      line.setLineWidth(m_wrapWidth ? std::max(*m_wrapWidth, 0.0) + (m_lines.isEmpty() ? 0 : 1) : kUnbounded);
      const double h = std::max(line.height(), m_lineHeight);
      line.setPosition(QPointF(0, y + (h - line.height()) / 2));
      y += h;
      widest = std::max(widest, line.naturalTextWidth());
    }
    m_layout->endLayout();
    if (m_lines.isEmpty()) m_height = std::max(y, m_lineHeight);
    m_widest = widest;
    return widest;
  }

  QString m_text;
  QList<QTextLayout::FormatRange> m_formats;
  double m_lineHeight;
  double m_max;
  double m_min;
  QList<double> m_advances;  // per letter, when every letter is plain ASCII
  QList<int> m_lines;        // letters per line, when wrapped by the advances
  std::unique_ptr<QTextLayout> m_layout;
  std::optional<double> m_wrapWidth;
  double m_widest = 0;
  double m_width = 0;
  double m_height = 0;
};

}  // namespace

struct QtTextMeasurer::Caches {
  FontWidths widths;
  FormatMemo memo;
};

QtTextMeasurer::QtTextMeasurer() : m_caches(std::make_unique<Caches>()) {}
QtTextMeasurer::~QtTextMeasurer() = default;

double QtTextMeasurer::advance(const QList<MeasureRun> &runs, double textScale) const {
  QString text;
  QList<QTextLayout::FormatRange> formats;
  for (const MeasureRun &r : runs) {
    if (r.text.isEmpty()) continue;
    formats.append({static_cast<int>(text.size()), static_cast<int>(r.text.size()), runFormat(r.style, textScale)});
    text += r.text;
  }
  if (text.isEmpty()) return 0;
  QTextLayout layout(text);
  layout.setFormats(formats);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return 0;
  return line.cursorToX(static_cast<int>(text.size()));
}

std::unique_ptr<CellTextLayout> QtTextMeasurer::layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                                double maxWidth) const {
  FontWidths &widths = m_caches->widths;
  FormatMemo &memo = m_caches->memo;
  QString text;
  QList<QTextLayout::FormatRange> formats;
  double size = 0, total = 0, widest = 0, word = 0;
  QList<double> advances;
  bool plain = true;
  for (const MeasureRun &r : runs) {
    size = std::max(size, r.style.text.fontSize.value_or(15));
    if (r.text.isEmpty()) continue;
    const QTextCharFormat &format = memo.formatFor(r.style, textScale);
    const QFont &font = memo.font;
    formats.append({static_cast<int>(text.size()), static_cast<int>(r.text.size()), format});
    text += r.text;
    if (plain) {
      const qsizetype before = advances.size();
      total += widths.width(font, r.text, &advances);
      if (advances.size() != before + r.text.size()) plain = false;
    } else {
      total += widths.width(font, r.text);
    }
    // Words are measured between blanks; a word running across styles adds its pieces.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= r.text.size(); ++i) {
      const bool end = i == r.text.size();
      if (!end && !r.text[i].isSpace()) continue;
      if (i > start) word += widths.width(font, QStringView(r.text).mid(start, i - start));
      widest = std::max(widest, word);
      if (!end) word = 0;
      start = i + 1;
    }
  }
  auto out = std::make_unique<QtCellTextLayout>(std::move(text), std::move(formats),
                                                (size > 0 ? size : 15) * textScale * 4 / 3, total,
                                                std::min(widest, total), plain ? std::move(advances) : QList<double>{});
  out->setMeasuredLimit(maxWidth);
  return out;
}

}  // namespace tuvo::markdown
