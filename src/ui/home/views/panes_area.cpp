/*
 * Turns the state of HomeWorkspace into widgets. rebuild() reads the collection and the active
 * tab, chooses a lone note, a folder page, an empty state or a split of panes, and hands the
 * chosen view to present(), which hides the one before it. Pane views and editors are looked up in
 * m_targets and m_editors before new ones are made, and dropUnused() then retires those the
 * rebuild did not name. Presses, drops and width changes go back to HomeWorkspace through
 * callbacks. place() shares the area between the banner and the shown view, so it must run again
 * whenever either changes.
 */
#include "ui/home/views/panes_area.h"

#include "ui/home/home_workspace.h"
#include "ui/home/views/drawing_pane.h"
#include "ui/home/views/empty_pane.h"
#include "ui/home/views/pane_drop_targets.h"
#include "ui/home/views/pane_editor_factory.h"
#include "ui/home/views/pane_splitter.h"
#include "ui/home/views/recently_deleted_banner.h"
#include "ui/home/views/workspace_empty_state.h"

#include <QLabel>
#include <QSet>

namespace tuvo {

namespace {

// Stands in for the note editor when no factory is given (tests, early start-up).
QWidget *placeholderEditor(const QString &noteId, const QString &title, QWidget *parent) {
  auto *label = new QLabel(title, parent);
  label->setObjectName(QStringLiteral("note-editor-") + noteId);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMargin(24);
  // A QLabel takes no focus by default; with this policy a click or Tab reaches it as it would an
  // editor.
  label->setFocusPolicy(Qt::StrongFocus);
  return label;
}

}  // namespace

PanesArea::PanesArea(HomeWorkspace &home, PanesAreaServices services, QWidget *parent)
    : QWidget(parent), m_home(home), m_services(std::move(services)) {
  setObjectName(QStringLiteral("panes-area"));
  m_splitter = new PaneSplitter({}, this);
  m_splitter->hide();
  // Widths are handed to the home rather than kept here; rebuild() takes the weights for the split
  // from m_home.paneWeights().
  m_splitter->onResize = [this](const QList<double> &fractions) { m_home.setPaneWidths(fractions); };
  m_splitter->onEqualise = [this] { m_home.equalisePanes(); };
}

PanesArea::~PanesArea() = default;

// Defined here because reading a QPointer casts from QObject, which needs the complete type that
// the header only forward-declares.
WorkspaceEmptyState *PanesArea::emptyState() const { return m_emptyState; }

QList<PaneDropTargets *> PanesArea::panes() const {
  QList<PaneDropTargets *> out;
  // The splitter lives on while hidden and may still hold the panes of an earlier split, so it is
  // asked only while it is the shown view.
  if (m_shown != m_splitter) return out;
  // The cast relies on rebuild() passing nothing but PaneDropTargets to setPanes(); another kind
  // of view there would break it.
  for (QWidget *w : m_splitter->panes()) out.append(static_cast<PaneDropTargets *>(w));
  return out;
}

// False for an empty id, a missing library, an unknown note or one that is not live. rebuild()
// treats a pane with such a note as empty.
bool PanesArea::showsNote(const QString &noteId) const {
  if (noteId.isEmpty() || !m_services.library) return false;
  const std::optional<HomeNote> note = m_services.library->note(noteId);
  return note && note->isLive();
}

QString PanesArea::titleOf(const QString &noteId) const {
  if (!m_services.library) return {};
  const std::optional<HomeNote> note = m_services.library->note(noteId);
  return note ? note->title : QString();
}

// Returns the one view kept for the note, updated in place if its kind still fits and created
// otherwise. The caller gives it its final parent; a new view starts as a child of this area.
QWidget *PanesArea::editorFor(const QString &noteId, bool active, std::function<void()> activate) {
  const std::optional<HomeNote> note = m_services.library ? m_services.library->note(noteId) : std::nullopt;
  std::optional<DrawingEditorPane> drawing =
      note && m_home.showsAsDrawing(*note) ? m_home.drawingPane(noteId, active) : std::nullopt;
  // Null both for a note without an editor and for one whose widget has been destroyed, since the
  // map holds QPointers; the insert below then replaces the stale entry.
  QWidget *existing = m_editors.value(noteId);
  // A note that turns from text to drawing or back (another destination) gets the other view.
  if (existing && bool(qobject_cast<DrawingPane *>(existing)) != drawing.has_value()) {
    // Taken out of the map at once, because the widget itself lives until the event loop runs and
    // must not be found again before that.
    m_editors.remove(noteId);
    existing->hide();
    existing->deleteLater();
    existing = nullptr;
  }
  if (drawing) {
    // A press on the canvas makes this pane the active one.
    drawing->onActivate = activate;
    if (auto *pane = qobject_cast<DrawingPane *>(existing)) {
      pane->setPane(std::move(*drawing));
      return pane;
    }
    auto *pane = new DrawingPane(std::move(*drawing), this);
    m_editors.insert(noteId, pane);
    return pane;
  }
  PaneEditorInputs inputs{noteId, active, m_wide, std::move(activate)};
  if (QWidget *editor = existing) {
    if (m_services.editors) m_services.editors->updateEditor(editor, inputs);
    return editor;
  }
  QWidget *editor = m_services.editors ? m_services.editors->createEditor(inputs, this)
                                       : placeholderEditor(noteId, titleOf(noteId), this);
  m_editors.insert(noteId, editor);
  return editor;
}

// Reuses the current empty state only if both mode and shortcut label match. The shortcut is asked
// for in drawing mode alone, so in text mode the label is an empty string.
QWidget *PanesArea::emptyStateFor(bool drawingMode) {
  const QString shortcut = drawingMode && m_services.newNoteShortcut ? m_services.newNoteShortcut() : QString();
  if (WorkspaceEmptyState *state = m_emptyState) {
    if (state->config().drawingMode == drawingMode && state->config().shortcutLabel == shortcut) return state;
    // The old state stays visible for now; m_shown still points to it if it was on screen, and
    // present() hides it from there.
    state->deleteLater();
  }
  WorkspaceEmptyStateConfig config;
  config.drawingMode = drawingMode;
  config.shortcutLabel = shortcut;
  config.onNewNote = [this, drawingMode] {
    // The service takes precedence and is given no mode; only the fallback passes drawingMode on.
    if (m_services.newNote) {
      m_services.newNote();
    } else {
      m_home.newNote({.drawing = drawingMode});
    }
  };
  m_emptyState = new WorkspaceEmptyState(std::move(config), this);
  return m_emptyState;
}

QWidget *PanesArea::singlePaneContent() {
  const bool drawings = m_services.drawingsDestination && m_services.drawingsDestination();
  return emptyStateFor(drawings);
}

void PanesArea::present(QWidget *view) {
  // m_shown covers views without a member of their own, such as an editor shown alone. The parent
  // check spares an editor that has just moved from here into a pane: hiding it would leave that
  // pane blank.
  for (QWidget *w : {static_cast<QWidget *>(m_splitter), static_cast<QWidget *>(m_emptyState),
                     static_cast<QWidget *>(m_folderPage), static_cast<QWidget *>(m_shown)}) {
    if (w && w != view && w->parentWidget() == this) w->hide();
  }
  m_shown = view;
  if (!view) return;
  // An editor coming out of a pane still belongs to that pane. setParent() also hides a widget, so
  // show() has to come after it.
  if (view->parentWidget() != this) view->setParent(this);
  place();
  view->show();
}

// Sets the banner's state but not its geometry; the caller must follow with present() or place().
// An empty id hides the banner and keeps it for reuse.
void PanesArea::showBanner(const QString &trashedNoteId) {
  RecentlyDeletedBanner *banner = m_banner;
  if (trashedNoteId.isEmpty()) {
    if (banner) banner->hide();
    return;
  }
  std::function<void()> putBack;
  // Offered only when the person may change the note.
  if (m_home.canEdit(trashedNoteId)) putBack = [this, trashedNoteId] { m_home.putBack({trashedNoteId}); };
  if (banner) {
    // The callback holds the note's id, so a reused banner needs a new one for each note, or an
    // empty one to withdraw the offer.
    banner->setOnPutBack(std::move(putBack));
  } else {
    banner = new RecentlyDeletedBanner(std::move(putBack), this);
    m_banner = banner;
  }
  banner->show();
  banner->raise();
}

void PanesArea::place() {
  QRect area = rect();
  // isHidden() tells whether the banner itself was hidden, whatever its parents do, so the layout
  // also comes out right before the window is first shown.
  if (RecentlyDeletedBanner *banner = m_banner; banner && !banner->isHidden()) {
    const int height = banner->sizeHint().height();
    banner->setGeometry(area.x(), area.y(), area.width(), height);
    // setTop() moves the top edge and leaves the bottom: in an area 600 high, a banner of 40
    // leaves the view y 40 and height 560.
    area.setTop(area.top() + height);
  }
  if (QWidget *shown = m_shown) shown->setGeometry(area);
}

void PanesArea::resizeEvent(QResizeEvent *) { place(); }

RecentlyDeletedBanner *PanesArea::banner() const {
  RecentlyDeletedBanner *banner = m_banner;
  return banner && !banner->isHidden() ? banner : nullptr;
}

void PanesArea::rebuild(bool wide) {
  // Stored first, since editorFor() passes it on to the text editors.
  m_wide = wide;
  // Note ids and pane ids still in use after this rebuild; whatever is not entered here is retired
  // by dropUnused() at the end.
  QSet<QString> notes;
  QSet<int> paneIds;
  const std::optional<WorkspaceTab> tab = m_home.workspace().activeTab();

  QString trashed;
  if (m_home.collection() != NotesShow::all) {
    // A special collection shows its selected note alone, a trashed one under its banner.
    const QString id = m_home.activeNoteId();
    const std::optional<HomeNote> note =
        !id.isEmpty() && m_services.library ? m_services.library->note(id) : std::nullopt;
    // Any note the library finds is shown here, live or not, unlike in a pane, where showsNote()
    // decides.
    if (note) {
      notes.insert(id);
      if (note->trashed) trashed = id;
      // Before present(), whose call to place() then already leaves room for the banner.
      showBanner(trashed);
      present(editorFor(id, true, {}));
    } else {
      showBanner({});
      present(emptyStateFor(false));
    }
  } else if (tab && tab->isFolderTab()) {
    QWidget *page = m_folderPage;
    if (m_services.folderPage) {
      QWidget *built = m_services.folderPage(tab->folder, page, this);
      // The service may update and return the page it was given; a different result means the old
      // page is finished with and is deleted here.
      if (page && built != page) delete page;
      m_folderPage = built;
      // Without the service, the object name carries the folder id and so tells whether the label
      // already belongs to this folder.
      page = built;
    } else if (!page || page->objectName() != QStringLiteral("folder-page-") + tab->folder) {
      delete page;
      const QString name = m_services.library ? m_services.library->folderName(tab->folder) : QString();
      // The folder page belongs to the notes overview; until it is here, the name stands in.
      auto *label = new QLabel(name, this);
      label->setAlignment(Qt::AlignCenter);
      label->setObjectName(QStringLiteral("folder-page-") + tab->folder);
      m_folderPage = label;
      page = label;
    }
    // A lone pane without a showable note gets the full empty state; with two or more panes, such
    // a pane stays in the split and gets an EmptyPane.
    present(page);
  } else if (!tab || tab->panes.isEmpty() || (tab->panes.size() == 1 && !showsNote(tab->panes[0].noteId))) {
    present(singlePaneContent());
  } else {
    const int count = int(tab->panes.size());
    QList<QWidget *> views;
    QHash<PaneDropTargets *, QWidget *> contents;
    for (int i = 0; i < count; ++i) {
      const WorkspacePane &pane = tab->panes[i];
      const bool active = i == tab->active;
      const QString noteId = showsNote(pane.noteId) ? pane.noteId : QString();
      PaneDropTargetsConfig config;
      config.index = i;
      config.count = count;
      config.paneId = pane.id;
      config.active = active;
      if (!noteId.isEmpty()) {
        // noteId is non-empty only if showsNote() has just found the note, so both library and
        // note exist here.
        const std::optional<HomeNote> note = m_services.library->note(noteId);
        config.title = note->title;
        config.shared = note->inSpace;
        config.drag = NoteDragData{noteId, note->title, {}};
      }
      // These callbacks hold the index, not the pane id, so a kept view needs a fresh config on
      // every rebuild. If panes 7 and 9 stand at 0 and 1 and pane 7 closes, the view of pane 9
      // must now report 0.
      config.onPointerDown = [this, i] { m_home.focusPane(i); };
      config.onHeaderTap = [this, i] { m_home.tapPaneHeader(i); };
      config.preview = [this, i](const NoteDragData &data, PaneDropZone zone) {
        return m_home.previewDrop(data, i, zone);
      };
      config.onDrop = [this, i](const NoteDragData &data, PaneDropZone zone) { m_home.dropOnPane(data, i, zone); };
      if (count > 1) config.onClose = [this, i] { m_home.closePane(i); };
      if (m_services.closeTabShortcut) config.closeHint = m_services.closeTabShortcut();

      PaneDropTargets *targets = m_targets.value(pane.id);
      if (targets) {
        targets->setConfig(std::move(config));
      } else {
        targets = new PaneDropTargets(std::move(config), m_splitter);
        m_targets.insert(pane.id, targets);
      }
      paneIds.insert(pane.id);

      QWidget *content = nullptr;
      if (!noteId.isEmpty()) {
        notes.insert(noteId);
        content = editorFor(noteId, active, [this, i] { m_home.focusPane(i); });
      } else {
        EmptyPaneConfig empty;
        empty.active = active;
        empty.onNewNote = [this] {
          if (m_services.newNote) {
            m_services.newNote();
          } else {
            m_home.newNote();
          }
        };
        // The offer to open the list is made only while the list is closed, as judged at the time
        // of this rebuild.
        if (m_services.notesListOpen && m_services.setNotesListOpen && !m_services.notesListOpen())
          empty.onShowList = [this] { m_services.setNotesListOpen(true); };
        if (auto *existing = qobject_cast<EmptyPane *>(targets->content())) {
          existing->setConfig(std::move(empty));
          content = existing;
        } else {
          content = new EmptyPane(std::move(empty), targets);
        }
      }
      contents.insert(targets, content);
      views.append(targets);
    }
    // Contents that move to another pane are let go first, so no two panes hold one view.
    QSet<QWidget *> wanted;
    // If two panes swap notes, both editors are wanted: each is taken out of its old pane without
    // being hidden, and the loop after this one puts it into the other.
    for (QWidget *c : std::as_const(contents)) wanted.insert(c);
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
      QWidget *current = it.key()->content();
      if (current && current != it.value()) {
        it.key()->takeContent();
        if (!wanted.contains(current)) {
          current->hide();
          // An empty pane's view goes with the pane's emptiness; editors are dropped below.
          if (qobject_cast<EmptyPane *>(current)) current->deleteLater();
        }
      }
    }
    for (auto it = contents.cbegin(); it != contents.cend(); ++it) it.key()->setContent(it.value());
    m_splitter->setPanes(views, m_home.paneWeights());
    present(m_splitter);
  }
  // The folder, empty and split branches do not touch the banner, and present() has already laid
  // the view out beneath it, so hiding it calls for a second place().
  if (RecentlyDeletedBanner *banner = m_banner; trashed.isEmpty() && banner && !banner->isHidden()) {
    banner->hide();
    place();
  }
  // Last, because a kept editor must have left its old pane before that pane is deleted with its
  // children. Outside the split paneIds is empty, so all pane views go.
  dropUnused(notes, paneIds);
}

void PanesArea::dropUnused(const QSet<QString> &notes, const QSet<int> &paneIds) {
  // Later, not now: the press or drop that caused this rebuild may still be on the stack.
  for (auto it = m_targets.begin(); it != m_targets.end();) {
    // An entry whose widget has already been destroyed is erased too, even if its id is still in
    // use.
    if (paneIds.contains(it.key()) && it.value()) {
      ++it;
      continue;
    }
    if (PaneDropTargets *t = it.value()) {
      t->hide();
      t->deleteLater();
    }
    it = m_targets.erase(it);
  }
  for (auto it = m_editors.begin(); it != m_editors.end();) {
    if (notes.contains(it.key()) && it.value()) {
      ++it;
      continue;
    }
    if (QWidget *editor = it.value()) {
      editor->hide();
      editor->deleteLater();
    }
    it = m_editors.erase(it);
  }
}

// Does nothing for a note without a view. The map holds drawing panes as well, so the factory may
// be handed one here.
void PanesArea::focusNoteEditor(const QString &noteId) {
  QWidget *editor = m_editors.value(noteId);
  if (!editor) return;
  if (m_services.editors) {
    m_services.editors->focusEditor(editor);
  } else {
    editor->setFocus(Qt::OtherFocusReason);
  }
}

void PanesArea::prepareNoteEditor(const QString &noteId) {
  QWidget *editor = m_editors.value(noteId);
  if (!editor) return;
  if (m_services.editors) {
    m_services.editors->prepareEditor(editor);
  } else {
    editor->setFocus(Qt::OtherFocusReason);
  }
}

void PanesArea::releaseNoteEditor(const QString &noteId) {
  QWidget *editor = m_editors.value(noteId);
  if (!editor) return;
  if (m_services.editors) {
    // Without a factory, focus is cleared only if this editor has it, so that focus held elsewhere
    // stays put.
    m_services.editors->releaseEditor(editor);
  } else if (editor->hasFocus()) {
    editor->clearFocus();
  }
}

}  // namespace tuvo
