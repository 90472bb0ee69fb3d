// The workspace's answers to tab and history keys and to the mouse's back and forward buttons.
#include "ui/home/home_workspace.h"

namespace tuvo {

namespace {

// The folder directly above `folderId` in the tree order; empty at the top level or when
// the folder is gone.
QString parentFolderOf(const QList<HomeFolder> &folders, const QString &folderId) {
  for (qsizetype i = 0; i < folders.size(); ++i) {
    if (folders[i].id != folderId) continue;
    for (qsizetype j = i - 1; j >= 0; --j) {
      if (folders[j].depth < folders[i].depth) return folders[j].id;
    }
    return {};
  }
  return {};
}

}  // namespace

void HomeWorkspace::cycleTab(int step) {
  const int count = int(m_workspace.tabs().size());
  if (m_collection != NotesShow::all || count < 2) return;
  const int target = ((m_workspace.activeIndex() + step) % count + count) % count;
  focusTab(QString::number(m_workspace.tabs()[target].id));
}

bool HomeWorkspace::canCloseTabByKey() const {
  return m_collection == NotesShow::all && (m_workspace.activePanes().size() > 1 || m_workspace.tabs().size() >= 2);
}

void HomeWorkspace::closeTabByKey() {
  if (!canCloseTabByKey()) return;
  if (m_workspace.activePanes().size() > 1) {
    closePane(m_workspace.activePaneIndex());
    return;
  }
  if (const std::optional<WorkspaceTab> tab = m_workspace.activeTab()) closeTab(QString::number(tab->id));
}

bool HomeWorkspace::stepHistory(bool back) {
  if (m_collection != NotesShow::all) return false;
  const bool canMove = back ? m_workspace.cursor() + 1 < m_workspace.history().size() : m_workspace.cursor() > 0;
  if (!canMove) return false;
  runTabChange(activeTabNotes(), [this, back] { return back ? m_workspace.goBack() : m_workspace.goForward(); });
  return true;
}

bool HomeWorkspace::onPointerStep(BackForwardStep step) {
  const bool back = step == BackForwardStep::back;
  bool moved = false;
  const bool listShown = m_ports.settings->foldersShown();
  const QString current = folderPage();
  // The folders take the steps while a folder page is shown with the folder list, and
  // forward also right after a back step hid the list; elsewhere the visit history does.
  const bool folderSteps = m_collection == NotesShow::all && currentSpace() == LibrarySpace::notes &&
                           ((listShown && !current.isEmpty()) || (!back && !listShown && m_folderListHiddenByStep));
  if (folderSteps) {
    const QList<HomeFolder> folders = m_ports.library->allFolders();
    QString target;
    if (back) {
      const QString parent = parentFolderOf(folders, current);
      if (parent.isEmpty()) {
        m_ports.settings->setFoldersShown(false);
        m_folderListHiddenByStep = true;
        markChanged();
        moved = true;
      } else {
        m_folderForward.append(current);
        target = parent;
      }
    } else if (!listShown) {
      m_ports.settings->setFoldersShown(true);
      m_folderListHiddenByStep = false;
      markChanged();
      moved = true;
    } else {
      const QString popped = m_folderForward.isEmpty() ? QString() : m_folderForward.takeLast();
      if (popped.isEmpty() || parentFolderOf(folders, popped) != current) {
        m_folderForward.clear();
        return false;
      }
      target = popped;
    }
    if (!target.isEmpty()) {
      runTabChange(activeTabNotes(), [this, target] { return m_workspace.openFolder(target); });
      moved = true;
    }
  } else {
    m_folderListHiddenByStep = false;
    moved = stepHistory(back);
  }
  if (moved) {
    m_lastNavigationStep = step;
    emit changed();
  }
  return moved;
}

}  // namespace tuvo
