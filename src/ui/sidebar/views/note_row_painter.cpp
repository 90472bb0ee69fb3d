/*
 * Paints a single note row or card, in each layout the lists use, straight onto a painter.
 * paintNoteRow saves the painter, clips to the row and picks a routine by style; those routines
 * share fillRowShape for background and outlines, drawLine for text, and footerFor with
 * paintFooter for the cards' bottom line. Nothing is kept between calls: what is drawn follows
 * from the rect, the NoteRowPaint and the theme. noteRowHeight and rowRingArea give the sizes and
 * positions that go with the painting, so they must change together with it.
 */
#include "ui/sidebar/views/note_row_painter.h"

#include "drawings/drawing_renderer.h"
#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/progress_ring.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The black in the style has no effect on the rows, since just the font is taken from it; the
// colour comes from the pen when text is drawn.
QFont rowPainterFont(double size, int weight, bool italic = false, bool tabular = false) {
  TextStyleOptions options;
  options.tabularFigures(tabular);
  QFont f = FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, size, weight, options));
  f.setItalic(italic);
  return f;
}

// One line of plain text, cut with an ellipsis; returns the width drawn.
double drawLine(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &colour,
                Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  // An empty text or a box without width, including a negative one, draws nothing and returns 0,
  // so callers may pass whatever space they have left.
  if (box.width() <= 0 || text.isEmpty()) return 0;
  const QFontMetricsF m(font);
  const QString shown = m.elidedText(text, Qt::ElideRight, box.width());
  p.setFont(font);
  p.setPen(colour);
  p.drawText(box, int(align) | Qt::TextSingleLine, shown);
  return std::min(box.width(), m.horizontalAdvance(shown));
}

// Plain text on at most two lines, broken where the text would wrap, the second cut with an
// ellipsis; returns the height taken.
double drawTwoLines(QPainter &p, const QRectF &box, const QString &text, const QFont &font, const QColor &colour) {
  // An empty text still reports one line's height, so whatever is placed below the title keeps its
  // position.
  const double lineHeight = QFontMetricsF(font).height();
  if (box.width() <= 0 || text.isEmpty()) return lineHeight;
  QTextLayout layout(text, font);
  // Just one line is laid out, to learn where the text would wrap. Everything after that point
  // becomes the second line, and drawLine shortens it if it is still too long.
  layout.beginLayout();
  QTextLine first = layout.createLine();
  if (first.isValid()) first.setLineWidth(box.width());
  layout.endLayout();
  const qsizetype cut = first.isValid() ? first.textLength() : text.size();
  const QString rest = text.mid(cut).trimmed();
  // A single word wider than the box stays whole on the first line under the default word wrap, so
  // drawLine has to cut it here. Trimming removes the space at the break, which the first line's
  // length includes.
  drawLine(p, QRectF(box.left(), box.top(), box.width(), lineHeight), text.left(cut).trimmed(), font, colour);
  if (rest.isEmpty()) return lineHeight;
  drawLine(p, QRectF(box.left(), box.top() + lineHeight, box.width(), lineHeight), rest, font, colour);
  return 2 * lineHeight;
}

const IconGlyph &mediaIcon(NoteMedia m) {
  switch (m) {
    case NoteMedia::voice:
      return iconMic();
    case NoteMedia::video:
      return iconVideo();
    case NoteMedia::image:
      break;
  }
  return iconImage();
}

// An uncoloured tag gives an invalid QColor, so paintTagDots checks tag.colour before it uses the
// result.
QColor tagFill(const NoteTagView &tag, const UiTheme &theme) {
  return tag.colour ? theme.tagColour(*tag.colour).toQColor() : QColor();
}

// An absent checkbox and an unticked one both count as not highlighted.
bool highlightedRow(const NoteRowPaint &row) { return row.active || row.checkbox.value_or(false); }

// A card is filled and bordered in every state, while a plain row gets a fill just when
// highlighted or hovered, and highlight wins over hover. The outlines use drawPath, which also
// fills with the painter's current brush, so the painter must arrive without one.
void fillRowShape(QPainter &p, const QRectF &box, double radius, const NoteRowPaint &row, const UiTheme &theme,
                  bool card) {
  QPainterPath shape;
  shape.addRoundedRect(box, radius, radius);
  const bool high = highlightedRow(row);
  if (card) {
    p.fillPath(shape, theme.rowFill(row.hovered, high).toQColor());
    p.setPen(QPen(theme.cardBorder.toQColor(), 1));
    p.drawPath(shape);
  } else if (high) {
    p.fillPath(shape, theme.fillSelected.toQColor());
  } else if (row.hovered) {
    p.fillPath(shape, theme.rowHoverTint().toQColor());
  }
  if (row.outlined) {
    // The theme's selection border sets colour and width for cards when it has one. Plain rows,
    // and cards without such a border, get a 1 px line in the dim accent.
    const std::optional<BorderSide> side = theme.selectionBorder(true);
    const QColor outline = card && side ? side->colour.toQColor() : theme.dimAccent().toQColor();
    p.setPen(QPen(outline, card && side ? side->width : 1));
    p.drawPath(shape);
  }
  // A highlighted row already stands out by its fill, so it gets no focus outline. The half pixel
  // inset puts the 1 px pen in the middle of a pixel, inside the box.
  if (row.focused && !high) {
    p.setPen(QPen(theme.focusOutline.toQColor(), 1));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
}

// The note's drawing scaled down into the box, in the text colour; nothing without one.
void paintDrawingThumbnail(QPainter &p, const QRectF &box, const Note &note, const UiTheme &theme) {
  if (!note->drawing || note->drawing->isEmpty() || box.isEmpty()) return;
  DrawingThumbnailPainter thumbnail{note->drawing->elements(), theme.text.toQColor(), rowPainterFont(12, 400)};
  p.save();
  // Intersecting keeps the row's own clip in force. The painter is then moved to the box's corner
  // because the thumbnail is given a size and no position.
  p.setClipRect(box, Qt::IntersectClip);
  p.translate(box.topLeft());
  thumbnail.paint(p, box.size());
  p.restore();
}

// What a card's bottom line needs, already decided for its style, so paintFooter does not look at
// the row. A total of 0 means no progress ring, and fill is the colour handed to the ring as its
// track.
struct FooterPaint {
  QString text;
  std::optional<QString> shortText;
  bool viewOnly = false;
  bool showTagName = false;
  double dotSpacing = 2;
  int done = 0;
  int total = 0;
  QList<NoteMedia> media;
  bool shared = false;
  QList<NoteTagView> tags;
  QColor fill;
  bool highlighted = false;
};

// fitCardFooter first decides which text, tag name and how many media glyphs fit, measuring with
// the same font that draws them. Then the ring is painted from the left and the other items from
// the right, each moving its edge inwards, and the text gets the space between.
void paintFooter(QPainter &p, const QRectF &line, const FooterPaint &f, const UiTheme &theme) {
  const QFont font = rowPainterFont(11.5, 400, false, true);
  const QFontMetricsF m(font);
  CardFooterInputs in;
  in.text = f.text;
  in.shortText = f.shortText;
  in.viewOnly = f.viewOnly;
  in.showTagName = f.showTagName;
  in.checklistTotal = f.total;
  in.mediaGlyphs = int(f.media.size());
  in.shared = f.shared;
  in.tagCount = int(f.tags.size());
  in.firstTagName = f.tags.isEmpty() ? QString() : f.tags.first().name;
  const CardFooterFit fit = fitCardFooter(in, line.width(), [&](const QString &t) { return m.horizontalAdvance(t); });

  const QColor muted = theme.textMuted.toQColor();
  const double cy = line.center().y();
  double left = line.left();
  if (f.total > 0) {
    // A total above 0 is also what keeps this division valid. The ring is 12 px wide with a gap of
    // 5, so the text starts 17 px in.
    ProgressRing::paint(p, QRectF(left, cy - 6, 12, 12), double(f.done) / f.total, f.fill,
                   (f.done >= f.total ? theme.textSecondary : theme.textMuted).toQColor());
    left += 12 + 5;
  }
  // The items from the right, so the text takes what is left.
  double right = line.right();
  if (f.viewOnly) {
    const double w = m.horizontalAdvance(u"View only"_s);
    drawLine(p, QRectF(right - w, line.top(), w, line.height()), u"View only"_s, font, muted);
    right -= w + 4;
    paintGlyph(p, iconEye(), QRectF(right - 14, cy - 7, 14, 14), muted);
    right -= 14 + 4;
  }
  if (!f.tags.isEmpty()) {
    if (fit.showTagName) {
      // The name takes its natural width, but at most the free space less 30 px: with right at 200
      // and left at 17 that is 153. The inner max keeps the limit from going below 0 on a narrow
      // card.
      const double w = std::min(m.horizontalAdvance(f.tags.first().name), std::max(0.0, right - left - 30));
      drawLine(p, QRectF(right - w, line.top(), w, line.height()), f.tags.first().name, font, muted);
      right -= w + 4;
    }
    const int dots = std::min<int>(int(f.tags.size()), kMaxTagDots);
    // Each dot is 6 px wide and there is one gap fewer than dots: two dots 2 px apart take 12 + 2
    // = 14.
    const double dotsWidth = 6.0 * dots + f.dotSpacing * (dots - 1);
    paintTagDots(p, QPointF(right - dotsWidth, cy), f.tags, f.dotSpacing, theme);
    right -= dotsWidth + 4;
  }
  QList<const IconGlyph *> glyphs;
  for (int i = 0; i < std::min<int>(fit.mediaGlyphs, int(f.media.size())); ++i) glyphs << &mediaIcon(f.media[i]);
  if (f.shared) glyphs << &iconUsers();
  // Placing from the right edge means going through the list backwards, so that it reads left to
  // right with the shared mark last.
  for (qsizetype i = glyphs.size() - 1; i >= 0; --i) {
    paintGlyph(p, *glyphs[i], QRectF(right - 14, cy - 7, 14, 14), muted);
    right -= 14 + 4;
  }
  if (right < line.right()) right -= 4;  // 8 px before the items in all
  const QColor textColour = (f.highlighted ? theme.textSecondary : theme.textMuted).toQColor();
  drawLine(p, QRectF(left, line.top(), std::max(0.0, right - left), line.height()), fit.text, font, textColour);
}

// Combines the row's data with what its style allows: a label or glyph appears when the style asks
// for it and the row has it. Card routines may still remove parts of the result afterwards.
FooterPaint footerFor(const NoteRowPaint &row, const UiTheme &theme) {
  const CardFooterChoice choice = cardFooterChoice(row.style);
  FooterPaint f;
  f.text = row.rowText;
  if (choice.shortText) f.shortText = row.shortRowText;
  f.viewOnly = choice.viewOnlyLabel && row.viewOnly;
  f.shared = choice.sharedGlyph && row.shared;
  f.showTagName = choice.tagName;
  f.dotSpacing = choice.dotSpacing;
  f.tags = row.tags;
  f.media = mediaGlyphKinds(row.summary).mid(0, choice.maxMediaGlyphs);
  // Drawing cards keep the default total of 0, so paintFooter leaves out their ring even when the
  // note has a checklist.
  if (row.style != NoteRowStyle::drawingCard) {
    f.done = row.summary.doneCount;
    f.total = row.summary.checklistCount;
  }
  // Uses the same row fill as the card's background, so the ring's track takes the colour of the
  // card in its present state.
  f.fill = theme.rowFill(row.hovered, highlightedRow(row)).toQColor();
  f.highlighted = row.style != NoteRowStyle::phoneCard && highlightedRow(row);
  return f;
}

void paintCard(QPainter &p, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme) {
  const bool compact = row.style == NoteRowStyle::gridCard;
  const bool phone = row.style == NoteRowStyle::phoneCard;
  const QRectF box = rect.adjusted(4, 4, -4, -4);
  QPainterPath shadow;
  // The shadow is the card's shape moved down by 1 px. It is painted first, so the card covers it
  // except for a thin rim below.
  shadow.addRoundedRect(box.translated(0, 1), 12, 12);
  p.fillPath(shadow, theme.shadow.toQColor());
  fillRowShape(p, box, 12, row, theme, true);
  const double pad = compact ? 10 : 12;
  QRectF inner = box.adjusted(pad, pad, -pad, -pad);
  // On a phone card the checkbox leads the content and moves it all right by 26 px, the 18 px box
  // and an 8 px gap. The other cards put it in the top right corner, where just the title has to
  // make room.
  if (row.checkbox && phone) {
    paintSelectionCheckbox(p, QRectF(inner.left(), inner.top(), 18, 18), *row.checkbox, theme);
    inner.setLeft(inner.left() + 26);
  }
  const double footerHeight = 18;
  // The area for title and preview: a 96 px high card loses 8 px to its margins and 24 to its
  // padding, which leaves 64; without the footer's 18 px and a gap of 4, 42 remain. The max keeps
  // a very low card from getting a negative height.
  const QRectF upper(inner.left(), inner.top(), inner.width(), std::max(0.0, inner.height() - footerHeight - 4));
  const QFont titleFont = rowPainterFont(compact ? 13 : 14, 600);
  const QFontMetricsF tm(titleFont);
  double titleRight = upper.right();
  if (row.checkbox && !phone) {
    paintSelectionCheckbox(p, QRectF(box.right() - 26, box.top() + 8, 18, 18), *row.checkbox, theme);
    // The checkbox starts 26 px from the card's right edge. With a padding of 12 the title now
    // ends 36 px from it, 10 px before the box.
    titleRight -= 24;
  }
  p.save();
  p.setClipRect(upper);  // text that does not fit is cut, not shrunk
  const QColor titleColour = (highlightedRow(row) ? theme.textSelected : theme.text).toQColor();
  // A phone card's title may take two lines when the text is large.
  const QRectF titleBox(upper.left(), upper.top(), titleRight - upper.left(), tm.height());
  double titleHeight = tm.height();
  // drawTwoLines takes its line height from the font and uses just the position and width of
  // titleBox. Its result moves the preview below a second line.
  if (phone && touchTextIsLarge(row.textScale)) {
    titleHeight = drawTwoLines(p, titleBox, row.note.displayTitle(), titleFont, titleColour);
  } else {
    drawLine(p, titleBox, row.note.displayTitle(), titleFont, titleColour);
  }
  // A phone card ignores the override and shows no preview when there is just the fallback text;
  // the other cards show the fallback in italics.
  CardPreview preview = cardPreviewText(row.note, row.summary, phone ? std::nullopt : row.previewOverride);
  if (phone && preview.fallback) preview = {};
  const QFont previewFont = rowPainterFont(compact ? 12 : 12.5, 400, preview.fallback);
  drawLine(p, QRectF(upper.left(), upper.top() + titleHeight + 3, upper.width(), QFontMetricsF(previewFont).height()),
           preview.text, previewFont, theme.textSecondary.toQColor());
  p.restore();
  FooterPaint footer = footerFor(row, theme);
  // The phone card clears these after footerFor, so whatever its style's footer choice says, media
  // glyphs, the tag name and the view-only label stay out.
  if (phone) {
    footer.media.clear();
    footer.showTagName = false;
    footer.viewOnly = false;
  }
  paintFooter(p, QRectF(inner.left(), inner.bottom() - footerHeight, inner.width(), footerHeight), footer, theme);
}

// Works from the bottom up: the footer and the title have fixed heights, and the drawing gets the
// rest.
void paintDrawingCard(QPainter &p, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme) {
  const QRectF box = rect.adjusted(4, 4, -4, -4);
  fillRowShape(p, box, 12, row, theme, true);
  const QRectF inner = box.adjusted(10, 10, -10, -10);
  const double footerHeight = 18;
  const QFont titleFont = rowPainterFont(13, 600);
  const double titleHeight = QFontMetricsF(titleFont).height();
  // The 8 px are two gaps of 4, above and below the title. In a 180 px card the inner height is
  // 152, so a 16 px title leaves 152 - 16 - 18 - 8 = 110 for the drawing.
  const QRectF thumb(inner.left(), inner.top(), inner.width(),
                     std::max(0.0, inner.height() - titleHeight - footerHeight - 8));
  p.fillRect(thumb, theme.background.toQColor());
  paintDrawingThumbnail(p, thumb, row.note, theme);
  drawLine(p, QRectF(inner.left(), thumb.bottom() + 4, inner.width(), titleHeight), row.note.displayTitle(), titleFont,
           theme.text.toQColor());
  FooterPaint footer = footerFor(row, theme);
  footer.shortText.reset();
  footer.media.clear();
  paintFooter(p, QRectF(inner.left(), inner.bottom() - footerHeight, inner.width(), footerHeight), footer, theme);
  // Painted last because its corner lies over the drawing, which would otherwise cover it.
  if (row.checkbox) paintSelectionCheckbox(p, QRectF(box.right() - 26, box.top() + 8, 18, 18), *row.checkbox, theme);
}

// The touch layout for a note with a drawing: a 64 by 40 thumbnail with the title and the row text
// beside it. The thumbnail's background is filled first, so an empty drawing still shows as a
// plain tile.
void paintTouchDrawingRow(QPainter &p, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme) {
  const QRectF box = rect.adjusted(8, 1, -8, -1);
  fillRowShape(p, box, 10, row, theme, false);
  double left = box.left() + 12;
  if (row.checkbox) {
    paintSelectionCheckbox(p, QRectF(left, box.center().y() - 9, 18, 18), *row.checkbox, theme);
    left += 28;
  }
  const QRectF thumb(left, box.center().y() - 20, 64, 40);
  p.fillRect(thumb, theme.fillSunken.toQColor());
  paintDrawingThumbnail(p, thumb, row.note, theme);
  left = thumb.right() + 12;
  const QFont titleFont = rowPainterFont(15, 500);
  const QFont metaFont = rowPainterFont(12.5, 400, false, true);
  const double th = QFontMetricsF(titleFont).height();
  const double mh = QFontMetricsF(metaFont).height();
  // Centres title, 2 px gap and row text as one block: with line heights of 18 and 15 the block is
  // 35 px high and starts 17.5 px above the middle.
  const double top = box.center().y() - (th + mh + 2) / 2;
  const double width = box.right() - 12 - left;
  drawLine(p, QRectF(left, top, width, th), row.note.displayTitle(), titleFont, theme.text.toQColor());
  drawLine(p, QRectF(left, top + th + 2, width, mh), row.rowText, metaFont, theme.textMuted.toQColor());
}

// The row text's font in the desktop and touch layouts: tabular figures.
QFont rowMetaFont(bool touch) { return rowPainterFont(touch ? 12.5 : 11.5, 400, false, true); }

// The holds line of a touch row: each hold at its natural width, 12 px apart, cut at the
// right edge.
void paintRowHolds(QPainter &p, const QRectF &line, const QList<RowHold> &holds, const QFont &font,
                   const NoteRowPaint &row, const UiTheme &theme) {
  p.save();
  p.setClipRect(line);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetricsF metrics(font);
  const QColor muted = theme.textMuted.toQColor();
  constexpr double kTile = 16;
  const double cy = line.center().y();
  double x = line.left();
  for (const RowHold &hold : holds) {
    // A hold that would start past the edge ends the loop; one that starts before it is drawn in
    // full and cut by the clip.
    if (x >= line.right()) break;
    const QRectF tile(x, cy - kTile / 2, kTile, kTile);
    switch (hold.kind) {
      case RowHoldKind::live:
        // A 6 px dot centred 3 px in, then a gap of 4 before the label. Each case moves x past its
        // own mark, so the label code below needs no knowledge of the kind.
        p.setPen(Qt::NoPen);
        p.setBrush(theme.accent.toQColor());
        p.drawEllipse(QPointF(x + 3, cy), 3, 3);
        x += 6 + 4;
        break;
      case RowHoldKind::checklist:
      case RowHoldKind::voice:
      case RowHoldKind::video:
      case RowHoldKind::image:
        p.setPen(Qt::NoPen);
        p.setBrush(theme.fillSunken.toQColor());
        p.drawRoundedRect(tile, 4, 4);
        if (hold.kind == RowHoldKind::checklist) {
          const int done = row.summary.doneCount;
          // At least 1, so that a count of 0 cannot cause a division by zero.
          const int total = std::max(1, row.summary.checklistCount);
          ProgressRing::paint(p, tile.adjusted(3, 3, -3, -3), double(done) / total, theme.progressTrack.toQColor(),
                         (done >= total ? theme.textSecondary : theme.textMuted).toQColor());
        } else {
          const NoteMedia media = hold.kind == RowHoldKind::voice   ? NoteMedia::voice
                                  : hold.kind == RowHoldKind::video ? NoteMedia::video
                                                                    : NoteMedia::image;
          paintGlyph(p, mediaIcon(media), tile.adjusted(2, 2, -2, -2), muted);
        }
        x += kTile + 4;
        break;
      case RowHoldKind::viewOnly:
        paintGlyph(p, iconEye(), QRectF(x, cy - 7, 14, 14), muted);
        x += 14 + 4;
        break;
    }
    const double w = metrics.horizontalAdvance(hold.label);
    p.setFont(font);
    // The pen must be set again here, since some of the marks above switch it off and text is
    // drawn with the pen.
    p.setPen(hold.kind == RowHoldKind::live ? theme.textSecondary.toQColor() : muted);
    p.drawText(QRectF(x, line.top(), w + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               hold.label);
    x += w + kRowHoldGap;
  }
  p.restore();
}

// First measures the lines that will appear and centres them as a block, then draws them from top
// to bottom. Desktop and touch rows share the code and differ in fonts, gaps and in which lines
// they have.
void paintRowBody(QPainter &p, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme) {
  const bool touch = row.style == NoteRowStyle::touch;
  const bool large = touch && touchTextIsLarge(row.textScale);
  const QRectF box = rect.adjusted(8, 1, -8, -1);
  fillRowShape(p, box, 10, row, theme, false);
  QRectF inner = box.adjusted(12, 0, -12, 0);
  if (row.checkbox) {
    paintSelectionCheckbox(p, QRectF(inner.left(), inner.center().y() - 9, 18, 18), *row.checkbox, theme);
    inner.setLeft(inner.left() + 28);
  }
  const QFont titleFont = rowPainterFont(touch ? 15 : 13.5, 500);
  const QFont metaFont = rowMetaFont(touch);
  const QFont previewFont = rowPainterFont(touch ? 14 : 12.5, 400);
  const QFontMetricsF tm(titleFont);
  const QFontMetricsF pm(previewFont);
  const double titleHeight = tm.height();
  const double previewHeight = pm.height();
  const double metaHeight = QFontMetricsF(metaFont).height();
  const QColor muted = theme.textMuted.toQColor();
  const bool high = highlightedRow(row);
  const NotePreview preview = notePreviewText(row.note, row.summary, row.previewOverride);

  // Touch rows: the row text under the title with large text, the preview only when there is
  // one to show, and the holds.
  const QList<RowHold> holds = touch ? touchRowHolds(row.note, row.summary, row.presenceText, row.viewOnly)
                                     : QList<RowHold>{};
  const bool rowTextLine = large && !row.rowText.isEmpty();
  // A desktop row keeps the preview line even when it is empty, so titles sit at the same height
  // from row to row. A touch row drops it and centres what is left.
  const bool previewLine = !touch || row.previewOverride || row.folderPath || !preview.text.isEmpty();
  const double lineGap = touch ? 4 : 3;
  // Each line added here must also advance y further down by the same gap and height, or the block
  // is no longer centred. Desktop lines of 17 and 15 with a gap of 3 make 35, so in a 56 px row
  // the title starts at 10.5.
  double total = titleHeight;
  if (rowTextLine) total += lineGap + metaHeight;
  if (previewLine) total += lineGap + previewHeight;
  if (!holds.isEmpty()) total += lineGap + metaHeight;
  const double top = inner.center().y() - total / 2;

  // First line, from the right: the row text, the ring, the pinned mark, the tag dots.
  double right = inner.right();
  // With large touch text the row text has its own line under the title, so the first line keeps
  // its full width for the marks and the title.
  if (!large) {
    const double w = QFontMetricsF(metaFont).horizontalAdvance(row.rowText);
    drawLine(p, QRectF(right - w, top, w, titleHeight), row.rowText, metaFont, muted, Qt::AlignRight | Qt::AlignVCenter);
    right -= w + (row.rowText.isEmpty() ? 0 : 6);
  }
  const double cy = top + titleHeight / 2;
  // rowRingArea works out the same right edge from the row's rect, so its margins and gaps must
  // match the ones here. It gives no area when there is no checklist, which also keeps the
  // divisions below valid.
  if (const std::optional<QRectF> ring = rowRingArea(rect, row)) {
    const bool done = row.summary.doneCount >= row.summary.checklistCount;
    ProgressRing::paint(p, QRectF(ring->left(), cy - 6, 12, 12), double(row.summary.doneCount) / row.summary.checklistCount,
                   theme.progressTrack.toQColor(), (done ? theme.textSecondary : theme.textMuted).toQColor());
    right = ring->left() - 6;
  }
  if (row.pinned) {
    paintGlyph(p, iconPin(), QRectF(right - 13, cy - 6.5, 13, 13), theme.accent.toQColor());
    right -= 13 + 5;
  }
  if (!row.tags.isEmpty()) {
    const int dots = std::min<int>(int(row.tags.size()), kMaxTagDots);
    const double w = 6.0 * dots + 2.0 * (dots - 1);
    paintTagDots(p, QPointF(right - w, cy), row.tags, 2, theme);
    right -= w + 6;
  }
  // The title is drawn last because it gets what the marks left over. If they took everything, the
  // width is 0 and drawLine draws nothing.
  drawLine(p, QRectF(inner.left(), top, std::max(0.0, right - inner.left()), titleHeight), row.note.displayTitle(),
           titleFont, (high ? theme.textSelected : theme.text).toQColor());
  double y = top + titleHeight;
  if (rowTextLine) {
    y += lineGap;
    drawLine(p, QRectF(inner.left(), y, inner.width(), metaHeight), row.rowText, metaFont, muted);
    y += metaHeight;
  }

  // The preview line: glyphs, the folder path, the preview.
  if (previewLine) {
    y += lineGap;
    double left = inner.left();
    const double glyph = touch ? 15 : 13;
    // Draws at left and moves it on, so the glyphs line up in call order and the folder path and
    // preview begin after the last one.
    const auto drawGlyph = [&](const IconGlyph &g) {
      paintGlyph(p, g, QRectF(left, y + (previewHeight - glyph) / 2, glyph, glyph), muted);
      left += glyph + 4;
    };
    // Media glyphs appear on a desktop row just while it is hovered or active, so the preview text
    // moves right at that moment.
    if (!touch && (row.hovered || row.active)) {
      for (NoteMedia m : mediaGlyphKinds(row.summary)) drawGlyph(mediaIcon(m));
    }
    if (row.shared && !touch) drawGlyph(iconUsers());
    if (left > inner.left()) left += 2;
    if (row.folderPath) {
      // The path takes at most the rest of the line, and the returned width tells where the
      // preview starts. A long path can leave the preview no room, and it is then not drawn.
      left += drawLine(p, QRectF(left, y, inner.right() - left, previewHeight), *row.folderPath + u" · "_s,
                       previewFont, muted);
    }
    drawLine(p, QRectF(left, y, std::max(0.0, inner.right() - left), previewHeight), preview.text, previewFont,
             (preview.muted ? theme.textMuted : theme.textSecondary).toQColor());
    y += previewHeight;
  }

  if (!holds.isEmpty()) {
    y += lineGap;
    paintRowHolds(p, QRectF(inner.left(), y, inner.width(), metaHeight), holds, metaFont, row, theme);
  }
}

void paintFiledRow(QPainter &p, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme) {
  NoteRowPaint filed = row;
  // Works on a copy without the checkbox, so a ticked note is not painted as highlighted here;
  // just the active state counts.
  filed.checkbox.reset();
  // The fill spans the row as a folder row's does; the icon starts at the indent, so it lines
  // up with the folder icons of its depth.
  fillRowShape(p, rect.adjusted(4, 1, -4, -1), 6, filed, theme, false);
  constexpr double icon = 16;
  const QColor ink = (row.active ? theme.text : theme.textSecondary).toQColor();
  // A negative indent counts as 0. With an indent of 20 the icon covers 20 to 36 from the row's
  // left edge, and the title starts at 44.
  const double iconX = rect.left() + std::max(0, row.indent);
  paintGlyph(p, iconNote(), QRectF(iconX, rect.center().y() - icon / 2 + 0.5, icon, icon), ink);
  const double textX = iconX + icon + 8;
  // This layout applies the text scale to the font itself: a scale of 1.2 gives 16.8.
  const QFont font = rowPainterFont(14 * row.textScale, row.active ? 600 : 400);
  drawLine(p, QRectF(textX, rect.top(), std::max(0.0, rect.right() - 8 - textX), rect.height()),
           row.note.displayTitle(), font, ink);
}

}  // namespace

// Where the checklist ring of a desktop row stands, as a strip 12 px wide over the row's full
// height; other styles and rows without a checklist have none. In a row from 0 to 300 with a 40 px
// row text, the inner edge is 280 and the strip runs from 222 to 234. Without a row text it ends
// at 280.
std::optional<QRectF> rowRingArea(const QRectF &rect, const NoteRowPaint &row) {
  if (row.style != NoteRowStyle::row || row.summary.checklistCount <= 0) return std::nullopt;
  // The row text ends the first line; the ring stands before it.
  const double innerRight = rect.right() - 8 - 12;
  const double text = QFontMetricsF(rowMetaFont(false)).horizontalAdvance(row.rowText);
  const double right = innerRight - text - (row.rowText.isEmpty() ? 0 : 6);
  return QRectF(right - 12, rect.top(), 12, rect.height());
}

// leftCentre is the left edge of the first dot at half height, so the first centre lies 3 px
// further right. The number of dots is capped at kMaxTagDots, and callers use the same cap when
// they reserve the width. A tag without a colour is passed on as none.
void paintTagDots(QPainter &painter, QPointF leftCentre, const QList<NoteTagView> &tags, double spacing,
                  const UiTheme &theme) {
  double x = leftCentre.x();
  for (int i = 0; i < std::min<int>(int(tags.size()), kMaxTagDots); ++i) {
    const NoteTagView &tag = tags[i];
    paintColourDot(painter, QPointF(x + 3, leftCentre.y()), 6,
                   tag.colour ? std::optional<QColor>(tagFill(tag, theme)) : std::nullopt);
    x += 6 + spacing;
  }
}

// Everything scales with the box's width, including the tick's vertical positions, so the box
// should be square. At 18 px the corner radius is 4.5 and the tick runs from about (4.7, 9.4)
// through (7.7, 12.6) to (13.5, 5.8).
void paintSelectionCheckbox(QPainter &painter, const QRectF &box, bool checked, const UiTheme &theme) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double radius = box.width() * 0.25;
  if (checked) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accent.toQColor());
    painter.drawRoundedRect(box, radius, radius);
    QPen tick(theme.onAccent.toQColor(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    const double w = box.width();
    painter.drawPolyline(QPolygonF{box.topLeft() + QPointF(w * 0.26, w * 0.52), box.topLeft() + QPointF(w * 0.43, w * 0.7),
                                   box.topLeft() + QPointF(w * 0.75, w * 0.32)});
  } else {
    painter.setPen(QPen(theme.textMuted.toQColor(), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the 1.5 px pen, so the outline stays within the box and matches the ticked
    // state in size.
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
  }
  painter.restore();
}

// Entry point for one row. Saving and restoring gives the caller its painter back unchanged, and
// the intersected clip keeps a row from drawing over its neighbours.
void paintNoteRow(QPainter &painter, const QRectF &rect, const NoteRowPaint &row, const UiTheme &theme) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect, Qt::IntersectClip);
  switch (row.style) {
    case NoteRowStyle::card:
    case NoteRowStyle::gridCard:
    case NoteRowStyle::phoneCard:
      paintCard(painter, rect, row, theme);
      break;
    case NoteRowStyle::drawingCard:
      paintDrawingCard(painter, rect, row, theme);
      break;
    case NoteRowStyle::filed:
      paintFiledRow(painter, rect, row, theme);
      break;
    case NoteRowStyle::touch:
      // Whether a drawing exists decides, not whether it has content, so a note with an empty
      // drawing still gets the thumbnail layout.
      if (row.note->drawing) paintTouchDrawingRow(painter, rect, row, theme);
      else paintRowBody(painter, rect, row, theme);
      break;
    case NoteRowStyle::row:
      paintRowBody(painter, rect, row, theme);
      break;
  }
  painter.restore();
}

double noteRowHeight(NoteRowStyle style, double textScale) {
  // Rows grow with the text scale between 1.0 and 1.4: a card at a scale of 2.0 is 96 * 1.4 =
  // 134.4 high, and at 0.8 it stays 96. Drawing cards and desktop rows ignore the scale and keep
  // 180 and 56.
  const double s = std::clamp(textScale, 1.0, 1.4);
  switch (style) {
    case NoteRowStyle::card:
      return 96 * s;
    case NoteRowStyle::gridCard:
      return 84 * s;
    case NoteRowStyle::phoneCard:
      return 92 * s;
    case NoteRowStyle::drawingCard:
      return 180;
    case NoteRowStyle::filed:
      return 32 * s;
    case NoteRowStyle::touch:
      return 76 * s;
    case NoteRowStyle::row:
      break;
  }
  return 56;
}

}  // namespace tuvo
