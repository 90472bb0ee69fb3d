#pragma once

#include "core/observable.h"
#include "ui/sidebar/note_row_texts.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace tuvo {

namespace sync {
struct PresenceEntry;
}

// One person who has a shared note open right now.
struct PresentPerson {
  QString key;     // the person's key in the sync session
  QString userId;
  QString name;    // display name; may be empty
  bool typing = false;
};

// Who is in each shared note right now. The sync session answers it; the list turns it into
// the rows' presence and typing texts. Notifies after every change.
class NotePresenceSource : public Observable {
public:
  using Observable::Observable;
  [[nodiscard]] virtual QList<PresentPerson> presenceOf(const QString &noteId) const = 0;
};

// A presence source that holds what it was last told, per note.
class NotePresenceBoard final : public NotePresenceSource {
public:
  using NotePresenceSource::NotePresenceSource;

  [[nodiscard]] QList<PresentPerson> presenceOf(const QString &noteId) const override {
    return m_people.value(noteId);
  }
  // Replaces who is in the note; an empty list: nobody.
  void setPresence(const QString &noteId, const QList<PresentPerson> &people);
  void clear();

private:
  QHash<QString, QList<PresentPerson>> m_people;
};

// The sync session's presence as the list reads it: per note, the people who have it open,
// those on their way out left out. Tells its listeners only when a note's people or their
// typing change, not on every caret move or heartbeat of the session.
class SyncPresenceSource final : public NotePresenceSource {
public:
  // The session's entries, keyed "user id|device id".
  using Entries = std::function<QHash<QString, sync::PresenceEntry>()>;
  // A person's name as the space knows it; empty when unknown.
  using NameOf = std::function<QString(const QString &userId, const QString &spaceId)>;

  // changed: the session's presence notice; none: only refresh() reads the entries again.
  SyncPresenceSource(Entries entries, Observable *changed, NameOf nameOf, QObject *parent = nullptr);

  [[nodiscard]] QList<PresentPerson> presenceOf(const QString &noteId) const override {
    return m_people.value(noteId);
  }
  // Reads the entries and the names again (the names change with the space's members).
  void refresh();

private:
  Entries m_entries;
  NameOf m_nameOf;
  QHash<QString, QList<PresentPerson>> m_people;
};

// The people as a row shows them: nameless people as "Someone", each person once, in order.
[[nodiscard]] QList<RowPerson> rowPeopleOf(const QList<PresentPerson> &people);

}  // namespace tuvo
