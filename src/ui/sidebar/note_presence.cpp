/*
 * Keeps a list of present people per note and notifies listeners only when a list really differs
 * from the one held. NotePresenceBoard is handed its lists, while SyncPresenceSource pulls the
 * session's entries through a callback, groups them by note and orders them against its previous
 * lists. rowPeopleOf() then folds one note's people into what a row shows.
 */
#include "ui/sidebar/note_presence.h"

#include "sync/engine/sync_engine.h"

#include <QStringList>

#include <algorithm>

namespace tuvo {

namespace {

// Compares position by position, so a changed order counts as a change. A field left out here
// would change without any notice.
bool samePresentPeople(const QList<PresentPerson> &a, const QList<PresentPerson> &b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].userId != b[i].userId || a[i].name != b[i].name || a[i].typing != b[i].typing)
      return false;
  }
  return true;
}

}  // namespace

void NotePresenceBoard::setPresence(const QString &noteId, const QList<PresentPerson> &people) {
  if (samePresentPeople(m_people.value(noteId), people)) return;
  // No empty list is ever stored, so clear() can take an empty map to mean that there is nothing
  // to announce.
  if (people.isEmpty()) {
    m_people.remove(noteId);
  } else {
    m_people.insert(noteId, people);
  }
  notifyChanged();
}

void NotePresenceBoard::clear() {
  if (m_people.isEmpty()) return;
  m_people.clear();
  notifyChanged();
}

SyncPresenceSource::SyncPresenceSource(Entries entries, Observable *changed, NameOf nameOf, QObject *parent)
    : NotePresenceSource(parent), m_entries(std::move(entries)), m_nameOf(std::move(nameOf)) {
  if (changed) connect(changed, &Observable::changed, this, &SyncPresenceSource::refresh);
  refresh();
}

void SyncPresenceSource::refresh() {
  const QHash<QString, sync::PresenceEntry> entries = m_entries ? m_entries() : QHash<QString, sync::PresenceEntry>{};
  // The session's map has no order: a note's newcomers follow the people already shown, in key order.
  QStringList keys = entries.keys();
  std::sort(keys.begin(), keys.end());
  QHash<QString, QList<PresentPerson>> people;
  for (const QString &key : std::as_const(keys)) {
    const sync::PresenceEntry &e = entries[key];
    if (e.leaving || e.noteId.isEmpty()) continue;
    people[e.noteId].append({key, e.userId, m_nameOf ? m_nameOf(e.userId, e.spaceId) : QString(), e.typing});
  }
  for (auto it = people.begin(); it != people.end(); ++it) {
    const QList<PresentPerson> before = m_people.value(it.key());
    // The place a person held before; newcomers all get before.size(). With Cy shown and Ann new,
    // the ranks are 0 and 1, so Cy stays first although Ann's key sorts earlier.
    const auto rank = [&before](const PresentPerson &p) {
      const auto at = std::find_if(before.cbegin(), before.cend(), [&p](const PresentPerson &b) { return b.key == p.key; });
      return at == before.cend() ? before.size() : qsizetype(at - before.cbegin());
    };
    std::stable_sort(it->begin(), it->end(), [&rank](const PresentPerson &a, const PresentPerson &b) {
      return rank(a) < rank(b);
    });
  }
  bool same = people.size() == m_people.size();
  for (auto it = people.cbegin(); same && it != people.cend(); ++it) {
    same = samePresentPeople(it.value(), m_people.value(it.key()));
  }
  if (same) return;
  // Stored before the notice, so that a listener calling presenceOf() from it reads the new lists.
  m_people = std::move(people);
  notifyChanged();
}

QList<RowPerson> rowPeopleOf(const QList<PresentPerson> &people) {
  QList<RowPerson> out;
  QStringList ids;  // beside out: one person with the note open on two devices is one person
  for (const PresentPerson &p : people) {
    const QString id = p.userId.isEmpty() ? p.key : p.userId;
    // A person with neither user id nor key cannot be matched and gets an entry of their own.
    const qsizetype at = id.isEmpty() ? -1 : ids.indexOf(id);
    if (at >= 0) {
      out[at].typing = out[at].typing || p.typing;
      continue;
    }
    const QString name = p.name.trimmed();
    out.append({name.isEmpty() ? QStringLiteral("Someone") : name, p.typing});
    ids.append(id);
  }
  return out;
}

}  // namespace tuvo
