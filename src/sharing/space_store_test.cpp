/*
 * Drives a SpaceStore and the sharing calls against a scripted server. The fixture publishes a key
 * bundle without an identity; tests then call refresh, loadIdentityKeys or recoverNoteKey and
 * check the keys, the space list and the cached JSON. Replies the server would not give by itself
 * are put in with injectFailure before the call that should meet them. Stores made by store()
 * share one settings file and trust store but hold identity and space keys each for itself, so a
 * second store can stand for a restart or another device.
 */
#include "sharing/space_store.h"

#include "account/crypto/master_key.h"
#include "account/crypto/recipient_sealed_key.h"
#include "core/json/json.h"
#include "model/note.h"
#include "model/note_store.h"
#include "sharing/sharing_api.h"
#include "store/json_file_store.h"
#include "sync/records/trust_store.h"
#include "testing/fake_clock.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {
namespace {

using sync::testing::Outcome;
using sync::testing::outcomeOf;
using tuvo::testing::awaitTask;

class SpaceStoreTest : public sync::testing::SyncClientTest {
protected:
  void SetUp() override {
    SyncClientTest::SetUp();
    // The trust store is built over this file, so the file's load is waited for before the trust
    // store loads.
    waitFor(file.load());
    trust.load();
    // The identity is null, so the first loadIdentityKeys of a test finds none and has to make and
    // publish one.
    const json::Value bundle = json::parse(
        uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
        uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
    awaitTask(api->createKeyBundle(*crypto::KeyBundle::fromJson(bundle)));
  }
  std::unique_ptr<SpaceStore> store() { return std::make_unique<SpaceStore>(file, trust, userId); }
  // The cache's envelope: the account id sits beside the value, and that id decides whether a
  // store takes the list.
  QString spaceCacheText(const QString &account) {
    return uR"({"account":")"_s + account +
           uR"(","value":{"spaces":[{"id":"cached","kind":"team","ownerId":"x","keyGeneration":1}]}})"_s;
  }

  // Declared in the order of use: the scheduler needs the clock, the file needs the folder and the
  // scheduler, and the trust store needs the file.
  QTemporaryDir dir;
  tuvo::testing::FakeClock clock;
  tuvo::testing::FakeScheduler scheduler{clock};
  JsonFileStore file{u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, nullptr}};
  sync::TrustStore trust{file};
  // Random and independent of the published bundle; the tests hand it to each call that seals or
  // opens an identity.
  crypto::MasterKey master = crypto::MasterKey::generate();
};

TEST_F(SpaceStoreTest, CacheIsShownBeforeTheFirstRefreshAndOnlyToItsAccount) {
  // Put before the store is made, because the store has the cached list from its construction on,
  // without a refresh.
  file.put(SpaceStore::kKey.toString(), json::parse(spaceCacheText(userId)));
  auto own = store();
  ASSERT_EQ(own->spaces().size(), 1);
  EXPECT_FALSE(own->refreshed());
  // A cached entry brings no key, so code that finds a space listed must still be ready for its
  // key to be absent.
  EXPECT_FALSE(own->hasSpaceKey(u"cached"_s));
  file.put(SpaceStore::kKey.toString(), json::parse(spaceCacheText(u"someone-else"_s)));
  EXPECT_TRUE(store()->spaces().isEmpty());
  // A bare list without the envelope names no account, so it is not shown either, even to the
  // account now signed in.
  file.put(SpaceStore::kKey.toString(), json::parse(uR"({"spaces":[{"id":"old","ownerId":"x","keyGeneration":1}]})"));
  EXPECT_TRUE(store()->spaces().isEmpty());
}

TEST_F(SpaceStoreTest, RefreshOpensKeysPinsMembersAndCachesForTheAccount) {
  auto spaces = store();
  // The identity comes first: the team key is sealed to its public half, and the refresh can open
  // it only with the matching private half.
  const crypto::IdentityKeys identity = awaitTask(loadIdentityKeys(*spaces, *api, master));
  const QByteArray teamKey(32, 't');
  const Space team = awaitTask(createSpace(*api, u"Garden"_s, crypto::sealKeyToRecipient(teamKey, identity.x25519Public)));
  // The server lists no space with this id, so the refresh has to drop the key.
  spaces->setSpaceKey(u"gone"_s, QByteArray(32, 'g'));
  awaitTask(spaces->refresh(*api, master));
  EXPECT_TRUE(spaces->refreshed());
  ASSERT_TRUE(spaces->personalSpace().has_value());
  EXPECT_EQ(spaces->spaceKey(team.id), teamKey);
  EXPECT_FALSE(spaces->hasSpaceKey(u"gone"_s));
  EXPECT_EQ(spaces->teamSpaces().size(), 1);
  const json::Value cached = file.get(SpaceStore::kKey);
  EXPECT_EQ(cached[u"account"].toString(), userId);
  // Two entries: the account's personal space and the team space made above.
  EXPECT_EQ(cached[u"value"][u"spaces"].toArray().size(), 2);
  EXPECT_FALSE(json::encode(cached).contains(QString::fromLatin1(teamKey.toBase64())));
}

TEST_F(SpaceStoreTest, ListedWithoutASealedKeyATeamSpaceLosesItsKeyAPersonalOneKeepsIt) {
  auto spaces = store();
  awaitTask(loadIdentityKeys(*spaces, *api, master));
  spaces->setSpaceKey(u"p"_s, QByteArray(32, 'p'));
  spaces->setSpaceKey(u"t"_s, QByteArray(32, 't'));
  // A "failure" with status 200 does not fail the call; it replaces the reply with the body given
  // here.
  standin::Failure listed = sync::testing::failureAt(u"spaces"_s, "GET", 200);
  // Neither entry brings a sealed key: the personal one lacks the field and the team one has null.
  // The key set for "t" must go, while the one set for "p" stays.
  listed.rawBody = R"({"spaces":[{"id":"p","kind":"personal","ownerId":"me","keyGeneration":1},
                                 {"id":"t","kind":"team","ownerId":"me","keyGeneration":1,"spaceKey":null}]})";
  service().injectFailure(listed);
  awaitTask(spaces->refresh(*api, master));
  EXPECT_TRUE(spaces->hasSpaceKey(u"p"_s));
  EXPECT_FALSE(spaces->hasSpaceKey(u"t"_s));
}

TEST_F(SpaceStoreTest, AnOlderRefreshFinishingLastIsDropped) {
  auto spaces = store();
  const crypto::IdentityKeys identity = awaitTask(loadIdentityKeys(*spaces, *api, master));
  standin::Failure slow;
  slow.path = u"spaces"_s;
  slow.method = "GET";
  slow.status = 0;
  // The list is held back for 400 ms, so this refresh is still waiting while the newer one runs.
  slow.delayMs = 400;
  service().injectFailure(slow);
  QCoro::Task<void> older = spaces->refresh(*api, master);
  // Lets the older refresh send its request now, so that it meets the delay and not the newer
  // refresh.
  settleEvents();
  awaitTask(createSpace(*api, u"Later"_s, crypto::sealKeyToRecipient(QByteArray(32, 'l'), identity.x25519Public)));
  awaitTask(spaces->refresh(*api, master));
  ASSERT_EQ(spaces->teamSpaces().size(), 1);
  // By start order this refresh is number 1 and the one already applied is number 2, so its late
  // result must leave the list alone.
  awaitTask(std::move(older));
  EXPECT_EQ(spaces->teamSpaces().size(), 1);
}

TEST_F(SpaceStoreTest, IdentityIsPublishedOnceAndAdoptedByTheNextDevice) {
  auto first = store();
  const crypto::IdentityKeys made = awaitTask(loadIdentityKeys(*first, *api, master));
  // With the log cleared, the empty check below covers the second call alone: held keys must
  // answer it without a request.
  service().clearRequestLog();
  EXPECT_EQ(awaitTask(loadIdentityKeys(*first, *api, master)).x25519Public, made.x25519Public);
  EXPECT_TRUE(service().requestLog().isEmpty());
  // This store holds no identity, so it has to open the published one with the same master key.
  // Newly made keys would show as a different public key.
  auto second = store();
  EXPECT_EQ(awaitTask(loadIdentityKeys(*second, *api, master)).x25519Public, made.x25519Public);
}

TEST_F(SpaceStoreTest, LosingThePublishingRaceAdoptsTheWinner) {
  const crypto::IdentityKeys winner = crypto::generateIdentityKeys();
  const QByteArray bundleWithoutIdentity = json::encodeUtf8(json::parse(
      uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
      uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"identity":null})"));
  awaitTask(api->putIdentity(winner.wrap(master.bytes())));
  // The server already has the winner's identity, but the first read says there is none. The store
  // therefore makes keys of its own, loses when it publishes them, and must end up with the
  // winner's.
  standin::Failure stale = sync::testing::failureAt(u"keys"_s, "GET", 200);
  stale.rawBody = bundleWithoutIdentity;
  service().injectFailure(stale);
  auto spaces = store();
  const crypto::IdentityKeys got = awaitTask(loadIdentityKeys(*spaces, *api, master));
  EXPECT_EQ(got.x25519Public, winner.x25519Public);
  // The losing keys must not stay in the slot: a space key sealed to the published public key
  // would not open with them.
  ASSERT_TRUE(spaces->identity().has_value());
  EXPECT_EQ(spaces->identity()->x25519Public, winner.x25519Public);

  // The winner's identity does not open either: the retry sentence.
  auto other = store();
  stale.count = 1;
  service().injectFailure(stale);
  // The winner's identity is sealed under `master`, so a newly generated master key cannot open
  // it.
  const Outcome out = outcomeOf(loadIdentityKeys(*other, *api, crypto::MasterKey::generate()));
  EXPECT_EQ(out.kind, u"badReply"_s);
  EXPECT_EQ(out.message, u"This device can\u2019t unlock your account. Try again."_s);
}

TEST_F(SpaceStoreTest, AnIdentitySealedUnderAnotherMasterKeyFails) {
  awaitTask(api->putIdentity(crypto::generateIdentityKeys().wrap(crypto::MasterKey::generate().bytes())));
  auto spaces = store();
  const Outcome out = outcomeOf(loadIdentityKeys(*spaces, *api, master));
  EXPECT_EQ(out.kind, u"badReply"_s);
  // Here the first read already shows the identity, so the message asks for a new sign-in; after a
  // lost race it only says to try again.
  EXPECT_EQ(out.message,
            u"This device can\u2019t unlock your account. Sign in again with the passphrase that locked these notes."_s);
  // A failed load leaves the slot empty, so a later call does not take unusable keys for held
  // ones.
  EXPECT_FALSE(spaces->identity().has_value());
}

TEST_F(SpaceStoreTest, RecoveringANoteKeyFromTheSpaceKeyEntries) {
  auto spaces = store();
  const crypto::IdentityKeys identity = awaitTask(loadIdentityKeys(*spaces, *api, master));
  const QByteArray spaceKey(32, 's');
  // The store is not refreshed after this, so it gets the space key only through the refresh
  // inside recoverNoteKey.
  const Space team = awaitTask(createSpace(*api, u"Garden"_s, crypto::sealKeyToRecipient(spaceKey, identity.x25519Public)));
  NoteStore notes(file, clock);
  waitFor(notes.load());
  const QString named = notes.createNote(u"named"_s).data().id;
  const QString unnamed = notes.createNote(u"unnamed"_s).data().id;
  const QByteArray noteKey(32, 'k');
  const crypto::WrappedKey wrapped = crypto::wrapKey(noteKey, spaceKey);
  json::Object entry = wrapped.toJson();
  // Generation 2 and epoch 3 differ, so mixing up the two fields would show in the checks below.
  entry.insert(u"keyGeneration"_s, 2);
  entry.insert(u"contentKeyEpoch"_s, 3);
  entry.insert(u"noteId"_s, named);
  standin::Failure keys = sync::testing::failureAt(u"spaces/"_s + team.id + u"/keys"_s, "GET", 200);
  keys.rawBody = json::encodeUtf8(json::Object{{u"keys"_s, json::Array{entry}}});
  // Two calls below read the key entries, one for each note.
  keys.count = 2;
  service().injectFailure(keys);

  QList<qint64> recorded;
  const json::Object body{{u"spaceId"_s, team.id}};
  EXPECT_TRUE(awaitTask(recoverNoteKey(*spaces, *api, master, notes, named, body,
                                       [&recorded](qint64 epoch, const QByteArray &) { recorded.append(epoch); })));
  EXPECT_EQ(recorded, QList<qint64>{3});
  EXPECT_EQ(notes.findNote(named)->data().contentKey, noteKey);
  EXPECT_EQ(notes.findNote(named)->data().contentKeyEpoch, 3);
  EXPECT_EQ(notes.findNote(named)->data().contentKeyGeneration, 2);

  // The entries do not name this note, so it gets a new 32-byte key of its own, starting at epoch
  // 1, and can be pushed again.
  EXPECT_TRUE(awaitTask(recoverNoteKey(*spaces, *api, master, notes, unnamed, body)));
  EXPECT_EQ(notes.findNote(unnamed)->data().contentKey.value_or(QByteArray()).size(), 32);
  EXPECT_EQ(notes.findNote(unnamed)->data().contentKeyEpoch, 1);

  // Without a space id, or with one the account has no space for, there is no key to take: the
  // result is false, not an exception.
  EXPECT_FALSE(awaitTask(recoverNoteKey(*spaces, *api, master, notes, named, json::Object{})));
  EXPECT_FALSE(awaitTask(recoverNoteKey(*spaces, *api, master, notes, named, json::Object{{u"spaceId"_s, u"nope"_s}})));
}

TEST(SharingBodiesTest, ReportWithoutConsentCarriesNoContent) {
  ReportTarget target{ReportKind::note, std::nullopt, u"s"_s, u"n"_s, std::nullopt, u"secret text"_s};
  // The details are two spaces and consent is false: blank details are left out of the JSON, and
  // the content stays out although the target holds it.
  EXPECT_EQ(json::encode(reportBody(target, ReportReason::sexualContent, u"  "_s, false)),
            uR"({"kind":"note","reason":"sexual-content","spaceId":"s","noteId":"n","contentConsent":false})"_s);
  EXPECT_EQ(json::encode(reportBody(target, ReportReason::spam, u" why "_s, true)),
            uR"({"kind":"note","reason":"spam","details":"why","spaceId":"s","noteId":"n","content":"secret text","contentConsent":true})"_s);
  // Consent given over blank content is still sent as false, so the flag never claims content that
  // the report lacks.
  target.content = u"   "_s;
  EXPECT_FALSE(reportBody(target, ReportReason::other, {}, true).value(u"contentConsent").toBool());
}

TEST_F(SpaceStoreTest, SharingOperationsAgainstTheStandIn) {
  const QList<Space> listed = awaitTask(getSpaces(*api));
  EXPECT_EQ(listed.size(), 1);
  standin::Failure odd = sync::testing::failureAt(u"spaces"_s, "GET", 200);
  // A list of the wrong type reads as no spaces, whereas the incomplete invitation reply below
  // makes its call fail.
  odd.rawBody = R"({"spaces":"x"})";
  service().injectFailure(odd);
  EXPECT_TRUE(awaitTask(getSpaces(*api)).isEmpty());
  standin::Failure invite = sync::testing::failureAt(u"spaces/s1/invites"_s, "POST", 200);
  invite.rawBody = R"({"token":"t"})";
  service().injectFailure(invite);
  EXPECT_EQ(outcomeOf(inviteToSpace(*api, u"s1"_s, u"bo@x.org"_s, SpaceRole::viewer)).message,
            u"invitation response was malformed"_s);
  EXPECT_EQ(lastRequest().body, R"({"email":"bo@x.org","role":"viewer"})");
  service().clearRequestLog();
  (void)outcomeOf(unblock(*api, u"  Bo@Example.ORG "_s));
  // The address is trimmed and lower-cased before it goes into the path. The call's outcome does
  // not matter here, only the request it sent.
  EXPECT_EQ(lastRequest().path, u"blocks/bo@example.org"_s);
  service().clearRequestLog();
  EXPECT_TRUE(awaitTask(approveJoinRequests(*api, u"s1"_s, {})).isEmpty());
  EXPECT_TRUE(service().requestLog().isEmpty());
  (void)outcomeOf(acceptInvite(*api, u"x?y"_s));
  // The question mark has to reach the server as part of the token; sent bare, it would start a
  // query and cut the path to "invites/x".
  EXPECT_EQ(lastRequest().path, u"invites/x?y/accept"_s);
  const SharingTerms terms = awaitTask(getTerms(*api));
  EXPECT_GE(terms.currentVersion, 1);
}

}  // namespace
}  // namespace tuvo::sharing
