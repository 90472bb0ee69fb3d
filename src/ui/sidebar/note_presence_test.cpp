/*
 * Drives a SyncPresenceSource by editing a local map of entries and emitting the session's signal,
 * then checks names, order and the number of notices. The source reads the map through a callback
 * that captures it by reference, so an edit takes effect only at the next emit.
 */
#include "ui/sidebar/note_presence.h"

#include "sync/engine/sync_engine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

sync::PresenceEntry presentIn(const QString &noteId, const QString &userId, bool typing = false) {
  sync::PresenceEntry e;
  e.userId = userId;
  e.spaceId = u"team"_s;
  e.noteId = noteId;
  e.typing = typing;
  return e;
}

// Goes through rowPeopleOf(), so merged devices and nameless people are covered too. A star marks
// someone typing.
QStringList namesIn(const NotePresenceSource &source, const QString &noteId) {
  QStringList names;
  for (const RowPerson &p : rowPeopleOf(source.presenceOf(noteId))) names << p.name + (p.typing ? u"*"_s : u""_s);
  return names;
}

TEST(SyncPresenceSourceTest, PeoplePerNoteInArrivalOrderNoticedOnlyWhenTheListWouldChange) {
  QHash<QString, sync::PresenceEntry> entries;
  Observable session;
  const QHash<QString, QString> names{{u"u1"_s, u"Ann"_s}, {u"u2"_s, u"Bo"_s}, {u"u3"_s, u"Cy"_s}};
  SyncPresenceSource source([&] { return entries; }, &session,
                            [&](const QString &userId, const QString &) { return names.value(userId); });
  int notices = 0;
  QObject::connect(&source, &Observable::changed, [&] { ++notices; });

  entries.insert(u"u3|d1"_s, presentIn(u"n1"_s, u"u3"_s));
  emit session.changed();
  entries.insert(u"u1|d1"_s, presentIn(u"n1"_s, u"u1"_s));  // sorts before Cy's key, arrives after
  entries.insert(u"u2|d1"_s, presentIn(u"n2"_s, u"u2"_s));
  emit session.changed();
  // One notice per emit: the second covers both Ann's arrival in n1 and Bo's in n2.
  EXPECT_EQ(notices, 2);
  EXPECT_EQ(namesIn(source, u"n1"_s), (QStringList{u"Cy"_s, u"Ann"_s})) << "newcomers follow";
  EXPECT_EQ(namesIn(source, u"n2"_s), QStringList{u"Bo"_s});

  // A caret move or a heartbeat changes nothing the list shows.
  entries[u"u1|d1"_s].movedAt = Instant::fromMillis(5);
  entries[u"u1|d1"_s].expiresAt = Instant::fromMillis(30'000);
  emit session.changed();
  EXPECT_EQ(notices, 2);

  entries[u"u1|d1"_s].typing = true;
  emit session.changed();
  EXPECT_EQ(notices, 3);
  EXPECT_EQ(namesIn(source, u"n1"_s), (QStringList{u"Cy"_s, u"Ann*"_s}));

  // Someone on the way out, and a second device of a person already there.
  entries[u"u3|d1"_s].leaving = true;
  entries.insert(u"u1|d2"_s, presentIn(u"n1"_s, u"u1"_s));
  entries.insert(u"u9|d1"_s, presentIn(u"n1"_s, u"u9"_s));  // no name known
  emit session.changed();
  // Cy is leaving and drops out. Ann's second device is not typing, but her first still is, so the
  // merged entry keeps the star.
  EXPECT_EQ(namesIn(source, u"n1"_s), (QStringList{u"Ann*"_s, u"Someone"_s}));

  entries.clear();
  emit session.changed();
  EXPECT_TRUE(source.presenceOf(u"n1"_s).isEmpty());
  EXPECT_TRUE(source.presenceOf(u"n2"_s).isEmpty());
  // The map is empty already, so another emit must not be announced.
  const int before = notices;
  emit session.changed();
  EXPECT_EQ(notices, before);
}

}  // namespace
}  // namespace tuvo
