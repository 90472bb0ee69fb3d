#include "editor/note/views/title_measure.h"

#include "core/text/text.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "kit/theme/writing_font.h"

#include <algorithm>

namespace tuvo {
namespace {

qsizetype lineEndFrom(QStringView text, qsizetype start) {
  const qsizetype e = text.indexOf(u'\n', start);
  return e < 0 ? text.size() : e;
}

std::optional<TitleLayout> measureRuns(const QList<TitleRun> &runs, double columnWidth, double textScale,
                                       double titleGapUnit) {
  const RunsLayout layout(runs, columnWidth, textScale);
  if (layout.rowHeights().isEmpty()) return std::nullopt;
  return titleLayoutFromRows(layout.rowHeights(), columnWidth, titleGapUnit);
}

}  // namespace

// 0 for an empty line, for a mixed one and for a start outside the text, so a result above 0 means
// at least one mark and nothing else.
qsizetype attachmentRunLength(QStringView text, qsizetype lineStart) {
  if (lineStart < 0 || lineStart > text.size()) return 0;
  const qsizetype end = lineEndFrom(text, lineStart);
  for (qsizetype i = lineStart; i < end; ++i)
    if (text[i] != kAttachmentChar) return 0;
  return end - lineStart;
}

bool noteStartsWithMedia(QStringView text, bool editable) {
  if (!editable) return false;
  const qsizetype start = text.startsWith(u'\n') ? 1 : 0;
  return attachmentRunLength(text, start) > 0;
}

std::optional<double> titleGapFor(QStringView text, const std::optional<TitleLayout> &title, double lineHeight) {
  if (!title || attachmentRunLength(text, 0) > 0) return std::nullopt;
  if (text.startsWith(u'\n')) return title->extraHeight + title->titleHeight - lineHeight;
  return title->extraHeight;
}

TitleLayout titleLayoutFromRows(const QList<double> &rowHeights, double columnWidth, double titleGapUnit) {
  double height = 0;
  for (double h : rowHeights) height += h;
  const double last = rowHeights.isEmpty() ? 0 : rowHeights.last();
  TitleLayout out;
  out.titleHeight = height;
  out.lastLineRect = QRectF(0, height - last, columnWidth, last);
  // A top-aligned placeholder sits at the last row's top; made to reach titleGapUnit below
  // that row, it stretches the row by whatever it overhangs.
  const double placeholderTop = height - last;
  // Rows of 30 and 30 with a unit of 56.5: the placeholder starts at 30 and is 86.5 high, the
  // second height is 116.5, and extraHeight is 56.5.
  const double placeholderHeight = out.lastLineRect.bottom() - placeholderTop + titleGapUnit;
  const double secondHeight = height - last + std::max(last, placeholderHeight);
  out.extraHeight = secondHeight - height;
  return out;
}

std::optional<TitleLayout> TitleMeasurer::measure(const Inputs &in, markdown::NoteTextController &controller) {
  if (noteStartsWithMedia(in.text, in.editable)) return measurePlaceholder(in);
  const qsizetype lineEnd = lineEndFrom(in.text, 0);
  const QStringView line = QStringView(in.text).first(lineEnd);
  const bool holdsMedia =
      std::any_of(in.mediaOffsets.begin(), in.mediaOffsets.end(), [&](qsizetype o) { return o >= 0 && o < lineEnd; });
  if (text::isBlank(line) || holdsMedia) {
    m_title.reset();
    return std::nullopt;
  }
  qsizetype end = lineEnd;
  while (end > 0 && line[end - 1].isSpace()) --end;
  // The key holds the line without its trailing spaces, so typing a space at the end costs no new
  // layout. The controller is not in it: a change of styling must show in one of these fields to
  // be measured again.
  TitleKey key{line.first(end).toString(), in.columnWidth, in.bodyStyle, in.textScale, in.font, in.zoom,
               in.formatSpans, in.markdown, in.markerState, in.titleGapUnit};
  if (m_title && m_title->first == key) return m_title->second;

  const markdown::LineLayout styled = controller.lineLayoutFor(in.bodyStyle, in.textScale)(0, end);
  QList<TitleRun> runs;
  qsizetype covered = 0;
  bool plain = true;
  for (const markdown::StyledPiece &piece : styled.runs) {
    // Pieces must follow each other without a gap and show just as many characters as they cover;
    // otherwise the title is not measured and nullopt is kept for this key.
    if (piece.kind != markdown::StyledPiece::Kind::text || piece.start != covered || piece.end - piece.start != piece.text.size()) {
      plain = false;
      break;
    }
    covered = piece.end;
    runs.append({piece.text, mergeStyle(in.bodyStyle, piece.style)});
  }
  std::optional<TitleLayout> result;
  if (plain && covered == end) {
    ++m_layouts;
    result = measureRuns(runs, in.columnWidth, in.textScale, in.titleGapUnit);
  }
  m_title = std::pair{std::move(key), result};
  return result;
}

std::optional<TitleLayout> TitleMeasurer::measurePlaceholder(const Inputs &in) {
  PlaceholderKey key{in.bodyStyle, in.columnWidth, in.textScale, in.font, in.zoom, in.titleGapUnit};
  if (m_placeholder && m_placeholder->first == key) return m_placeholder->second;
  markdown::RunStyle style = in.bodyStyle;
  style.text = applyWritingFont(in.bodyStyle.text, in.font);
  ++m_layouts;
  std::optional<TitleLayout> result = measureRuns({{kPlaceholderTitle, style}}, in.columnWidth, in.textScale, in.titleGapUnit);
  m_placeholder = std::pair{std::move(key), result};
  return result;
}

}  // namespace tuvo
