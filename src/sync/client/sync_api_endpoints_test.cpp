#include "account/crypto/primitives.h"
#include "core/json/json.h"
#include "testing/sync/sync_client_fixture.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo::sync::testing {

namespace {

using Op = std::function<QCoro::Task<QString>(SyncApiClient &)>;

// One row of the table. The reply "404" is a marker for that status, not a body; other replies are
// sent back as they stand with status 200.
struct EndpointCase {
  const char *name;
  QByteArray method;
  QString path;      // as the server sees it, decoded
  QByteArray reply;  // canned 200 answer; empty: {}
  // Wraps one call and turns its result into text, so operations with different return types fit
  // one table.
  Op op;
  QByteArray body;  // the request body expected; "-" for none
  QString result;   // the operation's result, or the error kind and message
};

// The nonce is fixed at 24 equal bytes, so the JSON form is the same on each run and can be
// written out in the expected bodies: "w" always appears as "dw==".
crypto::SealedBox sealedBoxFor(const char *ct) {
  return crypto::SealedBox(QByteArray(ct), QByteArray(24, 'n'));
}

// One op and nothing else. The empty lists and the false flag do not show up in the expected body,
// which ends after ops.
NotePush samplePush() {
  return NotePush{u"s"_s, u"n1"_s, {PushOp{1, 1, u"fugue1"_s, sealedBoxFor("o")}}, {}, {}, {}, false, {}};
}

QStringList twoIds() {
  return {u"a1"_s, u"a2"_s};
}

// The last value, 3, is the one expected as fromEpoch in the rotation row.
QList<NoteKeyRotation> oneRotation() {
  return {NoteKeyRotation{u"n1"_s, crypto::WrappedKey("w", QByteArray(24, 'n')), 3}};
}

// The optional is dereferenced unchecked, so this text has to remain valid parameters. The
// passphrase row expects the same fields in the same order.
crypto::KdfParams sampleKdf() {
  return *crypto::KdfParams::fromJson(json::parse(uR"({"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1})"));
}

// Shared by the two reset rows. Identity keys are generated anew on each call, so the body has no
// fixed text and those rows leave it unchecked. Both planted replies lack a number, so there
// resetKeys throws before "sent" is returned.
QCoro::Task<QString> sendReset(SyncApiClient &a) {
  const crypto::IdentityKeys keys = crypto::generateIdentityKeys();
  co_await a.resetKeys(1, u"p"_s, sealedBoxFor("w"), sampleKdf(), sealedBoxFor("r"), keys.wrap(QByteArray(32, 'k')),
                       std::nullopt);
  co_return u"sent"_s;
}

// Success has an empty message and so reads "ok: " with the trailing space. A thrown BadReplyError
// reads "badReply: " and its text.
QString describe(const Outcome &out) {
  return out.kind + u": "_s + out.message;
}

class EndpointTest : public SyncClientTest {
protected:
  QString run(const EndpointCase &c) {
    QString result;
    // The lambda captures nothing and gets all it needs as arguments, which the coroutine frame
    // keeps. The result goes out through a reference to a local of run, which is valid because
    // outcomeOf has finished the task when it returns.
    const Outcome out = outcomeOf([](SyncApiClient &api, Op op, QString &into) -> QCoro::Task<void> {
      into = co_await op(api);
    }(*api, c.op, result));
    // The operation's text counts only on success. After an exception it was never assigned, so
    // the error is described instead.
    return out.kind == u"ok" ? result : describe(out);
  }
};

TEST_F(EndpointTest, EveryOperationInOneTable) {
  // A complete bundle for the success row, which expects its version, 2.
  const QByteArray bundle =
      R"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
      R"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"version":2,"generation":1})";
  // Serves both the archive log and the pull rows. It has no hasMore field, which the pull row
  // expects to read as false, giving "7." and not "7+".
  const QByteArray page = R"({"spaceId":"s","cursor":7})";
  const EndpointCase cases[] = {
      {"get key bundle 404", "GET", u"keys"_s, "404",
       [](SyncApiClient &a) -> QCoro::Task<QString> { co_return (co_await a.getKeyBundle()) ? u"bundle"_s : u"none"_s; },
       "-", u"none"_s},
      {"get key bundle {}", "GET", u"keys"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> { co_return (co_await a.getKeyBundle()) ? u"bundle"_s : u"none"_s; },
       "-", u"none"_s},
      {"get key bundle without wrappedMasterKey", "GET", u"keys"_s, R"({"kdf":{},"version":1})",
       [](SyncApiClient &a) -> QCoro::Task<QString> { co_return (co_await a.getKeyBundle()) ? u"bundle"_s : u"none"_s; },
       "-", u"none"_s},
      {"get key bundle", "GET", u"keys"_s, bundle,
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         const auto b = co_await a.getKeyBundle();
         co_return b ? QString::number(b->version) : u"none"_s;
       },
       "-", u"2"_s},
      {"archive 404", "GET", u"keys/archive"_s, "404",
       [](SyncApiClient &a) -> QCoro::Task<QString> { co_return (co_await a.getKeyArchive()) ? u"some"_s : u"none"_s; },
       "-", u"none"_s},
      {"archive log malformed", "GET", u"keys/archive/log"_s, R"({"cursor":3})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The "read" below would appear if the malformed page were accepted, and would then fail
         // the comparison with the expected error.
         co_await a.getArchiveLog(0);
         co_return u"read"_s;
       },
       "-", u"badReply: archive log response was malformed"_s},
      {"archive log", "GET", u"keys/archive/log"_s, page,
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         const auto p = co_await a.getArchiveLog(5);
         co_return p ? QString::number(p->cursor) : u"none"_s;
       },
       "-", u"7"_s},
      {"set passphrase", "POST", u"keys/passphrase"_s, R"({"version":4})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // Expects version 3 and gets 4 back. The empty proof is sent as "" and the missing device
         // as null, which the expected body spells out.
         const qint64 v = co_await a.setPassphrase(3, QString(), sealedBoxFor("w"), sampleKdf(), std::nullopt);
         co_return QString::number(v);
       },
       R"({"expectedVersion":3,"proof":"","wrappedMasterKey":{"ct":"dw==","n":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5u","v":1},"kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"device":null})",
       u"4"_s},
      {"set recovery key without version", "POST", u"keys/recovery"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The reply {} is accepted by send, so the error checked here comes from reading the
         // version afterwards.
         co_await a.setRecoveryKey(3, std::nullopt, sealedBoxFor("r"), u"Laptop"_s);
         co_return u"sent"_s;
       },
       "-", u"badReply: no version"_s},
      {"reset without generation", "POST", u"keys/reset"_s, R"({"version":3})",
       sendReset,
       "-", u"badReply: no generation"_s},
      {"reset without version", "POST", u"keys/reset"_s, R"({"generation":2})",
       sendReset,
       "-", u"badReply: no version"_s},
      {"reset preview", "GET", u"keys/reset/preview"_s,
       R"({"devices":[{"name":"A","lastSeenAt":"2026-01-01T00:00:00Z"},{"name":"B"}],"personalNoteIds":["n1",3]})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // Two devices are listed, but B has no lastSeenAt and is dropped, which leaves 1. The
         // number among the note ids does not spoil the preview either.
         const crypto::ResetPreview preview = co_await a.getResetPreview();
         co_return QString::number(preview.devices.size());
       },
       "-", u"1"_s},
      {"request proof", "POST", u"keys/proof"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         co_await a.requestProof(KeyProofAction::recoveryKey);
         co_return u"sent"_s;
       },
       R"({"action":"recovery-key"})", u"sent"_s},
      {"verify proof", "POST", u"keys/proof/verify"_s, R"({"proof":"tok"})",
       [](SyncApiClient &a) -> QCoro::Task<QString> { co_return co_await a.verifyProof(KeyProofAction::reset, u"123456"_s); },
       R"({"action":"reset","code":"123456"})", u"tok"_s},
      {"verify proof without proof", "POST", u"keys/proof/verify"_s, R"({"proof":5})",
       [](SyncApiClient &a) -> QCoro::Task<QString> { co_return co_await a.verifyProof(KeyProofAction::passphrase, u"1"_s); },
       "-", u"badReply: no proof"_s},
      {"put device", "PUT", u"keys/device"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         co_await a.putDevice(u"Laptop"_s);
         co_return u"sent"_s;
       },
       R"({"name":"Laptop","platform":"linux"})", u"sent"_s},
      {"delete account", "DELETE", u"account"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The padding on both sides must be gone from the body that arrives.
         co_await a.deleteAccount(u"  ann@example.org "_s);
         co_return u"sent"_s;
       },
       R"({"confirm":"ann@example.org"})", u"sent"_s},
      {"push ops", "POST", u"sync/ops"_s, R"({"seqs":[4,5],"snapshotSeq":6})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // Two seqs and a snapshotSeq of 6 give "2/6". A missing snapshotSeq would show as -1.
         const PushReply r = co_await a.pushOps(samplePush());
         co_return QString::number(r.seqs.size()) + u"/"_s + QString::number(r.snapshotSeq.value_or(-1));
       },
       R"({"spaceId":"s","noteId":"n1","ops":[{"deviceSeq":1,"epoch":1,"engine":"fugue1","payload":{"ct":"bw==","n":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5u","v":1}}]})",
       u"2/6"_s},
      {"pull ops", "GET", u"sync/ops"_s, page,
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         const PullPage p = co_await a.pullOps(u"s"_s, 3);
         co_return QString::number(p.cursor) + (p.hasMore ? u"+"_s : u"."_s);
       },
       "-", u"7."_s},
      {"pull ops malformed", "GET", u"sync/ops"_s, R"({"spaceId":"s"})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The reply has a space but no cursor, which is enough to make the page malformed.
         co_await a.pullOps(u"s"_s, 3);
         co_return u"read"_s;
       },
       "-", u"badReply: ops response was malformed"_s},
      {"hide a shared note", "PUT", u"spaces/s1/hidden/n1"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         co_await a.hideSharedNote(u"s1"_s, u"n1"_s);
         co_return u"sent"_s;
       },
       "-", u"sent"_s},
      {"remove notes of a space", "DELETE", u"spaces/s1/notes"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         co_await a.removeSpaceNotes(u"s1"_s, QStringList(u"n1"_s));
         co_return u"sent"_s;
       },
       R"({"notes":["n1"]})", u"sent"_s},
      {"push records", "POST", u"tasks"_s, R"({"applied":"x"})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The text in applied is no list, yet the call succeeds: nothing applied, no conflicts
         // and no server time give "0-".
         const RecordsReply r = co_await a.pushRecords(QList<SyncedRecord>());
         co_return QString::number(r.applied.size() + r.conflicts.size()) + (r.serverTime ? u"t"_s : u"-"_s);
       },
       R"({"records":[]})", u"0-"_s},
      {"pull records", "GET", u"tasks"_s, R"({"records":[],"cursor":12})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         const RecordsPage p = co_await a.pullRecords(0);
         co_return QString::number(p.cursor) + (p.hasMore ? u"+"_s : u"."_s);
       },
       "-", u"12."_s},
      {"pull records malformed", "GET", u"tasks"_s, R"({"records":{},"cursor":12})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // Here records is an object where a list is needed, so the valid cursor beside it does
         // not save the page.
         co_await a.pullRecords(0);
         co_return u"read"_s;
       },
       "-", u"badReply: tasks response was malformed"_s},
      {"create attachment without uploadUrl", "POST", u"attachments"_s, R"({"id":"a1"})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The id alone is not enough for a slot. The expected body also shows that a missing
         // space leaves out spaceId.
         co_await a.createAttachment(141, u"n1"_s, std::nullopt);
         co_return u"made"_s;
       },
       R"({"noteId":"n1","bytes":141})", u"badReply: attachment response was malformed"_s},
      {"create attachment", "POST", u"attachments"_s,
       R"({"id":"a1","uploadUrl":"https://store.example.org/u?t=1","expiresAt":"2030-01-01T00:00:00Z"})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The result joins id, upload host and a "t" that appears when expiresAt was read, so one
         // string covers all three fields.
         const AttachmentSlot slot = co_await a.createAttachment(141, u"n1"_s, u"s1"_s);
         co_return slot.id + u" "_s + slot.uploadUrl.host() + (slot.expiresAt ? u" t"_s : u""_s);
       },
       R"({"noteId":"n1","spaceId":"s1","bytes":141})", u"a1 store.example.org t"_s},
      {"complete an attachment", "POST", u"attachments/a1/complete"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         co_await a.completeAttachment(u"a1"_s);
         co_return u"sent"_s;
       },
       "-", u"sent"_s},
      {"release an attachment allows 404", "DELETE", u"attachments/a1"_s, "404",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The planted 404 must not surface as an error. The same status would be one for
         // operations that do not allow it.
         co_await a.releaseAttachment(u"a1"_s);
         co_return u"sent"_s;
       },
       "-", u"sent"_s},
      {"attachment urls", "POST", u"attachments/urls"_s,
       R"({"urls":{"a1":{"url":5},"a2":{"url":"https://store.example.org/a2"},"a3":"x"}})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // Of three entries one survives: a1 has a number as its url and a3 is not an object, so
         // both are skipped without an error.
         const auto urls = co_await a.getAttachmentUrls(twoIds());
         co_return urls.keys().join(u',');
       },
       R"({"ids":["a1","a2"]})", u"a2"_s},
      {"space keys", "GET", u"spaces/s1/keys"_s,
       R"({"keys":[{"wrapped":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5u","v":1,"keyGeneration":2,"contentKeyEpoch":1,"noteId":"n1"},{"wrapped":"d3c="}]})",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // The second key has just its wrapped text and is dropped, so the count is 1 and the
         // first entry is n1.
         const auto keys = co_await a.getSpaceKeys(u"s1"_s);
         co_return QString::number(keys.size()) + u" "_s + (keys.isEmpty() ? QString() : keys.first().noteId.value_or(QString()));
       },
       "-", u"1 n1"_s},
      {"rotate a space key", "POST", u"spaces/s1/rotate"_s, "{}",
       [](SyncApiClient &a) -> QCoro::Task<QString> {
         // No member keys are passed, so spaceKeys must arrive as {}, while the one rotation is
         // keyed by its note id.
         co_await a.rotateSpaceKey(u"s1"_s, 2, QList<std::pair<QString, crypto::RecipientSealedKey>>(), oneRotation());
         co_return u"sent"_s;
       },
       R"({"expectedGeneration":2,"spaceKeys":{},"noteKeys":{"n1":{"key":{"wrapped":"dw==","n":"bm5ubm5ubm5ubm5ubm5ubm5ubm5ubm5u","v":1},"fromEpoch":3}}})",
       u"sent"_s},
  };
  for (const EndpointCase &c : cases) {
    // Adds the row's name to any failure message, since all rows share the same checks.
    SCOPED_TRACE(c.name);
    if (c.reply == "404") {
      service().injectFailure(failureAt(c.path, c.method, 404));
    } else {
      // A planted failure with status 200 is the way to make the service answer with a chosen
      // body.
      standin::Failure canned = failureAt(c.path, c.method, 200);
      canned.rawBody = c.reply;
      service().injectFailure(canned);
    }
    // Emptied just before the call, so the request examined below belongs to this row.
    service().clearRequestLog();
    EXPECT_EQ(run(c), c.result);
    // Several rows use the same path and method, GET keys alone four times, so a reply left in
    // place could answer a later row.
    service().clearFailures();
    // Stops the test if nothing was sent, because the checks below need a last request to look at.
    ASSERT_FALSE(service().requestLog().isEmpty());
    EXPECT_EQ(lastRequest().method, c.method);
    EXPECT_EQ(lastRequest().path, c.path);
    // The mark "-" skips the comparison; it does not demand an empty body. The recovery key row,
    // for one, carries the mark although it sends a body.
    if (c.body != "-") {
      // The comparison is byte for byte, so changing the order in which an operation inserts its
      // keys fails the row.
      EXPECT_EQ(lastRequest().body, c.body);
    }
  }
}

TEST_F(EndpointTest, LimitsAreCheckedBeforeSending) {
  NotePush push{u"s"_s, u"n1"_s, {}, {}, {}, {}, false, {}};
  // Makes 101 ops, numbered 0 to 100, which is one more than a push may hold.
  for (int i = 0; i < 101; ++i) push.ops.append(PushOp{i, 1, u"fugue1"_s, sealedBoxFor("o")});
  // One record repeated 201 times, again one over the limit. Its content does not matter, as the
  // size is tested first.
  QList<SyncedRecord> records(201, SyncedRecord{u"r"_s, QDateTime::currentDateTimeUtc(), {}, sealedBoxFor("p"), {}});
  service().clearRequestLog();
  EXPECT_EQ(describe(outcomeOf(api->pushOps(push))), u"badReply: push of 101 ops exceeds the 100 limit"_s);
  EXPECT_EQ(describe(outcomeOf(api->pushRecords(records))), u"badReply: push of 201 tasks exceeds the 200 limit"_s);
  // An empty id list is a success without a request, so it belongs with the two refused pushes.
  EXPECT_EQ(describe(outcomeOf(api->getAttachmentUrls({}))), u"ok: "_s);
  // Checked after all three calls: none of them may have reached the service.
  EXPECT_TRUE(service().requestLog().isEmpty());
  push.ops.removeLast();
  // With one op removed the push holds exactly 100. The service's answer is left open; it just
  // must not be the limit error, and the log below shows that one request went out.
  EXPECT_NE(describe(outcomeOf(api->pushOps(push))), u"badReply: push of 100 ops exceeds the 100 limit"_s);
  EXPECT_EQ(service().requestLog().size(), 1);
}

TEST_F(EndpointTest, HostileTextsStayInsideTheirSegment) {
  // Each text would change the address if inserted raw: two dots climb a level, a question mark
  // starts a query, a hash starts a fragment and a slash adds a segment.
  for (const QString &text : {u".."_s, u"x?y"_s, u"a#b"_s, u"c/d"_s}) {
    SCOPED_TRACE(text.toStdString());
    service().clearRequestLog();
    (void)outcomeOf(api->completeAttachment(text));
    ASSERT_EQ(service().requestLog().size(), 1);
    // A dot segment cannot travel as itself (addresses drop it), so it goes encoded twice.
    const QString segment = text == u".." ? u"%2E%2E"_s : text;
    EXPECT_EQ(lastRequest().path, u"attachments/"_s + segment + u"/complete"_s);
    // An empty query shows that the question mark in x?y stayed part of the id.
    EXPECT_TRUE(lastRequest().query.isEmpty());
  }
}

TEST_F(EndpointTest, KeysAgainstTheRealStandIn) {
  EXPECT_EQ(describe(outcomeOf(api->getKeyBundle())), u"ok: "_s);
  // The same request is made again because an Outcome holds no return value, and the test has to
  // see that the optional is empty.
  std::optional<crypto::KeyBundle> none = tuvo::testing::awaitTask(api->getKeyBundle());
  EXPECT_FALSE(none.has_value());
  const json::Value stored = json::parse(
      uR"({"wrappedMasterKey":{"ct":"MDEyMzQ1Njc4OWFiY2RlZg==","n":"bm9uY2Vub25jZW5vbmNlbm9uY2Vub25j","v":1},)"
      uR"("kdf":{"alg":"argon2id","salt":"c2FsdHNhbHQ=","m":19456,"t":2,"p":1},"recoveryWrappedMasterKey":null,"identity":null})");
  tuvo::testing::awaitTask(api->createKeyBundle(*crypto::KeyBundle::fromJson(stored)));
  std::optional<crypto::KeyBundle> got = tuvo::testing::awaitTask(api->getKeyBundle());
  ASSERT_TRUE(got.has_value());
  // The uploaded JSON has no generation, so the 1 comes from the service.
  EXPECT_EQ(got->generation, 1);
  // The identity was stored as null and must come back as an absent optional, before the next step
  // sets one.
  EXPECT_FALSE(got->identity.has_value());
  const crypto::IdentityKeys keys = crypto::generateIdentityKeys();
  // The first write has to succeed for the next check to mean anything.
  tuvo::testing::awaitTask(api->putIdentity(keys.wrap(QByteArray(32, 'k'))));
  // Putting the same keys a second time is refused with 409, so an identity that is already set is
  // not overwritten by this call.
  const Outcome second = outcomeOf(api->putIdentity(keys.wrap(QByteArray(32, 'k'))));
  EXPECT_EQ(second.kind, u"refusal"_s);
  EXPECT_EQ(second.status, 409);
}

}  // namespace

}  // namespace tuvo::sync::testing
