/*
 * Runs TrustStore over a real settings file in a temporary directory, with made-up member lists in
 * place of an account's spaces. One test follows pins and warnings through successive
 * checkMembers() calls, each building on the state left by the last; the other covers reading and
 * writing the stored form.
 */
#include "sync/records/trust_store.h"

#include "account/crypto/fingerprint.h"
#include "core/json/json.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::sync {
namespace {

// 32 bytes, the length of an X25519 public key; a different letter stands for a changed key.
QByteArray keyOf(char c) {
  return QByteArray(32, c);
}

class TrustStoreTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  tuvo::testing::FakeClock clock;
  tuvo::testing::FakeScheduler scheduler{clock};
  JsonFileStore file{u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, nullptr}};
  TrustStore trust{file};
  int saves = 0;

  void SetUp() override {
    waitFor(file.load());
    trust.load();
    // save() is what emits changed(), so this counts saves. Connecting after load() leaves the
    // setup out of the count.
    QObject::connect(&trust, &TrustStore::changed, &trust, [this] { ++saves; });
  }
  static TrustSpace team(const QString &id, QList<TrustMember> members) { return TrustSpace{id, true, members}; }
};

TEST_F(TrustStoreTest, FirstSightPinsThenChangesWarnOnce) {
  // Only bo is pinned: cy has no key yet, and p is not a team space.
  trust.checkMembers({team(u"t"_s, {{u"bo"_s, u"bo@x.org"_s, keyOf('a')}, {u"cy"_s, u"cy@x.org"_s, std::nullopt}}),
                      TrustSpace{u"p"_s, false, {{u"me"_s, u"me@x.org"_s, keyOf('m')}}}});
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(trust.warnings().isEmpty());
  EXPECT_EQ(trust.pinned().value(u"t"_s).size(), 1);
  // Passes if p is absent or holds an empty map; what matters is that no key was pinned there.
  EXPECT_FALSE(trust.pinned().contains(u"p"_s) && !trust.pinned().value(u"p"_s).isEmpty());

  // cy gets a key: pinned without a warning; bo's key changes twice before anyone reacts.
  trust.checkMembers({team(u"t"_s, {{u"bo"_s, u"bo@x.org"_s, keyOf('b')}, {u"cy"_s, u"cy@x.org"_s, keyOf('c')}})});
  // The warning from a to b is still open, so key d adds no second one and does not alter the
  // first.
  trust.checkMembers({team(u"t"_s, {{u"bo"_s, u"bo@x.org"_s, keyOf('d')}, {u"cy"_s, u"cy@x.org"_s, keyOf('c')}})});
  ASSERT_EQ(trust.warningsFor(u"t"_s).size(), 1);
  const TrustChange warning = trust.warningsFor(u"t"_s).first();
  EXPECT_EQ(warning.previous, crypto::keyFingerprint(keyOf('a')));
  EXPECT_EQ(warning.current, crypto::keyFingerprint(keyOf('b')));
  EXPECT_EQ(trust.pinned().value(u"t"_s).value(u"cy"_s), crypto::keyFingerprint(keyOf('c')));

  const int before = saves;
  // The same list again: the pins exist and the warning is open, so nothing is written and nobody
  // is notified.
  trust.checkMembers({team(u"t"_s, {{u"bo"_s, u"bo@x.org"_s, keyOf('d')}, {u"cy"_s, u"cy@x.org"_s, keyOf('c')}})});
  EXPECT_EQ(saves, before);

  // Accepting pins b, although the member now has d, so the next check must warn again, this time
  // from b to d.
  trust.acceptChange(warning);
  EXPECT_TRUE(trust.warningsFor(u"t"_s).isEmpty());
  EXPECT_EQ(trust.pinned().value(u"t"_s).value(u"bo"_s), crypto::keyFingerprint(keyOf('b')));
  trust.checkMembers({team(u"t"_s, {{u"bo"_s, u"bo@x.org"_s, keyOf('d')}})});
  ASSERT_EQ(trust.warningsFor(u"t"_s).size(), 1);
  EXPECT_EQ(trust.warningsFor(u"t"_s).first().current, crypto::keyFingerprint(keyOf('d')));

  // The space leaves the list: its pins and warnings go, and that is saved.
  const int beforeGone = saves;
  trust.checkMembers({});
  EXPECT_EQ(saves, beforeGone + 1);
  EXPECT_TRUE(trust.pinned().isEmpty());
  EXPECT_TRUE(trust.warnings().isEmpty());
}

TEST_F(TrustStoreTest, StoredFormRoundTripsAndSkipsMalformedEntries) {
  // Mixes good entries with bad ones: a number as a fingerprint, a text as a space's members, a
  // warning without "email" and a bare 7. One pin and one warning should survive.
  file.put(TrustStore::kKey.toString(), json::parse(uR"({"pinned":{"t":{"bo":"AAAA","cy":5},"u":"x"},
      "warnings":[{"spaceId":"t","userId":"bo","email":"bo@x.org","previous":"A","current":"B"},
                  {"spaceId":"t","userId":"cy","previous":"A","current":"B"}, 7]})"));
  trust.load();
  EXPECT_EQ(trust.pinned().keys(), QStringList{u"t"_s});
  EXPECT_EQ(trust.pinned().value(u"t"_s).keys(), QStringList{u"bo"_s});
  ASSERT_EQ(trust.warnings().size(), 1);
  trust.save();
  // A second store over the same file sees only what save() put there, not the first one's memory.
  TrustStore again(file);
  again.load();
  EXPECT_EQ(again.warnings(), trust.warnings());
  EXPECT_EQ(again.pinned(), trust.pinned());
  // `again` holds a pin at this point, so the empty result shows that load() drops old state when
  // the stored value is not an object.
  file.put(TrustStore::kKey.toString(), json::Value(u"garbage"_s));
  again.load();
  EXPECT_TRUE(again.pinned().isEmpty());
}

}  // namespace
}  // namespace tuvo::sync
