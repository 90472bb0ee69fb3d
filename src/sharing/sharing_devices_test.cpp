// Three accounts, each on a tuvo-device process with a folder and keyring of its own, and one
// stand-in service over real HTTP and the sync socket: sharing a note from the first invitation
// to leaving, as the devices themselves carry it out.
#include "testing/device/sharing_devices_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo::sharing {
namespace {

TEST_F(SharingDevicesTest, ThreeAccountsShareANoteFromInvitationToLeaving) {
  const QString bEmail = u"b@example.org"_s;
  const QString cEmail = u"c@example.org"_s;
  std::unique_ptr<DeviceProcess> a = signedIn(u"a"_s, u"a@example.org"_s, u"Ann"_s);
  std::unique_ptr<DeviceProcess> b = signedIn(u"b"_s, bEmail, u"Bo"_s);
  std::unique_ptr<DeviceProcess> c = signedIn(u"c"_s, cEmail, u"Cy"_s);
  ASSERT_FALSE(HasFailure());
  const QString bId = server.service().userId(bEmail);
  QStringList typed;

  // Ann shares a note with Bo: a space "With b" and an invitation.
  const QString title = madeUpWord();
  const QString first = madeUpWord();
  typed << title << first;
  const QString note = a->command(u"new "_s + title + u"\\n"_s + first);
  ASSERT_EQ(a->command(u"idle 10000"_s), u"idle"_s);
  const json::Object shared = parsed(a->command(u"share "_s + note + u' ' + bEmail + u" member"_s)).toObject();
  const QString space = shared.value(u"id").toString();
  ASSERT_FALSE(space.isEmpty());
  EXPECT_EQ(shared.value(u"name").toString().toStdString(), "With b");
  ASSERT_NE(server.service().space(space), nullptr);
  EXPECT_EQ(server.service().space(space)->invites.size(), 1);

  // Bo accepts; Ann's device hands him the key and he reads the text.
  ASSERT_EQ(acceptInvite(*b, u"With b"_s), space);
  const QString text = title + u'\n' + first;
  EXPECT_TRUE(eventually([&] {
    a->command(u"sync"_s);
    b->command(u"sync"_s);
    return bodyOf(*b, note) == text;
  })) << bodyOf(*b, note).toStdString();
  EXPECT_TRUE(spaceOn(*b, space).value(u"keyOpened").toBool());
  int handedOut = 0;
  for (const standin::LoggedRequest &request : server.service().requestLog())
    handedOut += request.method == "PUT" && request.path == u"spaces/"_s + space + u"/keys/"_s + bId ? 1 : 0;
  EXPECT_EQ(handedOut, 1) << "Ann's device sealed the key to Bo once";

  // Both type at once; once neither has anything left to send they agree within 2 s.
  for (int i = 0; i < 6; ++i) {
    const QString mine = madeUpWord();
    const QString theirs = madeUpWord();
    typed << mine << theirs;
    a->send(u"type "_s + note + u" end  "_s + mine);
    b->send(u"type "_s + note + u" 0 "_s + theirs + u' ');
    EXPECT_EQ(a->next(), u"ok"_s);
    EXPECT_EQ(b->next(), u"ok"_s);
  }
  EXPECT_EQ(a->command(u"idle 15000"_s, 20000), u"idle"_s);
  EXPECT_EQ(b->command(u"idle 15000"_s, 20000), u"idle"_s);
  QElapsedTimer quiet;
  quiet.start();
  EXPECT_TRUE(eventually([&] { return !bodyOf(*a, note).isEmpty() && bodyOf(*a, note) == bodyOf(*b, note); }, 2000))
      << bodyOf(*a, note).toStdString() << "\n" << bodyOf(*b, note).toStdString();
  EXPECT_LE(quiet.elapsed(), 2000);
  for (const QString &word : std::as_const(typed)) EXPECT_TRUE(bodyOf(*a, note).contains(word)) << word.toStdString() << " in " << bodyOf(*a, note).toStdString();

  // Bo's caret reaches Ann.
  ASSERT_EQ(b->command(u"open "_s + note + u" 3"_s), u"ok"_s);
  EXPECT_TRUE(eventually([&] {
    const json::Value presence = parsed(a->command(u"presence "_s + note));
    for (const json::Value &cursor : presence[u"cursors"].toArray())
      if (cursor[u"userId"].toString() == bId && cursor[u"start"].toInt() == 3) return true;
    return false;
  }));

  // Cy joins as a viewer: his push is refused.
  ASSERT_EQ(a->command(u"add "_s + note + u' ' + cEmail + u" viewer"_s), u"ok"_s);
  ASSERT_EQ(acceptInvite(*c, u"With b"_s), space);
  EXPECT_TRUE(eventually([&] {
    a->command(u"sync"_s);
    c->command(u"sync"_s);
    return bodyOf(*c, note) == bodyOf(*a, note);
  }));
  EXPECT_EQ(c->command(u"push "_s + space + u' ' + note), u"refused 403 view-only"_s);

  // Ann makes Bo a viewer: he is told once.
  ASSERT_EQ(a->command(u"role "_s + note + u' ' + bEmail + u" viewer"_s), u"ok"_s);
  EXPECT_TRUE(eventually([&] {
    b->command(u"refresh"_s);
    return noticesLike(*b, u"You can now only view notes from "_s) > 0;
  }));
  b->command(u"refresh"_s);
  b->command(u"sync"_s);
  EXPECT_EQ(noticesLike(*b, u"You can now only view notes from "_s), 1) << notices(*b).join(u'|').toStdString();

  // Ann takes Cy off: held for its Undo, then gone; Cy is told once, the note leaves his
  // device, the key turns over and his pulls are refused.
  const qint64 generation = server.service().space(space)->keyGeneration;
  const QString cId = server.service().userId(cEmail);
  QElapsedTimer held;
  held.start();
  ASSERT_EQ(a->command(u"remove "_s + note + u' ' + cEmail), u"held"_s);
  EXPECT_NE(server.service().space(space)->member(cId), nullptr) << "still there while the Undo lasts";
  EXPECT_TRUE(eventually([&] { return server.service().space(space)->member(cId) == nullptr; }, 10000));
  EXPECT_GE(held.elapsed(), 3900) << "held for its Undo";
  EXPECT_TRUE(eventually([&] {
    c->command(u"refresh"_s);
    c->command(u"sync"_s);
    return noticesLike(*c, u"is no longer shared with you"_s) > 0 && !notesOf(*c).contains(note);
  }));
  c->command(u"refresh"_s);
  EXPECT_EQ(noticesLike(*c, u"is no longer shared with you"_s), 1) << notices(*c).join(u'|').toStdString();
  EXPECT_TRUE(eventually([&] {
    a->command(u"sync"_s);
    return server.service().space(space)->keyGeneration > generation && !server.service().space(space)->rotationPending;
  }));
  EXPECT_TRUE(c->command(u"pull "_s + space).startsWith(u"refused 403"_s));

  // Bo leaves keeping a copy: the copy made before is the one he keeps.
  const QString copied = b->command(u"copy "_s + note);
  ASSERT_TRUE(copied.startsWith(u"made "_s)) << copied.toStdString();
  const QString copy = copied.mid(5);
  EXPECT_EQ(b->command(u"copy "_s + note), u"same "_s + copy);
  EXPECT_EQ(b->command(u"leave "_s + space + u" keep"_s), u"ok"_s);
  EXPECT_TRUE(eventually([&] { return !notesOf(*b).contains(note); }));
  const json::Object kept = notesOf(*b);
  EXPECT_EQ(kept.size(), 1) << "one copy";
  EXPECT_EQ(bodyOf(*b, copy), bodyOf(*a, note));
  EXPECT_FALSE(kept.value(copy).toObject().contains(u"space")) << "a note of his own";

  // What was typed, and what the service saw: none of the words.
  QDir().mkpath(u"artefacts/sharing-e2e"_s);
  QFile typedFile(u"artefacts/sharing-e2e/typed.txt"_s);
  ASSERT_TRUE(typedFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
  typedFile.write((typed.join(u'\n') + u'\n').toUtf8());
  typedFile.close();
  QStringList spaceIds{space};
  for (const QString &email : {u"a@example.org"_s, bEmail, cEmail})
    spaceIds.append(server.service().personalSpaceId(server.service().userId(email)));
  const QString seen = serviceText(spaceIds);
  QFile serviceFile(u"artefacts/sharing-e2e/service.txt"_s);
  ASSERT_TRUE(serviceFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
  serviceFile.write(seen.toUtf8());
  serviceFile.close();
  EXPECT_FALSE(seen.isEmpty());
  for (const QString &word : std::as_const(typed)) EXPECT_FALSE(seen.contains(word)) << word.toStdString();

  a->quit();
  b->quit();
  c->quit();
}

}  // namespace
}  // namespace tuvo::sharing
