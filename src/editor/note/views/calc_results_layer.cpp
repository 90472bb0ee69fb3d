/*
 * Reserves room beside calculated lines and then fills it with a chip and a leader. decoration()
 * tells the field's layout how much width a line gives up, and place() reads the finished layout
 * back to position the views, so it has to run after the layout or a scroll. Both go through
 * hasResult(), which keeps the reserved room and the drawn chip in step. Views are pooled in
 * m_slots and handed to whichever lines are visible; a line of -1 marks a slot that is not in use.
 */
#include "editor/note/views/calc_results_layer.h"

#include "calc/notes/calc_line_outcome.h"
#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/field/views/line_layout.h"
#include "editor/note/views/calc_result_chip.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"

#include <QFontMetricsF>

#include <optional>

namespace tuvo {

CalcResultsLayer::CalcResultsLayer(EditorTextField &field) : m_field(field) {}

// The views are children of the field's viewport and are deleted here by hand, so the layer has to
// go before that viewport does. Deleting a child also takes it off its parent's list, so the
// viewport won't delete it again.
CalcResultsLayer::~CalcResultsLayer() {
  for (const Slot &s : std::as_const(m_slots)) {
    delete s.chip;
    delete s.leader;
  }
}

void CalcResultsLayer::setConfig(Config config) {
  m_config = std::move(config);
  if (m_config.theme) {
    QColor leader = m_config.theme->textMuted.toQColor();
    leader.setAlphaF(leader.alphaF() * 0.3);
    m_leaderColour = leader;
  }
}

bool CalcResultsLayer::hasResult(qsizetype line) const {
  return m_config.shown && m_config.results && m_config.results->lines.contains(int(line)) &&
         !(line == 0 && m_config.titleGap);
}

bool CalcResultsLayer::decorates() const {
  return m_config.titleGap || (m_config.shown && m_config.results && !m_config.results->lines.isEmpty());
}

std::optional<LineDecoration> CalcResultsLayer::decoration(qsizetype line) const {
  if (line == 0 && m_config.titleGap) return LineDecoration{*m_config.titleGap, 0, 0};
  if (!hasResult(line)) return std::nullopt;
  // The text keeps clear of the chip; a line too long for that takes the chip on a row below.
  const QString &display = m_config.results->lines.value(int(line)).display;
  // Measured again only when the window's zoom changed: every line with a result asks.
  const double zoom = interfaceScale().zoom;
  // Shared by the layers of the process, since the metrics depend on nothing but the zoom.
  static double measuredAt = 0;
  static std::optional<QFontMetricsF> metrics;
  if (!metrics || measuredAt != zoom) {
    metrics.emplace(CalcResultChip::chipFont(zoom));
    measuredAt = zoom;
  }
  // At zoom 1 a text 41.3 wide gives 42 + 20 = 62. The cap of half the column is the same one
  // place() passes to setResult().
  const double chip = std::min(std::ceil(metrics->horizontalAdvance(display)) + CalcResultChip::kPaddingX * 2 * zoom,
                               m_config.columnWidth / 2);
  // One gap lies between text and leader, the other between leader and chip: 62 becomes 74 at zoom
  // 1.
  return LineDecoration{0, 0, chip + 2 * kLeaderGap * zoom};
}

// The reference points into the list and holds until a later call appends, so use it before asking
// for another slot.
CalcResultsLayer::Slot &CalcResultsLayer::slotAt(int index) {
  while (m_slots.size() <= index) {
    Slot s;
    s.leader = new ResultLeader(m_field.viewport());
    s.chip = new CalcResultChip(m_field.viewport());
    m_slots.append(s);
  }
  return m_slots[index];
}

void CalcResultsLayer::place() {
  int used = 0;
  if (m_config.shown && m_config.results && m_config.theme && !m_config.results->lines.isEmpty()) {
    m_field.layoutViewport();
    const auto [first, last] = m_field.visibleLines();
    const LineIndex &index = m_field.lineIndex();
    // Subtracting this turns content coordinates into viewport ones: with the viewport at y 10 and
    // a scroll of 200, a centre at 350 lands at 140.
    const QPointF origin = QPointF(m_field.viewport()->pos()) + QPointF(0, m_field.scrollOffset());
    const double right = m_config.sidePadding + m_config.columnWidth;
    const auto &lines = m_config.results->lines;
    for (auto it = lines.lowerBound(int(first)); it != lines.cend() && it.key() <= last; ++it) {
      const int line = it.key();
      // The results may name a line that the current text no longer has.
      if (line >= index.lineCount() || !hasResult(line)) continue;
      const std::optional<double> top = m_field.lineTop(line);
      const std::optional<QRectF> end = m_field.caretRectFor({index.lineEnd(line)});
      if (!top || !end) continue;
      Slot &slot = slotAt(used++);
      slot.line = line;
      slot.chip->setResult(*it, m_config.columnWidth / 2, ResultChipLook::pill, *m_config.theme);
      double centre = end->center().y();
      double rowHeight = end->height();
      const double gap = kLeaderGap * interfaceScale().zoom;
      double leaderLeft = end->right() + gap;
      // The chip's own row starts where the line's text ends: top 100, text 40 high and a row of
      // 20 put the centre at 150. With no text on that row, the leader starts at the column's left
      // edge.
      if (m_field.lineLayout().decorationBelow(line)) {
        const double row = *top + m_field.lineLayout().linePainter(line).height();
        rowHeight = m_field.lineLayout().singleRowHeight();
        centre = row + rowHeight / 2;
        leaderLeft = m_config.sidePadding;
      }
      centre -= origin.y();
      slot.chip->placeAt(right - origin.x(), centre, rowHeight - 2);
      slot.chip->show();
      const double leaderRight = right - slot.chip->restingWidth() - gap;
      slot.leader->setObjectName(QStringLiteral("result-leader-") + QString::number(line));
      slot.leader->setColour(m_leaderColour);
      slot.leader->setGeometry(QRectF(leaderLeft - origin.x(), centre - 2, std::max(0.0, leaderRight - leaderLeft), 4)
                                   .toAlignedRect());
      slot.leader->setVisible(leaderRight - leaderLeft >= 4);
    }
  }
  // Leftover views are hidden and kept for the next call. The -1 keeps them out of shownChips().
  for (int i = used; i < m_slots.size(); ++i) {
    m_slots[i].line = -1;
    m_slots[i].chip->hide();
    m_slots[i].leader->hide();
  }
}

QList<CalcResultChip *> CalcResultsLayer::shownChips() const {
  QList<CalcResultChip *> out;
  for (const Slot &s : m_slots)
    if (s.line >= 0) out.append(s.chip);
  return out;
}

CalcResultChip *CalcResultsLayer::chipOfLine(int line) const {
  for (const Slot &s : m_slots)
    if (s.line == line) return s.chip;
  return nullptr;
}

}  // namespace tuvo
