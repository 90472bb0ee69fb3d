#pragma once

#include "model/records/folder_tree.h"
#include "ui/sidebar/sidebar_model.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

// What a folder's page shows, recomputed on each rebuild; `node` none: the folder is gone and
// the page draws nothing.
struct FolderPageContent {
  std::optional<FolderNode> node;
  QList<FolderNode> subfolders;
  QList<Note> unfiledNotes;  // of all notes: those in no folder, for the Add notes panel
  QList<Note> pageNotes;     // of the shown notes: those in the folder or below it
  QList<NoteGroup> groups;
  QHash<QString, int> subfolderCounts;  // shown notes in each folder below the page's, and below that
  bool isEmpty = false;                 // no subfolders and no note at all in or below the folder
  std::optional<QString> summary;
};

using FolderPageGroupNotes = std::function<QList<NoteGroup>(const QList<Note> &)>;

[[nodiscard]] FolderPageContent folderPageContent(const FolderTree &tree, const QString &folderId,
                                                  const QList<Note> &allNotes, const QList<Note> &shownNotes,
                                                  const FolderPageGroupNotes &groupNotes);

// "3 notes and 2 folders, in My notes"; an empty folder: "In Work", or none at the top level.
[[nodiscard]] std::optional<QString> folderPageSummary(qsizetype noteCount, qsizetype subfolderCount,
                                                       const std::optional<QString> &parentName, bool isEmpty);

inline const QString kFolderPageEmptyText = QStringLiteral("Nothing in this folder yet.");
// The hint under an empty folder's text.
[[nodiscard]] QString folderPageEmptyHint(bool hasUnfiledNotes, bool addNotesShown);

// Cards are 224 px wide and 12 px apart inside 40 px margins.
[[nodiscard]] int folderPageColumns(double width);
// The Add notes panel docks beside the content from this page width, else floats over it.
inline constexpr double kAddNotesDockWidth = 680;
inline constexpr double kAddNotesPanelWidth = 320;
[[nodiscard]] inline bool addNotesPanelDocked(double pageWidth) { return pageWidth >= kAddNotesDockWidth; }

}  // namespace tuvo
