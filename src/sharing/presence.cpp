/*
 * Turns the sync engine's raw presence entries and carets into records that carry display names.
 * Both functions look up the space named by each entry and fall back to "Someone" when it is not
 * known. They keep no state, so callers get a fresh snapshot each time.
 */
#include "sharing/presence.h"

#include "sharing/space_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

QList<CoEditor> coEditors(const QHash<QString, sync::PresenceEntry> &entries, const SpaceStore &spaces, Instant now,
                          const std::function<bool(const QString &noteId)> &filter) {
  // The hash has no order of its own: by key, so the same entries give the same list.
  QList<std::pair<QString, const sync::PresenceEntry *>> ordered;
  ordered.reserve(entries.size());
  // Stores pointers into the caller's hash, which stays unmodified for the whole call, so they
  // remain valid.
  for (auto it = entries.cbegin(); it != entries.cend(); ++it) ordered.append({it.key(), &it.value()});
  std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<const sync::PresenceEntry *> kept;
  for (const auto &each : std::as_const(ordered)) {
    const sync::PresenceEntry &entry = *each.second;
    // An entry that expires exactly at now is already dropped.
    if (!(entry.expiresAt > now) || (filter && !filter(entry.noteId))) continue;
    const auto same = std::find_if(kept.begin(), kept.end(),
                                   [&](const sync::PresenceEntry *k) { return k->userId == entry.userId; });
    // The first entry by key stands for a person until one that is typing replaces it. With d1
    // idle and d2 typing, d2 wins, and its space then supplies the names.
    if (same == kept.end()) {
      kept.append(&entry);
    } else if (entry.typing && !(*same)->typing) {
      *same = &entry;
    }
  }
  QList<CoEditor> out;
  out.reserve(kept.size());
  for (const sync::PresenceEntry *entry : std::as_const(kept)) {
    const std::optional<Space> space = spaces.find(entry->spaceId);
    // The member pointer comes from the local space value, so that value has to live until the
    // editor is filled.
    const SpaceMember *member = space ? space->memberById(entry->userId) : nullptr;
    CoEditor editor;
    editor.userId = entry->userId;
    editor.shortName = space ? shortName(*space, entry->userId) : u"Someone"_s;
    editor.name = member ? memberDisplayName(*member) : u"Someone"_s;
    if (member) editor.image = member->image;
    editor.typing = entry->typing;
    out.append(std::move(editor));
  }
  return out;
}

RemoteCursors remoteCursors(sync::SyncEngine &engine, const SpaceStore &spaces, const QString &noteId) {
  const sync::RemoteCarets carets = engine.remoteCarets(noteId);
  RemoteCursors out;
  out.text = carets.text;
  for (const sync::RemoteCaret &caret : carets.carets) {
    const std::optional<Space> space = spaces.find(caret.spaceId);
    RemoteCursor cursor;
    // Assigns just the inherited caret part, which picks up fields later added to the base; the
    // name is set separately.
    static_cast<sync::RemoteCaret &>(cursor) = caret;
    cursor.name = space ? shortName(*space, caret.userId) : u"Someone"_s;
    out.cursors.append(std::move(cursor));
  }
  return out;
}

}  // namespace tuvo::sharing
