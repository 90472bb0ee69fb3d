#include "ui/sidebar/note_presence.h"

#include <QStringList>

namespace tuvo {

namespace {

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

QList<RowPerson> rowPeopleOf(const QList<PresentPerson> &people) {
  QList<RowPerson> out;
  QStringList ids;  // beside out: one person with the note open on two devices is one person
  for (const PresentPerson &p : people) {
    const QString id = p.userId.isEmpty() ? p.key : p.userId;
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
