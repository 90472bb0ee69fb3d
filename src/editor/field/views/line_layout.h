#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextCharFormat>

#include <optional>

#include <memory>

class QPainter;
class QTextLayout;

namespace tuvo {

// Styling of a range of one line's text, in UTF-16 code units of the line.
struct LineFormatRun {
  int start = 0;
  int length = 0;
  QFont::Weight weight = QFont::Normal;
  bool italic = false;
  QColor colour{};      // invalid: the base colour
  bool hidden = false;  // a markdown marker out of sight: near-zero width, not painted
  // The styled text's own format, merged over the base font; weight, italic and colour
  // above still apply when it leaves them unset.
  std::optional<QTextCharFormat> format{};

  friend bool operator==(const LineFormatRun &, const LineFormatRun &) = default;
};

// An inline view (media tile, formula) that takes the one code unit at offset.
struct LinePlaceholder {
  int offset = 0;
  double width = 0;

  friend bool operator==(const LinePlaceholder &, const LinePlaceholder &) = default;
};

struct LineContent {
  QString text{};  // without the newline
  QList<LineFormatRun> runs{};
  QList<LinePlaceholder> placeholders{};
  double indent = 0;         // every row
  double hangingIndent = 0;  // more for the rows after the first
  // When above 0, the hanging indent is the width of this many leading code units
  // (a list bullet with its space), so wrapped rows line up under the item's text.
  int prefixLength = 0;
  double width = 0;  // the whole line, indents included
  double minRowHeight = 0;  // rows shorter than this are centred in a band this tall
  Qt::Alignment alignment = Qt::AlignLeft;  // of every row within the width
};

// One line of note text laid out over QTextLayout. Hidden markers and placeholders are
// no-break spaces with absolute letter spacing in the laid-out string: same UTF-16 length,
// so every offset of the line is an offset of the layout.
class LineLayout {
public:
  // The least advance the layout keeps apart (its positions are in 64ths of a pixel): hidden
  // units stay separate caret stops, and a long hidden address still adds under a pixel or two.
  static constexpr double kHiddenWidth = 1.0 / 64;
  static constexpr double kCaretWidth = 1.7;

  LineLayout(const QFont &baseFont, const QColor &baseColour);
  ~LineLayout();
  LineLayout(const LineLayout &) = delete;
  LineLayout &operator=(const LineLayout &) = delete;

  void setContent(LineContent content);
  // Input-method composition shown at offset; the committed text stays as it is.
  void setPreedit(int offset, const QString &text, int cursor);
  void clearPreedit();

  [[nodiscard]] const LineContent &content() const { return m_content; }
  [[nodiscard]] int lineCount() const;
  [[nodiscard]] double height() const;
  [[nodiscard]] QRectF rowRect(int row) const;
  [[nodiscard]] double hangingIndent() const { return m_hanging; }
  // Caret at a committed offset, centred on its x; clamped into the text.
  [[nodiscard]] QRectF caretRect(int offset) const;
  // Upstream: an offset at a wrap belongs to the end of the row before.
  [[nodiscard]] QRectF caretRect(int offset, bool upstream) const;
  // Tight boxes of [start, end) row by row, each as tall as its row band.
  [[nodiscard]] QList<QRectF> boxesFor(int start, int end) const;
  // The row holding an offset (downstream).
  [[nodiscard]] int rowOf(int offset) const;
  // Caret inside the composition, at its own cursor.
  [[nodiscard]] QRectF preeditCaretRect() const;
  // Committed offset nearest to a point in the line's space; a point on the composition
  // gives its offset.
  [[nodiscard]] int hitTest(QPointF point) const;
  [[nodiscard]] int nextCaretOffset(int offset) const;
  [[nodiscard]] int previousCaretOffset(int offset) const;
  void draw(QPainter *painter, QPointF origin) const;

private:
  void relayout();
  [[nodiscard]] int toLayout(int offset) const;
  [[nodiscard]] int fromLayout(int position) const;
  [[nodiscard]] QRectF caretAt(int layoutPosition) const;

  QFont m_baseFont;
  QColor m_baseColour;
  LineContent m_content;
  std::unique_ptr<QTextLayout> m_layout;
  int m_preeditOffset = -1;
  QString m_preedit;
  int m_preeditCursor = 0;
  double m_hanging = 0;
  QList<std::pair<double, double>> m_rowBands;  // top, bottom of every row
};

}  // namespace tuvo
