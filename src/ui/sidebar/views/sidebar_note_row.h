#pragma once

#include "model/note.h"
#include "ui/sidebar/note_row_texts.h"
#include "ui/sidebar/note_summary_cache.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/tag_chips.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QPainter;

namespace tuvo {

class UiTheme;

// What every row of one build of the list shares.
struct SidebarRowContext {
  QSet<QString> pinnedIds;
  QString activeNoteId;
  QSet<QString> shownIds;   // in the active tab's panes: outlined
  QSet<QString> selection;
  bool selectionActive = false;  // selection mode, also with nothing picked yet
  QString query;            // the rows show a snippet around its match
  Instant now;
  std::function<QDateTime(Instant)> inTimeZone;  // UTC when none
  // The day a note is placed on in the day view; none: not placed.
  std::function<std::optional<QDate>(const QString &noteId)> noteDay;
  PreviewCalculatorRef calculator;  // a new object re-summarises every note
  // Who is in a shared note right now; none: nobody anywhere.
  std::function<QList<RowPerson>(const Note &)> peopleOf;
  // The note's tags as dots; none: no tags scope.
  std::function<QList<NoteTagView>(const QString &noteId)> tagsOf;
  // The spaces whose notes show the people glyph; none: sharing is not available. Only
  // shared notes name the people in them.
  std::function<bool(const Note &)> isShared;
  // Shared notes the person may not edit; none: every note can be edited.
  std::function<bool(const Note &)> viewOnly;
  // The notes of the day whose tabs the editor shows: drawn as if hovered. None: no day.
  std::function<bool(const QString &noteId)> inShownDay;
  // The folders that hold a note the list may file, joined (row and touch styles); none:
  // no paths.
  std::function<std::optional<QString>(const Note &)> folderPathOf;
  // The notes a running drag carries: drawn faint until it ends.
  QSet<QString> draggedIds;
};

// The rows and cards of dragged notes are drawn this faint while the drag runs.
inline constexpr double kDraggedNoteOpacity = 0.45;
// How opaque a note's row or card is drawn: faint while a drag carries the note.
[[nodiscard]] double noteRowOpacity(const SidebarRowContext &context, const QString &noteId);

// Everything a row draws, computed when the row is first painted.
struct SidebarRowTexts {
  QString title;
  QString rowText;
  std::optional<QString> shortRowText;  // cards
  NotePreview preview;
  std::optional<QString> snippet;  // around the query's match
  NoteSummary summary;
};

// The list's items (headings, rows, card lines, timeline entries) over the notes of one
// build. Summaries are made when a note is first drawn and kept per note object, so a rebuild
// re-summarises only the notes that changed. Hover is kept by key, so it survives rebuilds.
class SidebarNoteRowModel final : public QAbstractListModel {
  Q_OBJECT

public:
  enum Role { NoteIdRole = Qt::UserRole + 1, ActiveRole, OpenRole, PinnedRole, SelectedRole, KindRole, KeyRole };

  explicit SidebarNoteRowModel(QObject *parent = nullptr);

  // One plain row per note.
  void setNotes(const QList<Note> &notes, SidebarRowContext context);
  // Resets only when the items' keys differ; otherwise the items are repainted, and laid out
  // again only when a row's height may have changed.
  void setItems(const QList<Note> &notes, QList<SidebarItem> items, SidebarRowContext context);

  [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
  [[nodiscard]] const QList<Note> &notes() const { return m_notes; }
  [[nodiscard]] const QList<SidebarItem> &items() const { return m_items; }
  [[nodiscard]] const SidebarRowContext &context() const { return m_context; }
  // The item that draws the note, or -1.
  [[nodiscard]] int rowOf(const QString &noteId) const { return m_rows.value(noteId, -1); }
  [[nodiscard]] int rowOfKey(const QString &key) const;
  [[nodiscard]] std::optional<Note> noteById(const QString &noteId) const;
  // The texts of the note of a row item; empty for the other items.
  [[nodiscard]] const SidebarRowTexts &texts(int row) const;
  [[nodiscard]] const SidebarRowTexts &textsOf(const Note &note, NoteRowStyle style = NoteRowStyle::row,
                                               bool showTime = false) const;
  // What assistive technology says for a note's row or card.
  [[nodiscard]] QString spokenText(const Note &note, bool showTime = false) const;
  // Summaries computed so far (the cache's size), for tests of laziness.
  [[nodiscard]] qsizetype summarisedCount() const { return m_cache.size(); }
  [[nodiscard]] const NoteSummaryCache &summaries() const { return m_summaries; }

  // The note under a point of an item's rectangle; empty over headings and gaps.
  [[nodiscard]] QString noteIdAt(int row, const QRect &itemRect, QPoint pos, double textScale = 1) const;
  // The rectangle of each note of a card item, in item coordinates.
  [[nodiscard]] QList<QRectF> cardRects(const SidebarItem &item, const QRectF &itemRect) const;

  // onLink: the pointer is over the item's link (the pinned heading's "View all") or its recap
  // icon.
  void setHover(const QString &key, const QString &noteId, bool onLink = false);
  [[nodiscard]] const QString &hoverKey() const { return m_hoverKey; }
  [[nodiscard]] bool hoverOnLink() const { return m_hoverLink; }
  // Whether a row of a block draws the hairline above it: never the block's first row, and
  // not next to the active note, whose fill already sets it apart.
  [[nodiscard]] bool dividerAbove(int row) const;
  [[nodiscard]] const QString &hoverNoteId() const { return m_hoverNote; }

signals:
  // Rows from first to last look different at the same height: a list view repaints them
  // without laying out every row again, which a change of the data would make it do.
  void repaintRows(int first, int last);

private:
  struct Cached {
    Note note;
    QString query;
    PreviewCalculatorRef calculator;
    SidebarRowTexts texts;
  };

  QList<Note> m_notes;
  QHash<QString, qsizetype> m_noteAt;
  QList<SidebarItem> m_items;
  QHash<QString, int> m_rows;
  QHash<QString, int> m_keyRows;
  SidebarRowContext m_context;
  mutable QHash<QString, Cached> m_cache;
  mutable NoteSummaryCache m_summaries;
  mutable QString m_cacheDay;  // the row texts name days: a new day makes them stale
  QString m_hoverKey;
  QString m_hoverNote;
  bool m_hoverLink = false;
};

// A timeline heading's or period card's recap mark inside the item; empty without a recap.
[[nodiscard]] QRectF recapMarkRect(const QRectF &itemRect, const SidebarItem &item);

// Where the pinned heading's "View all" link lies inside the heading item.
[[nodiscard]] QRectF viewAllLinkRect(const QRectF &itemRect, int count, double textScale = 1);

struct SidebarRowStyle {
  int height = 56;
  int marginX = 8;      // between the sidebar's edge and the row's fill
  int paddingX = 12;
  int radius = 10;
  int lineGap = 3;
  double titleSize = 13.5;
  double metaSize = 11.5;
  double previewSize = 12.5;
  int glyphSize = 13;
  int ringSize = 12;
};

// The list's `row` style: each row through the row painter.
class SidebarNoteRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT

public:
  explicit SidebarNoteRowDelegate(QObject *parent = nullptr, SidebarRowStyle style = {});

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void setTextScale(double scale) { m_textScale = scale; }
  // The tooltip at a point of an item: a row's checklist ring names its progress ("2 of 5 done").
  [[nodiscard]] std::optional<QString> toolTipAt(const QStyleOptionViewItem &option, const QModelIndex &index,
                                                 QPoint pos) const;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

private:
  void paintNote(QPainter *painter, const QStyleOptionViewItem &option, const SidebarNoteRowModel &model,
                 const Note &note, const QRectF &rect, NoteRowStyle style, bool showTime, int indent) const;
  void paintHeading(QPainter *painter, const QStyleOptionViewItem &option, const SidebarNoteRowModel &model,
                    const SidebarItem &item) const;

  double m_textScale = 1;
  SidebarRowStyle m_style;
  QFont m_titleFont;
  QFont m_metaFont;
  QFont m_previewFont;
  QFont m_headingFont;
};

}  // namespace tuvo
