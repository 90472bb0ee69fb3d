/*
 * Draws a recap's figures as large numerals, small tiles, a bar chart by weekday or month and a
 * heat-coloured calendar. The card builders read the story's facts, put widgets into the top and
 * bottom of a RecapCardFrame, and drop sentences and rows that would have nothing to say. The
 * chart and the calendar take the text scale once, when constructed, and use it for both their
 * size and their painting, so a new scale needs new widgets. Since they paint their text
 * themselves, they also lay child widgets over the columns and days to carry accessible names.
 */
#include "ai/recaps/views/recap_count_cards.h"

#include "ai/recaps/recap_cards.h"
#include "ai/recaps/recap_note_text.h"
#include "ai/recaps/views/recap_deck.h"
#include "core/time/date_names.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Fixed whatever the text scale, so the calendar stays 7 * 38 + 6 * 6 = 302 px wide and only its
// text lines grow.
constexpr int kCell = 38;
constexpr int kCellGap = 6;

// The font made smaller where the text would not fit `width`.
QFont recapFittedFont(QFont font, const QString &text, double width) {
  // Takes width to grow in step with point size: a 9 pt text 40 px wide, given 30 px, becomes 6.75
  // pt. The font must be sized in points, as pointSizeF() gives -1 for one sized in pixels. The
  // floor of 1 keeps the size valid when the width is zero or less.
  const double wide = textWidth(text, font);
  if (wide > width && wide > 0) font.setPointSizeF(std::max(1.0, font.pointSizeF() * width / wide));
  return font;
}

// Only 1 is singular, so zero reads "0 notes".
QString notesWord(qint64 n) { return n == 1 ? u"note"_s : u"notes"_s; }

// A large numeral with the glyph over the label beside it, on the numeral's bottom line.
QWidget *numberRow(const QString &value, const IconGlyph &glyph, const QString &label, const RecapPalette &palette) {
  auto *row = new QWidget;
  // Numeral and label are separate widgets; the name on the row joins them into one phrase, such
  // as "12 notes written".
  row->setAccessibleName(value + u" "_s + label);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 6, 0, 6);
  line->setSpacing(14);
  auto *numeral = new RecapText(value, recapFont(76, 76, 600, true, -3), 76, palette.textPrimary, 1);
  numeral->setObjectName(u"recap-number"_s);
  line->addWidget(numeral, 0, Qt::AlignBottom);
  auto *side = new QVBoxLayout;
  side->setSpacing(2);
  side->addWidget(new RecapGlyphCircle(18, Qt::transparent, glyph, 18, palette.textSecondary));
  side->addWidget(new RecapText(label, recapFont(17, 22, 400), 22, palette.textSecondary, 2));
  line->addLayout(side, 1);
  // Must follow addLayout, since setAlignment only finds a layout that is already in this one.
  line->setAlignment(side, Qt::AlignBottom);
  return row;
}

QWidget *statTile(const RecapValueLabel &parts, const RecapPalette &palette) {
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(new RecapText(parts.value, recapFont(26, 30, 600, true, -0.6), 30, palette.textPrimary, 1));
  column->addWidget(new RecapText(parts.label, recapFont(13, 16, 400, false, 0.1), 16, palette.textSecondary, 2));
  // The tile wraps the content, so the accessible name goes on the outer box, the widget the
  // caller receives.
  QWidget *box = recapcards::tile(palette, content, 18, QMargins(14, 12, 14, 12));
  box->setAccessibleName(parts.value + u" "_s + parts.label);
  return box;
}

}  // namespace

// ---- bar chart

RecapBarChart::RecapBarChart(Input input, const RecapPalette &palette, QWidget *parent)
    : QWidget(parent), m_in(std::move(input)), m_text(recapTextScale()), m_palette(palette) {
  setObjectName(u"recap-bar-chart"_s);
  // Larger text makes the chart taller rather than the bars shorter.
  const double labelBand = 2 * (labelLine() + 6);
  // Uses the same band and the same 24 px floor as barArea(), so the two must change together or
  // the bars would no longer fill the space between the text lines. Rounding up keeps a fractional
  // line from being cut.
  setFixedHeight(int(std::ceil(std::max(double(m_in.height), labelBand + 24))));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  for (qsizetype i = 0; i < m_in.values.size(); ++i) {
    // One invisible child per bar, there for its accessible name only; mouse events pass through
    // it. It gets its place in resizeEvent, as the column width is not known yet.
    auto *spoken = new QWidget(this);
    spoken->setAttribute(Qt::WA_TransparentForMouseEvents);
    const qint64 v = m_in.values[i];
    // value(i) gives an empty string if there are fewer labels than values, where an index would
    // run off the list.
    spoken->setAccessibleName(m_in.spokenLabels.value(i) + u", "_s + QString::number(v) + u" "_s + notesWord(v));
    m_spoken.append(spoken);
  }
}

// Takes away the number above the bar and the label below it, each one line and a 6 px gap: with a
// 14 px line, 214 leaves 174.
double RecapBarChart::barArea() const { return std::max(24.0, m_in.height - 2 * (labelLine() + 6)); }

QList<double> RecapBarChart::barHeights() const {
  // An empty list has no largest element to read, so it counts as 0.
  const qint64 max = m_in.values.isEmpty() ? 0 : *std::max_element(m_in.values.begin(), m_in.values.end());
  QList<double> out;
  for (qint64 v : m_in.values) out.append(recapBarHeight(v, max, barArea()));
  return out;
}

QRectF RecapBarChart::column(qsizetype i) const {
  // At least one column, so an empty chart does not divide by zero.
  const qsizetype n = std::max<qsizetype>(1, m_in.values.size());
  // Shares what the 4 px gaps leave: seven bars in 337 px get (337 - 24) / 7, about 44.7 px each,
  // and the second starts at about 48.7.
  const double w = (width() - 4.0 * double(n - 1)) / double(n);
  return {double(i) * (w + 4), 0, w, double(height())};
}

void RecapBarChart::resizeEvent(QResizeEvent *) {
  // Uses the same column() as painting, so the spoken areas stay over the bars at any width.
  for (qsizetype i = 0; i < m_spoken.size(); ++i) m_spoken[i]->setGeometry(column(i).toRect());
}

void RecapBarChart::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QList<double> bars = barHeights();
  for (qsizetype i = 0; i < bars.size(); ++i) {
    const QRectF col = column(i);
    // `highlighted` may be empty, and an empty optional equals no index, so then no bar is lit.
    const bool lit = m_in.highlighted == i;
    const QColor text = lit ? m_palette.textPrimary : m_palette.textMuted;
    const double line = labelLine();
    const QRectF label(col.left(), col.bottom() - line, col.width(), line);
    p.setPen(text);
    // Shrinks a label only when it is wider than its column, which can happen with twelve narrow
    // months or large text.
    p.setFont(recapFittedFont(recapFont(12 * m_text, line, lit ? 500 : 400, false, 0.15), m_in.axisLabels.value(i), col.width()));
    p.drawText(label, Qt::AlignCenter, m_in.axisLabels.value(i));
    const double barWidth = std::min<double>(m_in.barWidth, col.width());
    // Stacked from the bottom: label, 6 px, bar, 6 px, number. In a 214 px chart with 14 px lines,
    // a bar of the full 174 px puts its number at 214 - 14 - 6 - 174 - 6 - 14 = 0, exactly the top
    // edge.
    const QRectF bar(col.center().x() - barWidth / 2, label.top() - 6 - bars[i], barWidth, bars[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? m_palette.barHighlight : m_palette.bar);
    // At most half the shorter side, so a 4 px stub gets a radius of 2 rather than 8.
    const double radius = std::min(8.0, std::min(bar.width(), bar.height()) / 2);
    p.drawRoundedRect(bar, radius, radius);
    p.setPen(text);
    const QString value = QString::number(m_in.values[i]);
    p.setFont(recapFittedFont(recapFont(12 * m_text, line, 500, true, 0.15), value, col.width()));
    p.drawText(QRectF(col.left(), bar.top() - 6 - line, col.width(), line), Qt::AlignCenter, value);
  }
}

// ---- calendar

RecapCalendarBlock::RecapCalendarBlock(QDate firstDay, int weekStart, QList<qint64> counts,
                                       const RecapPalette &palette, QWidget *parent)
    : QWidget(parent), m_text(recapTextScale()), m_first(firstDay), m_counts(std::move(counts)),
      m_blanks(recapCalendarBlanks(firstDay, weekStart)),
      m_initials(recapWeekdayInitials(weekStart)), m_palette(palette) {
  setObjectName(u"recap-calendar"_s);
  for (qint64 c : m_counts) m_max = std::max(m_max, c);
  // sizeHint() and cellRect() read the text scale, counts and blanks, which the initialiser list
  // has set by now. As the size is then fixed, the children below are placed once and need no
  // resize handling.
  setFixedSize(sizeHint());
  for (int day = 1; day <= m_counts.size(); ++day) {
    auto *spoken = new QWidget(this);
    spoken->setAttribute(Qt::WA_TransparentForMouseEvents);
    spoken->setGeometry(cellRect(day));
    const qint64 c = m_counts[day - 1];
    // Days are numbered from 1 while the counts start at index 0, hence day - 1 for both the date
    // and the count.
    spoken->setAccessibleName(longDayLabel(firstDay.addDays(day - 1)) + u", "_s + QString::number(c) + u" "_s +
                              notesWord(c));
  }
}

// Rounded up to whole pixels, as the cells are placed on integers: a factor of 1.25 gives 17.5, so
// 18.
int RecapCalendarBlock::textLine() const { return int(std::ceil(14 * m_text)); }

QSize RecapCalendarBlock::sizeHint() const {
  const int cells = m_blanks + int(m_counts.size());
  // Rounds up to whole weeks: 2 blanks and 31 days are 33 cells, (33 + 6) / 7 = 5 rows. With a 14
  // px line the height is then 14 + 6 + 190 + 24 + 14 + 14 = 262. One row is kept even with no
  // days.
  const int rows = std::max(1, (cells + 6) / 7);
  const int h = textLine() + kCellGap + rows * kCell + (rows - 1) * kCellGap + 14 + textLine();
  return {7 * kCell + 6 * kCellGap, h};
}

QRect RecapCalendarBlock::cellRect(int day) const {
  // `day` starts at 1. With 2 blanks the 6th has index 7, so it opens the second row at x 0 and y
  // 14 + 6 + 44 = 64.
  const int index = m_blanks + day - 1;
  return {(index % 7) * (kCell + kCellGap), textLine() + kCellGap + (index / 7) * (kCell + kCellGap), kCell, kCell};
}

QColor RecapCalendarBlock::cellFill(int day) const {
  // A day beyond the list counts as 0. The top colour is a flag apart from the levels, so it must
  // be tested before the level is used as an index.
  const RecapHeat heat = recapHeat(m_counts.value(day - 1), m_max);
  return heat.top ? m_palette.heatTop : m_palette.heatLevels[size_t(heat.level)];
}

QColor RecapCalendarBlock::dayNumberColour(int day) const {
  const RecapHeat heat = recapHeat(m_counts.value(day - 1), m_max);
  if (heat.top) return m_palette.white;
  // Digits stay muted on the two faintest fills and turn to the primary colour from level 2, to
  // stand out against the stronger ones.
  return heat.level <= 1 ? m_palette.textMuted : m_palette.textPrimary;
}

void RecapCalendarBlock::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int line = textLine();
  p.setFont(recapFont(12 * m_text, line, 400, false, 0.15));
  p.setPen(m_palette.textMuted);
  // Relies on m_initials holding seven characters, already in the order of the chosen week start.
  for (int j = 0; j < 7; ++j)
    p.drawText(QRectF(j * (kCell + kCellGap), 0, kCell, line), Qt::AlignCenter, QString(m_initials[j]));
  // Two digits kept inside the cell however large the text.
  const QFont number = recapFittedFont(recapFont(12 * m_text, line, 500, true), u"30"_s, kCell - 8);
  for (int day = 1; day <= m_counts.size(); ++day) {
    const QRect cell = cellRect(day);
    p.setPen(Qt::NoPen);
    p.setBrush(cellFill(day));
    p.drawRoundedRect(QRectF(cell), 10, 10);
    // Set again for each day though it does not change; one font, measured on "30", keeps single
    // and double digits the same size.
    p.setFont(number);
    p.setPen(dayNumberColour(day));
    p.drawText(cell, Qt::AlignCenter, QString::number(day));
  }
  // The legend: Fewer, levels 1 to 3 and the top colour, More.
  const double y = height() - line;
  const QFont legend = recapFont(12 * m_text, line, 400);
  p.setFont(legend);
  p.setPen(m_palette.textMuted);
  double x = 0;
  const double fewer = textWidth(u"Fewer"_s, legend);
  p.drawText(QRectF(x, y, fewer + 2, line), Qt::AlignLeft | Qt::AlignVCenter, u"Fewer"_s);
  x += fewer + 8;
  const QColor swatches[] = {m_palette.heatLevels[1], m_palette.heatLevels[2], m_palette.heatLevels[3],
                             m_palette.heatTop};
  p.setPen(Qt::NoPen);
  // Each 10 px swatch is followed by 4 px. The last ends 60 px after "Fewer" and "More" starts at
  // 68, so the words stand 8 px from the swatches on both sides.
  for (const QColor &c : swatches) {
    p.setBrush(c);
    p.drawRoundedRect(QRectF(x, y + (line - 10) / 2.0, 10, 10), 3, 3);
    x += 14;
  }
  p.setPen(m_palette.textMuted);
  p.drawText(QRectF(x + 4, y, textWidth(u"More"_s, legend) + 2, line), Qt::AlignLeft | Qt::AlignVCenter, u"More"_s);
}

// ---- the cards

namespace recapcards {

// Equal stretch gives the tiles equal shares of the row. Notes and tasks appear even at zero, so
// there are at least two; recorded time joins only when there is some.
QWidget *statTiles(const RecapStory &story, const RecapPalette &palette) {
  const RecapCounts &c = story.recap.facts.counts;
  auto *row = new QWidget;
  row->setObjectName(u"recap-stat-tiles"_s);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  line->addWidget(statTile({groupThousands(c.notes), notesWord(c.notes)}, palette), 1);
  line->addWidget(statTile({groupThousands(c.done), c.done == 1 ? u"task done"_s : u"tasks done"_s}, palette), 1);
  if (c.minutes > 0) line->addWidget(statTile(recapRecordedParts(c.minutes, {}), palette), 1);
  return row;
}

// Serves two periods: anything but a day gets the year's caption, and only the day ends with the
// comparison line.
QWidget *numbersCard(const RecapStory &story, const RecapPalette &palette) {
  const RecapFacts &f = story.recap.facts;
  const bool day = story.recap.period.kind == RecapKind::day;
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-numbers"_s);
  frame->top()->addWidget(caption(day ? u"Your day in numbers"_s : u"Your year in numbers"_s, palette));
  auto *rows = new QVBoxLayout;
  rows->setSpacing(0);
  const auto add = [&](QWidget *row) {
    // The line goes before a row, and only if one is there already, so leaving out an optional row
    // never leaves a stray line at either end.
    if (rows->count() > 0) rows->addWidget(hairline(palette));
    rows->addWidget(row);
  };
  // The notes row has no condition, so the card has at least one row even when the count is 0.
  add(numberRow(groupThousands(f.counts.notes), iconNote(), f.counts.notes == 1 ? u"note written"_s : u"notes written"_s,
                palette));
  if (f.counts.done >= 1)
    add(numberRow(groupThousands(f.counts.done), iconCheckCircle(),
                  f.counts.done == 1 ? u"task done"_s : u"tasks done"_s, palette));
  if (f.counts.minutes > 0) {
    const RecapValueLabel recorded = recapRecordedParts(f.counts.minutes, u" recorded"_s);
    add(numberRow(recorded.value, iconMic(), recorded.label, palette));
  }
  // A run of 1 is no streak, so the row needs at least 2.
  if (!day && f.run > 1) add(numberRow(groupThousands(f.run), iconFire(), u"days in a row, your best run"_s, palette));
  frame->top()->addLayout(rows);
  if (day)
    frame->bottom()->addWidget(
        new RecapText(recapDayComparison(story.recap), recapFont(15, 22, 400, true), 22, palette.textSecondary, 3));
  return frame;
}

QWidget *weekCard(const RecapStory &story, const RecapPalette &palette) {
  const QList<qint64> &chart = story.recap.facts.chart;
  // Empty when no day stands out, as with seven zeros; then the headline is left out and no bar is
  // lit.
  const std::optional<qsizetype> busiest = recapBusiestIndex(chart);
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-week"_s);
  frame->top()->addWidget(caption(u"Your week"_s, palette));
  if (busiest)
    frame->top()->addWidget(
        headline(longWeekdayName(recapDayAt(story.recap.period, *busiest).dayOfWeek()) + u" was the busiest day"_s,
                 palette));
  RecapBarChart::Input in;
  in.values = chart;
  for (qsizetype i = 0; i < chart.size(); ++i) {
    // The chart index counts days within the period, so the weekday comes from the date and the
    // labels are right whichever day the week starts on.
    const QDate day = recapDayAt(story.recap.period, i);
    in.axisLabels.append(shortWeekdayName(day.dayOfWeek()));
    in.spokenLabels.append(longDayLabel(day));
  }
  in.highlighted = busiest;
  in.height = 214;
  in.barWidth = 32;
  // `in` is moved away here, so it must be complete before this line and not be read after it.
  frame->top()->addWidget(new RecapBarChart(std::move(in), palette));
  frame->bottom()->addWidget(statTiles(story, palette));
  return frame;
}

QWidget *calendarCard(const RecapStory &story, const RecapPalette &palette) {
  const Recap &recap = story.recap;
  const QList<qint64> &chart = recap.facts.chart;
  // Days with at least one note; the chart's length is the other figure, so 12 such days in a list
  // of 31 read "12 of 31 days".
  const qsizetype written = std::count_if(chart.begin(), chart.end(), [](qint64 c) { return c > 0; });
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-calendar"_s);
  frame->top()->addWidget(caption(u"Days you wrote"_s, palette));
  frame->top()->addWidget(headline(u"%1 of %2 days"_s.arg(written).arg(chart.size()), palette));
  frame->top()->addWidget(new RecapCalendarBlock(recap.period.first, recap.weekStart, chart, palette), 0, Qt::AlignLeft);
  // Gives the first and last day of the run, or nothing when there is no run to speak of, and then
  // the card has no bottom tile. The length in the title comes from the facts, the dates from this
  // pair.
  if (const auto run = recapLongestRun(recap)) {
    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new RecapGlyphCircle(20, Qt::transparent, iconFire(), 20, palette.accent), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new RecapText(QString::number(recap.facts.run) + u" days in a row"_s,
                                   recapFont(17, 22, 500, true), 22, palette.textPrimary, 2));
    QString sentence = u"Your longest run, "_s + dayRangeLabel(run->first, run->second) + u"."_s;
    if (const auto busiest = recapBusiestIndex(chart))
      sentence += u" "_s + shortDayLabel(recapDayAt(recap.period, *busiest)) + u" was the busiest day."_s;
    texts->addWidget(body(sentence, palette, 4));
    line->addLayout(texts, 1);
    QWidget *box = tile(palette, content, 18, QMargins(16, 14, 16, 14));
    box->setObjectName(u"recap-run-tile"_s);
    frame->bottom()->addWidget(box);
  }
  return frame;
}

QWidget *monthsCard(const RecapStory &story, const RecapPalette &palette) {
  const QList<qint64> &chart = story.recap.facts.chart;
  const std::optional<qsizetype> busiest = recapBusiestIndex(chart);
  auto *frame = new RecapCardFrame;
  frame->setObjectName(u"recap-card-months"_s);
  frame->top()->addWidget(caption(u"Month by month"_s, palette));
  // Index 0 is January, while longMonthName counts from 1.
  if (busiest) frame->top()->addWidget(headline(longMonthName(int(*busiest) + 1) + u" was your busiest month"_s, palette));
  RecapBarChart::Input in;
  in.values = chart;
  for (qsizetype i = 0; i < chart.size(); ++i) {
    // The remainder keeps the month between 1 and 12 even if the chart were longer.
    const QString name = longMonthName(int(i % 12) + 1);
    // One letter fits the narrow column, but J could be January, June or July, so the spoken label
    // keeps the full name.
    in.axisLabels.append(name.left(1));
    in.spokenLabels.append(name);
  }
  in.highlighted = busiest;
  in.height = 234;
  in.barWidth = 20;
  frame->top()->addWidget(new RecapBarChart(std::move(in), palette));
  const qsizetype quietest = recapQuietestIndex(chart);
  // A year without notes has no busiest month and so no line here. Nor is there one when both
  // indexes meet, since the card would call the same month busiest and quietest.
  if (busiest && quietest != *busiest) {
    const qint64 q = chart.value(quietest);
    // Zero is put in words, giving "with no notes" instead of "with 0 notes".
    const QString notes = q > 0 ? recapCountText(q, u"note", u"notes") : u"no notes"_s;
    auto *line = new RecapText(u"Your quietest month was "_s + longMonthName(int(quietest) + 1) + u", with "_s + notes +
                                   u"."_s,
                               recapFont(15, 22, 400, true), 22, palette.textSecondary, 3);
    line->setObjectName(u"recap-quietest"_s);
    frame->bottom()->addWidget(line);
  }
  return frame;
}

}  // namespace recapcards

}  // namespace tuvo
