/*
 * Cuts a cell's styled text into words and wraps them by their widths alone. layoutParagraph asks
 * advance for the width of each piece and hands the words, each with the blanks after it, to a
 * layout object that it wraps once before returning. Wrapping again at another width walks the
 * stored widths and measures nothing.
 */
#include "editor/markdown/styling/text_measurer.h"

#include <algorithm>

namespace tuvo::markdown {
namespace {

// A word and the blanks after it, with the runs' styles kept.
struct MeasuredWord {
  double width = 0;     // without the trailing blanks
  double trailing = 0;  // the blanks after it
};

class WordWrapLayout final : public CellTextLayout {
public:
  WordWrapLayout(QString text, QList<MeasuredWord> words, double lineHeight)
      : m_text(std::move(text)), m_words(std::move(words)), m_lineHeight(lineHeight) {
    // Words 24 and 40 wide with 8 of blanks after each give a minimum of 40 and a maximum of 72,
    // as the last blanks are taken off.
    for (const MeasuredWord &w : m_words) {
      m_min = std::max(m_min, w.width);
      m_max += w.width + w.trailing;
    }
    if (!m_words.isEmpty()) m_max -= m_words.last().trailing;
  }
  [[nodiscard]] double minIntrinsicWidth() const override { return m_min; }
  [[nodiscard]] double maxIntrinsicWidth() const override { return m_max; }
  void layout(double maxWidth) override {
    int lines = 1;
    double line = 0, widest = 0;
    bool lineEmpty = true;
    for (const MeasuredWord &w : m_words) {
      // A break needs something on the line already, so a word wider than maxWidth gets a line of
      // its own and is not split. With 24, 8 and 40 at a maxWidth of 60, the second word would
      // reach 72 and moves down.
      if (!lineEmpty && line + w.width > maxWidth) {
        widest = std::max(widest, line);
        ++lines;
        line = 0;
        lineEmpty = true;
      }
      line += w.width;
      widest = std::max(widest, line);
      line += w.trailing;
      lineEmpty = false;
    }
    m_width = std::min(widest, maxWidth);
    m_height = lines * m_lineHeight;
  }
  [[nodiscard]] double width() const override { return m_width; }
  [[nodiscard]] double height() const override { return m_height; }
  [[nodiscard]] const QString &text() const override { return m_text; }

private:
  QString m_text;
  QList<MeasuredWord> m_words;
  double m_lineHeight;
  double m_min = 0;
  double m_max = 0;
  double m_width = 0;
  double m_height = 0;
};

// A newline is an ordinary blank here: it allows a break but does not force one.
bool isBreakBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }

}  // namespace

std::unique_ptr<CellTextLayout> TextMeasurer::layoutParagraph(const QList<MeasureRun> &runs, double textScale,
                                                              double maxWidth) const {
  QString text;
  double size = 0;
  QList<MeasuredWord> words;
  MeasuredWord current;
  // Kept across runs, so a word whose style changes midway stays one word.
  bool inBlanks = false;
  for (const MeasureRun &r : runs) {
    size = std::max(size, r.style.text.fontSize.value_or(15));
    text += r.text;
    // Words are measured piece by piece so that a style change inside a word counts.
    qsizetype from = 0;
    // Goes one step past the run's last unit so that its last piece is measured too.
    for (qsizetype i = 0; i <= r.text.size(); ++i) {
      const bool end = i == r.text.size();
      const bool blank = !end && isBreakBlank(r.text[i]);
      if (!end && blank == inBlanks) continue;
      if (i > from) {
        const double w = advance({MeasureRun{r.text.mid(from, i - from), r.style}}, textScale);
        (inBlanks ? current.trailing : current.width) += w;
      }
      if (end) break;
      // A word ends only when a letter follows blanks. At 8 a unit, "ab  cd" gives 16 with 16
      // trailing, then 16. Leading blanks become a word of width 0.
      if (!blank && inBlanks) {
        words.append(current);
        current = {};
      }
      inBlanks = blank;
      from = i;
    }
  }
  if (current.width > 0 || current.trailing > 0 || words.isEmpty()) words.append(current);
  auto out = std::make_unique<WordWrapLayout>(std::move(text), std::move(words),
                                              (size > 0 ? size : 15) * textScale * 4 / 3);
  out->layout(maxWidth);
  return out;
}

}  // namespace tuvo::markdown
