#pragma once

#include "core/observable.h"
#include "ui/sidebar/note_row_texts.h"

#include <QHash>
#include <QList>
#include <QString>

namespace tuvo {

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

// The people as a row shows them: nameless people as "Someone", each person once, in order.
[[nodiscard]] QList<RowPerson> rowPeopleOf(const QList<PresentPerson> &people);

}  // namespace tuvo
