#include "ui/sidebar/views/sidebar_note_row.h"

#include "model/note_search.h"
#include "ui/kit/views/done_progress_ring.h"
#include "ui/kit/views/glyph_icon.h"
#include "ui/theme/font_library.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QDateTime inZone(const SidebarRowContext &context, Instant at) {
  return context.inTimeZone ? context.inTimeZone(at) : at.toDateTime();
}

QFont fontOf(double size, int weight, bool tabular = false) {
  TextStyleOptions options;
  options.tabularFigures(tabular);
  return FontLibrary::fontFor(makeTextStyle(Colour::black(), std::nullopt, size, weight, options));
}

}  // namespace

SidebarNoteRowModel::SidebarNoteRowModel(QObject *parent) : QAbstractListModel(parent) {}

void SidebarNoteRowModel::setNotes(const QList<Note> &notes, SidebarRowContext context) {
  const QString day = inZone(context, context.now).date().toString(Qt::ISODate);
  if (day != m_cacheDay) {
    m_cache.clear();
    m_cacheDay = day;
  }
  bool sameRows = notes.size() == m_notes.size();
  for (qsizetype i = 0; sameRows && i < notes.size(); ++i) sameRows = notes[i]->id == m_notes[i]->id;
  if (!sameRows) beginResetModel();
  m_notes = notes;
  m_context = std::move(context);
  if (!sameRows) {
    m_rows.clear();
    m_rows.reserve(m_notes.size());
    for (qsizetype i = 0; i < m_notes.size(); ++i) m_rows.insert(m_notes[i]->id, int(i));
    // Notes that left the list leave the cache with it.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
      it = m_rows.contains(it.key()) ? std::next(it) : m_cache.erase(it);
    }
    QSet<QString> listed;
    listed.reserve(m_notes.size());
    for (const Note &n : m_notes) listed.insert(n->id);
    m_summaries.retainOnly(listed);
    endResetModel();
  } else if (!m_notes.isEmpty()) {
    emit dataChanged(index(0), index(int(m_notes.size()) - 1));
  }
}

int SidebarNoteRowModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : int(m_notes.size());
}

const SidebarRowTexts &SidebarNoteRowModel::texts(int row) const {
  const Note &note = m_notes[row];
  auto it = m_cache.find(note->id);
  const bool fresh = it != m_cache.end() && it->note.isSameObject(note) && it->query == m_context.query &&
                     it->calculator == m_context.calculator;
  if (!fresh) {
    Cached c{note, m_context.query, m_context.calculator, {}};
    c.texts.title = note.displayTitle();
    c.texts.summary = m_summaries.summaryOf(note, m_context.calculator);
    std::optional<QString> snippet;
    if (!m_context.query.trimmed().isEmpty()) snippet = searchSnippet(note, m_context.query);
    c.texts.preview = notePreviewText(note, c.texts.summary, snippet);
    it = m_cache.insert(note->id, std::move(c));
  }
  // The date text moves with the clock; it is cheap beside the summary.
  StyledRowTextInputs in;
  in.style = NoteRowStyle::row;
  in.nowInstant = m_context.now;
  in.now = inZone(m_context, m_context.now);
  in.updatedAt = inZone(m_context, note->updatedAt);
  if (m_context.noteDay) {
    const std::optional<QDate> placed = m_context.noteDay(note->id);
    if (placed && *placed > in.now.date()) in.placedLaterDay = placed;
  }
  if (m_context.peopleOf) in.people = m_context.peopleOf(note);
  it->texts.rowText = styledRowTexts(note, in).rowText;
  return it->texts;
}

QVariant SidebarNoteRowModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= int(m_notes.size())) return {};
  const Note &note = m_notes[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return texts(index.row()).title;
    case Qt::AccessibleTextRole: {
      const SidebarRowTexts &t = texts(index.row());
      QStringList parts{t.title};
      if (m_context.pinnedIds.contains(note->id)) parts << u"Pinned"_s;
      parts << t.rowText;
      if (!t.preview.text.isEmpty()) parts << t.preview.text;
      return parts.join(u", "_s);
    }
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

SidebarNoteRowDelegate::SidebarNoteRowDelegate(QObject *parent, SidebarRowStyle style)
    : QStyledItemDelegate(parent),
      m_style(style),
      m_titleFont(fontOf(style.titleSize, 500)),
      m_metaFont(fontOf(style.metaSize, 400, true)),
      m_previewFont(fontOf(style.previewSize, 400)) {}

QSize SidebarNoteRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
  return {option.rect.width() > 0 ? option.rect.width() : 200, m_style.height};
}

void SidebarNoteRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
  const auto *model = qobject_cast<const SidebarNoteRowModel *>(index.model());
  if (!model) return;
  const UiTheme &ui = currentUiTheme(option.widget);
  const SidebarRowTexts &t = model->texts(index.row());
  const Note &note = model->notes()[index.row()];
  const SidebarRowContext &context = model->context();
  const bool selectionMode = !context.selection.isEmpty();
  const bool active = index.data(SidebarNoteRowModel::ActiveRole).toBool() && !selectionMode;
  const bool selected = selectionMode && context.selection.contains(note->id);
  const bool highlighted = active || selected;
  const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
  const bool outlined = !active && context.shownIds.contains(note->id);
  const bool pinned = context.pinnedIds.contains(note->id);
  const bool shared = context.isShared && context.isShared(note);

  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(option.rect).adjusted(m_style.marginX, 1, -m_style.marginX, -1);
  QPainterPath shape;
  shape.addRoundedRect(box, m_style.radius, m_style.radius);
  if (highlighted) painter->fillPath(shape, ui.fillSelected.toQColor());
  else if (hovered) painter->fillPath(shape, ui.rowHoverTint().toQColor());
  if (outlined) {
    painter->setPen(QPen(ui.dimAccent().toQColor(), 1));
    painter->drawPath(shape);
  }
  if (option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus() && !highlighted) {
    painter->setPen(QPen(ui.focusOutline.toQColor(), 1));
    painter->drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius, m_style.radius);
  }

  const QRectF inner = box.adjusted(m_style.paddingX, 0, -m_style.paddingX, 0);
  const QFont &titleFont = m_titleFont;
  const QFont &metaFont = m_metaFont;
  const QFont &previewFont = m_previewFont;
  const QFontMetricsF titleMetrics(titleFont);
  const QFontMetricsF metaMetrics(metaFont);
  const QFontMetricsF previewMetrics(previewFont);
  const double titleHeight = titleMetrics.height();
  const double previewHeight = previewMetrics.height();
  const double top = box.top() + (box.height() - titleHeight - m_style.lineGap - previewHeight) / 2.0;
  const QColor muted = ui.textMuted.toQColor();

  // First line, from the right: date, pinned mark, checklist ring; the title takes the rest.
  double right = inner.right();
  const double metaWidth = metaMetrics.horizontalAdvance(t.rowText);
  painter->setFont(metaFont);
  painter->setPen(muted);
  const QRectF titleLine(inner.left(), top, inner.width(), titleHeight);
  painter->drawText(QRectF(right - metaWidth, top, metaWidth, titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                    t.rowText);
  right -= metaWidth + (t.rowText.isEmpty() ? 0 : 6);
  if (pinned) {
    const QRectF pin(right - m_style.glyphSize, titleLine.center().y() - m_style.glyphSize / 2.0, m_style.glyphSize,
                     m_style.glyphSize);
    paintGlyph(*painter, iconPin(), pin, ui.accent.toQColor());
    right -= m_style.glyphSize + 5;
  }
  if (t.summary.checklistCount > 0) {
    const QRectF ring(right - m_style.ringSize, titleLine.center().y() - m_style.ringSize / 2.0, m_style.ringSize,
                      m_style.ringSize);
    const bool done = t.summary.doneCount >= t.summary.checklistCount;
    paintSmallRing(*painter, ring, double(t.summary.doneCount) / t.summary.checklistCount, ui.progressTrack.toQColor(),
                   (done ? ui.textSecondary : ui.textMuted).toQColor());
    right -= m_style.ringSize + 6;
  }
  painter->setFont(titleFont);
  painter->setPen((highlighted ? ui.textSelected : ui.text).toQColor());
  const double titleWidth = std::max(0.0, right - inner.left());
  painter->drawText(QRectF(inner.left(), top, titleWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    titleMetrics.elidedText(t.title, Qt::ElideRight, titleWidth));

  // Second line: media glyphs while hovered or active, the people glyph when shared, the preview.
  double left = inner.left();
  const double lineTop = top + titleHeight + m_style.lineGap;
  const auto glyph = [&](const IconGlyph &g) {
    paintGlyph(*painter, g, QRectF(left, lineTop + (previewHeight - m_style.glyphSize) / 2.0, m_style.glyphSize,
                                   m_style.glyphSize),
               muted);
    left += m_style.glyphSize + 4;
  };
  if (hovered || active) {
    if (t.summary.attachmentKinds.contains(NoteMedia::voice)) glyph(iconMic());
    if (t.summary.attachmentKinds.contains(NoteMedia::video)) glyph(iconVideo());
    if (t.summary.attachmentKinds.contains(NoteMedia::image)) glyph(iconImage());
  }
  if (shared) glyph(iconUsers());
  if (left > inner.left()) left += 2;
  painter->setFont(previewFont);
  painter->setPen((t.preview.muted ? ui.textMuted : ui.textSecondary).toQColor());
  const double previewWidth = std::max(0.0, inner.right() - left);
  painter->drawText(QRectF(left, lineTop, previewWidth, previewHeight), Qt::AlignLeft | Qt::AlignVCenter,
                    previewMetrics.elidedText(t.preview.text, Qt::ElideRight, previewWidth));
  painter->restore();
}

}  // namespace tuvo
