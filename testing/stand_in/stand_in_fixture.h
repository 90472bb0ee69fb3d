#pragma once

#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace tuvo::standin::testing {

inline json::Object box(const QString &ct) {
  return json::Object{{u"ct"_qs, ct}, {u"n"_qs, u"bm9uY2U="_qs}, {u"v"_qs, 1}};
}

inline json::Object keyBundle(const QString &tag = u"k1"_qs) {
  return json::Object{
      {u"wrappedMasterKey"_qs, box(tag)},
      {u"kdf"_qs,
       json::Object{
           {u"alg"_qs, u"argon2id"_qs}, {u"salt"_qs, u"c2FsdA=="_qs}, {u"m"_qs, 19456}, {u"t"_qs, 2}, {u"p"_qs, 1}}},
      {u"recoveryWrappedMasterKey"_qs, nullptr},
      {u"identity"_qs, nullptr}};
}

// Device sequence numbers run on from firstSeq: with firstSeq 4 and count 3 the ops carry 4, 5 and
// 6, with payloads op4, op5 and op6.
inline json::Object opsPush(const QString &space, const QString &note, qint64 firstSeq, int count) {
  json::Array ops;
  for (int i = 0; i < count; ++i)
    ops.append(json::Object{{u"deviceSeq"_qs, firstSeq + i},
                            {u"epoch"_qs, 1},
                            {u"engine"_qs, u"fugue1"_qs},
                            {u"payload"_qs, box(u"op"_qs + QString::number(firstSeq + i))}});
  return json::Object{{u"spaceId"_qs, space}, {u"noteId"_qs, note}, {u"ops"_qs, ops}};
}

class StandInTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    a = client(u"device-a"_qs);
  }
  std::unique_ptr<ScriptedClient> client(const QString &device) {
    return std::make_unique<ScriptedClient>(server.baseUrl(), device);
  }
  Service &service() { return server.service(); }
  // Signs in and sets up keys; gives the personal space id.
  QString readyAccount(ScriptedClient &c, const QString &email) {
    const QString user = c.signIn(service(), email);
    EXPECT_FALSE(c.token.isEmpty());
    if (c.call("GET", u"keys"_qs).status == 404) {
      EXPECT_EQ(c.call("POST", u"keys"_qs, keyBundle()).status, 200);
    }
    return service().personalSpaceId(user);
  }

  // Declared before the client, so the client is destroyed first.
  StandInServer server;
  std::unique_ptr<ScriptedClient> a;
};

}  // namespace tuvo::standin::testing
