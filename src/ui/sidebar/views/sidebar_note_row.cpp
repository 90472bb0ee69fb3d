#include "ui/sidebar/views/sidebar_note_row.h"

#include "model/note_search.h"
#include "ui/sidebar/views/note_row_painter.h"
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
    c.texts.snippet = snippet;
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
  const bool selectionMode = context.selectionActive || !context.selection.isEmpty();
  NoteRowPaint row(note);
  row.summary = t.summary;
  row.rowText = t.rowText;
  row.previewOverride = t.snippet;
  row.active = index.data(SidebarNoteRowModel::ActiveRole).toBool() && !selectionMode;
  if (selectionMode) row.checkbox = context.selection.contains(note->id);
  row.hovered = option.state.testFlag(QStyle::State_MouseOver);
  row.outlined = !row.active && context.shownIds.contains(note->id);
  row.pinned = context.pinnedIds.contains(note->id);
  row.shared = context.isShared && context.isShared(note);
  row.focused = option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
  if (context.tagsOf) row.tags = context.tagsOf(note->id);
  paintNoteRow(*painter, QRectF(option.rect), row, ui);
}

}  // namespace tuvo
