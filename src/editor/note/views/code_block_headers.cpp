/*
 * Keeps header bar widgets over the code blocks whose opening fences are rendered and in view.
 * setSource() stores the parse, the rendered ranges and the theme; place() then finds the headed
 * blocks among the laid-out lines and pairs them with bars by index. A bar is reused as long as
 * the language at its index matches, so it may cover a different block after each call. The free
 * functions find the blocks, cut out the copied text and work out the geometry without touching a
 * widget.
 */
#include "editor/note/views/code_block_headers.h"

#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/markdown/styling/line_gaps.h"
#include "editor/note/views/code_block_header_bar.h"
#include "editor/note/views/layer_stacking.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>

namespace tuvo {
namespace {

// The text controller lays a hidden opening fence out 44 high; the bar's parts are fixed
// against that height so that they scale with the line.
constexpr double kFenceUnit = 44;
constexpr double kBarTop = 8;
constexpr double kBarHeight = 30;
constexpr double kBarInset = 15;

// The ranges are sorted and never overlap: only the last one starting at or before the
// line can hold it (a note has many of them; every key asks for every block).
bool insideOneRange(const markdown::RangeList &ranges, const markdown::TextRange &line) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), line.start,
                                      [](qsizetype start, const markdown::TextRange &r) { return start < r.start; });
  return after != ranges.begin() && line.end <= std::prev(after)->end;
}

}  // namespace

QList<CodeBlockRecord> headedCodeBlocks(const markdown::ParsedNote &parsed, const markdown::RangeList &rendered,
                                        markdown::TextRange fencesIn) {
  QList<CodeBlockRecord> out;
  // A block's opening fence starts where it does, and blocks come by their starts: only
  // those starting in the range are read.
  const auto &blocks = parsed.spans().blocks;
  const auto first = std::partition_point(
      blocks.cbegin(), blocks.cend(), [&](const markdown::BlockDecorationSpan &b) { return b.start < fencesIn.start; });
  for (auto it = first; it != blocks.cend() && it->start < fencesIn.end; ++it) {
    const markdown::BlockDecorationSpan &span = *it;
    if (span.kind != markdown::MarkdownBlockKind::Code) continue;
    const std::optional<markdown::CodeFences> fences = markdown::codeFences(parsed, span);
    // A code span without fences gets no bar, nor does one whose opening line is only partly
    // rendered.
    if (!fences || fences->opening.start < fencesIn.start || fences->opening.start >= fencesIn.end ||
        !insideOneRange(rendered, fences->opening))
      continue;
    out.append({fences->opening.start, span, *fences});
  }
  return out;
}

QString codeBlockCopyText(const QString &text, const CodeBlockRecord &block) {
  // The extra 1 steps over the line break after the fence, and the minimum covers a fence that
  // ends the text. With an opening that ends at 3 and a closing that starts at 6, characters 4 and
  // 5 are taken, and the break at 5 is then dropped.
  const qsizetype from = std::min(block.fences.opening.end + 1, text.size());
  qsizetype to = block.fences.closing ? block.fences.closing->start : block.span.end;
  // An unclosed fence with nothing after it can end before `from`; the clamp makes that an empty
  // copy. It needs `from` to be within the text, which the minimum above ensures.
  to = std::clamp(to, from, text.size());
  QString out = text.mid(from, to - from);
  if (out.endsWith(u'\n')) out.chop(1);
  return out;
}

CodeHeaderPlace codeHeaderPlace(double fenceTop, double fenceHeight, double sidePadding, double columnWidth) {
  const double u = fenceHeight / kFenceUnit;
  return {QRectF(sidePadding, fenceTop + kBarTop * u, std::max(0.0, columnWidth), kBarHeight * u), kBarInset * u};
}

CodeBlockHeaders::CodeBlockHeaders(QWidget &host, CopyAction copy) : m_host(host), m_copy(std::move(copy)) {}

// The bars' copy callbacks hold `this`, so the bars must not outlive it. Any the host has already
// deleted read as null here, and deleting null does nothing.
CodeBlockHeaders::~CodeBlockHeaders() {
  for (const QPointer<CodeBlockHeaderBar> &bar : m_bars) delete bar.data();
}

QList<CodeBlockHeaderBar *> CodeBlockHeaders::bars() const {
  QList<CodeBlockHeaderBar *> out;
  for (const QPointer<CodeBlockHeaderBar> &bar : m_bars)
    if (bar) out.append(bar.data());
  return out;
}

void CodeBlockHeaders::setSource(markdown::ParsedNotePtr parsed, markdown::RangeList rendered,
                                 std::shared_ptr<const UiTheme> theme) {
  // A bar takes its colours when it is constructed, so a new theme needs new bars. Themes are
  // compared by pointer: an equal theme in another object also counts as new.
  if (!parsed || m_theme != theme) {
    for (const QPointer<CodeBlockHeaderBar> &bar : std::as_const(m_bars)) delete bar.data();
    m_bars.clear();
    m_blocks.clear();
  }
  m_parsed = std::move(parsed);
  m_rendered = std::move(rendered);
  m_theme = std::move(theme);
}

void CodeBlockHeaders::place(EditorTextField *field, double fieldTop, double sidePadding, double columnWidth,
                             const QRectF &clip) {
  if (field) field->layoutViewport();
  const double scroll = field ? field->scrollOffset() : 0;
  // Only fences on the laid-out lines can show.
  const auto [first, last] = field ? field->visibleLines() : std::pair<qsizetype, qsizetype>{0, -1};
  m_blocks.clear();
  if (field && m_parsed && first <= last) {
    const LineIndex &lines = field->lineIndex();
    const qsizetype from = lines.lineStart(first);
    // The end is exclusive. The last line has no next line to borrow a start from, so one past the
    // text stands in.
    const qsizetype to = last + 1 < lines.lineCount() ? lines.lineStart(last + 1) : m_parsed->text().size() + 1;
    m_blocks = headedCodeBlocks(*m_parsed, m_rendered, {from, to});
  }
  // Deleted bars go before the pairing: a null slot left in the middle would stay there while its
  // replacement was appended, at an index other than its block's.
  m_bars.removeIf([](const QPointer<CodeBlockHeaderBar> &bar) { return bar.isNull(); });
  for (qsizetype i = 0; i < m_blocks.size() && m_theme; ++i) {
    CodeBlockHeaderBar *kept = i < m_bars.size() ? m_bars[i].data() : nullptr;
    if (kept && kept->language() == m_blocks[i].fences.language) continue;
    // The bar copies whichever block sits at its index when pressed.
    auto copy = [this, i] {
      if (i < m_blocks.size() && m_copy) m_copy(m_blocks[i]);
    };
    auto *bar = new CodeBlockHeaderBar(0, m_blocks[i].fences.language, copy, *m_theme, &m_host);
    bar->setObjectName(QStringLiteral("code-block-header"));
    bar->hide();
    if (kept) {
      delete kept;
      m_bars[i] = bar;
    } else {
      m_bars.append(bar);
    }
  }
  // Goes over the bars, not the blocks: a bar past the last block finds no line and is hidden,
  // ready for a later call with more blocks.
  for (qsizetype i = 0; i < m_bars.size(); ++i) {
    CodeBlockHeaderBar *bar = m_bars[i];
    if (!bar) continue;
    std::optional<double> top, next;
    if (field && i < m_blocks.size()) {
      const qsizetype line = field->lineIndex().lineOf(m_blocks[i].fenceStart);
      top = field->lineTop(line);
      // The fence's height is the distance to the next line's top, so without both tops there is
      // nothing to scale by and the bar is hidden.
      next = field->lineTop(line + 1);
    }
    if (!top || !next || *next <= *top) {
      bar->hide();
      continue;
    }
    const CodeHeaderPlace place = codeHeaderPlace(fieldTop + *top - scroll, *next - *top, sidePadding, columnWidth);
    const QRect rect = place.rect.toAlignedRect();
    const QRect shown = rect.intersected(clip.toAlignedRect());
    if (shown.isEmpty()) {
      bar->hide();
      continue;
    }
    // The scale goes before the geometry because it sets the bar's minimum height. In the other
    // order, zooming out would have the new height held up by the old minimum.
    bar->setScale((*next - *top) / kFenceUnit);
    bar->setInset(place.inset);
    bar->setGeometry(rect);
    // A reused bar may still carry the mask from when it was partly scrolled out, so full view has
    // to clear it. The mask is in the bar's own coordinates: a bar at 100 with a clip from 110
    // loses its top 10 rows.
    if (shown == rect)
      bar->clearMask();
    else
      bar->setMask(QRegion(shown.translated(-rect.topLeft())));
    bar->show();
    raiseOverSiblings(bar);
  }
}

}  // namespace tuvo
