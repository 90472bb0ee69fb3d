#include "sharing/engine_ports.h"
#include "sharing/testdata/sharing_controller_fixture.h"

#include "account/crypto/fingerprint.h"
#include "account/crypto/primitives.h"
#include "sync/store/doc_store.h"
#include "testing/account/log_capture.h"

#include <QFile>

namespace tuvo::sharing {
namespace {

class KeyDutiesTest : public SharingOpsTest {
protected:
  // Ann's duties over her space store, on her client.
  sync::SpaceKeyDuties duties() { return sync::SpaceKeyDuties(keyDutiesOver(*ann->spaces, *api, &ann->trust)); }
  Space annSpace(const QString &id) { return *ann->spaces->find(id); }
  const SpaceMember *member(const Space &space, const QString &userId) { return space.memberById(userId); }
  // Ann's duties on a device that opens no space key and holds no sealed copy of one, with
  // the note's content key in hand.
  sync::SpaceKeyDutiesOptions keyLost(const QString &noteId) {
    sync::SpaceKeyDutiesOptions options = keyDutiesOver(*ann->spaces, *api, &ann->trust);
    const auto base = options.spaces;
    options.spaces = [base] {
      QList<sync::DutySpace> spaces = base();
      for (sync::DutySpace &space : spaces) space.holdsSealedKey = false;
      return spaces;
    };
    options.spaceKey = [](const QString &) { return std::optional<QByteArray>(); };
    const QByteArray contentKey = crypto::randomBytes(32);
    options.keyedNotes = [noteId, contentKey](const QString &) {
      return QList<sync::KeyedNote>{{noteId, contentKey, 1}};
    };
    return options;
  }
};

// Bo joined without the key: Ann's device hands it to him, unless his identity key is not the
// one Ann's device pinned for him; once the change is accepted he gets it.
TEST_F(KeyDutiesTest, AJoinedMemberGetsTheKeyOnlyWhileTheirIdentityIsThePinnedOne) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  const Space space = annSpace(shared.space.id);
  const SpaceMember *bob = member(space, bo->account);
  ASSERT_NE(bob, nullptr);
  ASSERT_TRUE(bob->x25519Public.has_value());
  ASSERT_FALSE(bob->hasKey);
  ASSERT_TRUE(ann->spaces->hasSpaceKey(space.id));

  // This device pinned another key for Bo than the one the server lists now.
  const QString otherPin = crypto::keyFingerprint(QByteArray(32, 'x'));
  ann->file.put(u"trust.v1"_s,
                json::Object{{u"pinned"_s, json::Object{{space.id, json::Object{{bo->account, otherPin}}}}}});
  ann->trust.load();
  ann->trust.checkMembers(
      {sync::TrustSpace{space.id, true, {sync::TrustMember{bo->account, u"bo@example.org"_s, bob->x25519Public}}}});
  ASSERT_EQ(ann->trust.warningsFor(space.id).size(), 1);
  service().clearRequestLog();
  awaitTask(duties().rescueNotes());
  EXPECT_EQ(requestsLike("PUT", u"spaces/"_s + space.id + u"/keys/"_s), 0);

  ann->trust.acceptChange(ann->trust.warningsFor(space.id).first());
  awaitTask(duties().rescueNotes());
  EXPECT_EQ(requestsLike("PUT", u"spaces/"_s + space.id + u"/keys/"_s + bo->account), 1);
  awaitTask((*bo)->refreshAll());
  EXPECT_TRUE(bo->spaces->hasSpaceKey(space.id)) << "Bo opens the key he was handed";
  awaitTask((*ann)->refreshAll());
  service().clearRequestLog();
  awaitTask(duties().rescueNotes());
  EXPECT_EQ(requestsLike("PUT", u"spaces/"_s), 0) << "everyone holds the key";
}

TEST_F(KeyDutiesTest, AViewerHasNoDutiesAndARotationWithoutTheAccountIsNotSent) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  sync::DutySpace space = dutySpaceOf(annSpace(shared.space.id), ann->account);
  const QByteArray key = *ann->spaces->spaceKey(space.id);

  sync::SpaceKeyDutiesOptions options = keyDutiesOver(*ann->spaces, *api, &ann->trust);
  options.spaces = [space] {
    sync::DutySpace viewing = space;
    viewing.viewer = true;
    viewing.rotationPending = true;
    return QList<sync::DutySpace>{viewing};
  };
  service().clearRequestLog();
  awaitTask(sync::SpaceKeyDuties(options).rescueNotes());
  EXPECT_TRUE(service().requestLog().isEmpty());

  for (sync::DutyMember &m : space.members)
    if (m.userId == ann->account) m.hasKey = false;
  EXPECT_FALSE(awaitTask(duties().rotateSpaceKey(space, key)));
  EXPECT_TRUE(service().requestLog().isEmpty()) << "no rotation that would lock the account out";
}

// A member who held the key leaves: the server asks for a rotation, the owner's device makes
// a new key for those who remain, and the server no longer asks.
TEST_F(KeyDutiesTest, SomeoneWhoHeldTheKeyLeavingRotatesIt) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  awaitTask(duties().rescueNotes());
  awaitTask((*bo)->refreshAll());
  ASSERT_TRUE(bo->spaces->hasSpaceKey(shared.space.id));
  const QByteArray before = *ann->spaces->spaceKey(shared.space.id);

  awaitTask((*bo)->leaveSpace(shared.space.id, false));
  awaitTask((*ann)->refreshAll());
  const Space pending = annSpace(shared.space.id);
  ASSERT_TRUE(pending.rotationPending);
  service().clearRequestLog();
  awaitTask(duties().rescueNotes());
  EXPECT_EQ(requestsLike("POST", u"spaces/"_s + shared.space.id + u"/rotate"_s), 1);
  awaitTask((*ann)->refreshAll());
  const Space rotated = annSpace(shared.space.id);
  EXPECT_FALSE(rotated.rotationPending);
  EXPECT_EQ(rotated.keyGeneration, pending.keyGeneration + 1);
  ASSERT_TRUE(ann->spaces->spaceKey(shared.space.id));
  EXPECT_NE(*ann->spaces->spaceKey(shared.space.id), before);
}

// Ann's device lost the space key and nobody who can edit holds it: it makes a new key for
// everyone listed, the notes' keys go with it, and Bo opens it. Once Bo holds a key, a rescue
// is his device's business, not a new key. A rescued note the server still lists under
// another generation cannot be read by the others any more: it becomes Ann's own note.
TEST_F(KeyDutiesTest, AKeyNobodyCanOpenIsRescuedOnlyWhileNoEditorHoldsIt) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  const QString second = ann->note(u"list"_s);
  awaitTask((*ann)->moveNoteToSpace(second, shared.space.id));
  awaitTask((*ann)->refreshAll());
  awaitTask((*bo)->refreshAll());
  const QString spaceId = shared.space.id;
  QMap<QString, QByteArray> contentKeys{{shared.annNote, crypto::randomBytes(32)}, {second, crypto::randomBytes(32)}};
  DocStore docs(u"replica-ann"_s, DocStoreOptions{dir.filePath(u"ann-docs"_s), &scheduler, nullptr, 8});
  waitFor(docs.ready());
  ASSERT_NE(docs.createRecord(second, spaceId), nullptr);
  waitFor(docs.flush());
  ASSERT_TRUE(QFile::exists(dir.filePath(u"ann-docs/"_s + second + u".json"_s)));

  sync::SpaceKeyDutiesOptions options = keyLost(shared.annNote);
  rescueOver(options, *ann->notes, &docs, nullptr);
  options.keyedNotes = [&contentKeys](const QString &) {
    QList<sync::KeyedNote> notes;
    for (auto it = contentKeys.cbegin(); it != contentKeys.cend(); ++it) notes.append({it.key(), it.value(), 1});
    return notes;
  };
  options.refresh = [this]() -> QCoro::Task<void> { co_await (*ann)->refreshAll(); };
  sync::SpaceKeyDuties duties(options);

  const qint64 generation = annSpace(spaceId).keyGeneration;
  service().clearRequestLog();
  awaitTask(duties.rescueNotes());
  EXPECT_EQ(requestsLike("POST", u"spaces/"_s + spaceId + u"/rotate"_s), 1);
  EXPECT_EQ(annSpace(spaceId).keyGeneration, generation + 1);
  EXPECT_TRUE(ann->notes->findNote(second)) << "every rescued note is listed under the new generation";
  const QList<sync::SpaceKeyEntry> entries = awaitTask(api->getSpaceKeys(spaceId));
  ASSERT_EQ(entries.size(), 2);
  const QByteArray rescued = *ann->spaces->spaceKey(spaceId);
  for (const sync::SpaceKeyEntry &entry : entries) {
    EXPECT_EQ(entry.keyGeneration, generation + 1);
    EXPECT_EQ(sync::openSpaceWrapped(entry.key, rescued), contentKeys.value(entry.noteId.value_or(QString())));
  }
  awaitTask((*bo)->refreshAll());
  EXPECT_EQ(bo->spaces->spaceKey(spaceId), rescued) << "Bo opens the new key";

  service().clearRequestLog();
  awaitTask(duties.rescueNotes());
  EXPECT_EQ(requestsLike("POST", u"spaces/"_s), 0) << "Bo holds the key and can edit: he hands it over";

  LogCapture log;
  awaitTask(duties.keepRescuedNotes(spaceId, generation + 2, {{second, contentKeys.value(second), 1}}));
  EXPECT_FALSE(ann->notes->findNote(second)) << "replaced by a copy with a new id";
  EXPECT_TRUE(ann->notes->findNote(shared.annNote));
  int copies = 0;
  for (const Note &note : ann->notes->notes()) copies += note->body == u"list" && !note->spaceId ? 1 : 0;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(docs.cached(second), nullptr);
  EXPECT_FALSE(QFile::exists(dir.filePath(u"ann-docs/"_s + second + u".json"_s))) << "its record is forgotten";
  EXPECT_EQ(log.count(u"VeveRized: rescue kept 1 note(s) as personal notes"_s), 1);
}

// A rescue seals the new key to nobody whose identity key is not the one this device pinned.
TEST_F(KeyDutiesTest, ARescueLeavesOutAMemberWhoseIdentityChanged) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  const QString spaceId = shared.space.id;
  const SpaceMember *bob = member(annSpace(spaceId), bo->account);
  ASSERT_NE(bob, nullptr);
  ann->file.put(u"trust.v1"_s, json::Object{{u"pinned"_s, json::Object{{spaceId, json::Object{{bo->account,
                                                        crypto::keyFingerprint(QByteArray(32, 'x'))}}}}}});
  ann->trust.load();
  sync::SpaceKeyDutiesOptions options = keyLost(shared.annNote);
  service().clearRequestLog();
  awaitTask(sync::SpaceKeyDuties(options).rescueNotes());
  ASSERT_EQ(requestsLike("POST", u"spaces/"_s + spaceId + u"/rotate"_s), 1);
  const standin::Space *stored = service().space(spaceId);
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->member(bo->account)->spaceKey.isNull()) << "no key for the changed identity";
  EXPECT_FALSE(stored->member(ann->account)->spaceKey.isNull());
}

// A refused rescue is logged and counts as a change: the spaces are fetched again.
TEST_F(KeyDutiesTest, ARefusedRescueIsLoggedAndCountsAsAChange) {
  const SharedNote shared = shareWithBo(u"plan"_s);
  awaitTask((*ann)->refreshAll());
  sync::SpaceKeyDutiesOptions options = keyLost(shared.annNote);
  int refreshes = 0;
  options.refresh = [&refreshes]() -> QCoro::Task<void> {
    ++refreshes;
    co_return;
  };
  standin::Failure refusal;
  refusal.path = u"spaces/"_s + shared.space.id + u"/rotate"_s;
  refusal.method = "POST";
  refusal.status = 409;
  refusal.body = json::Object{{u"error"_s, u"stale-key-generation"_s}};
  service().injectFailure(refusal);
  LogCapture log;
  awaitTask(sync::SpaceKeyDuties(options).rescueNotes());
  EXPECT_EQ(log.count(u"VeveRized: rescue of "_s + shared.space.id + u" refused: stale-key-generation"_s), 1);
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
}  // namespace tuvo::sharing
