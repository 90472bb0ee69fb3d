/*
 * Checks what the update checker and the stored exchange rates make of saved state. Each fixture
 * test writes a JSON file, opens a store on it and builds the object under test over that store.
 * It then calls load() and reads the result from the object's getters or back from the store. The
 * two plain tests cover the version comparison that decides whether an offer stands, and the
 * manifest parsing.
 */
#include "app/update_checker.h"

#include "app/stored_exchange_rates.h"
#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class StoredCachesTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;

  // Writes the text before the store is built and waits for load(), so a test starts with the data
  // in memory. The name given to the store must match the file written here.
  void open(const QByteArray &text) {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    waitFor(file->load());
  }
  // The future is already finished, but tests that depend on the installed version still run
  // processEvents() after load() so that the answer can arrive.
  static UpdateChecker::PackageInfo installed(const QString &version, const QString &build) {
    return [=] { return QtFuture::makeReadyFuture(InstalledVersion{version, build}); };
  }
};

const QByteArray kOffer =
    R"({"updates.v1":{"available":{"version":"2.4.0","build":40,"notesUrl":""},"checkedAt":"2026-03-01T10:00:00.000"}})";

// Offer and installation are both 2.4.0 build 40, so the offer is not newer. It is stored as an
// explicit null, and checkedAt keeps its old text.
TEST_F(StoredCachesTest, AnInstalledOfferIsForgottenAndTheCheckTimeKept) {
  open(kOffer);
  UpdateChecker checker(*file, installed(u"2.4.0"_s, u"40"_s));
  checker.load();
  QCoreApplication::processEvents();
  ASSERT_TRUE(checker.installed().has_value());
  EXPECT_FALSE(checker.available().has_value());
  EXPECT_EQ(json::encode(file->get(u"updates.v1")), uR"({"available":null,"checkedAt":"2026-03-01T10:00:00.000"})"_s);
}

// The versions are equal, so the build decides: 40 is above 39. Loading a valid offer must leave
// the store unmodified.
TEST_F(StoredCachesTest, AnOfferNewerThanTheInstalledBuildStandsAndNothingIsWritten) {
  open(kOffer);
  UpdateChecker checker(*file, installed(u"2.4.0"_s, u"39"_s));
  checker.load();
  QCoreApplication::processEvents();
  ASSERT_TRUE(checker.available().has_value());
  EXPECT_EQ(checker.available()->build, 40);
  EXPECT_FALSE(file->isDirty());
}

// The offer has no build and the time is not a date. Each reads as absent instead of making load()
// fail.
TEST_F(StoredCachesTest, MalformedStateReadsAsNone) {
  open(R"({"updates.v1":{"available":{"version":"2.4.0"},"checkedAt":"yesterday"}})");
  UpdateChecker checker(*file, installed(u"1.0.0"_s, u"1"_s));
  checker.load();
  EXPECT_FALSE(checker.available().has_value());
  EXPECT_FALSE(checker.checkedAt().has_value());
}

// The reader throws directly instead of returning a failed future. The second load() must not call
// it again, and with no installed version to compare against, the offer stays.
TEST_F(StoredCachesTest, AFailedVersionReadLogsOnceAndKeepsTheOffer) {
  open(kOffer);
  int reads = 0;
  UpdateChecker checker(*file, [&reads]() -> QFuture<InstalledVersion> {
    ++reads;
    throw std::runtime_error("no package information");
  });
  checker.load();
  checker.load();
  QCoreApplication::processEvents();
  EXPECT_EQ(reads, 1);
  EXPECT_FALSE(checker.installed().has_value());
  EXPECT_TRUE(checker.available().has_value());
}

// After dispose(), load() does nothing, so even a stored offer stays unread.
TEST_F(StoredCachesTest, DisposedCheckerLoadsNothing) {
  open(kOffer);
  UpdateChecker checker(*file, installed(u"2.4.0"_s, u"40"_s));
  checker.dispose();
  checker.load();
  EXPECT_FALSE(checker.isLoaded());
  EXPECT_FALSE(checker.available().has_value());
}

// Parts compare as numbers, so 1.4.10 is above 1.4.2, and a higher version wins even with a lower
// build, as 2 build 1 does. The build counts when versions are equal: 58 beats 57. A suffix such
// as -beta does not pass as newer, even with build 99.
TEST(UpdateVersions, CompareAndNewer) {
  const InstalledVersion installed{u"1.4.2"_s, u"57"_s};
  struct Case {
    QString version;
    qint64 build;
    bool newer;
  };
  const Case cases[] = {{u"1.4.2"_s, 58, true}, {u"1.4.2"_s, 57, false}, {u"1.4.3-beta"_s, 99, false},
                        {u"1.4.10"_s, 1, true}, {u"1.4.2.9"_s, 57, false}, {u"2"_s, 1, true}};
  for (const Case &c : cases) EXPECT_EQ(isUpdateNewer(c.version, c.build, installed), c.newer) << c.version.toStdString();
  EXPECT_EQ(compareVersions(u"1.5"_s, u"1.5.0"_s), 0);
  // With a blank installed version there is nothing to compare with, so even 9.9.9 is no update.
  EXPECT_FALSE(isUpdateNewer(u"9.9.9"_s, 1, InstalledVersion{u"  "_s, u"1"_s}));
}

// An unusable windows block is dropped while the rest of the manifest stands, but a build given as
// text rejects the whole manifest. Writing it back leaves windows out and gives the missing
// notesUrl as an empty string.
TEST(UpdateVersions, ManifestKeepsAnInvalidPackageOut) {
  const auto m = UpdateManifest::fromJson(json::parse(
      uR"({"version":"1.0.0","build":3,"windows":{"url":"http://x.test/a","length":5,"dsaSignature":"s"}})"_s));
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(m->windows.has_value());
  EXPECT_FALSE(UpdateManifest::fromJson(json::parse(uR"({"version":"1.0.0","build":"3"})"_s)).has_value());
  EXPECT_EQ(json::encode(m->toJson()), uR"({"version":"1.0.0","build":3,"notesUrl":""})"_s);
}

// Of the three rates, X is text and is skipped, which leaves two. The second load() neither reads
// again nor signals.
TEST_F(StoredCachesTest, ExchangeRatesLoadOnceFromTheirKey) {
  open(R"({"rates.v1":{"base":"USD","date":"16 Dec 2026","fetchedAt":1797422400000,"rates":{"USD":1,"EUR":0.92,"X":"bad"}}})");
  StoredExchangeRates rates(*file);
  int told = 0;
  QObject::connect(&rates, &Observable::changed, &rates, [&] { ++told; });
  rates.load();
  rates.load();
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(rates.current().has_value());
  EXPECT_EQ(rates.current()->rates.size(), 2);
  EXPECT_EQ(rates.current()->fetchedAtMillis, 1797422400000);
  EXPECT_EQ(rates.dateLabel(), u"16 Dec 2026"_s);
}

// A list, an empty rates table and a missing key each give no table.
TEST_F(StoredCachesTest, ExchangeRatesOfAnotherShapeReadAsNone) {
  for (const QByteArray &text : {QByteArray(R"({"rates.v1":[1,2]})"), QByteArray(R"({"rates.v1":{"rates":{}}})"),
                                QByteArray(R"({})")}) {
    open(text);
    StoredExchangeRates rates(*file);
    rates.load();
    EXPECT_FALSE(rates.current().has_value()) << text.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
