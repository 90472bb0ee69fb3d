/*
 * Checks how sync state is read, written and made durable, using a real settings store in a
 * temporary directory with a fake clock and scheduler. Tests put JSON text under the sync key or
 * change a state object, then look at the stored text or at a second state loaded from the same
 * store. That second state stands for the one after a restart and shows which values were saved
 * and which were merely working copies.
 */
#include "sync/store/sync_state.h"

#include "core/json/json.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Member order matters: the store takes the directory and scheduler, and the state takes the
// store, so each must be built after what it uses.
class SyncStateTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  JsonFileStore file{u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, nullptr}};
  SyncState state{file};

  void SetUp() override { waitFor(file.load()); }
  void store(const QString &text) { file.put(u"sync.v1"_s, json::parse(text)); }
  [[nodiscard]] QString stored() const { return json::encode(file.get(u"sync.v1")); }
  // Reads through the same store object, so no flush to disk is needed first.
  [[nodiscard]] SyncState reloaded() {
    SyncState again(file);
    again.load();
    return again;
  }
};

TEST_F(SyncStateTest, LoadsFieldByFieldWithFallbacks) {
  struct Case {
    QString text;
    qint64 keyGeneration;
    bool deviceId;
    QMap<QString, qint64> cursors;
  };
  // Zero and the text "5" both give generation 1. Of three cursors just the integer 3 is kept, a
  // cursor list counts as none, and a top-level list leaves the defaults.
  const QList<Case> cases{
      {uR"({"keyGeneration":0,"deviceId":""})"_s, 1, false, {}},
      {uR"({"keyGeneration":1,"opCursors":{"a":3,"b":"4","c":1.5}})"_s, 1, false, {{u"a"_s, 3}}},
      {uR"({"keyGeneration":"5","deviceId":"0123"})"_s, 1, true, {}},
      {uR"({"keyGeneration":3,"opCursors":[1]})"_s, 3, false, {}},
      {uR"([1])"_s, 1, false, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    store(c.text);
    SyncState loaded(file);
    loaded.load();
    EXPECT_EQ(loaded.keyGeneration(), c.keyGeneration);
    EXPECT_EQ(loaded.deviceId().has_value(), c.deviceId);
    EXPECT_EQ(loaded.cursors(), c.cursors);
    EXPECT_EQ(loaded.savedCursors(), c.cursors);
  }
}

TEST_F(SyncStateTest, WritesTheStoredFormAndMakesADeviceIdOnce) {
  // Mixes bad values with good ones: an empty device id, a number among the owed spaces and a text
  // where a boolean belongs.
  store(uR"({"deviceId":"","repairOwed":["s2",7,"s1"],"repairVersion":2,"rejoinOwed":"yes","lastSyncedAt":1700000000123})"_s);
  state.load();
  EXPECT_EQ(state.repairOwed(), (QSet<QString>{u"s1"_s, u"s2"_s}));
  const QString id = state.ensureDeviceId();
  EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{32}$"_s).match(id).hasMatch());
  EXPECT_EQ(state.ensureDeviceId(), id);
  // Compares the whole text, so the order in which save inserts its fields counts too. Key
  // generation and rejoin flag are absent because they hold their defaults.
  EXPECT_EQ(stored(), uR"({"opCursors":{},"repairOwed":["s1","s2"],"repairVersion":2,"personalSpaceId":null,)"_s
                          uR"("accountId":null,"deviceId":")"_s +
                          id + uR"(","lastSyncedAt":1700000000123})"_s);
}

TEST_F(SyncStateTest, CursorsBecomeDurableOnlyThroughACheckpointThatRuns) {
  state.advanceCursor(u"s"_s, 5);
  state.advanceCursor(u"s"_s, 3);  // never back
  EXPECT_EQ(state.cursorFor(u"s"_s), 5);
  std::function<void()> failedPass = state.checkpoint();
  (void)failedPass;  // a pass with a failed record never runs it
  // The working cursor is 5, yet nothing was saved, so a fresh load gives 0.
  EXPECT_EQ(reloaded().cursorFor(u"s"_s), 0);
  state.advanceCursor(u"s"_s, 9);
  std::function<void()> pass = state.checkpoint();
  // Raised after the checkpoint was taken: the callback must save its own 9, not the 12 of the
  // moment it runs.
  state.advanceCursor(u"s"_s, 12);
  pass();
  EXPECT_EQ(reloaded().cursorFor(u"s"_s), 9);
  EXPECT_EQ(state.cursorFor(u"s"_s), 12);
}

TEST_F(SyncStateTest, ACheckpointFromBeforeAnImmediateChangeIsDropped) {
  const QList<std::pair<const char *, std::function<void(SyncState &)>>> changes{
      {"forgetSpace", [](SyncState &s) { s.forgetSpace(u"s"_s); }},
      {"reset", [](SyncState &s) { s.reset(); }},
      {"switchAccount", [](SyncState &s) { s.switchAccount(u"other"_s); }},
      {"setKeyGeneration", [](SyncState &s) { s.setKeyGeneration(2); }},
  };
  for (const auto &[name, change] : changes) {
    SCOPED_TRACE(name);
    SyncState s(file);
    s.load();
    // Gives setKeyGeneration a cursor to reset: p goes from 8 to 0, and a stale callback that
    // still worked would put 8 back.
    s.setPersonalSpaceId(u"p"_s);
    s.advanceCursor(u"s"_s, 4);
    s.advanceCursor(u"p"_s, 8);
    std::function<void()> stale = s.checkpoint();
    change(s);
    // Taken after the change, so the comparison shows what the stale callback alone does.
    const QMap<QString, qint64> saved = s.savedCursors();
    stale();
    EXPECT_EQ(s.savedCursors(), saved);
  }
}

TEST_F(SyncStateTest, AccountAndKeyGenerationChanges) {
  state.ensureDeviceId();
  state.switchAccount(u"a"_s);
  state.setPersonalSpaceId(u"p"_s);
  state.advanceCursor(u"p"_s, 7);
  state.commitNow();
  const QString before = stored();
  state.switchAccount(u"a"_s);
  state.setKeyGeneration(1);
  EXPECT_EQ(stored(), before);  // same account, no higher generation: nothing changes

  state.setKeyGeneration(3);
  EXPECT_TRUE(state.rejoinOwed());
  EXPECT_EQ(state.cursorFor(u"p"_s), 0);
  EXPECT_TRUE(stored().contains(uR"("keyGeneration":3,"rejoinOwed":true)"_s));
  // No checkpoint ran here; the zero is durable because the generation change commits at once.
  EXPECT_EQ(reloaded().cursorFor(u"p"_s), 0);

  const QString device = *state.deviceId();
  state.switchAccount(u"b"_s);
  EXPECT_TRUE(state.cursors().isEmpty());
  EXPECT_EQ(state.personalSpaceId(), std::nullopt);
  EXPECT_FALSE(state.rejoinOwed());
  EXPECT_EQ(state.keyGeneration(), 1);
  EXPECT_EQ(state.deviceId(), device);
  // Shows that the saved copy of the flag was cleared as well, since the stored text is made from
  // that copy.
  EXPECT_FALSE(stored().contains(u"rejoinOwed"_s));
}

}  // namespace
}  // namespace tuvo
