#include "testing/stand_in/stand_in_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpSocket>

namespace tuvo::standin::testing {
namespace {

using namespace std::chrono_literals;

class AccountTest : public StandInTest {
protected:
  void SetUp() override {
    StandInTest::SetUp();
    // The account endpoints are called without the sync headers, so these tests also show that
    // signing in does not depend on device, protocol or key generation.
    a->syncHeaders = false;
  }
  Reply sendCode(const QString &email) {
    return a->call("POST", u"api/auth/email-otp/send-verification-otp"_qs,
                   json::Object{{u"email"_qs, email}, {u"type"_qs, u"sign-in"_qs}});
  }
  Reply signIn(const QString &email, const QString &otp) {
    return a->call("POST", u"api/auth/sign-in/email-otp"_qs, json::Object{{u"email"_qs, email}, {u"otp"_qs, otp}});
  }
};

TEST_F(AccountTest, CodeSignInCreatesTheAccountAndASessionUntilSignOut) {
  ASSERT_EQ(sendCode(u"Ann@Example.org"_qs).status, 200);
  // The code was asked for with capitals in the address and is found under the lower-case form,
  // and the account made from it carries that form too.
  const QString code = service().latestCode(u"ann@example.org"_qs);
  ASSERT_EQ(code.size(), 6);
  const Reply r = signIn(u"ann@example.org"_qs, code);
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.json[u"user"][u"email"].toString(), u"ann@example.org");
  EXPECT_EQ(r.json[u"user"][u"name"].toString(), u"");
  EXPECT_TRUE(r.json[u"user"][u"emailVerified"].toBool());
  EXPECT_TRUE(r.json[u"user"][u"image"].isNull());
  // Calls made from here on carry the session. Before this line the client has no token.
  a->token = r.json[u"token"].toString();

  const Reply session = a->call("GET", u"api/auth/get-session"_qs);
  EXPECT_EQ(session.status, 200);
  EXPECT_EQ(session.json[u"user"][u"id"], r.json[u"user"][u"id"]);
  // The code was right a moment ago; using it has ended it, and the answer is the same as for a
  // wrong code.
  EXPECT_EQ(signIn(u"ann@example.org"_qs, code).error, u"INVALID_OTP") << "a code is used once";

  EXPECT_EQ(a->call("POST", u"api/auth/sign-out"_qs).status, 200);
  const Reply after = a->call("GET", u"api/auth/get-session"_qs);
  EXPECT_EQ(after.status, 401);
  EXPECT_EQ(after.error, u"UNAUTHORIZED");
}

TEST_F(AccountTest, WrongExpiredAndTooEarlyCodes) {
  ASSERT_EQ(sendCode(u"bo@example.org"_qs).status, 200);
  // Asking again at once is refused. The clock has to move on by 60 seconds before the same
  // address gets another code, as it does further down.
  EXPECT_EQ(sendCode(u"bo@example.org"_qs).status, 429);
  // Seven characters can never equal a six-character code, so this guess is wrong whatever code
  // was drawn.
  EXPECT_EQ(signIn(u"bo@example.org"_qs, u"000000x"_qs).error, u"INVALID_OTP");
  EXPECT_EQ(signIn(u"bo@example.org"_qs, u"000000x"_qs).error, u"INVALID_OTP");
  EXPECT_EQ(signIn(u"bo@example.org"_qs, u"000000x"_qs).error, u"TOO_MANY_ATTEMPTS");
  EXPECT_EQ(signIn(u"bo@example.org"_qs, service().latestCode(u"bo@example.org"_qs)).error, u"INVALID_OTP")
      << "the third wrong try ends the code";

  service().advanceClock(60s);
  ASSERT_EQ(sendCode(u"bo@example.org"_qs).status, 200);
  // Eleven minutes put the new code past its lifetime. The right code then gives its own error,
  // OTP_EXPIRED, unlike a wrong or used one.
  service().advanceClock(11min);
  const Reply expired = signIn(u"bo@example.org"_qs, service().latestCode(u"bo@example.org"_qs));
  EXPECT_EQ(expired.status, 400);
  EXPECT_EQ(expired.error, u"OTP_EXPIRED");
  EXPECT_EQ(sendCode(u"not-an-address"_qs).status, 400);
}

TEST_F(AccountTest, PasswordSignInResetAndSessions) {
  service().createAccount(u"cy@example.org"_qs, u"password-1"_qs);
  service().createAccount(u"unverified@example.org"_qs, u"password-1"_qs, false);
  const auto passwordSignIn = [&](const QString &email, const QString &password) {
    return a->call("POST", u"api/auth/sign-in/email"_qs,
                   json::Object{{u"email"_qs, email}, {u"password"_qs, password}});
  };
  EXPECT_EQ(passwordSignIn(u"cy@example.org"_qs, u"wrong-one"_qs).error, u"INVALID_EMAIL_OR_PASSWORD");
  // An address without an account is refused with 401, like a wrong password.
  EXPECT_EQ(passwordSignIn(u"nobody@example.org"_qs, u"password-1"_qs).status, 401);
  // The password is right but the address was never confirmed: the call succeeds with a null
  // token, so a client must look at the token and not only at the status.
  const Reply unverified = passwordSignIn(u"unverified@example.org"_qs, u"password-1"_qs);
  EXPECT_EQ(unverified.status, 200);
  EXPECT_TRUE(unverified.json[u"token"].isNull());

  // Two sign-ins give two sessions side by side. The first makes the reset below, and the second
  // shows what happens to the others.
  const QString first = passwordSignIn(u"cy@example.org"_qs, u"password-1"_qs).json[u"token"].toString();
  const QString second = passwordSignIn(u"cy@example.org"_qs, u"password-1"_qs).json[u"token"].toString();
  ASSERT_FALSE(first.isEmpty());
  a->token = first;
  const Reply accounts = a->call("GET", u"api/auth/list-accounts"_qs);
  // This reply is a bare array at the top level, not an object with a named list.
  ASSERT_TRUE(accounts.json.isArray());
  EXPECT_EQ(accounts.json.toArray().value(0)[u"providerId"].toString(), u"credential");

  ASSERT_EQ(a->call("POST", u"api/auth/email-otp/request-password-reset"_qs,
                    json::Object{{u"email"_qs, u"cy@example.org"_qs}})
                .status,
            200);
  const QString code = service().latestCode(u"cy@example.org"_qs);
  const auto reset = [&](const QString &password) {
    return a->call("POST", u"api/auth/email-otp/reset-password"_qs,
                   json::Object{{u"email"_qs, u"cy@example.org"_qs}, {u"otp"_qs, code}, {u"password"_qs, password}});
  };
  // A password refused for its length does not use up the code: the same code still works for the
  // third call. 129 characters are one case over the limit, and "short" has five.
  EXPECT_EQ(reset(u"short"_qs).error, u"PASSWORD_TOO_SHORT");
  EXPECT_EQ(reset(QString(129, u'x')).error, u"PASSWORD_TOO_LONG");
  EXPECT_EQ(reset(u"password-2"_qs).status, 200);
  EXPECT_EQ(a->call("GET", u"api/auth/get-session"_qs).status, 200) << "the session that reset stays";
  // The client is switched to the second session, which the reset has ended, while the one that
  // asked for the reset was still good on the line before.
  a->token = second;
  EXPECT_EQ(a->call("GET", u"api/auth/get-session"_qs).status, 401) << "other sessions end";
  EXPECT_EQ(passwordSignIn(u"cy@example.org"_qs, u"password-2"_qs).status, 200);
}

TEST_F(AccountTest, ProfileAndRevokingOtherSessions) {
  const QString user = a->signIn(service(), u"di@example.org"_qs);
  ScriptedClient other(server.baseUrl());
  other.syncHeaders = false;
  // Both clients sign in to the same address, and a second code within the minute would be
  // refused.
  service().advanceClock(60s);
  other.signIn(service(), u"di@example.org"_qs);
  ASSERT_FALSE(other.token.isEmpty());

  const Reply saved =
      a->call("PATCH", u"account"_qs,
              json::Object{{u"name"_qs, u"  Di  "_qs}, {u"image"_qs, u"data:image/jpeg;base64,AA=="_qs}});
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.json[u"user"][u"name"].toString(), u"Di");
  EXPECT_EQ(saved.json[u"user"][u"image"].toString(), u"data:image/jpeg;base64,AA==");
  // The image is one text of 140001 characters, and the whole change is refused, including the
  // valid name "x" beside it.
  EXPECT_EQ(
      a->call("PATCH", u"account"_qs, json::Object{{u"name"_qs, u"x"_qs}, {u"image"_qs, QString(140001, u'a')}}).status,
      400);

  EXPECT_EQ(a->call("POST", u"api/auth/revoke-other-sessions"_qs, json::Object{}).status, 200);
  EXPECT_EQ(other.call("GET", u"api/auth/get-session"_qs).status, 401);
  EXPECT_EQ(a->call("GET", u"api/auth/get-session"_qs).status, 200);
  // A session that has been revoked cannot revoke others in its turn.
  EXPECT_EQ(other.call("POST", u"api/auth/revoke-other-sessions"_qs, json::Object{}).error, u"UNAUTHORIZED");
  // Still "Di", trimmed of its spaces: the refused change with the name "x" left the account as it
  // was.
  EXPECT_EQ(service().account(user)->name, u"Di");
}

TEST_F(StandInTest, SyncRequestsCheckSessionProtocolDeviceAndKeyGeneration) {
  readyAccount(*a, u"eve@example.org"_qs);
  struct Case {
    const char *name;
    QString token;
    QString protocol;
    QString device;
    qint64 generation;
    int status;
    const char16_t *error;
  } cases[] = {
      {"no session", u""_qs, u"7"_qs, u"d"_qs, 1, 401, u"unauthorized"},
      {"unknown session", u"nope"_qs, u"7"_qs, u"d"_qs, 1, 401, u"unauthorized"},
      {"old protocol", a->token, u"6"_qs, u"d"_qs, 1, 426, u"upgrade-required"},
      {"no device", a->token, u"7"_qs, u""_qs, 1, 400, u"bad device"},
      {"fine", a->token, u"7"_qs, u"d"_qs, 1, 200, u""},
  };
  // Each refused row differs from the last, accepted row in one value, so the expected status
  // belongs to that value: 401 for the session, 426 for the protocol, 400 for a missing device.
  for (const Case &c : cases) {
    ScriptedClient probe(server.baseUrl(), c.device);
    probe.token = c.token;
    probe.protocol = c.protocol;
    probe.generation = c.generation;
    const Reply r = probe.call("GET", u"spaces"_qs);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.error, QString::fromUtf16(c.error)) << c.name;
  }
}

TEST_F(StandInTest, KeyBundleIdentityAndPersonalSpace) {
  // Uses signIn and not readyAccount, because the state before any key bundle is wanted: no keys
  // and no spaces. The personal space appears with the first upload.
  a->signIn(service(), u"fay@example.org"_qs);
  EXPECT_EQ(a->call("GET", u"keys"_qs).status, 404);
  EXPECT_EQ(a->call("GET", u"spaces"_qs).json[u"spaces"].toArray().size(), 0);
  ASSERT_EQ(a->call("POST", u"keys"_qs, keyBundle()).status, 200);
  // The first upload is for an account without keys only. An existing bundle is never replaced
  // this way; that takes the passphrase or reset calls with a proof.
  EXPECT_EQ(a->call("POST", u"keys"_qs, keyBundle()).error, u"bundle-exists");
  const Reply bundle = a->call("GET", u"keys"_qs);
  EXPECT_EQ(bundle.json[u"wrappedMasterKey"], json::Value(box(u"k1"_qs)));
  EXPECT_EQ(bundle.json[u"version"].toInt(), 1);
  EXPECT_EQ(bundle.json[u"generation"].toInt(), 1);
  EXPECT_TRUE(bundle.json[u"identity"].isNull());

  const json::Array spaces = a->call("GET", u"spaces"_qs).json[u"spaces"].toArray();
  ASSERT_EQ(spaces.size(), 1);
  EXPECT_EQ(spaces[0][u"kind"].toString(), u"personal");
  EXPECT_EQ(spaces[0][u"role"].toString(), u"owner");
  EXPECT_EQ(spaces[0][u"members"].toArray().size(), 1);

  const json::Object identity{{u"x25519Public"_qs, u"eA=="_qs}, {u"ed25519Public"_qs, u"ZQ=="_qs}};
  EXPECT_EQ(a->call("PUT", u"keys/identity"_qs, identity).status, 200);
  // Sending the identity again is harmless as long as it is equal, so a client may repeat a call
  // whose answer it lost.
  EXPECT_EQ(a->call("PUT", u"keys/identity"_qs, identity).status, 200) << "the same record again is fine";
  // Only the x25519 key differs, and that is enough for a conflict. The stored identity stays the
  // first one.
  const json::Object other{{u"x25519Public"_qs, u"eQ=="_qs}, {u"ed25519Public"_qs, u"ZQ=="_qs}};
  EXPECT_EQ(a->call("PUT", u"keys/identity"_qs, other).status, 409);
  EXPECT_EQ(a->call("GET", u"keys"_qs).json[u"identity"], json::Value(identity));
}

TEST_F(StandInTest, KeyChangesNeedAProofForTheirActionAndTheCurrentVersion) {
  readyAccount(*a, u"gus@example.org"_qs);
  // Changes the wrapped key to k2. The expected version must be that of the stored bundle, so that
  // two devices cannot overwrite each other's change unseen.
  const auto passphrase = [&](const QString &proof, qint64 expected) {
    return a->call("POST", u"keys/passphrase"_qs,
                   json::Object{{u"expectedVersion"_qs, expected},
                                {u"proof"_qs, proof},
                                {u"wrappedMasterKey"_qs, box(u"k2"_qs)},
                                {u"kdf"_qs, keyBundle().value(u"kdf")},
                                {u"device"_qs, u"Laptop"_qs}});
  };
  const auto proofFor = [&](const QString &action) {
    // A further code is given out only after a minute, so the clock is moved before each request.
    service().advanceClock(60s);
    EXPECT_EQ(a->call("POST", u"keys/proof"_qs, json::Object{{u"action"_qs, action}}).status, 200);
    const QString code = service().latestCode(u"gus@example.org"_qs);
    return a->call("POST", u"keys/proof/verify"_qs, json::Object{{u"action"_qs, action}, {u"code"_qs, code}})
        .json[u"proof"]
        .toString();
  };
  EXPECT_EQ(passphrase(u""_qs, 1).error, u"proof-required");

  ASSERT_EQ(a->call("POST", u"keys/proof"_qs, json::Object{{u"action"_qs, u"passphrase"_qs}}).status, 200);
  EXPECT_EQ(a->call("POST", u"keys/proof"_qs, json::Object{{u"action"_qs, u"passphrase"_qs}}).status, 429);
  const auto verify = [&](const QString &action, const QString &code) {
    return a->call("POST", u"keys/proof/verify"_qs, json::Object{{u"action"_qs, action}, {u"code"_qs, code}}).error;
  };
  // Four wrong tries say code-wrong and the fifth says code-tries. The sign-in codes above end at
  // the third try, so the two limits are separate.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(verify(u"passphrase"_qs, u"x"_qs), u"code-wrong");
  EXPECT_EQ(verify(u"passphrase"_qs, u"x"_qs), u"code-tries");

  // This proof was earned for "reset" and is valid there, but the passphrase call treats it as no
  // proof at all.
  const QString resetProof = proofFor(u"reset"_qs);
  EXPECT_EQ(passphrase(resetProof, 1).error, u"proof-required") << "a proof is bound to its action";
  const QString proof = proofFor(u"passphrase"_qs);
  ASSERT_FALSE(proof.isEmpty());
  // Version 7 does not match the stored 1. The refusal comes without spending the proof, since the
  // next call succeeds with the same one.
  EXPECT_EQ(passphrase(proof, 7).error, u"bundle-changed");
  const Reply done = passphrase(proof, 1);
  EXPECT_EQ(done.json[u"version"].toInt(), 2);
  // The version is right this time, 2 after the change, so the used proof is the only reason left
  // for the refusal.
  EXPECT_EQ(passphrase(proof, 2).error, u"proof-required") << "a proof is used once";
  const Reply bundle = a->call("GET", u"keys"_qs);
  EXPECT_EQ(bundle.json[u"wrappedMasterKey"], json::Value(box(u"k2"_qs)));
  EXPECT_EQ(bundle.json[u"changes"][u"passphrase"][u"device"].toString(), u"Laptop");

  // The first recovery key needs no proof; replacing it does.
  const auto recovery = [&](const QString &p, qint64 expected) {
    return a->call("POST", u"keys/recovery"_qs,
                   json::Object{{u"expectedVersion"_qs, expected},
                                {u"proof"_qs, p},
                                {u"recoveryWrappedMasterKey"_qs, box(u"r"_qs)},
                                {u"device"_qs, nullptr}});
  };
  // Recovery changes count in the same version as passphrase changes: 2 becomes 3 here, and 4
  // after the replacement.
  EXPECT_EQ(recovery(u""_qs, 2).json[u"version"].toInt(), 3);
  EXPECT_EQ(recovery(u""_qs, 3).error, u"proof-required");
  EXPECT_EQ(recovery(proofFor(u"recovery-key"_qs), 3).json[u"version"].toInt(), 4);
}

TEST_F(StandInTest, ResetArchivesThePersonalLogAndRaisesTheGeneration) {
  const QString personal = readyAccount(*a, u"hal@example.org"_qs);
  ASSERT_EQ(a->call("POST", u"sync/ops"_qs, opsPush(personal, u"note-1"_qs, 1, 3)).status, 200);
  ASSERT_EQ(
      a->call("PUT", u"keys/device"_qs, json::Object{{u"name"_qs, u"Laptop"_qs}, {u"platform"_qs, u"linux"_qs}}).status,
      200);
  const Reply preview = a->call("GET", u"keys/reset/preview"_qs);
  // The preview shows what a reset would affect before anything is changed: the notes of the
  // personal space and the devices that gave their names.
  EXPECT_EQ(preview.json[u"personalNoteIds"].toArray(), json::Array{u"note-1"_qs});
  EXPECT_EQ(preview.json[u"devices"].toArray().value(0)[u"name"].toString(), u"Laptop");
  EXPECT_EQ(preview.json[u"devices"].toArray().value(0)[u"protocol"].toInt(), 7);
  service().advanceClock(60s);
  a->call("POST", u"keys/proof"_qs, json::Object{{u"action"_qs, u"reset"_qs}});
  const QString proof =
      a->call("POST", u"keys/proof/verify"_qs,
              json::Object{{u"action"_qs, u"reset"_qs}, {u"code"_qs, service().latestCode(u"hal@example.org"_qs)}})
          .json[u"proof"]
          .toString();
  // A new bundle under the tag k9, so that the archived key k1 can be told apart from it later.
  // Resetting needs both the current version and a proof for "reset".
  json::Object body = keyBundle(u"k9"_qs);
  body.insert(u"expectedVersion"_qs, 1);
  body.insert(u"proof"_qs, proof);
  body.insert(u"device"_qs, nullptr);
  const Reply reset = a->call("POST", u"keys/reset"_qs, body);
  ASSERT_EQ(reset.status, 200);
  EXPECT_EQ(reset.json[u"generation"].toInt(), 2);
  EXPECT_EQ(reset.json[u"version"].toInt(), 2);

  // The old generation is refused on sync endpoints but not on keys, where it learns the news.
  const Reply stale = a->call("GET", u"sync/ops?space="_qs + personal + u"&after=0"_qs);
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.error, u"keys-changed");
  EXPECT_EQ(stale.json[u"generation"].toInt(), 2);
  const Reply bundle = a->call("GET", u"keys"_qs);
  EXPECT_EQ(bundle.status, 200);
  EXPECT_TRUE(bundle.json[u"changes"][u"reset"].isObject());

  // With the right generation the request passes, and the personal log starts empty; the old ops
  // are found only in the archive.
  a->generation = 2;
  EXPECT_TRUE(a->call("GET", u"sync/ops?space="_qs + personal + u"&after=0"_qs).json[u"ops"].toArray().isEmpty());
  // The archive pairs the old wrapped key with the three ops that were written under it, and keeps
  // the id of the personal space.
  EXPECT_EQ(a->call("GET", u"keys/archive"_qs).json[u"wrappedMasterKey"], json::Value(box(u"k1"_qs)));
  const Reply log = a->call("GET", u"keys/archive/log?after=0&limit=500"_qs);
  EXPECT_EQ(log.json[u"ops"].toArray().size(), 3);
  EXPECT_EQ(log.json[u"spaceId"].toString(), personal);
  // The archive is kept for a limited time, and 31 days later it is gone.
  service().advanceClock(std::chrono::hours(24 * 31));
  EXPECT_EQ(a->call("GET", u"keys/archive"_qs).status, 404);
}

TEST_F(StandInTest, OpsPagesAndCursorsAcrossAThousandOps) {
  const QString personal = readyAccount(*a, u"ida@example.org"_qs);
  for (int i = 0; i < 10; ++i) {
    const Reply r =
        a->call("POST", u"sync/ops"_qs, opsPush(personal, u"note-"_qs + QString::number(i % 3), i * 100 + 1, 100));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.json[u"seqs"].toArray().size(), 100);
  }
  qint64 cursor = 0;
  int pages = 0;
  qint64 expectSeq = 1;
  // Each round asks from the cursor of the last one. 1000 ops at 300 a page take four rounds, the
  // last with 100, and pages is raised after that one too.
  for (bool more = true; more; ++pages) {
    const Reply r = a->call("GET", u"sync/ops?space=%1&after=%2&limit=300"_qs.arg(personal).arg(cursor));
    ASSERT_EQ(r.status, 200);
    const json::Value ops = r.json[u"ops"];
    for (const json::Value &op : ops.toArray()) {
      EXPECT_EQ(op[u"seq"].toInt(), expectSeq++);
      EXPECT_EQ(op[u"deviceId"].toString(), u"device-a");
      EXPECT_FALSE(op[u"deleted"].toBool());
    }
    cursor = r.json[u"cursor"].toInt();
    more = r.json[u"hasMore"].toBool();
    // Ends the test if hasMore never turns false, which would otherwise loop for good.
    ASSERT_LT(pages, 10);
  }
  EXPECT_EQ(pages, 4);
  EXPECT_EQ(expectSeq, 1001);
  EXPECT_EQ(cursor, 1000);
  // Nothing follows 1000, and the cursor stays where it was and does not fall back to 0, so a
  // client can store it without a check.
  const Reply end = a->call("GET", u"sync/ops?space=%1&after=1000"_qs.arg(personal));
  EXPECT_EQ(end.json[u"cursor"].toInt(), 1000);
  EXPECT_FALSE(end.json[u"hasMore"].toBool());
}

// A held note's items reach nobody, and the cursor stays below the first of them, so that the
// items after it come again and the held ones come once released.
TEST_F(StandInTest, HeldNotesComeOnceReleased) {
  const QString personal = readyAccount(*a, u"ivy@example.org"_qs);
  // All three pushes come from one device and use the numbers 1 and 2, and all are stored: a
  // repeat is recognised within a note, not across notes. The seqs are 1 and 2 for early, 3 and 4
  // for held, 5 and 6 for late.
  ASSERT_EQ(a->call("POST", u"sync/ops"_qs, opsPush(personal, u"early"_qs, 1, 2)).status, 200);
  ASSERT_EQ(a->call("POST", u"sync/ops"_qs, opsPush(personal, u"held"_qs, 1, 2)).status, 200);
  ASSERT_EQ(a->call("POST", u"sync/ops"_qs, opsPush(personal, u"late"_qs, 1, 2)).status, 200);
  const auto pull = [&](qint64 after) {
    const Reply r = a->call("GET", u"sync/ops?space=%1&after=%2"_qs.arg(personal).arg(after));
    QStringList notes;
    for (const json::Value &op : r.json[u"ops"].toArray()) notes.append(op[u"noteId"].toString());
    return std::pair{notes, r.json[u"cursor"].toInt()};
  };
  service().holdNotes({u"held"_qs});
  const std::pair<QStringList, qint64> held = pull(0);
  EXPECT_EQ(held.first, (QStringList{u"early"_qs, u"early"_qs, u"late"_qs, u"late"_qs}));
  // The first held item has seq 3, so the cursor stops at 2 although items 5 and 6 were delivered.
  EXPECT_EQ(held.second, 2);
  // Asking again from 2 gives the late items a second time and the cursor does not move, so a
  // client has to cope with items it already has.
  EXPECT_EQ(pull(held.second), std::pair(QStringList{u"late"_qs, u"late"_qs}, qint64(2)));
  service().releaseNotes({u"held"_qs});
  // Once released, all of 3 to 6 come in order and the cursor reaches the end.
  EXPECT_EQ(pull(held.second), std::pair(QStringList{u"held"_qs, u"held"_qs, u"late"_qs, u"late"_qs}, qint64(6)));
}

TEST_F(StandInTest, PushRulesResendsTombsSnapshotsAndRefusals) {
  const QString personal = readyAccount(*a, u"jo@example.org"_qs);
  const Reply first = a->call("POST", u"sync/ops"_qs, opsPush(personal, u"n1"_qs, 1, 2));
  // The same device numbers for the same note get the seqs of the first push back, so a client
  // that lost the answer can simply send again.
  const Reply again = a->call("POST", u"sync/ops"_qs, opsPush(personal, u"n1"_qs, 1, 2));
  EXPECT_EQ(again.json[u"seqs"], first.json[u"seqs"]) << "a re-sent batch is not stored twice";

  json::Object withSnapshot = opsPush(personal, u"n1"_qs, 3, 1);
  // One push can carry ops, a deletion and a snapshot. The op gets seq 3, the deletion adds a tomb
  // behind it, and the snapshot says it covers everything up to 3.
  withSnapshot.insert(u"deleted"_qs, true);
  withSnapshot.insert(
      u"snapshot"_qs,
      json::Object{
          {u"covers"_qs, 3}, {u"epoch"_qs, 1}, {u"engine"_qs, u"fugue1"_qs}, {u"payload"_qs, box(u"snap"_qs)}});
  const Reply r = a->call("POST", u"sync/ops"_qs, withSnapshot);
  EXPECT_TRUE(r.json[u"snapshotSeq"].isInt());
  const Reply pulled = a->call("GET", u"sync/ops?space="_qs + personal + u"&after=2"_qs);
  const json::Array ops = pulled.json[u"ops"].toArray();
  // After cursor 2 there are the op itself and then the tomb.
  ASSERT_EQ(ops.size(), 2);
  EXPECT_EQ(ops[1][u"engine"].toString(), u"tomb");
  EXPECT_TRUE(ops[1][u"deleted"].toBool());
  EXPECT_EQ(pulled.json[u"snapshots"].toArray().value(0)[u"covers"].toInt(), 3);

  ScriptedClient b(server.baseUrl(), u"device-b"_qs);
  readyAccount(b, u"kim@example.org"_qs);
  struct Case {
    const char *name;
    json::Object body;
    int status;
    const char16_t *error;
  } cases[] = {
      {"somebody else's space", opsPush(personal, u"n2"_qs, 1, 1), 403, u"not a member of this space"},
      {"unknown space", opsPush(u"nope"_qs, u"n2"_qs, 1, 1), 403, u"not a member of this space"},
      {"101 ops", opsPush(service().personalSpaceId(service().userId(u"kim@example.org"_qs)), u"n"_qs, 1, 101), 400,
       u"too many ops"},
      {"no note id", json::Object{{u"spaceId"_qs, personal}, {u"ops"_qs, json::Array{}}}, 400, u"bad push"},
  };
  for (const Case &c : cases) {
    const Reply refused = b.call("POST", u"sync/ops"_qs, c.body);
    EXPECT_EQ(refused.status, c.status) << c.name;
    EXPECT_EQ(refused.error, QString::fromUtf16(c.error)) << c.name;
  }
  EXPECT_EQ(b.call("GET", u"sync/ops?space="_qs + personal + u"&after=0"_qs).status, 403);
}

TEST_F(StandInTest, RecordSyncConflictsCursorsAndTombstones) {
  readyAccount(*a, u"lee@example.org"_qs);
  // A live record has a payload and no deletedAt, and a deleted one the reverse. A record with
  // both is refused further down.
  const auto record = [](const QString &id, const QString &at, bool deleted) {
    json::Object r{{u"id"_qs, id}, {u"updatedAt"_qs, at}, {u"deletedAt"_qs, nullptr}, {u"payload"_qs, nullptr}};
    if (deleted) {
      r.insert(u"deletedAt"_qs, at);
    } else {
      r.insert(u"payload"_qs, box(id));
    }
    return r;
  };
  const auto pushRecords = [&](json::Array records) {
    return a->call("POST", u"tasks"_qs, json::Object{{u"records"_qs, records}});
  };
  const Reply first = pushRecords({record(u"r1"_qs, u"2026-03-01T10:00:00.000Z"_qs, false),
                                   record(u"r2"_qs, u"2026-03-01T10:00:00.000Z"_qs, false)});
  EXPECT_EQ(first.json[u"applied"].toArray().size(), 2);
  // The later updatedAt wins. r1 is a month older than what is stored and comes back as a
  // conflict, while r2 is a day newer and is applied as a deletion.
  const Reply second = pushRecords({record(u"r1"_qs, u"2026-02-01T10:00:00.000Z"_qs, false),
                                    record(u"r2"_qs, u"2026-03-02T10:00:00.000Z"_qs, true)});
  EXPECT_EQ(second.json[u"applied"].toArray(), json::Array{u"r2"_qs}) << second.body.toStdString();
  ASSERT_EQ(second.json[u"conflicts"].toArray().size(), 1);
  // The conflict holds the stored record, with its March date, so the client can take it over
  // without asking again.
  EXPECT_EQ(second.json[u"conflicts"].toArray()[0][u"updatedAt"].toString(), u"2026-03-01T10:00:00.000Z");

  const Reply all = a->call("GET", u"tasks?after=0"_qs);
  EXPECT_EQ(all.json[u"records"].toArray().size(), 2);
  // Two records but cursor 3: r1 and r2 took 1 and 2, and changing r2 moved it to 3. That is why
  // asking after 2 finds r2 again, now as a tombstone.
  EXPECT_EQ(all.json[u"cursor"].toInt(), 3);
  const Reply later = a->call("GET", u"tasks?after=2"_qs);
  ASSERT_EQ(later.json[u"records"].toArray().size(), 1);
  EXPECT_TRUE(later.json[u"records"].toArray()[0][u"payload"].isNull()) << "the tombstone is kept";

  json::Object both = record(u"r3"_qs, u"2026-03-01T10:00:00.000Z"_qs, false);
  both.insert(u"deletedAt"_qs, u"2026-03-01T10:00:00.000Z"_qs);
  EXPECT_EQ(pushRecords({both}).error, u"bad record");
  EXPECT_EQ(pushRecords({record(u"r4"_qs, u"not a date"_qs, false)}).error, u"bad record");
  // r1 and the deleted r2 already fill the limit of 2, so a new id is one too many; the refused r3
  // and r4 were never stored.
  service().limits().maxRecords = 2;
  EXPECT_EQ(pushRecords({record(u"r5"_qs, u"2026-03-01T10:00:00.000Z"_qs, false)}).error, u"too many tasks");
}

TEST_F(StandInTest, AttachmentSlotsUploadCompleteAndDownload) {
  readyAccount(*a, u"max@example.org"_qs);
  const QByteArray bytes(100000, 'z');
  // The size is declared before the upload, and both the upload and its completion are held to it.
  const Reply slot =
      a->call("POST", u"attachments"_qs, json::Object{{u"noteId"_qs, u"n1"_qs}, {u"bytes"_qs, qint64(bytes.size())}});
  ASSERT_EQ(slot.status, 200);
  const QString id = slot.json[u"id"].toString();
  const QUrl upload(slot.json[u"uploadUrl"].toString());
  EXPECT_EQ(upload.host(), u"127.0.0.1");
  EXPECT_EQ(a->call("POST", u"attachments/"_qs + id + u"/complete"_qs).error, u"upload incomplete");

  // More bytes than declared are refused during the upload. Fewer are accepted there and found out
  // only by the complete call, which answers 409.
  EXPECT_EQ(a->rawCall("PUT", upload, bytes + "more", {{"content-type", "application/octet-stream"}}).status, 413);
  EXPECT_EQ(a->rawCall("PUT", upload, bytes.left(10), {{"content-type", "application/octet-stream"}}).status, 200);
  EXPECT_EQ(a->call("POST", u"attachments/"_qs + id + u"/complete"_qs).status, 409) << "length differs";
  // A later upload replaces the ten bytes of the earlier one, so a failed upload can be repeated
  // in the same slot.
  EXPECT_EQ(a->rawCall("PUT", upload, bytes, {{"content-type", "application/octet-stream"}}).status, 200);
  EXPECT_EQ(a->call("POST", u"attachments/"_qs + id + u"/complete"_qs).status, 200);

  EXPECT_EQ(service().attachment(id)->bytes, bytes) << "stored as given";
  // An id that is not known is left out of the reply and does not fail the call, so the map has
  // one entry for two ids asked.
  const Reply urls = a->call("POST", u"attachments/urls"_qs, json::Object{{u"ids"_qs, json::Array{id, u"other"_qs}}});
  ASSERT_EQ(urls.json[u"urls"].toObject().size(), 1);
  const QUrl download(urls.json[u"urls"][id][u"url"].toString());
  EXPECT_EQ(a->rawCall("GET", download, {}).body, bytes);
  QUrl guessed = download;
  // Only the token in the query is changed and the path stays right. A wrong token gives 404,
  // which does not tell whether the attachment exists.
  guessed.setQuery(u"token=guess"_qs);
  EXPECT_EQ(a->rawCall("GET", guessed, {}).status, 404);

  ScriptedClient b(server.baseUrl(), u"device-b"_qs);
  readyAccount(b, u"ned@example.org"_qs);
  // For another account the attachment looks as if it did not exist: no address in the reply, and
  // 404 on delete.
  EXPECT_TRUE(b.call("POST", u"attachments/urls"_qs, json::Object{{u"ids"_qs, json::Array{id}}})
                  .json[u"urls"]
                  .toObject()
                  .isEmpty());
  EXPECT_EQ(b.call("DELETE", u"attachments/"_qs + id).status, 404);
  EXPECT_EQ(a->call("DELETE", u"attachments/"_qs + id).status, 200);
  // A download address handed out earlier stops working once the attachment is deleted.
  EXPECT_EQ(a->rawCall("GET", download, {}).status, 404);
  // 1LL makes the shift 64 bits wide; a plain int cannot be shifted by 40. The size is
  // 1099511627776 bytes, refused before any upload.
  EXPECT_EQ(a->call("POST", u"attachments"_qs, json::Object{{u"noteId"_qs, u"n"_qs}, {u"bytes"_qs, 1LL << 40}}).status,
            413);
}

TEST_F(StandInTest, MalformedAndOversizedRequestsAreRefusedWithoutHarm) {
  readyAccount(*a, u"ola@example.org"_qs);
  // rawCall sends just the headers it is given, so a valid set is spelled out here and the body is
  // the only thing wrong.
  const QMap<QByteArray, QByteArray> headers{{"authorization", "Bearer " + a->token.toUtf8()},
                                             {"x-veverized-device", "d"},
                                             {"x-veverized-protocol", "7"},
                                             {"x-veverized-key-generation", "1"},
                                             {"content-type", "application/json"}};
  // Three ways for a body to be unusable: JSON that breaks off, JSON that is an array where an
  // object is needed, and bytes that are not UTF-8.
  EXPECT_EQ(a->rawCall("POST", a->url(u"sync/ops"_qs), "{\"spaceId\":", headers).status, 400);
  EXPECT_EQ(a->rawCall("POST", a->url(u"tasks"_qs), "[1,2]", headers).status, 400);
  EXPECT_EQ(a->rawCall("POST", a->url(u"api/auth/sign-in/email"_qs), "\xff\xfe", headers).status, 400);
  // Lowered for this test, so that 5000 bytes are enough to go over the limit.
  service().limits().maxJsonBytes = 1000;
  EXPECT_EQ(a->rawCall("POST", a->url(u"tasks"_qs), QByteArray(5000, ' '), headers).status, 413);
  EXPECT_EQ(a->call("GET", u"spaces"_qs).status, 200) << "the service still answers";

  struct Raw {
    const char *name;
    QByteArray bytes;
    QByteArray statusLine;
  } raws[] = {
      {"garbage", "hello\r\n\r\n", "HTTP/1.1 400"},
      {"huge header", "GET / HTTP/1.1\r\nx: " + QByteArray(40000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"bad length", "POST /tasks HTTP/1.1\r\ncontent-length: -5\r\n\r\n", "HTTP/1.1 400"},
      {"chunked", "POST /tasks HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n", "HTTP/1.1 411"},
  };
  // These requests cannot be sent through an HTTP client, which would refuse or repair them, so
  // the bytes go straight to a socket.
  for (const Raw &raw : raws) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(2000)) << raw.name;
    socket.write(raw.bytes);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (!answer.contains("\r\n\r\n") && timer.elapsed() < 3000) {
      // The server lives in this thread and answers only while events are processed.
      // waitForReadyRead serves this one socket and would wait in vain without it.
      QCoreApplication::processEvents();
      socket.waitForReadyRead(10);
      answer += socket.readAll();
    }
    EXPECT_TRUE(answer.startsWith(raw.statusLine)) << raw.name << ": " << answer.left(40).toStdString();
  }
}

TEST_F(StandInTest, RandomBytesNeverTakeTheServiceDown) {
  readyAccount(*a, u"ray@example.org"_qs);
  // A fixed seed, so a failing run can be repeated with the same bytes.
  QRandomGenerator random(29);
  const QByteArray prefixes[] = {"", "GET /", "POST /sync/ops HTTP/1.1\r\ncontent-length: 10\r\n\r\n",
                                 "GET /sync/ws HTTP/1.1\r\nupgrade: websocket\r\n"};
  for (int round = 0; round < 40; ++round) {
    // The prefixes take turns, ten rounds each, to bring the noise to different stages: the
    // request line, the path, a body after complete headers, and an upgrade whose headers have not
    // ended.
    QByteArray bytes = prefixes[round % 4];
    // The upper bound is exclusive, so the length is 1 to 2999.
    const int length = static_cast<int>(random.bounded(1, 3000));
    for (int i = 0; i < length; ++i) bytes.append(static_cast<char>(random.bounded(256)));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(200);
    // Lets the server read what was sent. The socket is then destroyed at the end of the round,
    // often in the middle of a request, so sudden disconnects are covered as well.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(a->call("GET", u"spaces"_qs).status, 200);
}

TEST_F(StandInTest, InjectedFailuresStallsAndOldServerModes) {
  const QString personal = readyAccount(*a, u"pia@example.org"_qs);
  // Answers the next two GET requests for spaces with 503 and this body; the third call gets the
  // real answer.
  service().injectFailure({u"spaces"_qs, "GET", 503, json::Object{{u"error"_qs, u"busy"_qs}}, 0, false, 2, 0, 0, -1, {}, false});
  EXPECT_EQ(a->call("GET", u"spaces"_qs).error, u"busy");
  EXPECT_EQ(a->call("GET", u"spaces"_qs).status, 503);
  EXPECT_EQ(a->call("GET", u"spaces"_qs).status, 200) << "the count is used up";

  // A status of 0 leaves the real answer in place and only delays it, here by 300 ms for one
  // request. The check below asks for 250, to leave room for timer inaccuracy.
  service().injectFailure({u"spaces"_qs, {}, 0, {}, 300, false, 1, 0, 0, -1, {}, false});
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(a->call("GET", u"spaces"_qs).status, 200);
  EXPECT_GE(timer.elapsed(), 250);

  service().injectFailure({u"tasks"_qs, {}, 0, {}, 0, true, 1, 0, 0, -1, {}, false});
  // The request is never answered, so the client has to give up by itself; a short limit keeps the
  // test quick. Status 0 stands for no reply, and the limit is raised again for the calls after
  // it.
  a->timeoutMs = 300;
  EXPECT_EQ(a->call("GET", u"tasks"_qs).status, 0) << "a stalled request is never answered";
  a->timeoutMs = 5000;

  service().setOldServer(OldServer::NotFound);
  EXPECT_EQ(a->call("GET", u"sync/ops?space="_qs + personal).status, 404);
  service().setOldServer(OldServer::UpgradeRequired);
  EXPECT_EQ(a->call("GET", u"sync/ops?space="_qs + personal).status, 426);
  a->syncHeaders = false;
  EXPECT_EQ(a->call("GET", u"api/auth/get-session"_qs).status, 200) << "the account service is not the old one";

  const QList<LoggedRequest> &log = service().requestLog();
  ASSERT_FALSE(log.isEmpty());
  EXPECT_EQ(log.last().path, u"api/auth/get-session");
  // Requests answered by the old-server mode are logged like the others, so the 426 stands just
  // before the session call.
  EXPECT_EQ(log[log.size() - 2].status, 426);
}

// "ai/answer" checks what every service endpoint checks and always streams its reply: the
// body comes chunked, in pieces a little apart.
TEST_F(StandInTest, AiAnswersAreCheckedLoggedAndChunked) {
  readyAccount(*a, u"amy@example.org"_qs);
  // Kept as one byte string, because the log is compared with it byte for byte at the end.
  const QByteArray good = R"({"question":"Hi?","notes":[{"title":"T","text":"x","edited":"2026-01-01T00:00:00.000Z"}],"history":[]})";
  struct Case {
    const char *name;
    QByteArray auth;
    QByteArray protocol;
    QByteArray body;
    QByteArray statusLine;
    QByteArray bodyHolds;
  };
  const QByteArray bearer = "Bearer " + a->token.toUtf8();
  const QList<Case> cases{
      {"answered", bearer, "7", good, "HTTP/1.1 200", R"("answer":"The stand-in read 1 notes.")"},
      {"no session", "Bearer nope", "7", good, "HTTP/1.1 401", R"("error":"unauthorized")"},
      {"old protocol", bearer, "6", good, "HTTP/1.1 426", "upgrade-required"},
      {"bad shape", bearer, "7", R"({"question":"Hi?","notes":[{"title":1}],"history":[]})", "HTTP/1.1 400",
       "bad-request"},
  };
  for (const Case &c : cases) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(2000)) << c.name;
    // Neither a device nor a key generation is sent, and the first case is still answered with
    // 200: this endpoint needs only the session and the protocol. The body length is counted from
    // the case, so the bad shape is valid HTTP.
    socket.write("POST /ai/answer HTTP/1.1\r\nhost: x\r\nauthorization: " + c.auth + "\r\nx-veverized-protocol: " +
                 c.protocol + "\r\ncontent-type: application/json\r\ncontent-length: " +
                 QByteArray::number(c.body.size()) + "\r\n\r\n" + c.body);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    // Reads until the server closes the connection, since the blank line after the headers does
    // not mark the end of a streamed body.
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 3000) {
      QCoreApplication::processEvents();
      socket.waitForReadyRead(10);
      answer += socket.readAll();
    }
    // Picks up what arrived between the last read and the close.
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith(c.statusLine)) << c.name << ": " << answer.left(40).toStdString();
    // Refusals are streamed too: the error cases must have the same framing as the answer and no
    // content-length.
    EXPECT_TRUE(answer.toLower().contains("transfer-encoding: chunked")) << c.name;
    EXPECT_FALSE(answer.toLower().contains("content-length")) << c.name;
    EXPECT_TRUE(answer.endsWith("\r\n0\r\n\r\n")) << c.name;
    QByteArray body;
    // Joins the chunks, since the text looked for may be split between two. Each chunk is a
    // hexadecimal size, a line break, the data and a line break. For "5\r\nhello\r\n0\r\n\r\n" the
    // first round takes five bytes and skips 1 + 2 + 5 + 2 = 10; the second reads size 0, skips 5,
    // and nothing is left.
    for (QByteArray rest = answer.mid(answer.indexOf("\r\n\r\n") + 4); !rest.isEmpty();) {
      const qsizetype line = rest.indexOf("\r\n");
      const int size = rest.left(line).toInt(nullptr, 16);
      body += rest.mid(line + 2, size);
      rest = rest.mid(line + 2 + size + 2);
    }
    EXPECT_TRUE(body.contains(c.bodyHolds)) << c.name << ": " << body.toStdString();
  }
  // All four requests are logged, the three refused ones included, in the order they were sent.
  ASSERT_EQ(service().aiRequests().size(), 4);
  EXPECT_EQ(service().aiRequests().first().body, good);
}

TEST(StandInLifetime, StartsAndStopsQuicklyAndFreesThePort) {
  QElapsedTimer timer;
  timer.start();
  quint16 port = 0;
  {
    // The inner scope ends the first server, and the client made after it goes first. Its port
    // must then be free at once for the second server, which asks for that very number.
    StandInServer server;
    ASSERT_TRUE(server.listen());
    port = server.port();
    EXPECT_EQ(server.baseUrl().host(), u"127.0.0.1");
    ScriptedClient c(server.baseUrl());
    c.syncHeaders = false;
    EXPECT_EQ(c.call("GET", u"api/auth/get-session"_qs).status, 401);
  }
  StandInServer again;
  EXPECT_TRUE(again.listen(port));
  EXPECT_LT(timer.elapsed(), 5000);  // no wait for the port; loose for a loaded machine
}

}  // namespace
}  // namespace tuvo::standin::testing
