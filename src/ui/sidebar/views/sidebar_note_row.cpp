/*
 * Supplies the sidebar list's rows: a model that turns notes and layout items into texts and
 * states, and a delegate that sizes and paints them. Data enters through setItems, which decides
 * between a full reset and a plain repaint; texts are then made lazily in textsOf, when a row is
 * painted or read, and cached per note. The delegate asks the model for those texts, the hover
 * state and the card rectangles, and draws notes through paintNote and other kinds through
 * paintHeading. The geometry helpers are kept apart from painting so that hit tests and drawing
 * can share the same rectangles.
 */
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QScopeGuard>

#include "ai/recaps/recap_rows.h"
#include "ai/recaps/views/recap_heading_layout.h"
#include "ai/recaps/views/recap_period_dot.h"
#include "ai/recaps/views/recap_rail.h"
#include "ai/recaps/views/recap_stage_icon.h"
#include "kit/theme/toolkit_theme.h"
#include "model/note_search.h"
#include "ui/sidebar/note_card_layout.h"
#include "ui/sidebar/share_group_heading.h"
#include "ui/sidebar/views/avatar_views.h"
#include "kit/colours.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "ui/sidebar/views/note_row_painter.h"
#include "ui/sidebar/views/small_sidebar_views.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Uses the context's own conversion when one is set, else the instant's default one. Day
// comparisons and row dates both go through here, so they agree on where a day begins.
QDateTime inZone(const SidebarRowContext &context, Instant at) {
  return context.inTimeZone ? context.inTimeZone(at) : at.toDateTime();
}

// The black colour only fills a required argument: just the font is kept, and the painter's pen
// decides the text colour.
QFont fontOf(double size, int weight, bool tabular = false) {
  TextStyleOptions options;
  options.tabularFigures(tabular);
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, size, weight, options));
}

constexpr double kBlockRadius = 12;
constexpr double kLinkChevron = 14;

QFont linkFontOf() { return fontOf(12, 500); }

// One row's share of its block: the block's fill and outline, rounded only at the block's
// ends (the straight parts run past the row and are clipped), and the hairline above it.
void paintRowBlockPart(QPainter &p, const UiTheme &ui, const QRectF &box, const SidebarItem &item, bool divider) {
  // Half a pixel in from each side puts the centre of the 1 px outline on a pixel centre, which
  // keeps the line sharp.
  QRectF shape = box.adjusted(0.5, 0, -0.5, 0);
  // Inside a block the shape starts 14 px above the row (radius 12 plus 2), so its rounded corners
  // and top line fall outside the clip and only the straight sides remain. The bottom edge works
  // the same way, and neighbouring rows join into one outline.
  if (item.firstInBlock) shape.setTop(shape.top() + 0.5);
  else shape.setTop(shape.top() - kBlockRadius - 2);
  if (item.lastInBlock) shape.setBottom(shape.bottom() - 0.5);
  else shape.setBottom(shape.bottom() + kBlockRadius + 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // Without the clip the overrun would paint over the rows above and below.
  p.setClipRect(box);
  QPainterPath path;
  path.addRoundedRect(shape, kBlockRadius, kBlockRadius);
  p.fillPath(path, ui.card.toQColor());
  p.setPen(QPen(ui.rowBorder.toQColor(), 1));
  p.drawPath(path);
  if (divider) {
    p.setPen(QPen(ui.divider.toQColor(), 1));
    const double y = box.top() + 0.5;
    p.drawLine(QPointF(box.left() + 12, y), QPointF(box.right() - 12, y));
  }
  p.restore();
}

}  // namespace

// The period's recap icon at the row's end, showing its recap stage.
QRectF recapMarkRect(const QRectF &itemRect, const SidebarItem &item) {
  const bool heading = item.kind == SidebarItemKind::timelineHeading;
  // Only timeline rows with an icon on their entry have a mark. Others get an empty rectangle,
  // which paintHeading tests with isEmpty().
  if ((!heading && item.kind != SidebarItemKind::timelineCard) || !item.entry || !item.entry->icon) return {};
  const double indent = 16 + item.depth * 14;
  QRectF text = itemRect.adjusted(indent + 8, 0, -16, 0);
  // These insets repeat the card and text insets of paintHeading and must change together with
  // them. The icon therefore ends 20 px from the right edge on a card, and 16 px on a heading.
  if (!heading) text = itemRect.adjusted(indent + 6, 4, -10, -4).adjusted(10, 0, -10, 0);
  const double side = kRecapStageIcon;
  return {text.right() - side, text.center().y() - side / 2, side, side};
}

// The width adds up the parts in drawing order: text, 6, pill, 2, chevron 14. A 48 px text with a
// 20 px pill gives 90, so in a 300 px row the link runs from 198 to 288. paintHeading places the
// parts with the same offsets inside this rectangle.
QRectF viewAllLinkRect(const QRectF &itemRect, int count, double textScale) {
  // The scale is held between 1.0 and 1.4, so a text scale of 2 enlarges the pill no further than
  // 1.4 does. The same clamp is applied when the pill is painted.
  const double scale = std::clamp(textScale, 1.0, 1.4);
  const QSizeF pill = CountPill::pillSize(count, false, scale);
  const double width = QFontMetricsF(linkFontOf()).horizontalAdvance(u"View all"_s) + 6 + pill.width() + 2 + kLinkChevron;
  const double height = std::max(pill.height(), 20.0);
  return {itemRect.right() - 12 - width, itemRect.center().y() - height / 2, width, height};
}

SidebarNoteRowModel::SidebarNoteRowModel(QObject *parent)
    : QAbstractListModel(parent), m_summaries([this](const QString &noteId) {
        // A long note's checklist figures came from their worker: its texts are made again.
        m_cache.remove(noteId);
        // The note may have left the list by the time its figures arrive; a negative row then
        // means there is nothing to repaint.
        if (const int row = rowOf(noteId); row >= 0) emit repaintRows(row, row);
      }) {}

// The simple form for a list without headings or cards: one default item per note, in the order
// given, passed on to setItems.
void SidebarNoteRowModel::setNotes(const QList<Note> &notes, SidebarRowContext context) {
  QList<SidebarItem> items;
  items.reserve(notes.size());
  for (const Note &n : notes) {
    SidebarItem item;
    item.noteIds.append(n->id);
    items.append(std::move(item));
  }
  setItems(notes, std::move(items), std::move(context));
}

// Takes over a new state with as little disturbance as possible. When the items match the old ones
// the rows are only repainted, so the view keeps its scroll position and selection; otherwise the
// model is reset and the row indexes are rebuilt.
void SidebarNoteRowModel::setItems(const QList<Note> &notes, QList<SidebarItem> items, SidebarRowContext context) {
  // The day comes from the incoming context, since m_context still holds the old one at this
  // point. Crossing midnight drops the cached texts of all notes.
  const QString day = inZone(context, context.now).date().toString(Qt::ISODate);
  if (day != m_cacheDay) {
    m_cache.clear();
    m_cacheDay = day;
  }
  // Compares what fixes a row's identity and height. Differences in other fields, such as label,
  // depth or block ends, take the repaint path, which is enough because sizeHint does not read
  // them.
  bool sameItems = items.size() == m_items.size();
  for (qsizetype i = 0; sameItems && i < items.size(); ++i) {
    sameItems = items[i].kind == m_items[i].kind && items[i].key == m_items[i].key &&
                items[i].noteIds == m_items[i].noteIds && items[i].style == m_items[i].style;
  }
  // A reset must be announced before m_notes and m_items change, as the view may still query the
  // old rows until then.
  if (!sameItems) beginResetModel();
  // An edit replaces a note in place: the index by id stands when every id keeps its place.
  bool samePlaces = notes.size() == m_notes.size();
  // With 5000 notes, editing one leaves the ids in place and the index untouched, while swapping
  // two forces a rebuild. noteById relies on these positions matching m_notes.
  for (qsizetype i = 0; samePlaces && i < notes.size(); ++i) samePlaces = notes[i]->id == m_notes[i]->id;
  m_notes = notes;
  if (!samePlaces) {
    m_noteAt.clear();
    m_noteAt.reserve(m_notes.size());
    for (qsizetype i = 0; i < m_notes.size(); ++i) m_noteAt.insert(m_notes[i]->id, i);
  }
  m_items = std::move(items);
  m_context = std::move(context);
  if (!sameItems) {
    // Maps ids and keys to rows. A note listed in two items keeps the later one, as insert
    // replaces the earlier value: in items 1 and 6, its entry ends up as 6.
    m_rows.clear();
    m_keyRows.clear();
    m_rows.reserve(m_notes.size());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
      if (!m_items[i].key.isEmpty()) m_keyRows.insert(m_items[i].key, int(i));
      for (const QString &id : m_items[i].noteIds) m_rows.insert(id, int(i));
    }
    // Notes that left the list leave the cache with it.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
      // erase returns the following entry, so the iterator is either advanced or replaced, never
      // both. Membership is tested against the notes, so a note that is passed in but shown in no
      // item keeps its texts.
      it = m_noteAt.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    }
    QSet<QString> listed;
    listed.reserve(m_notes.size());
    for (const Note &n : m_notes) listed.insert(n->id);
    // The summary store is trimmed to the same notes, otherwise it would go on holding summaries
    // for notes that were removed.
    m_summaries.retainOnly(listed);
    endResetModel();
  } else if (!m_items.isEmpty()) {
    // The rows keep their kinds and styles, which fix their heights.
    emit repaintRows(0, int(m_items.size()) - 1);
  }
}

int SidebarNoteRowModel::rowCount(const QModelIndex &parent) const {
  // The list is flat: only the invisible root has children.
  return parent.isValid() ? 0 : int(m_items.size());
}

// Items without a key of their own answer to "note-" plus the note's id, so "note-b" looks up note
// b. If b sits in an item that has its own key, such as a row of cards, the result is -1 and that
// item is found by its key alone.
int SidebarNoteRowModel::rowOfKey(const QString &key) const {
  const int row = m_keyRows.value(key, -1);
  if (row >= 0 || !key.startsWith(u"note-"_s)) return row;
  const int noteRow = rowOf(key.mid(5));
  return noteRow >= 0 && m_items[noteRow].key.isEmpty() ? noteRow : -1;
}

std::optional<Note> SidebarNoteRowModel::noteById(const QString &noteId) const {
  const qsizetype at = m_noteAt.value(noteId, -1);
  // Unknown ids end here, among them the empty id that callers get from an item without notes, so
  // they need no check of their own beforehand.
  if (at < 0) return std::nullopt;
  return m_notes[at];
}

// The row must be within range; it is not checked. Headings, card rows and missing notes share one
// static empty value, so the returned reference is valid for them too.
const SidebarRowTexts &SidebarNoteRowModel::texts(int row) const {
  static const SidebarRowTexts kNoTexts;
  const SidebarItem &item = m_items[row];
  const std::optional<Note> note = item.kind == SidebarItemKind::row ? noteById(item.noteIds.value(0)) : std::nullopt;
  return note ? textsOf(*note, NoteRowStyle::row, item.showTime) : kNoTexts;
}

// One cache entry per note serves all styles. The title, summary and preview are reused, but the
// row texts are rewritten on each call, so the returned reference should be read before the next
// call: asking for the same note as a card changes what an earlier row reference shows.
const SidebarRowTexts &SidebarNoteRowModel::textsOf(const Note &note, NoteRowStyle style, bool showTime) const {
  auto it = m_cache.find(note->id);
  // An edit brings a new note object under the same id, so identity reveals it without comparing
  // bodies. A changed query or calculator also makes the entry stale, since both feed the texts.
  const bool fresh = it != m_cache.end() && it->note.isSameObject(note) && it->query == m_context.query &&
                     it->calculator == m_context.calculator;
  if (!fresh) {
    Cached c{note, m_context.query, m_context.calculator, {}};
    c.texts.title = note.displayTitle();
    c.texts.summary = m_summaries.summaryOf(note, m_context.calculator);
    std::optional<QString> snippet;
    // A query of blanks counts as no query, and the preview then comes from the note's summary.
    if (!m_context.query.trimmed().isEmpty()) snippet = searchSnippet(note, m_context.query);
    c.texts.preview = notePreviewText(note, c.texts.summary, snippet);
    // Kept next to the preview because paintNote passes it on separately, as an override that
    // stays unset without a search.
    c.texts.snippet = snippet;
    it = m_cache.insert(note->id, std::move(c));
  }
  // The date text moves with the clock; it is cheap beside the summary.
  StyledRowTextInputs in;
  in.style = style;
  in.showTime = showTime;
  in.nowInstant = m_context.now;
  in.now = inZone(m_context, m_context.now);
  in.updatedAt = inZone(m_context, note->updatedAt);
  // Only rows without a time ask for the note's day, and only a later day is kept. If today is the
  // 10th, a note placed on the 12th carries that date, one placed on the 10th or 9th does not.
  if (m_context.noteDay && !showTime) {
    const std::optional<QDate> placed = m_context.noteDay(note->id);
    if (placed && *placed > in.now.date()) in.placedLaterDay = placed;
  }
  if (m_context.peopleOf && m_context.isShared && m_context.isShared(note)) in.people = m_context.peopleOf(note);
  const StyledRowTexts styled = styledRowTexts(note, in);
  // Written even when the entry was fresh, so the wording follows m_context.now without the
  // summary being made again.
  it->texts.rowText = styled.rowText;
  it->texts.shortRowText = styled.shortRowText;
  return it->texts;
}

// Joins the parts in the order title, "Pinned", "View only", row text, preview. For a pinned note
// with no preview that gives "Title, Pinned, row text". Optional parts are left out entirely, so
// no empty gap is read aloud.
QString SidebarNoteRowModel::spokenText(const Note &note, bool showTime) const {
  const SidebarRowTexts &t = textsOf(note, NoteRowStyle::row, showTime);
  QStringList parts{t.title};
  if (m_context.pinnedIds.contains(note->id)) parts << u"Pinned"_s;
  // Said as the row shows it: a shared note the person may not change.
  if (m_context.isShared && m_context.isShared(note) && m_context.viewOnly && m_context.viewOnly(note))
    parts << u"View only"_s;
  parts << t.rowText;
  if (!t.preview.text.isEmpty()) parts << t.preview.text;
  return parts.join(u", "_s);
}

// Both painting and hit testing take their cards from here, in the order of noteIds, so what is
// clicked is what was drawn. Kinds without cards give an empty list.
QList<QRectF> SidebarNoteRowModel::cardRects(const SidebarItem &item, const QRectF &r) const {
  QList<QRectF> out;
  if (item.kind == SidebarItemKind::pinnedRow) {
    constexpr double kPad = 16;
    constexpr double kGap = 12;
    // At least one column, or the division below would fail on zero. In a 300 px row, two columns
    // give (300 - 32 - 12) / 2 = 128 px, with cards starting at 16 and 156.
    const int columns = std::max(1, item.columns);
    const double w = (r.width() - 2 * kPad - (columns - 1) * kGap) / columns;
    for (qsizetype i = 0; i < item.noteIds.size(); ++i)
      out.append(QRectF(r.left() + kPad + double(i) * (w + kGap), r.top() + 4, w, r.height() - 8));
  } else if (item.kind == SidebarItemKind::cardPair) {
    constexpr double kPad = 8;
    constexpr double kGap = 8;
    const double indent = item.depth * 14;
    // At depth 1 in a 300 px row the width is (300 - 14 - 16 - 8) / 2 = 131, with cards starting
    // at 22 and 161. The divisor stays 2, so a lone card keeps half the width instead of
    // stretching.
    const double w = (r.width() - indent - 2 * kPad - kGap) / 2;
    for (qsizetype i = 0; i < item.noteIds.size(); ++i)
      out.append(QRectF(r.left() + indent + kPad + double(i) * (w + kGap), r.top() + 4, w, r.height() - 8));
  }
  return out;
}

// A note row answers over its whole area. A card row answers only inside a card, and its gaps and
// margins give an empty id, as do headings, which have no cards.
QString SidebarNoteRowModel::noteIdAt(int row, const QRect &itemRect, QPoint pos, double) const {
  if (row < 0 || row >= m_items.size()) return {};
  const SidebarItem &item = m_items[row];
  if (item.kind == SidebarItemKind::row) return item.noteIds.value(0);
  const QList<QRectF> cards = cardRects(item, QRectF(itemRect));
  for (qsizetype i = 0; i < cards.size(); ++i) {
    if (cards[i].contains(QPointF(pos))) return item.noteIds[i];
  }
  return {};
}

// A hairline is drawn only between two note rows of one block. The active row stands out by
// itself, so the lines on both of its sides go: with row 4 active, rows 4 and 5 have none above
// them.
bool SidebarNoteRowModel::dividerAbove(int row) const {
  if (row <= 0 || row >= m_items.size()) return false;
  const SidebarItem &item = m_items[row];
  const SidebarItem &above = m_items[row - 1];
  if (item.kind != SidebarItemKind::row || item.firstInBlock || above.kind != SidebarItemKind::row) return false;
  const bool selectionMode = m_context.selectionActive || !m_context.selection.isEmpty();
  // While selecting, paintNote shows no row as active, so the lines stay complete.
  if (selectionMode || m_context.activeNoteId.isEmpty()) return true;
  return item.noteIds.value(0) != m_context.activeNoteId && above.noteIds.value(0) != m_context.activeNoteId;
}

void SidebarNoteRowModel::setHover(const QString &key, const QString &noteId, bool onLink) {
  // Mouse moves that stay on the same target end here and cause no repaint.
  if (key == m_hoverKey && noteId == m_hoverNote && onLink == m_hoverLink) return;
  // The old row has to be looked up before the key is overwritten, or it would keep its hover
  // look. Moving between two cards of one row changes only the note, and that row is then
  // repainted once.
  const int before = rowOfKey(m_hoverKey);
  m_hoverKey = key;
  m_hoverNote = noteId;
  m_hoverLink = onLink;
  const int after = rowOfKey(m_hoverKey);
  if (before >= 0) emit repaintRows(before, before);
  if (after >= 0 && after != before) emit repaintRows(after, after);
}

QVariant SidebarNoteRowModel::data(const QModelIndex &index, int role) const {
  // Row counts are compared with m_items directly, so an index kept from a longer list yields an
  // empty value instead of reading past the end.
  if (!index.isValid() || index.row() >= int(m_items.size())) return {};
  const SidebarItem &item = m_items[index.row()];
  if (role == KindRole) return int(item.kind);
  // Kind and key are answered before any note is looked up, because headings have them as well and
  // sizeHint depends on the kind.
  if (role == KeyRole) return item.viewKey();
  if (item.kind != SidebarItemKind::row) {
    if (role == Qt::AccessibleTextRole && item.share) return shareHeadingLook(*item.share).spokenLabel;
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return item.label;
    // For a card row this is the first card's note only; the note under the pointer comes from
    // noteIdAt.
    if (role == NoteIdRole) return item.noteIds.value(0);
    return {};
  }
  const std::optional<Note> found = noteById(item.noteIds.value(0));
  if (!found) return {};
  const Note &note = *found;
  switch (role) {
    case Qt::DisplayRole:
      return textsOf(note).title;
    case Qt::AccessibleTextRole:
      return spokenText(note, item.showTime);
    case NoteIdRole:
      return note->id;
    case ActiveRole:
      return note->id == m_context.activeNoteId;
    case OpenRole:
      return m_context.shownIds.contains(note->id);
    case PinnedRole:
      return m_context.pinnedIds.contains(note->id);
    case SelectedRole:
      return m_context.selection.contains(note->id);
    default:
      return {};
  }
}

// The fonts are made once here and not on each paint. The meta font uses tabular figures so that
// digits take equal widths, and the heading font stays at size 12 whatever the row style says.
SidebarNoteRowDelegate::SidebarNoteRowDelegate(QObject *parent, SidebarRowStyle style)
    : QStyledItemDelegate(parent),
      m_style(style),
      m_titleFont(fontOf(style.titleSize, 500)),
      m_metaFont(fontOf(style.metaSize, 400, true)),
      m_previewFont(fontOf(style.previewSize, 400)),
      m_headingFont(fontOf(12, 600)) {}

// Heights follow from the item kind, the style and the text scale, never from a note's text, so a
// list of thousands can be laid out without summarising its notes.
QSize SidebarNoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  // A view may ask before it has given the option a width; 200 then stands in.
  const int width = option.rect.width() > 0 ? option.rect.width() : 200;
  const auto kind = SidebarItemKind(index.data(SidebarNoteRowModel::KindRole).toInt());
  const auto *model = qobject_cast<const SidebarNoteRowModel *>(index.model());
  switch (kind) {
    case SidebarItemKind::row:
      return {width, m_style.height};
    case SidebarItemKind::pinnedRow:
      // The extra 8 px are the 4 px that cardRects leaves free above and below each card.
      return {width, int(std::ceil(noteRowHeight(NoteRowStyle::card, m_textScale))) + 8};
    case SidebarItemKind::cardPair: {
      const bool drawing = model && model->items()[index.row()].style == NoteRowStyle::drawingCard;
      return {width, int(std::ceil(scaledSize(m_textScale, drawing ? 140 : 84))) + 8};
    }
    case SidebarItemKind::shareHeading:
      return {width, 38};
    case SidebarItemKind::timelineCard:
      // Never below 54, even when the text scale is less than 1.
      return {width, std::max(54, int(std::ceil(scaledSize(m_textScale, 54))))};
    case SidebarItemKind::hiddenRow:
      return {width, 44};
    case SidebarItemKind::timelineHeading:
      return {width, int(std::ceil(recapHeadingHeight(m_textScale)))};
    case SidebarItemKind::pinnedHeading:
    case SidebarItemKind::groupHeading:
      return {width, 32};
  }
  // The switch has no default, which lets the compiler warn when a new kind is given no height.
  return {width, m_style.height};
}

double noteRowOpacity(const SidebarRowContext &context, const QString &noteId) {
  return context.draggedIds.contains(noteId) ? kDraggedNoteOpacity : 1.0;
}

// Gathers a note's state from the model and the context into one NoteRowPaint, then leaves the
// drawing to paintNoteRow. It serves whole rows and single cards alike; rect is the area and
// indent moves only its left edge.
void SidebarNoteRowDelegate::paintNote(QPainter *painter, const QStyleOptionViewItem &option,
                                       const SidebarNoteRowModel &model, const Note &note, const QRectF &rect,
                                       NoteRowStyle style, bool showTime, int indent) const {
  const UiTheme &ui = currentUiTheme(option.widget);
  const SidebarRowTexts &t = model.textsOf(note, style, showTime);
  const SidebarRowContext &context = model.context();
  const bool selectionMode = context.selectionActive || !context.selection.isEmpty();
  const double opacityBefore = painter->opacity();
  // Multiplied rather than set, so a painter that is already faded stays faded. The guard puts the
  // old value back however the method is left, and later rows are not dimmed.
  painter->setOpacity(opacityBefore * noteRowOpacity(context, note->id));
  const auto restoreOpacity = qScopeGuard([painter, opacityBefore] { painter->setOpacity(opacityBefore); });
  NoteRowPaint row(note, style);
  row.summary = t.summary;
  row.rowText = t.rowText;
  row.shortRowText = t.shortRowText;
  row.previewOverride = t.snippet;
  // Selecting takes precedence over the active look, so that ticked rows are the ones that stand
  // out.
  row.active = note->id == context.activeNoteId && !selectionMode;
  // Left unset outside selection mode, which differs from false: false means an unticked box,
  // unset means no box.
  if (selectionMode) row.checkbox = context.selection.contains(note->id);
  // A row can also look hovered without the pointer, when its note belongs to the day that
  // inShownDay picks out.
  row.hovered = model.hoverNoteId() == note->id || (context.inShownDay && context.inShownDay(note->id));
  // A note that is shown but not active gets an outline; the active look replaces it, so a row
  // never has both.
  row.outlined = !row.active && context.shownIds.contains(note->id);
  row.pinned = context.pinnedIds.contains(note->id);
  row.shared = context.isShared && context.isShared(note);
  // Asked only for shared notes, in step with spokenText, so the row and its spoken form agree.
  row.viewOnly = row.shared && context.viewOnly && context.viewOnly(note);
  if ((style == NoteRowStyle::row || style == NoteRowStyle::touch) && context.folderPathOf)
    row.folderPath = context.folderPathOf(note);
  row.focused = row.active && option.widget && option.widget->hasFocus();
  row.textScale = m_textScale;
  if (context.tagsOf) row.tags = context.tagsOf(note->id);
  QRectF box = rect;
  box.setLeft(box.left() + indent);
  paintNoteRow(*painter, box, row, ui);
}

namespace {

// A recap group's text: its label over its counts (each " · " lighter), and a chevron that
// points up while the group is open.
void paintRecapGroupText(QPainter &p, QRectF text, const RecapPeriodRow &group, const QString &label,
                         const UiTheme &ui) {
  constexpr double kChevron = 14;
  const QColor secondary = ui.textSecondary.toQColor();
  paintGlyph(p, group.open ? iconChevronUp() : iconChevronDown(),
             QRectF(text.right() - kChevron, text.center().y() - kChevron / 2, kChevron, kChevron), secondary);
  // Both text lines end 8 px before the chevron, so long labels are shortened instead of running
  // under it.
  text.setRight(text.right() - kChevron - 8);
  QFont title = p.font();
  title.setPixelSize(13);
  title.setWeight(group.open ? QFont::DemiBold : QFont::Medium);
  QFont counts = p.font();
  counts.setPixelSize(12);
  counts.setWeight(QFont::Normal);
  const double top = text.center().y() - (16 + 4 + 14) / 2.0;
  p.setFont(title);
  p.setPen(ui.text.toQColor());
  p.drawText(QRectF(text.left(), top, text.width(), 16), Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetricsF(title).elidedText(label, Qt::ElideRight, text.width()));
  p.setFont(counts);
  const QFontMetricsF metrics(counts);
  const QString line = recapGroupCounts(group.counts);
  // The line is shortened as a whole before it is split. Each piece is then drawn where the last
  // one ended, so "a · b" becomes two pieces with a lighter separator between them.
  const QString shown = metrics.elidedText(line, Qt::ElideRight, text.width());
  double x = text.left();
  const QRectF lineBox(text.left(), top + 20, text.width(), 14);
  const QStringList parts = shown.split(u" · "_s);
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      p.setPen(ui.separator.toQColor());
      p.drawText(QRectF(x, lineBox.top(), lineBox.right() - x, 14), Qt::AlignVCenter | Qt::AlignLeft, u" · "_s);
      x += metrics.horizontalAdvance(u" · "_s);
    }
    p.setPen(secondary);
    // Rounded widths can carry x past the right edge; the limit keeps the box from getting a
    // negative width.
    p.drawText(QRectF(x, lineBox.top(), std::max(0.0, lineBox.right() - x), 14), Qt::AlignVCenter | Qt::AlignLeft,
               parts[i]);
    x += metrics.horizontalAdvance(parts[i]);
  }
}

// A recap heading's title (a day's, or an "Earlier" caption), and beside its icon the dotted
// rule towards it.
void paintRecapHeadingText(QPainter &p, const QRectF &text, bool caption, const QString &label, const QRectF &icon,
                           const UiTheme &ui) {
  QFont font = p.font();
  font.setPixelSize(caption ? 12 : 13);
  font.setWeight(QFont::DemiBold);
  if (caption) font.setLetterSpacing(QFont::AbsoluteSpacing, 0.25);
  const QFontMetricsF metrics(font);
  // An empty icon rectangle means there is nothing at the end of the row, and then no dotted rule
  // is drawn either.
  const std::optional<QSizeF> trailing = icon.isEmpty() ? std::nullopt : std::optional(icon.size());
  // The layout works on a box that includes the heading inset, so the box starts that far left of
  // the text. It ends at the icon's right edge, or at the text's when there is no icon.
  const QRectF box(text.left() - kRecapHeadingInset, text.top(), icon.isEmpty() ? text.width() + kRecapHeadingInset
                                                                                : icon.right() - text.left() + kRecapHeadingInset,
                   text.height());
  const RecapHeadingLayout layout = RecapHeadingLayout::of(box, metrics.horizontalAdvance(label), trailing);
  p.setFont(font);
  p.setPen((caption ? (ui.isDark() ? ui.textMuted : ui.textSecondary) : ui.text).toQColor());
  // One spare pixel, both for the box and for shortening, keeps a label that just fits from being
  // cut by rounding.
  p.drawText(layout.title.adjusted(0, 0, 1, 0), Qt::AlignVCenter | Qt::AlignLeft,
             metrics.elidedText(label, Qt::ElideRight, layout.title.width() + 1));
  if (trailing && layout.rule.width() >= 1) {
    p.save();
    // The rule painter receives only a size and draws from the origin, so the origin is moved to
    // the rule's corner first.
    p.translate(layout.rule.topLeft());
    DottedRulePainter{ui.hairline}.paint(p, layout.rule.size());
    p.restore();
  }
}

}  // namespace

// Works from the back to the front: rail and dot, card fill, leading and trailing marks, then the
// label. Each mark narrows the text rectangle, so the label takes what is left and the order of
// the steps matters. Both early returns undo the save made at the top.
void SidebarNoteRowDelegate::paintHeading(QPainter *painter, const QStyleOptionViewItem &option,
                                          const SidebarNoteRowModel &model, const SidebarItem &item) const {
  const UiTheme &ui = currentUiTheme(option.widget);
  QRectF r(option.rect);
  const double indent = 16 + item.depth * 14;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool hovered = model.hoverKey() == item.key;
  const bool timeline = item.kind == SidebarItemKind::timelineHeading || item.kind == SidebarItemKind::timelineCard;
  if (timeline) {
    // The rail joins the headings' dots, from the first row's dot down.
    const double x = r.left() + 12;
    const auto first = std::find_if(model.items().cbegin(), model.items().cend(), [](const SidebarItem &i) {
      return i.kind == SidebarItemKind::timelineHeading || i.kind == SidebarItemKind::timelineCard;
    });
    // The first timeline row is recognised by address, so item must be a reference into
    // model.items(), as paint() passes it; a copy would never match, and the rail would start at
    // the row's top.
    const double top = first != model.items().cend() && &*first == &item ? recapRailFirstTop(m_textScale) : 0;
    painter->save();
    painter->translate(r.topLeft());
    RecapRailPainter{x - r.left(), top, ui.hairline}.paint(*painter, r.height());
    painter->restore();
    if (const std::optional<RecapPeriod> period = item.recapPeriod()) {
      const RecapKind kind = period->kind;
      // Only a year's dot uses the container colour, so the toolkit theme is built for that kind
      // alone.
      const Colour container =
          kind == RecapKind::year ? toToolkitTheme(currentUiThemePtr()).scheme.primaryContainer : Colour();
      paintRecapPeriodDot(*painter, QPointF(x, r.center().y()),
                          recapDotLook(kind, item.today, recapDotFill(ui), container, ui));
    }
  }
  QRectF text = r.adjusted(indent + (timeline ? 8 : 0), 0, -16, 0);
  if (item.kind == SidebarItemKind::timelineCard || item.kind == SidebarItemKind::hiddenRow ||
      item.kind == SidebarItemKind::shareHeading) {
    const QRectF card = r.adjusted(indent + (timeline ? 6 : -6), 4, -10, -4);
    painter->setPen(Qt::NoPen);
    // An open recap group has no fill, only the hover tint.
    const bool openGroup = item.kind == SidebarItemKind::timelineCard && item.recapOpen();
    painter->setBrush((openGroup ? ui.hoverTint() : hovered ? ui.fillHover : ui.fill).toQColor());
    const double radius = item.kind == SidebarItemKind::timelineCard ? 14 : 8;
    // Cards and hidden rows are always filled. A share heading and an open group stay bare until
    // the pointer is over them.
    if ((item.kind != SidebarItemKind::shareHeading && !openGroup) || hovered)
      painter->drawRoundedRect(card, radius, radius);
    // The same inset that recapMarkRect applies, which keeps the icon in line with the text area.
    text = card.adjusted(10, 0, -10, 0);
  }
  QString label = item.label;
  QString trailing;
  if (item.kind == SidebarItemKind::pinnedHeading) {
    paintGlyph(*painter, iconPin(), QRectF(text.left(), text.center().y() - 6.5, 13, 13), ui.textSecondary.toQColor());
    text.setLeft(text.left() + 18);
    if (item.viewAllPinned) {
      // "View all", the count and a chevron, emphasised while the pointer is on the link.
      const QRectF link = viewAllLinkRect(r, *item.viewAllPinned, m_textScale);
      // Being over the heading is not enough: hoverOnLink() must also be true for the link to take
      // the stronger colour.
      const QColor colour = (hovered && model.hoverOnLink() ? ui.text : ui.textSecondary).toQColor();
      const QFont linkFont = linkFontOf();
      const double textWidth = QFontMetricsF(linkFont).horizontalAdvance(u"View all"_s);
      painter->setFont(linkFont);
      painter->setPen(colour);
      painter->drawText(QRectF(link.left(), link.top(), textWidth + 1, link.height()), Qt::AlignVCenter | Qt::AlignLeft,
                        u"View all"_s);
      // Must match the clamp in viewAllLinkRect, or the pill would not fit the room reserved for
      // it.
      const double scale = std::clamp(m_textScale, 1.0, 1.4);
      const QSizeF pill = CountPill::pillSize(*item.viewAllPinned, false, scale);
      CountPill::paintPill(*painter, QRectF(QPointF(link.left() + textWidth + 6, link.center().y() - pill.height() / 2), pill),
                           *item.viewAllPinned, false, scale, ui);
      paintGlyph(*painter, iconChevronRight(),
                 QRectF(link.right() - kLinkChevron, link.center().y() - kLinkChevron / 2, kLinkChevron, kLinkChevron), colour);
      // The heading's own label stops 8 px before the link.
      text.setRight(link.left() - 8);
    }
  }
  const QRectF mark = recapMarkRect(r, item);
  if (!mark.isEmpty()) {
    // A folded group's fill is behind its icon, the list's background behind the others'.
    const bool filled = item.kind == SidebarItemKind::timelineCard && !item.recapOpen();
    // The icon needs the colour actually behind it, so this choice follows the brush used for the
    // card above, hover included.
    const QColor backdrop = (filled ? (hovered ? ui.fillHover : ui.fill) : ui.background).toQColor();
    paintRecapStageIcon(*painter, mark, item.entry->stage, item.entry->fraction, ui, backdrop);
    // The icon's round pressable area, tinted while the pointer is over it.
    if (hovered && model.hoverOnLink()) {
      painter->setPen(Qt::NoPen);
      painter->setBrush(ui.hoverTint().toQColor());
      painter->drawEllipse(mark);
    }
  }
  if (item.kind == SidebarItemKind::timelineHeading && item.entry) {
    paintRecapHeadingText(*painter, text, std::holds_alternative<RecapHeaderRow>(item.entry->row), label, mark, ui);
    // This branch draws its own title, and the restore is needed because it leaves before the one
    // at the end.
    painter->restore();
    return;
  }
  // Reached only by rows that are not finished headings; the label or group text then ends 6 px
  // before the icon.
  if (!mark.isEmpty()) text.setRight(mark.left() - 6);
  if (const RecapPeriodRow *group = item.kind == SidebarItemKind::timelineCard ? item.recapGroup() : nullptr) {
    paintRecapGroupText(*painter, text, *group, label, ui);
    painter->restore();
    return;
  }
  if (item.kind == SidebarItemKind::shareHeading && item.share) {
    const ShareHeadingLook look = shareHeadingLook(*item.share);
    if (look.chevron) trailing = u"\u203A"_s;
    // The leading mark, then the faces of the group's people, overlapping.
    constexpr double kFace = 22;
    double x = text.left();
    const double cy = text.center().y();
    // One slot serves both marks, and the warning wins when both are set. The slot is 18 px wide
    // plus a gap of 4.
    if (look.warning || look.peopleGlyph) {
      painter->setFont(m_headingFont);
      painter->setPen((look.warning ? ui.dangerColour() : ui.textFaint).toQColor());
      painter->drawText(QRectF(x, text.top(), 18, text.height()), Qt::AlignCenter,
                        look.warning ? u"\u26A0"_s : u"\U0001F465"_s);
      x += 22;
    }
    const QColor ring = ui.surface.toQColor();
    // With three faces and an overflow of 2 the loop runs from 3 down to 0: the "+2" circle is
    // painted first, at the back, and face 0 last. Places are 0.72 of 22 px apart, so each face
    // covers part of the next.
    for (int i = look.shownFaces + (look.overflow > 0 ? 1 : 0) - 1; i >= 0; --i) {
      // The first face lies on top: drawn last.
      const QRectF box(x + i * 0.72 * kFace, cy - kFace / 2, kFace, kFace);
      if (i == look.shownFaces) {
        paintOverflowCountCircle(*painter, box, u"+"_s + QString::number(look.overflow), ring, ui.fill.toQColor(),
                                 ui.textSecondary.toQColor());
        continue;
      }
      const ShareHeadingFace &face = look.faces[i];
      AvatarLook avatar;
      avatar.name = face.name;
      avatar.picture = face.image;
      // A person with a palette colour gets a 2 px ring in it; others get a thinner ring in the
      // surface colour, which separates overlapping faces.
      if (face.paletteIndex) {
        avatar.ringColour = personPaletteColour(*face.paletteIndex, ui.isDark());
        avatar.ringWidth = 2;
      } else {
        avatar.ringColour = ring;
        avatar.ringWidth = 1.5;
      }
      // Invited people are drawn faded. Full opacity is set again straight after, or the next
      // faces and the label would fade too.
      painter->setOpacity(face.invited ? 0.55 : 1.0);
      paintAvatarImage(*painter, box, avatar, ui);
      painter->setOpacity(1.0);
    }
    const int places = look.shownFaces + (look.overflow > 0 ? 1 : 0);
    // Four places take 3 × 15.84 + 22 = 69.52 px, and 8 more separate them from the label. With no
    // places the text starts directly after the mark, if there is one.
    if (places > 0) x += (places - 1) * 0.72 * kFace + kFace + 8;
    text.setLeft(x);
  }
  painter->setFont(m_headingFont);
  if (!trailing.isEmpty()) {
    painter->setPen(ui.textFaint.toQColor());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignRight, trailing);
    // Keeps the label clear of the trailing sign by the sign's width plus 8 px.
    text.setRight(text.right() - QFontMetricsF(m_headingFont).horizontalAdvance(trailing) - 8);
  }
  painter->setPen((item.kind == SidebarItemKind::groupHeading || item.kind == SidebarItemKind::pinnedHeading
                       ? ui.textSecondary
                       : ui.text)
                      .toQColor());
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetricsF(m_headingFont).elidedText(label, Qt::ElideRight, text.width()));
  painter->restore();
}

// Gives a text only over a note row's checklist ring, and nullopt for all other places, which
// tells helpEvent to use the default handling.
std::optional<QString> SidebarNoteRowDelegate::toolTipAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                         QPoint pos) const {
  const auto *model = qobject_cast<const SidebarNoteRowModel *>(index.model());
  if (!model || index.row() >= model->items().size()) return std::nullopt;
  const SidebarItem &item = model->items()[index.row()];
  if (item.kind != SidebarItemKind::row) return std::nullopt;
  const std::optional<Note> note = model->noteById(item.noteIds.value(0));
  if (!note) return std::nullopt;
  const SidebarRowTexts &t = model->textsOf(*note, NoteRowStyle::row, item.showTime);
  NoteRowPaint row(*note);
  row.summary = t.summary;
  row.rowText = t.rowText;
  QRectF box(option.rect);
  // The same indent that paint() hands to paintNote, so the ring is looked for where it was drawn.
  box.setLeft(box.left() + item.depth * 14);
  const std::optional<QRectF> ring = rowRingArea(box, row);
  // The target is 3 px wider on each side than the ring, which makes it easier to hit. A row
  // without a ring has no area and so no tip.
  if (!ring || !ring->adjusted(-3, 0, 3, 0).contains(QPointF(pos))) return std::nullopt;
  return checklistProgressText(t.summary.doneCount, t.summary.checklistCount);
}

bool SidebarNoteRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) {
  if (event && event->type() == QEvent::ToolTip) {
    if (const std::optional<QString> tip = toolTipAt(option, index, event->pos())) {
      QToolTip::showText(event->globalPos(), *tip, view);
      return true;
    }
  }
  // Other help events, and tooltips away from the ring, go to the base class.
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Replaces the default item painting completely, so selection and hover looks come from the
// model's context and not from the view's option state.
void SidebarNoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
  const auto *model = qobject_cast<const SidebarNoteRowModel *>(index.model());
  if (!model || index.row() >= model->items().size()) return;
  const SidebarItem &item = model->items()[index.row()];
  switch (item.kind) {
    case SidebarItemKind::row:
      // The block goes first because the note is drawn on top of it. It keeps 8 px free at the
      // sides and starts at the row's indent.
      paintRowBlockPart(*painter, currentUiTheme(option.widget),
                        QRectF(option.rect).adjusted(8 + item.depth * 14, 0, -8, 0), item, model->dividerAbove(index.row()));
      // If the note cannot be found, the block is still painted, so its outline has no hole.
      if (const std::optional<Note> note = model->noteById(item.noteIds.value(0)))
        paintNote(painter, option, *model, *note, QRectF(option.rect), NoteRowStyle::row, item.showTime,
                  item.depth * 14);
      return;
    case SidebarItemKind::pinnedRow:
    case SidebarItemKind::cardPair: {
      const QList<QRectF> cards = model->cardRects(item, QRectF(option.rect));
      for (qsizetype i = 0; i < cards.size(); ++i) {
        // Rectangle i belongs to note i. A missing note leaves its place empty and the other cards
        // do not move.
        if (const std::optional<Note> note = model->noteById(item.noteIds[i]))
          paintNote(painter, option, *model, *note, cards[i], item.style, false, 0);
      }
      return;
    }
    // All remaining kinds are headings or single-line rows, and paintHeading tells them apart.
    default:
      paintHeading(painter, option, *model, item);
  }
}

}  // namespace tuvo
