#pragma once

#include "ai/recaps/recap_actions.h"
#include "ai/recaps/recap_rows.h"
#include "ai/recaps/recap_schedule.h"
#include "ai/recaps/recap_story.h"
#include "model/note.h"
#include "settings/settings_enums.h"
#include "ui/sidebar/note_row_texts.h"
#include "ui/sidebar/recap_timeline.h"
#include "ui/sidebar/sidebar_sharing.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tuvo {

class RecapStore;

// The actions on picked notes, in the order menus offer them.
enum class PickedAction { openTabs, pin, unpin, hide, unhide, archive, restore, putBack, deleteNotes, deleteNow };

// One group of the notes that are neither pinned nor in a shared group.
struct NoteGroup {
  std::optional<QDate> day;  // date groups only
  QString label;
  QList<Note> notes;
};

// The recap timeline's input; handed in only where the timeline applies.
struct SidebarTimelineInput {
  std::shared_ptr<const RecapPeriodSchedule> schedule;
  RecapExpansion *fold = nullptr;  // the unfolded periods; may be none in tests of one build
  RecapStore *store = nullptr;          // what the recap sheet reads and makes; none: header only
  RecapActions actions = {};
  // A period's recap icon from its state in the schedule; none: the rows have no icons.
  std::function<RecapRowIcon(const RecapPeriod &, const RecapState &)> iconOf = {};
  // A made recap's story, which the recap sheet offers to watch.
  std::function<std::optional<RecapStory>(const RecapPeriod &)> storyFor = {};
  std::function<void(const RecapPeriod &)> openStory = {};
};

// Everything the sidebar derives from: the notes, the view and which callbacks exist.
struct SidebarModelInputs {
  QList<Note> notes;  // filtered and ordered by the workspace
  QSet<QString> pinnedIds;
  QString activeNoteId;
  QString query;
  bool showingArchive = false;
  bool showingHidden = false;
  bool showingTrash = false;
  bool pinnedOnly = false;
  NotesGrouping grouping = NotesGrouping::byDate;
  bool sharedTab = false;  // SidebarTab shared
  bool drawingsSpace = false;
  QSet<QString> idsInTabs;
  bool askBeforeDeleting = false;
  QDate today;
  std::function<QDateTime(Instant)> inTimeZone;  // UTC when none
  std::function<std::optional<QDate>(const QString &noteId)> noteDay;
  std::function<std::optional<QString>(const QString &noteId)> tagOf;  // the first tag's name
  double width = 344;
  double textScale = 1;
  const SidebarSharing *sharing = nullptr;
  // The user ids of the people in a note right now.
  std::function<QStringList(const QString &noteId)> presentUserIds;
  QSet<QString> selection;
  bool selectionActive = false;
  bool foldersPresent = false;  // folder mode exists: notes may be filed
  bool folderMode = false;
  std::optional<SidebarTimelineInput> timeline;
  // Which callbacks exist; an absent one removes its actions.
  bool hasOpenInNewTab = false;
  bool hasOpenToTheSide = false;
  bool hasTogglePinned = false;
  bool hasShowSharingSettings = false;
};

// The shared-group heading's inputs.
struct ShareHeadingInputs {
  std::optional<ShareGroup> group;
  QString title;
  QSet<QString> presentIds;
  bool safetyCodeChanged = false;
  std::optional<QString> tapEmail;  // press opens the sharing settings of this person
  QString key;
};

enum class SidebarItemKind {
  pinnedHeading,
  pinnedRow,    // cards in a line
  groupHeading,
  shareHeading,
  row,          // one note
  cardPair,     // grid mode: two cards side by side
  timelineHeading,
  timelineCard,
  hiddenRow,    // Hidden Notes' closing line
};

// A timeline item: the schedule's row (a day's notes only those the list shows), and the
// recap icon at its end when it has one.
struct SidebarRecapEntry {
  RecapScheduleRow row;
  bool icon = false;
  RecapStage stage = RecapStage::ready;
  double fraction = 0;
  QString iconLabel = {};  // as screen readers hear it
};

// One item of the flat list; only the items that scroll into view are drawn.
struct SidebarItem {
  SidebarItemKind kind = SidebarItemKind::row;
  QString key;  // stable across builds; empty for a plain row, see viewKey()
  QString label;
  QVarLengthArray<QString, 2> noteIds;
  NoteRowStyle style = NoteRowStyle::row;
  bool showTime = false;
  int depth = 0;
  bool firstInBlock = false;
  bool lastInBlock = false;
  int columns = 1;                     // a pinned row's cards to a line
  std::optional<int> viewAllPinned;    // the pinned heading's "View all" count
  QString groupKey;                    // a share heading's group
  std::optional<SidebarRecapEntry> entry;  // timeline items
  bool today = false;                  // a timeline day that is today
  std::shared_ptr<const ShareHeadingInputs> share;  // a share heading's inputs

  // A timeline item's period (none for "Earlier years" and every other item), and whether
  // it is a group that stands open.
  [[nodiscard]] std::optional<RecapPeriod> recapPeriod() const {
    return entry ? recapRowPeriod(entry->row) : std::nullopt;
  }
  [[nodiscard]] const RecapPeriodRow *recapGroup() const {
    return entry ? std::get_if<RecapPeriodRow>(&entry->row) : nullptr;
  }
  [[nodiscard]] bool recapOpen() const { return recapGroup() && recapGroup()->open; }

  // What hover and scroll are kept by: "note-" and the id for a plain row.
  [[nodiscard]] QString viewKey() const {
    return key.isEmpty() && !noteIds.isEmpty() ? QStringLiteral("note-") + noteIds.first() : key;
  }
};

// What a row offers for its note.
struct SidebarRowActions {
  bool teamNonOwner = false;
  bool isShared = false;
  bool viewOnly = false;
  bool fileable = false;
  bool share = false;
  bool archive = false;
  bool restore = false;
  bool putBack = false;
  bool hide = false;
  bool unhide = false;
  bool deleteNote = false;
  bool togglePinned = false;
  bool openToTheSide = false;
  bool openInNewTab = false;
  QString deleteLabel;
};

struct SidebarDragData {
  QString noteId;
  QString label;
  QStringList ids;  // empty: the note alone
  QStringList fileableIds;
};

// A key's action: a picked action on notes, or the single-note action on one note.
struct SidebarKeyAction {
  PickedAction action = PickedAction::archive;
  QStringList ids;
  bool single = false;  // outside selection mode: the row action on the active note
};

// Whether a note can be filed into folders: the person's own notes that are not drawings,
// outside the collection views, while the workspace keeps folders.
[[nodiscard]] bool noteFileable(const Note &n, bool foldersPresent, bool collectionShown,
                                const SidebarSharing *sharing);

// The headless sidebar: sections, groups, the flat item list, visible order, row actions,
// picked actions, drag data and keys, derived anew from the inputs on each build.
class SidebarModel {
public:
  explicit SidebarModel(SidebarModelInputs in);

  [[nodiscard]] const SidebarModelInputs &inputs() const { return m_in; }
  [[nodiscard]] const QList<SidebarItem> &items() const { return m_items; }
  [[nodiscard]] const QList<Note> &visibleNotes() const { return m_visible; }
  [[nodiscard]] QStringList visibleNoteIds() const;
  [[nodiscard]] std::optional<Note> note(const QString &id) const;
  [[nodiscard]] std::optional<Note> activeNote() const { return note(m_in.activeNoteId); }
  [[nodiscard]] bool collectionShown() const { return m_in.showingArchive || m_in.showingHidden || m_in.showingTrash; }
  [[nodiscard]] bool selectionMode() const { return m_in.selectionActive || !m_in.selection.isEmpty(); }
  [[nodiscard]] bool sharedTabShown() const { return m_in.sharing && !collectionShown() && m_in.sharedTab; }
  [[nodiscard]] bool gridMode() const { return m_in.drawingsSpace || sharedTabShown(); }
  [[nodiscard]] bool timelineShown() const { return m_timelineShown; }
  [[nodiscard]] int pinnedColumns() const;

  // Sections.
  [[nodiscard]] const QList<Note> &pinned() const { return m_pinned; }
  [[nodiscard]] bool splitShared() const { return m_splitShared; }
  [[nodiscard]] const QList<std::pair<QString, QList<Note>>> &sharedGroups() const { return m_sharedGroups; }
  [[nodiscard]] const QList<Note> &rest() const { return m_rest; }
  [[nodiscard]] const QList<NoteGroup> &groups() const { return m_groups; }
  [[nodiscard]] ShareHeadingInputs shareHeading(const QString &groupKey) const;

  // Predicates.
  [[nodiscard]] bool canEdit(const Note &n) const;
  [[nodiscard]] bool canManage(const Note &n) const;
  [[nodiscard]] bool teamNonOwner(const Note &n) const;
  [[nodiscard]] bool isShared(const Note &n) const;
  [[nodiscard]] bool fileable(const Note &n) const;

  [[nodiscard]] SidebarRowActions rowActions(const Note &n) const;
  [[nodiscard]] QList<Note> selectedNotes(const QString &extraId = {}) const;
  [[nodiscard]] QList<std::pair<PickedAction, QStringList>> pickedActions(const QString &extraId = {}) const;
  [[nodiscard]] std::optional<SidebarDragData> dragData(const Note &n) const;
  [[nodiscard]] std::optional<SidebarKeyAction> archiveKeyAction() const;
  [[nodiscard]] std::optional<SidebarKeyAction> deleteKeyAction() const;
  // The next note for Up (-1) and Down (+1), wrapping; none when nothing moves.
  [[nodiscard]] std::optional<QString> moveTarget(int step) const;

private:
  void buildSections();
  void buildItems();
  void addBlock(const QList<Note> &notes, bool showTime, int depth, const QString &keyPrefix = {});
  void addTimeline();
  [[nodiscard]] QString groupKeyOf(const Note &n) const;
  [[nodiscard]] bool isVisibleId(const QString &id) const;

  SidebarModelInputs m_in;
  QList<Note> m_pinned;
  bool m_splitShared = false;
  QList<std::pair<QString, QList<Note>>> m_sharedGroups;
  QHash<QString, std::optional<ShareGroup>> m_groupOf;
  QList<Note> m_rest;
  QList<NoteGroup> m_groups;
  QList<SidebarItem> m_items;
  QList<Note> m_visible;
  bool m_timelineShown = false;
};

// Groups the rest by day (newest first), by first tag ("No tag" last) or by first letter
// ("#" last). Equal titles keep their list order.
[[nodiscard]] QList<NoteGroup> groupSidebarNotes(const QList<Note> &notes, NotesGrouping grouping,
                                                 const std::function<QDateTime(Instant)> &inTimeZone,
                                                 const std::function<std::optional<QString>(const QString &)> &tagOf,
                                                 const std::function<std::optional<QDate>(const QString &)> &noteDay,
                                                 QDate today);

// How many cards the pinned row shows in a line.
[[nodiscard]] int pinnedColumns(double width, double textScale);

// The notes with these ids in the ids' order, ids without a note left out. Lists in the
// notes' own order (the usual case) take one walk without a lookup table.
[[nodiscard]] QList<Note> notesWithIds(const QList<Note> &all, const QStringList &ids);

// The letter a note files under in aToZ, or none for "#".
[[nodiscard]] std::optional<QString> letterKeyOf(const QString &title);

}  // namespace tuvo
