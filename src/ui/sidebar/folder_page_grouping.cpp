/*
 * Works out what a folder's page shows from the tree, all notes and the notes left by the current
 * filter. The filtered notes are grouped by the caller's function, and the counts are then taken
 * from those groups, so the numbers agree with the cards. Emptiness is judged on all notes
 * instead, so a filter that hides everything does not make a folder look empty.
 */
#include "ui/sidebar/folder_page_grouping.h"

#include "ui/sidebar/note_card_layout.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

FolderPageContent folderPageContent(const FolderTree &tree, const QString &folderId, const QList<Note> &allNotes,
                                    const QList<Note> &shownNotes, const FolderPageGroupNotes &groupNotes) {
  FolderPageContent page;
  const FolderNode *node = tree.node(folderId);
  // For an unknown folder isEmpty stays false, so callers have to test node first.
  if (!node) return page;
  page.node = *node;
  page.subfolders = tree.childrenOf(folderId);
  page.unfiledNotes = tree.notesIn(allNotes, std::nullopt);
  page.pageNotes = tree.notesIn(shownNotes, folderId, true);
  if (groupNotes) page.groups = groupNotes(page.pageNotes);

  // Without a grouping function there are no groups, and both this total and the subfolder counts
  // stay zero.
  qsizetype grouped = 0;
  for (const NoteGroup &group : page.groups) {
    grouped += group.notes.size();
    for (const Note &note : group.notes) {
      std::optional<QString> at = tree.shownFolderOfNote(note->id);
      // A note counts for its own folder and for each one above it, up to but not including the
      // page's folder. With Work > Plans > Deep and the page on Work, a note in Deep adds one to
      // Deep and one to Plans.
      while (at && *at != folderId) {
        ++page.subfolderCounts[*at];
        const FolderNode *up = tree.node(*at);
        at = up ? up->parent : std::nullopt;
      }
    }
  }

  page.isEmpty = page.subfolders.isEmpty() &&
                 std::none_of(allNotes.cbegin(), allNotes.cend(), [&](const Note &note) {
                   // Drawings are skipped, so a folder that holds nothing else is empty here.
                   if (note->drawing) return false;
                   const std::optional<QString> shown = tree.shownFolderOfNote(note->id);
                   return shown && tree.isInside(*shown, folderId);
                 });
  std::optional<QString> parentName;
  if (node->parent)
    if (const FolderNode *parent = tree.node(*node->parent)) parentName = parent->name;
  page.summary = folderPageSummary(grouped, page.subfolders.size(), parentName, page.isEmpty);
  return page;
}

std::optional<QString> folderPageSummary(qsizetype noteCount, qsizetype subfolderCount,
                                         const std::optional<QString> &parentName, bool isEmpty) {
  if (isEmpty) {
    if (!parentName) return std::nullopt;
    return u"In "_s + *parentName;
  }
  const QStringList parts = countParts(noteCount, subfolderCount);
  const QString counts = parts.isEmpty() ? u"No notes"_s : parts.join(u" and "_s);
  return counts + u", in "_s + parentName.value_or(u"My notes"_s);
}

QString folderPageEmptyHint(bool hasUnfiledNotes, bool addNotesShown) {
  if (!hasUnfiledNotes) return u"Drag notes here from another folder."_s;
  return addNotesShown ? u"Tick notes on the right and add them, or drag notes here."_s
                       : u"Use Add notes, or drag notes here."_s;
}

int folderPageColumns(double width) {
  // A card and its gap take 224 + 12 = 236 px, and 12 is added back because the last card has no
  // gap after it. Width 540 gives 472 / 236 = 2 columns, and 539 gives 1. Narrower or zero widths
  // still yield one column.
  return std::max(1, int(std::floor((width - 80 + 12) / 236)));
}

}  // namespace tuvo
