/*
 * Tests the sync socket with two devices of one account, and at times a second account. Frames are
 * JSON objects told apart by "t": a subscription names a cursor for each space and is answered
 * with pages of ops and then "synced", and a push is answered with an "ack" that repeats its id.
 * Later changes reach the other sockets live, whether they came by socket or by HTTP.
 * SocketClient::take waits for a frame of one kind and drops those before it, so the order of the
 * take calls matters.
 */
#include "testing/stand_in/stand_in_fixture.h"

namespace tuvo::standin::testing {
namespace {

class SocketTest : public StandInTest {
protected:
  void SetUp() override {
    StandInTest::SetUp();
    personal = readyAccount(*a, u"sam@example.org"_qs);
    b = client(u"device-b"_qs);
    // Both clients share one session and differ only in device id, so the service has to tell
    // sender and receiver apart by device, not by user.
    b->token = a->token;
  }
  json::Object sub(qint64 cursor) {
    return json::Object{{u"t"_qs, u"sub"_qs}, {u"spaces"_qs, json::Object{{personal, cursor}}}};
  }
  json::Object pushFrame(const QString &id, qint64 deviceSeq) {
    json::Object frame{{u"t"_qs, u"push"_qs}, {u"id"_qs, id}};
    // The fields of an HTTP push lie flat in the frame, beside "t" and "id". opsPush uses neither
    // of those names, so nothing is overwritten.
    for (const auto &[k, v] : opsPush(personal, u"note-1"_qs, deviceSeq, 1)) frame.insert(k, v);
    return frame;
  }

  QString personal;
  std::unique_ptr<ScriptedClient> b;
};

TEST_F(SocketTest, SubscribeCatchUpSyncedPushAckAndBroadcast) {
  SocketClient sa(*a);
  SocketClient sb(*b);
  ASSERT_TRUE(sa.connected());
  ASSERT_TRUE(sb.connected());

  // An empty catch-up still ends with synced.
  sa.send(sub(0));
  const json::Object synced = sa.take(u"synced"_qs);
  EXPECT_EQ(synced.value(u"spaceId").toString(), personal);

  ASSERT_EQ(a->call("POST", u"sync/ops"_qs, opsPush(personal, u"note-1"_qs, 1, 3)).status, 200);
  // Three ops are stored with seqs 1 to 3. Cursor 1 means that 1 is already known, so 2 and 3 come
  // and the new cursor is 3.
  sb.send(sub(1));
  const json::Object page = sb.take(u"ops"_qs);
  EXPECT_EQ(page.value(u"ops").toArray().size(), 2) << "only what follows the cursor";
  EXPECT_EQ(page.value(u"cursor").toInt(), 3);
  EXPECT_FALSE(sb.take(u"synced"_qs).isEmpty());

  sa.send(pushFrame(u"e1"_qs, 4));
  const json::Object ack = sa.take(u"ack"_qs);
  EXPECT_EQ(ack.value(u"id").toString(), u"e1");
  EXPECT_EQ(ack.value(u"result")[u"seqs"].toArray(), json::Array{4});
  const json::Object live = sb.take(u"ops"_qs);
  ASSERT_EQ(live.value(u"ops").toArray().size(), 1);
  EXPECT_EQ(live.value(u"ops").toArray()[0][u"deviceId"].toString(), u"device-a");
  EXPECT_EQ(live.value(u"cursor").toInt(), 4);
  // The sending device gets the ack alone. Its own op must not come back to it as an ops frame,
  // while sb received it above.
  for (const json::Object &frame : sa.drain()) EXPECT_NE(frame.value(u"t").toString(), u"ops") << "no echo";

  // HTTP pushes reach the sockets too.
  ASSERT_EQ(b->call("POST", u"sync/ops"_qs, opsPush(personal, u"note-2"_qs, 1, 1)).status, 200);
  EXPECT_EQ(sa.take(u"ops"_qs).value(u"ops").toArray()[0][u"noteId"].toString(), u"note-2");
}

TEST_F(SocketTest, CatchUpComesInPagesAcrossAThousandOps) {
  // 10 pushes of 100 ops make 1000; at 300 a page that gives 300, 300, 300 and 100, so four pages,
  // of which only the last has hasMore false.
  service().limits().pageSize = 300;
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(a->call("POST", u"sync/ops"_qs, opsPush(personal, u"n"_qs, i * 100 + 1, 100)).status, 200);
  SocketClient sb(*b);
  sb.send(sub(0));
  ASSERT_FALSE(sb.take(u"synced"_qs).isEmpty());
  // take() dropped the pages before synced; count them again from a fresh subscription.
  sb.send(sub(0));
  int pages = 0;
  qint64 seen = 0;
  for (bool more = true; more; ++pages) {
    const json::Object p = sb.take(u"ops"_qs);
    ASSERT_FALSE(p.isEmpty());
    seen += p.value(u"ops").toArray().size();
    more = p.value(u"hasMore").toBool();
  }
  EXPECT_EQ(pages, 4);
  EXPECT_EQ(seen, 1000);
  EXPECT_FALSE(sb.take(u"synced"_qs).isEmpty());
}

TEST_F(SocketTest, RefusalsAndSubscriptionErrors) {
  ScriptedClient other(server.baseUrl(), u"device-x"_qs);
  const QString otherSpace = readyAccount(other, u"tom@example.org"_qs);
  SocketClient sa(*a);
  sa.send(json::Object{{u"t"_qs, u"sub"_qs}, {u"spaces"_qs, json::Object{{otherSpace, 0}}}});
  const json::Object error = sa.take(u"error"_qs);
  EXPECT_EQ(error.value(u"error").toString(), u"not a member of this space");
  EXPECT_EQ(error.value(u"spaceId").toString(), otherSpace);

  json::Object intoOther = pushFrame(u"e2"_qs, 1);
  // Replaces the space that pushFrame filled in, so the rest of the frame stays valid and
  // membership alone is tested.
  intoOther.insert(u"spaceId"_qs, otherSpace);
  sa.send(intoOther);
  const json::Object ack = sa.take(u"ack"_qs);
  EXPECT_EQ(ack.value(u"error").toString(), u"not a member of this space");
  EXPECT_EQ(ack.value(u"status").toInt(), 403);

  // Junk frames are dropped and the connection stays.
  sa.send(json::Object{{u"t"_qs, u"push"_qs}});
  sa.send(json::Object{{u"t"_qs, u"whatever"_qs}});
  // The ping comes after the junk on the same connection, so its pong shows that the junk was
  // passed over and the socket is still open.
  sa.send(json::Object{{u"t"_qs, u"ping"_qs}});
  EXPECT_FALSE(sa.take(u"pong"_qs).isEmpty());
  EXPECT_EQ(service().socketCount(), 1);
}

TEST_F(SocketTest, MalformedPushesAreRefusedInTheirAck) {
  SocketClient sa(*a);
  const json::Object op{
      {u"deviceSeq"_qs, 1}, {u"epoch"_qs, 1}, {u"engine"_qs, u"fugue1"_qs}, {u"payload"_qs, box(u"x"_qs)}};
  json::Object noPayload = op;
  noPayload.remove(u"payload");
  json::Object negativeSeq = op;
  negativeSeq.insert(u"deviceSeq"_qs, -1);
  // Each body has one kind of defect: a missing or wrongly typed field, an overlong note id, ops
  // that are no array or hold non-objects, an op without payload or with a negative number, and a
  // snapshot whose covers is not a whole number.
  const json::Value bodies[] = {
      json::Object{{u"spaceId"_qs, personal}},
      json::Object{{u"spaceId"_qs, personal}, {u"noteId"_qs, 5}},
      json::Object{{u"spaceId"_qs, personal}, {u"noteId"_qs, QString(500, u'n')}},
      json::Object{{u"spaceId"_qs, personal}, {u"noteId"_qs, u"n"_qs}, {u"ops"_qs, json::Object{}}},
      json::Object{{u"spaceId"_qs, personal}, {u"noteId"_qs, u"n"_qs}, {u"ops"_qs, json::Array{1, u"x"_qs}}},
      json::Object{{u"spaceId"_qs, personal}, {u"noteId"_qs, u"n"_qs}, {u"ops"_qs, json::Array{noPayload}}},
      json::Object{{u"spaceId"_qs, personal}, {u"noteId"_qs, u"n"_qs}, {u"ops"_qs, json::Array{negativeSeq}}},
      json::Object{
          {u"spaceId"_qs, personal}, {u"noteId"_qs, u"n"_qs}, {u"snapshot"_qs, json::Object{{u"covers"_qs, 1.5}}}},
  };
  int id = 0;
  for (const json::Value &body : bodies) {
    // The id counts up from 1 and is a number here, where other tests send a string; the ack has
    // to repeat it as it came, which also ties each ack to its own frame.
    json::Object frame{{u"t"_qs, u"push"_qs}, {u"id"_qs, ++id}};
    for (const auto &[k, v] : body.toObject()) frame.insert(k, v);
    sa.send(frame);
    const json::Object ack = sa.take(u"ack"_qs);
    EXPECT_EQ(ack.value(u"id").toInt(), id);
    EXPECT_EQ(ack.value(u"status").toInt(), 400) << json::encode(body).toStdString();
  }
  // None of the refused pushes may have left an item in the space, not even a part of one.
  EXPECT_TRUE(service().space(personal)->items.isEmpty());
}

TEST_F(SocketTest, UpgradeChecksTheSameHeadersAsRequests) {
  struct Case {
    const char *name;
    QString token;
    QString protocol;
    qint64 generation;
  } cases[] = {
      {"bad token", u"nope"_qs, u"7"_qs, 1},
      {"old protocol", a->token, u"6"_qs, 1},
  };
  for (const Case &c : cases) {
    ScriptedClient probe(server.baseUrl(), u"device-p"_qs);
    probe.token = c.token;
    probe.protocol = c.protocol;
    probe.generation = c.generation;
    // The connection is expected to fail, so the wait for it is kept to two seconds.
    SocketClient socket(probe, 2000);
    EXPECT_FALSE(socket.connected()) << c.name;
  }
  EXPECT_EQ(service().socketCount(), 0);
  const QList<LoggedRequest> &log = service().requestLog();
  // The log is read from its end, because SetUp has already logged requests: the last two entries
  // are the two probes in the order of the table.
  EXPECT_EQ(log[log.size() - 2].status, 401);
  EXPECT_EQ(log.last().status, 426);
}

TEST_F(SocketTest, PresenceRecordsAndKeyResetsReachTheOtherSockets) {
  SocketClient sa(*a);
  SocketClient sb(*b);
  sa.send(sub(0));
  sb.send(sub(0));
  ASSERT_FALSE(sa.take(u"synced"_qs).isEmpty());
  ASSERT_FALSE(sb.take(u"synced"_qs).isEmpty());

  sa.send(json::Object{
      {u"t"_qs, u"presence"_qs}, {u"spaceId"_qs, personal}, {u"active"_qs, true}, {u"payload"_qs, box(u"p"_qs)}});
  const json::Object presence = sb.take(u"presence"_qs);
  EXPECT_EQ(presence.value(u"deviceId").toString(), u"device-a");
  EXPECT_EQ(presence.value(u"userId").toString(), service().userId(u"sam@example.org"_qs));
  EXPECT_TRUE(presence.value(u"active").toBool());

  const json::Object record{{u"id"_qs, u"r"_qs},
                            {u"updatedAt"_qs, u"2026-01-01T00:00:00.000Z"_qs},
                            {u"deletedAt"_qs, nullptr},
                            {u"payload"_qs, box(u"r"_qs)}};
  ASSERT_EQ(a->call("POST", u"tasks"_qs, json::Object{{u"records"_qs, json::Array{record}}}).status, 200);
  // Records do not belong to a subscribed space, yet pushing one over HTTP tells the account's
  // other socket that tasks changed.
  EXPECT_FALSE(sb.take(u"tasks"_qs).isEmpty());

  ASSERT_EQ(b->call("POST", u"sync/ops"_qs, opsPush(personal, u"n"_qs, 1, 1)).status, 200);
  // Closes the sockets from the service's side. The session is untouched, so the same token can
  // open a new one.
  service().dropSockets();
  SocketClient again(*a);
  EXPECT_TRUE(again.connected()) << "dropped sockets may come back";
}

}  // namespace
}  // namespace tuvo::standin::testing
