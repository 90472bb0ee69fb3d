/*
 * Joins the workspace's tag counts with the store's tag records, and packs that join and a
 * shared-note test into callbacks for the tag picker.
 */
#include "ui/home/tag_picker_scope.h"

#include "model/records/tag_store.h"
#include "ui/home/home_workspace.h"

#include <QPointer>

#include <algorithm>

namespace tuvo {

QList<TagFilterEntry> workspaceTagEntries(const HomeWorkspace &home, const TagStore &store) {
  const QList<Tag> tags = store.tags();
  QList<TagFilterEntry> out;
  // The result keeps the order of tagCounts(), and a counted tag the store does not have is left
  // out.
  for (const TagCount &count : home.tagCounts()) {
    const auto it = std::find_if(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.id == count.tag.id; });
    if (it != tags.cend()) out.append({count.count, *it});
  }
  return out;
}

TagPickerScope workspaceTagPickerScope(const HomeWorkspace &home, TagStore &store) {
  TagPickerScope scope;
  scope.store = &store;
  // The callbacks may outlive both objects, so they hold weak pointers and answer with an empty
  // list or false once one is gone.
  QPointer<const HomeWorkspace> weak(&home);
  QPointer<TagStore> tags(&store);
  scope.tagEntries = [weak, tags] {
    const HomeWorkspace *h = weak.data();
    const TagStore *s = tags.data();
    return h && s ? workspaceTagEntries(*h, *s) : QList<TagFilterEntry>{};
  };
  scope.isSharedNote = [weak](const QString &noteId) {
    const HomeWorkspace *h = weak.data();
    if (!h) return false;
    const std::optional<HomeNote> note = h->visibleNote(noteId);
    return note && note->shared;
  };
  return scope;
}

}  // namespace tuvo
