/*
 * Paints section labels and rows in a single widget, with no child widget per row. New entries, a
 * zoom or a new callback go through relayout(), which drops the cached layouts, stacks one
 * rectangle per entry for the current width and asks for a repaint. Painting and hit testing then
 * read those rectangles. Row heights and painting each work out the text column for themselves, so
 * a change to that arithmetic in one has to be made in the other. The mouse only emits signals;
 * the selection changes through setSelected().
 */
#include "ui/palette/views/palette_row_list.h"

#include "kit/theme/interface_scale.h"
#include "core/text/search_terms.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/key_cap_label.h"
#include "kit/views/palette_text.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace tuvo {

namespace {

constexpr int kTwoLines = 2;
constexpr double kHintLine = 14;

// Its lengths at the window's zoom.
PaletteRowStyle scaledRowStyle(PaletteRowStyle style) {
  // Scales the by-value copy in place, so the caller's style stays unscaled. A length added to
  // PaletteRowStyle has to be listed here too, or it keeps its size at other zooms.
  interfaceScale().scaleLengths({&style.listPadding, &style.rowPaddingX, &style.rowPaddingY, &style.rowRadius,
                                 &style.minRowHeight, &style.minRowHeightWithSubtitle, &style.mutedGap,
                                 &style.glyphSize, &style.leadingGap, &style.dotSize, &style.dotGap,
                                 &style.trailingGap, &style.taskNoteGap, &style.headerPaddingTop,
                                 &style.headerPaddingBottom});
  return style;
}

QFont titleFont() {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, interfaceScale().textSize(14), 400));
}
QFont smallFont() {
  return fontOf(makeTextStyle(currentUiTheme().textSecondary, std::nullopt, interfaceScale().textSize(13), 400));
}
QFont labelFont() {
  return fontOf(makeTextStyle(currentUiTheme().textMuted, std::nullopt, interfaceScale().textSize(12), 400));
}
QFont hintFont() {
  return fontOf(shortcutHintStyle(currentUiTheme().textMuted, true));
}

// Rounds up so that a fractional size keeps its last pixel: 41.2 takes 42.
int ceilOf(double v) {
  return int(std::ceil(v));
}

// False without a target, for another kind of target and for a drawing. An OpenNoteTarget must
// carry a note, since it is dereferenced here.
bool isRegularNoteTarget(const PaletteEntry &e) {
  if (!e.target) return false;
  const auto *open = std::get_if<OpenNoteTarget>(&*e.target);
  return open && !open->note->drawing;
}

}  // namespace

PaletteRowList::PaletteRowList(QWidget *parent, PaletteRowStyle style)
    : QWidget(parent), m_unscaled(style), m_style(scaledRowStyle(style)) {
  // A zoom while the palette is open.
  connect(&interfaceScaleNotifier(), &InterfaceScaleNotifier::changed, this, [this] {
    // Starts from the unscaled lengths each time; scaling m_style again would compound one zoom
    // with the next.
    m_style = scaledRowStyle(m_unscaled);
    relayout();
  });
  // Without tracking, Qt sends move events only while a button is held, and pointed() would not
  // follow a plain hover.
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  // The scroll area sizes the list by its height for the shown width only when the policy says so.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The selected index is kept as it was, so it now means whichever entry has that position; the
// caller sets it again when another row should be filled.
void PaletteRowList::setEntries(const QList<PaletteEntry> &entries, const QStringList &terms) {
  m_entries = entries;
  m_terms = terms;
  relayout();
}

// Takes an index without a range check: -1, one past the end or a section label's simply fills no
// row. The fill changes no height, so a repaint is enough.
void PaletteRowList::setSelected(int index) {
  if (index == m_selected) return;
  m_selected = index;
  update();
}

std::optional<QString> PaletteRowList::rowKey(int index) const {
  if (index < 0 || index >= m_entries.size() || m_entries[index].header) return std::nullopt;
  return QStringLiteral("command-menu-row-") + m_entries[index].title;
}

// Keys are built from titles, so rows with equal titles share one and the first of them is found.
int PaletteRowList::indexOfKey(const QString &key) const {
  for (int i = 0; i < m_entries.size(); ++i)
    if (rowKey(i) == key) return i;
  return -1;
}

bool PaletteRowList::titleHighlighted(int index) const {
  return index >= 0 && index < m_entries.size() && !m_terms.isEmpty() && isRegularNoteTarget(m_entries[index]);
}

// Wider than the rule for titles: any subtitle counts, even on an entry without a target, except
// that of a settings entry.
bool PaletteRowList::subtitleHighlighted(int index) const {
  if (index < 0 || index >= m_entries.size() || m_terms.isEmpty()) return false;
  const PaletteEntry &e = m_entries[index];
  return e.subtitle && !(e.target && std::holds_alternative<SettingsEntryTarget>(*e.target));
}

// Has three outcomes: no value means no dot, an invalid colour means a neutral dot, and a valid
// one is the first tag's own. Painting has to test isValid() before it passes the colour on.
std::optional<QColor> PaletteRowList::firstTagColour(const QString &noteId) const {
  if (!m_noteTags) return std::nullopt;
  const auto tags = m_noteTags(noteId);
  if (tags.isEmpty()) return std::nullopt;
  if (!tags.first().first) return QColor();  // a tag without a known colour: a neutral dot
  return currentUiTheme().tagColour(*tags.first().first).toQColor();
}

// Width kept free at the row's end, or 0 when nothing stands there. With the default style, a dot,
// a trailing text of 40 and a shortcut of 30 give 12 + 40 + 6 + 30 = 88, and trailingGap makes it
// 98.
int PaletteRowList::rightPartWidth(const PaletteEntry &e) const {
  int w = 0;
  if (e.noteId && firstTagColour(*e.noteId)) w += m_style.dotSize + m_style.dotGap;
  if (e.trailing) w += ceilOf(textWidth(*e.trailing, labelFont()));
  if (e.shortcut) w += (w > 0 ? m_style.dotGap : 0) + ceilOf(textWidth(*e.shortcut, hintFont()));
  return w > 0 ? w + m_style.trailingGap : 0;
}

// Returns a copy, not a reference into the cache: painting holds a title while it asks for more
// texts, and any of those calls may clear or regrow the hash.
PaletteRowList::LaidText PaletteRowList::laidText(const QString &text, const QFont &font, double width, int maxLines,
                                                  double lineHeight) const {
  // The font's key includes its size, so a zoom leads to new entries and relayout() need not clear
  // the texts. The text goes last, so a bar inside it cannot be taken for a separator. Colour is
  // left out because it is given at paint time.
  QString key = font.key();
  key += u'|' + QString::number(width) + u'|' + QString::number(maxLines) + u'|' + QString::number(lineHeight) + u'|';
  key += text;
  if (const auto it = m_texts.constFind(key); it != m_texts.cend()) return *it;
  constexpr qsizetype kTextsKept = 2000;
  if (m_texts.size() >= kTextsKept) m_texts.clear();
  TextBlock block = layoutText(text, font, width, maxLines, lineHeight);
  // Read before the block is moved into the cache entry.
  const QSizeF size = block.size();
  return *m_texts.insert(key, LaidText{std::move(block), size});
}

int PaletteRowList::rowContentHeight(int index, int width) const {
  const PaletteEntry &e = m_entries[index];
  if (e.header) {
    const int inner = width - 2 * m_style.listPadding - 2 * m_style.rowPaddingX;
    return ceilOf(laidText(*e.header, labelFont(), inner, kTwoLines).size.height()) + m_style.headerPaddingTop +
           m_style.headerPaddingBottom;
  }
  // With the default style, a width of 520 leaves 520 - 16 - 20 - 16 - 10 = 458, and a right part
  // of 98 makes that 360.
  const int column = width - 2 * m_style.listPadding - 2 * m_style.rowPaddingX - m_style.glyphSize -
                     m_style.leadingGap - rightPartWidth(e);
  const int titleWidth = e.taskNote ? column * 3 / 5 : column;
  double h = laidText(e.title, titleFont(), titleWidth, kTwoLines).size.height();
  if (e.taskNote) {
    const QString label = m_noteLabel ? m_noteLabel(*e.taskNote) : e.taskNote->displayTitle();
    // Of a column of 360 the title gets 216 and the label 360 - 216 - 10 - 6 - 6 = 122. The dot's
    // room is taken off even when the note has no tag.
    const int noteWidth = column - titleWidth - m_style.taskNoteGap - m_style.dotSize - m_style.dotGap;
    h = std::max(h, laidText(label, smallFont(), noteWidth, kTwoLines).size.height());
  }
  if (e.subtitle) h += laidText(*e.subtitle, smallFont(), column, kTwoLines).size.height();
  const int min = e.subtitle ? m_style.minRowHeightWithSubtitle : m_style.minRowHeight;
  // A text 20 high needs 36 with its padding and is raised to 40; one 38 high gets 54.
  return std::max(min, ceilOf(h) + 2 * m_style.rowPaddingY);
}

// The cache is keyed by width alone, so whatever changes a height must go through relayout(). The
// reference holds only until the cache next changes: use it at once or copy it. The oldest width
// goes when a fifth is asked for.
const QList<PaletteRowList::RowLayout> &PaletteRowList::layoutRows(int width) const {
  for (const auto &[w, laid] : m_layouts)
    if (w == width) return laid;
  constexpr qsizetype kWidthsKept = 4;
  if (m_layouts.size() >= kWidthsKept) m_layouts.removeFirst();
  QList<RowLayout> rows;
  int y = m_style.listPadding;
  const int rowWidth = std::max(0, width - 2 * m_style.listPadding);
  for (int i = 0; i < m_entries.size(); ++i) {
    // The gap stays outside the row's rectangle. With rows 40 high and a muted third one, the tops
    // are 8, 48 and 92.
    if (m_entries[i].muted) y += m_style.mutedGap;
    const int h = rowContentHeight(i, width);
    rows.append({QRect(m_style.listPadding, y, rowWidth, h), h});
    y += h;
  }
  m_layouts.append({width, std::move(rows)});
  return m_layouts.last().second;
}

int PaletteRowList::heightForWidth(int width) const {
  if (m_entries.isEmpty()) return 0;
  const QList<RowLayout> &rows = layoutRows(width);
  // QRect::bottom() is the last pixel inside, hence the 1: a last row at 48, 40 high, ends at 87
  // and the list is 96 high.
  return rows.last().rect.bottom() + 1 + m_style.listPadding;
}

QSize PaletteRowList::sizeHint() const {
  return {400, heightForWidth(std::max(width(), 400))};
}

void PaletteRowList::relayout() {
  // Must come first, or layoutRows() would hand back the old entries' rectangles for this width.
  m_layouts.clear();
  m_rows = layoutRows(width());
  updateGeometry();
  update();
}

void PaletteRowList::resizeEvent(QResizeEvent *) {
  m_rows = layoutRows(width());
}

QRect PaletteRowList::rowRect(int index) const {
  return index >= 0 && index < m_rows.size() ? m_rows[index].rect : QRect();
}

int PaletteRowList::rowAt(QPoint pos) const {
  for (int i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].rect.contains(pos)) return i;
  return -1;
}

void PaletteRowList::mouseMoveEvent(QMouseEvent *event) {
  const int i = rowAt(event->position().toPoint());
  // The selected row is left out, so moving within it does not emit again for each step.
  if (i >= 0 && !m_entries[i].header && i != m_selected) emit pointed(i);
}

void PaletteRowList::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  const int i = rowAt(event->position().toPoint());
  if (i >= 0 && !m_entries[i].header) emit clicked(i);
}

void PaletteRowList::paintEvent(QPaintEvent *event) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont title = titleFont();
  const QFont small = smallFont();
  const QFont label = labelFont();
  const QFont hint = hintFont();
  for (int i = 0; i < m_entries.size() && i < m_rows.size(); ++i) {
    const QRect r = m_rows[i].rect;
    if (!r.intersects(event->rect())) continue;
    const PaletteEntry &e = m_entries[i];
    if (e.header) {
      const int x = r.left() + m_style.rowPaddingX;
      laidText(*e.header, label, r.width() - 2 * m_style.rowPaddingX, kTwoLines)
          .block.paint(p, QPointF(x, r.top() + m_style.headerPaddingTop), ui.textMuted.toQColor());
      continue;
    }
    const bool selected = i == m_selected;
    if (selected) {
      p.setPen(Qt::NoPen);
      p.setBrush(ui.hoverFill(ui.card).toQColor());
      p.drawRoundedRect(QRectF(r), m_style.rowRadius, m_style.rowRadius);
    }
    const int left = r.left() + m_style.rowPaddingX;
    const int top = r.top() + m_style.rowPaddingY;
    const double midY = r.center().y() + 0.5;
    const QRectF glyphBox(left, midY - m_style.glyphSize / 2.0, m_style.glyphSize, m_style.glyphSize);
    if (e.leading) {
      std::optional<QColor> c;
      if (e.leading->colour) c = ui.tagColour(*e.leading->colour).toQColor();
      paintColourDot(p, glyphBox.center(), 8, c);
    } else if (e.glyph) {
      paintGlyph(p, *e.glyph, glyphBox, (selected ? ui.text : ui.textSecondary).toQColor());
    }
    // The right part, from the end.
    int right = r.right() - m_style.rowPaddingX + 1;
    // Goes from right to left in the reverse of the order rightPartWidth() adds up. Widths of 30
    // and 40 put the shortcut 30 from the edge, the trailing text 76 and the dot 88.
    if (e.shortcut) {
      const int w = ceilOf(textWidth(*e.shortcut, hint));
      right -= w;
      // The spare pixel leaves room for rounding, so the single line is not cut at its own width.
      laidText(*e.shortcut, hint, w + 1, 1, kHintLine)
          .block.paint(p, QPointF(right, midY - kHintLine / 2), ui.textMuted.toQColor());
      right -= m_style.dotGap;
    }
    if (e.trailing) {
      const int w = ceilOf(textWidth(*e.trailing, label));
      right -= w;
      const QFontMetricsF fm(label);
      laidText(*e.trailing, label, w + 1, 1)
          .block.paint(p, QPointF(right, midY - fm.height() / 2), ui.textMuted.toQColor());
      right -= m_style.dotGap;
    }
    if (e.noteId) {
      if (const auto c = firstTagColour(*e.noteId)) {
        right -= m_style.dotSize;
        paintColourDot(p, QPointF(right + m_style.dotSize / 2.0, midY), m_style.dotSize,
                       c->isValid() ? c : std::nullopt);
      }
    }
    const int columnLeft = left + m_style.glyphSize + m_style.leadingGap;
    const int column = r.width() - 2 * m_style.rowPaddingX - m_style.glyphSize - m_style.leadingGap - rightPartWidth(e);
    const int titleWidth = e.taskNote ? column * 3 / 5 : column;
    const QList<HighlightRun> runs = highlightRuns(e.title, titleHighlighted(i) ? m_terms : QStringList());
    const LaidText titleText = laidText(e.title, title, titleWidth, kTwoLines);
    const TextBlock &titleBlock = titleText.block;
    const double subtitleHeight = e.subtitle ? laidText(*e.subtitle, small, column, kTwoLines).size.height() : 0;
    const double contentHeight = titleText.size.height() + subtitleHeight;
    // Centres the text but never lifts it into the top padding. In a row at 48, 54 high, a text of
    // 38 would start at 55.5 and is held at 56.
    const double y = std::max<double>(top, midY - contentHeight / 2);
    titleBlock.paint(p, QPointF(columnLeft, y), (e.muted ? ui.textSecondary : ui.text).toQColor(), runs,
                     ui.accentText.toQColor());
    if (e.taskNote) {
      // Follows the title's real width rather than its three fifths, so a short title has its note
      // right beside it.
      double x = columnLeft + titleText.size.width() + m_style.taskNoteGap;
      // Middle of the title's first line, which keeps the dot and the label there when the title
      // wraps.
      const double lineMid = y + QFontMetricsF(title).height() / 2;
      if (const auto c = firstTagColour((*e.taskNote)->id)) {
        paintColourDot(p, QPointF(x + m_style.dotSize / 2.0, lineMid), m_style.dotSize,
                       c->isValid() ? c : std::nullopt);
        x += m_style.dotSize + m_style.dotGap;
      }
      const QString noteLabel = m_noteLabel ? m_noteLabel(*e.taskNote) : e.taskNote->displayTitle();
      // Keeps the width positive when the title and the gaps use up the column.
      laidText(noteLabel, small, std::max(1.0, columnLeft + column - x), kTwoLines)
          .block.paint(p, QPointF(x, lineMid - QFontMetricsF(small).height() / 2), ui.textSecondary.toQColor());
    }
    if (e.subtitle) {
      const QList<HighlightRun> subRuns = highlightRuns(*e.subtitle, subtitleHighlighted(i) ? m_terms : QStringList());
      laidText(*e.subtitle, small, column, kTwoLines)
          .block.paint(p, QPointF(columnLeft, y + titleText.size.height()), ui.textSecondary.toQColor(), subRuns,
                       ui.accentText.toQColor());
    }
  }
}

}  // namespace tuvo
