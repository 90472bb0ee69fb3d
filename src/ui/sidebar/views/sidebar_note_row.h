#pragma once

#include "model/note.h"
#include "ui/sidebar/note_row_texts.h"
#include "ui/sidebar/note_summary_cache.h"
#include "ui/sidebar/tag_chips.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace tuvo {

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
  // The spaces whose notes show the people glyph; none: sharing is not available.
  std::function<bool(const Note &)> isShared;
};

// Everything a row draws, computed when the row is first painted.
struct SidebarRowTexts {
  QString title;
  QString rowText;
  NotePreview preview;
  std::optional<QString> snippet;  // around the query's match
  NoteSummary summary;
};

// The notes of the list as rows. Summaries are made when a row is first drawn and kept per
// note object, so a rebuild re-summarises only the notes that changed.
class SidebarNoteRowModel final : public QAbstractListModel {
  Q_OBJECT

public:
  enum Role { NoteIdRole = Qt::UserRole + 1, ActiveRole, OpenRole, PinnedRole, SelectedRole };

  explicit SidebarNoteRowModel(QObject *parent = nullptr);

  // Resets only when the rows themselves differ; otherwise the rows are repainted.
  void setNotes(const QList<Note> &notes, SidebarRowContext context);

  [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
  [[nodiscard]] const QList<Note> &notes() const { return m_notes; }
  [[nodiscard]] const SidebarRowContext &context() const { return m_context; }
  [[nodiscard]] int rowOf(const QString &noteId) const { return m_rows.value(noteId, -1); }
  [[nodiscard]] const SidebarRowTexts &texts(int row) const;
  // Summaries computed so far (the cache's size), for tests of laziness.
  [[nodiscard]] qsizetype summarisedCount() const { return m_cache.size(); }
  [[nodiscard]] const NoteSummaryCache &summaries() const { return m_summaries; }

private:
  struct Cached {
    Note note;
    QString query;
    PreviewCalculatorRef calculator;
    SidebarRowTexts texts;
  };

  QList<Note> m_notes;
  QHash<QString, int> m_rows;
  SidebarRowContext m_context;
  mutable QHash<QString, Cached> m_cache;
  mutable NoteSummaryCache m_summaries;
  mutable QString m_cacheDay;  // the row texts name days: a new day makes them stale
};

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

private:
  SidebarRowStyle m_style;
  QFont m_titleFont;
  QFont m_metaFont;
  QFont m_previewFont;
};

}  // namespace tuvo
