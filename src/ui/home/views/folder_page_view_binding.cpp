/*
 * Connects a folder page to the workspace: it collects notes, folders, row state and callbacks
 * into one config and hands that to the page. pageFor() finds or creates the page with its binding
 * and applies a folder at once. Later changes in the observed sources go through schedule(), which
 * applies the same folder again from the event loop. Each apply() builds the whole config anew, so
 * nothing is patched in place.
 */
#include "ui/home/views/folder_page_view_binding.h"

#include "core/observable.h"
#include "model/records/folder_store.h"
#include "ui/days/day_texts.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/note_drag_mime.h"
#include "ui/home/views/note_draggable.h"
#include "ui/home/views/view_menu_slot.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/views/folder_page_view.h"

#include <QTimer>

namespace tuvo {

namespace {

QDateTime folderPageZoned(const HomeFolderPageServices &services, Instant at) {
  return services.inTimeZone ? services.inTimeZone(at) : at.toDateTime();
}

}  // namespace

QWidget *HomeFolderPageBinding::pageFor(HomeWorkspace &home, const HomeFolderPageServices &services,
                                        const QString &folderId, QWidget *existing, QWidget *parent) {
  // A page that already has a binding is reused and only given the folder. Its binding keeps the
  // workspace and services it was created with, so those passed in this call are not used.
  if (auto *page = qobject_cast<FolderPage *>(existing)) {
    if (auto *binding = page->findChild<HomeFolderPageBinding *>(QString(), Qt::FindDirectChildrenOnly)) {
      binding->apply(folderId);
      return page;
    }
  }
  FolderPageConfig empty;
  empty.folderId = folderId;
  // The menu slot is requested only here, in the constructing config. The configs from apply()
  // leave makeHeaderControls unset and fill the existing slot instead.
  if (services.viewMenu) empty.makeHeaderControls = [](QWidget *host) -> QWidget * { return new ViewMenuSlot(host); };
  auto *page = new FolderPage(std::move(empty), parent);
  auto *binding = new HomeFolderPageBinding(home, services, *page);
  binding->apply(folderId);
  return page;
}

// The binding is a child of the page and so goes with it, which keeps the page reference valid.
// The workspace is held by plain reference and must outlive the binding.
HomeFolderPageBinding::HomeFolderPageBinding(HomeWorkspace &home, HomeFolderPageServices services, FolderPage &page)
    : QObject(&page), m_home(home), m_services(std::move(services)), m_page(page) {
  for (Observable *source : std::as_const(m_services.changes)) {
    if (source) connect(source, &Observable::changed, this, [this] { schedule(); });
  }
  if (m_services.folders) connect(m_services.folders, &Observable::changed, this, [this] { schedule(); });
}

void HomeFolderPageBinding::schedule() {
  if (m_scheduled) return;
  m_scheduled = true;
  // One rebuild per batch: a filing changes the folder store and the notes together.
  QTimer::singleShot(0, this, [this] {
    m_scheduled = false;
    // A hidden page is not rebuilt, and the request is dropped, not kept for later.
    if (m_page.isVisible()) apply(m_folderId);
  });
}

void HomeFolderPageBinding::apply(const QString &folderId) {
  // Stored before the early return, so the folder is remembered even without a folder store.
  m_folderId = folderId;
  if (!m_services.folders) return;
  const HomeFolderPageServices &s = m_services;
  const HomeWorkspace::FolderPageNotes ids = m_home.folderPageNotes();
  FolderPageConfig c;
  c.tree = s.folders->tree();
  c.folderId = folderId;
  if (s.notes) {
    c.allNotes = s.notes(ids.all);
    // The set serves only for lookup; the shown notes keep the order of allNotes, not that of
    // ids.shown.
    const QSet<QString> shown(ids.shown.cbegin(), ids.shown.cend());
    for (const Note &note : std::as_const(c.allNotes)) {
      if (shown.contains(note->id)) c.shownNotes.append(note);
    }
  }
  const Instant now = s.now ? s.now() : Instant::fromDateTime(QDateTime::currentDateTimeUtc());
  // The day is fixed for this config and shared by the grouping and the date labels, so the two
  // cannot disagree around midnight.
  const QDate today = folderPageZoned(s, now).date();
  const NotesGrouping grouping = s.grouping ? s.grouping() : NotesGrouping::byDate;
  std::function<std::optional<QString>(const QString &)> tagOf;
  if (s.tagsOf) {
    tagOf = [tagsOf = s.tagsOf](const QString &id) -> std::optional<QString> {
      // Grouping by tag places a note under its first tag; a note without tags yields nothing.
      const QList<NoteTagView> tags = tagsOf(id);
      return tags.isEmpty() ? std::nullopt : std::optional<QString>(tags.first().name);
    };
  }
  // Captures copies, not references to the locals, because the page calls this after apply() has
  // returned.
  c.groupNotes = [grouping, inTimeZone = s.inTimeZone, tagOf, noteDay = s.noteDay, today](const QList<Note> &notes) {
    return groupSidebarNotes(notes, grouping, inTimeZone, tagOf, noteDay, today);
  };
  c.rows.activeNoteId = m_home.activeNoteId();
  if (s.noteMenu) {
    c.noteMenu = s.noteMenu(ids.shown);
    // The rows outline the notes shown in the tab's panes, as the notes list does.
    c.rows.shownIds = c.noteMenu->rows.shownIds;
    c.rows.pinnedIds = c.noteMenu->rows.pinnedIds;
  } else {
    for (const WorkspacePane &pane : m_home.workspace().activePanes()) c.rows.shownIds.insert(pane.noteId);
  }
  c.rows.now = now;
  c.rows.inTimeZone = s.inTimeZone;
  c.rows.noteDay = s.noteDay;
  c.rows.tagsOf = s.tagsOf;
  c.rows.draggedIds = CurrentNoteDrag::instance().draggedIds();
  c.textScale = s.textScale ? s.textScale() : 1.0;
  HomeWorkspace *home = &m_home;
  c.openNote = [home](const QString &id) { home->openNote(id); };
  c.openNoteInNewTab = [home](const QString &id) { home->openInNewTabs({id}); };
  FolderPage *page = &m_page;
  c.showFolder = [page](const QString &id, bool newTab) {
    // The parents are walked at the call, so the page's place at that moment counts. Outside a
    // workspace view the request does nothing.
    for (QWidget *w = page->parentWidget(); w; w = w->parentWidget()) {
      if (auto *view = qobject_cast<HomeWorkspaceView *>(w)) {
        view->openFolder(id, newTab);
        return;
      }
    }
  };
  c.openCardMenu = s.openCardMenu;
  c.fileNotes = [home](const QStringList &noteIds, const QString &folder, bool added) {
    home->fileNotesWithToast(noteIds, folder, added);
  };
  // Reported as shown only when there is also a setter, as the page would otherwise have no way to
  // turn it off.
  c.addNotesShown = s.addNotesShown && s.setAddNotesShown && s.addNotesShown();
  if (s.setAddNotesShown) {
    c.setAddNotesShown = [set = s.setAddNotesShown, binding = QPointer<HomeFolderPageBinding>(this)](bool on) {
      set(on);
      // The setter may have destroyed the binding, hence the guarded pointer. The rebuild is
      // scheduled, not run here, so that the config holding this callback is not replaced while it
      // runs.
      if (HomeFolderPageBinding *b = binding.data()) b->schedule();
    };
  }
  c.noteDateLabel = [inTimeZone = s.inTimeZone, today](const Note &note) {
    const QDateTime at = inTimeZone ? inTimeZone(note->updatedAt) : note->updatedAt.toDateTime();
    return noteRowDateLabel(at, today);
  };
  // An empty result means that the drag carries no notes, which is different from an empty list of
  // them.
  c.draggedNotes = [](const QMimeData *mime) -> std::optional<QStringList> {
    const std::optional<NoteDragData> data = noteDragFromMime(mime);
    if (!data) return std::nullopt;
    return data->dragged();
  };
  c.dragNotes = [](const SidebarDragData &data, QWidget *source) {
    runNoteDrag(source, NoteDragData{data.noteId, data.label, data.ids});
  };
  m_page.setConfig(std::move(c));
  if (s.viewMenu) {
    if (auto *slot = m_page.findChild<ViewMenuSlot *>()) {
      ViewMenuInputs menu = s.viewMenu();
      // Changed on this page's own copy of the inputs before they are moved into the slot.
      menu.offerShow = false;
      slot->setInputs(std::move(menu));
    }
  }
}

}  // namespace tuvo
