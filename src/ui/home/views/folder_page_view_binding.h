#pragma once

#include "core/time/instant.h"
#include "model/note.h"
#include "settings/settings_enums.h"
#include "ui/home/notes_filter_menu_model.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/views/sidebar.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace tuvo {

class FolderPage;
class FolderStore;
class HomeWorkspace;
class Observable;
struct FolderNode;

// What a folder's page needs beside the workspace.
struct HomeFolderPageServices {
  FolderStore *folders = nullptr;  // required
  // The notes with these ids, in the given order.
  std::function<QList<Note>(const QStringList &ids)> notes;
  std::function<Instant()> now;
  std::function<QDateTime(Instant)> inTimeZone;  // UTC when none
  std::function<std::optional<QDate>(const QString &noteId)> noteDay;
  std::function<QList<NoteTagView>(const QString &noteId)> tagsOf;
  std::function<NotesGrouping()> grouping;
  // "addNotesShown.v1" and its setter; none: the panel stays closed.
  std::function<bool()> addNotesShown;
  std::function<void(bool)> setAddNotesShown;
  // A subfolder card's menu; none: cards have no menu.
  std::function<void(const FolderNode &folder, QPoint globalPos)> openCardMenu;
  std::function<double()> textScale;
  // The View menu of the notes shown, with its chip; none: the page has no View menu. The
  // page never offers the Show section.
  std::function<ViewMenuInputs()> viewMenu;
  // The rows' menu for these notes: the notes list's entries and callbacks; none: rows have no
  // menu.
  std::function<SidebarConfig(const QStringList &noteIds)> noteMenu;
  // Changes the page follows besides the workspace's (the stores it reads).
  QList<Observable *> changes;
};

// Builds and refreshes the folder page of the active folder tab from the workspace: its notes
// and filters, the grouping, filing with Undo, and the Add notes panel's setting. The page
// rebuilds after each batch of changes while it is shown.
class HomeFolderPageBinding final : public QObject {
  Q_OBJECT

public:
  // The page for `folderId`: `existing` when it is a folder page already, else a new one.
  [[nodiscard]] static QWidget *pageFor(HomeWorkspace &home, const HomeFolderPageServices &services,
                                        const QString &folderId, QWidget *existing, QWidget *parent);

  HomeFolderPageBinding(HomeWorkspace &home, HomeFolderPageServices services, FolderPage &page);

  void apply(const QString &folderId);
  void schedule();

private:
  HomeWorkspace &m_home;
  HomeFolderPageServices m_services;
  FolderPage &m_page;  // the parent: it outlives the binding
  QString m_folderId;
  bool m_scheduled = false;
};

}  // namespace tuvo
