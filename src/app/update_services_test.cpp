#include "app/changelog_service.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/account/log_capture.h"
#include "testing/fake_clock.h"
#include "testing/stand_in/downloads_stand_in.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::standin::DownloadsStandIn;

namespace tuvo {
namespace {

// The services against the downloads stand-in on loopback, on a fake clock whose timers
// are looked at but never run by themselves.
class UpdateServicesTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  // The file's own write timer stays apart from the services' timers looked at here.
  testing::FakeScheduler fileScheduler{clock};
  // Declared after the directory and its scheduler, so it is destroyed before them; it is given a
  // pointer to that scheduler.
  std::unique_ptr<JsonFileStore> file;
  DownloadsStandIn downloads;
  ServiceEndpoints endpoints;
  LogCapture log;

  void SetUp() override {
    // The server must be listening before its base URL is read.
    ASSERT_TRUE(downloads.listen());
    // The four hosts share one address, so a single request log sees the traffic of each service,
    // told apart by path.
    endpoints.downloadHost = endpoints.serviceHost = endpoints.frankfurter = endpoints.exchangeRateApi =
        downloads.baseUrl();
    // Long enough for a loaded machine; the late replies below come well after it.
    endpoints.deadline = 2000ms;
  }

  // Writes the data and replaces the store with a fresh one. Tests that call this in a loop create
  // their service inside the loop body, so the old service is gone before its store is replaced.
  void open(const json::Object &data = {}) {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json::encodeUtf8(data));
    f.close();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &fileScheduler, nullptr, {}});
    waitFor(file->load());
  }
  // The local moment `ago` before the fake now, as "updates.v1" and "changelog.v1" write it.
  QString localAgo(std::chrono::hours ago) const {
    // The text carries no UTC offset, because Qt adds none for local times. As the fake clock
    // stands still, calling this twice with the same age gives the same text, which lets tests
    // compare stored times exactly.
    return (clock.now() - ago).toDateTime().toLocalTime().toString(Qt::ISODateWithMs);
  }
  // The defaults describe an installed 1.4.2 build 57, which the manifests below are measured
  // against. The lambda copies both strings, so it can be called after this function has returned.
  std::unique_ptr<UpdateChecker> checker(const QString &version = u"1.4.2"_s, const QString &build = u"57"_s,
                                         bool flatpak = false) {
    UpdateCheckerOptions o;
    o.endpoints = endpoints;
    o.scheduler = &scheduler;
    o.insideFlatpak = flatpak;
    o.underTest = false;
    return std::make_unique<UpdateChecker>(
        *file, [=] { return QtFuture::makeReadyFuture(InstalledVersion{version, build}); }, o);
  }
  // Uses the same scheduler as the checker, so nextDueIn() shows the refresh timer of whichever
  // service the test has built.
  std::unique_ptr<StoredExchangeRates> rates() {
    ExchangeRatesOptions o;
    o.endpoints = endpoints;
    o.scheduler = &scheduler;
    return std::make_unique<StoredExchangeRates>(*file, o);
  }
};

// Newer than the default installation by version alone, 1.5.0 against 1.4.2.
const QByteArray kManifest150 =
    R"({"version":"1.5.0","build":60,"notesUrl":"https://tuvonotes.app/changelog#1.5.0","downloadUrl":"https://tuvonotes.app/download"})";

// --- Update check --------------------------------------------------------------------------

TEST_F(UpdateServicesTest, AFetchedNewerManifestIsStoredAndTheNextCheckIsADayLater) {
  open();
  downloads.serve(DownloadsStandIn::kManifest, kManifest150);
  auto c = checker();
  c->load();
  // A true answer means the check went through, not that an update exists; the next test gets true
  // without an offer.
  EXPECT_TRUE(resultOf(c->check()));
  ASSERT_TRUE(c->hasUpdate());
  EXPECT_EQ(c->availableUpdate()->version, u"1.5.0"_s);
  EXPECT_EQ(c->checkedAt(), clock.now().toDateTime().toLocalTime());
  const json::Value stored = file->get(u"updates.v1");
  EXPECT_EQ(json::encode(stored[u"available"]),
            uR"({"version":"1.5.0","build":60,"notesUrl":"https://tuvonotes.app/changelog#1.5.0","downloadUrl":"https://tuvonotes.app/download"})"_s);
  EXPECT_EQ(stored[u"checkedAt"].toString(), localAgo(0h));
  // A successful check sets the next one a full day ahead, measured on the fake clock.
  EXPECT_EQ(scheduler.nextDueIn(), std::chrono::milliseconds(24h));
  EXPECT_EQ(downloads.requestLog(), QStringList{u"GET /latest-linux.json"_s});
  EXPECT_FALSE(c->isChecking());
}

// The manifest equals the installed 1.4.2 build 57, so there is nothing to offer, yet the check
// succeeded and its time is recorded.
TEST_F(UpdateServicesTest, AManifestThatIsNotNewerClearsTheOffer) {
  open();
  downloads.serve(DownloadsStandIn::kManifest, R"({"version":"1.4.2","build":57})");
  auto c = checker();
  EXPECT_TRUE(resultOf(c->check()));
  EXPECT_FALSE(c->hasUpdate());
  EXPECT_TRUE(c->checkedAt().has_value());
}

// Each case starts from a stored 1.5.0 offer checked 30 hours ago. A failure must leave both as
// they were, in memory and in the store, log one line and set the timer to two hours instead of a
// day.
TEST_F(UpdateServicesTest, FailedChecksAreLoggedKeepTheStateAndRetryInTwoHours) {
  struct Case {
    const char *name;
    // Tells the server how to fail; it runs after open() and before the check.
    std::function<void(DownloadsStandIn &)> fault;
    // Text that must appear in the log once. For bad JSON it stops after the colon, because the
    // parser's own message follows.
    QString line;
  };
  // The oversized reply is 1048577 bytes, one more than the limit of 1048576, so it tests the
  // exact edge.
  const Case cases[] = {
      {"no build", [](DownloadsStandIn &d) { d.serve(DownloadsStandIn::kManifest, R"({"version":"1.5.0"})"); },
       u"VeveRized: update manifest was malformed"_s},
      {"build as text",
       [](DownloadsStandIn &d) { d.serve(DownloadsStandIn::kManifest, R"({"version":"1.5.0","build":"60"})"); },
       u"VeveRized: update manifest was malformed"_s},
      {"500", [](DownloadsStandIn &d) { d.failWith(DownloadsStandIn::kManifest, 500); },
       u"VeveRized: update manifest returned HTTP 500"_s},
      {"bad json", [](DownloadsStandIn &d) { d.serveBadJson(DownloadsStandIn::kManifest); },
       u"VeveRized: update check failed: "_s},
      {"late",
       [](DownloadsStandIn &d) {
         d.serve(DownloadsStandIn::kManifest, kManifest150);
         // Six seconds against the two-second deadline, so the valid manifest arrives too late to
         // count.
         d.delay(DownloadsStandIn::kManifest, 6000);
       },
       u"VeveRized: update check failed: timed out"_s},
      {"oversized", [](DownloadsStandIn &d) { d.serveOversized(DownloadsStandIn::kManifest, 1024 * 1024 + 1); },
       u"VeveRized: update check failed: the reply is larger than 1048576 bytes"_s},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    const QString before = localAgo(30h);
    open(json::Object{{u"updates.v1"_s, json::Object{{u"available"_s, json::parse(QString::fromUtf8(kManifest150))},
                                                     {u"checkedAt"_s, before}}}});
    k.fault(downloads);
    auto c = checker();
    c->load();
    // The captured lines are static and outlast a case, so they are emptied here; lines from
    // load() or an earlier case would spoil the count.
    LogCapture::lines().clear();
    EXPECT_FALSE(resultOf(c->check()));
    EXPECT_EQ(log.count(k.line), 1) << log.joined().toStdString();
    // Still the 30-hour-old time. Were a failed check to move it, the next start would believe a
    // check had been made within the day.
    EXPECT_EQ(c->checkedAt()->toString(Qt::ISODateWithMs), before);
    EXPECT_EQ(c->available()->version, u"1.5.0"_s);
    EXPECT_EQ(file->get(u"updates.v1")[u"checkedAt"].toString(), before);
    EXPECT_EQ(scheduler.nextDueIn(), std::chrono::milliseconds(2h));
    EXPECT_FALSE(c->isChecking());
  }
}

// With a check 23 hours old nothing is requested and the timer gets the remaining 24 - 23 = 1
// hour. At 25 hours one request goes out and the timer starts again at 24 hours.
TEST_F(UpdateServicesTest, StartChecksOnlyWhenADayHasPassed) {
  struct Case {
    std::chrono::hours ago;
    int requests;
    std::chrono::milliseconds next;
  };
  const Case cases[] = {{23h, 0, 1h}, {25h, 1, 24h}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.ago.count());
    open(json::Object{{u"updates.v1"_s, json::Object{{u"available"_s, nullptr}, {u"checkedAt"_s, localAgo(k.ago)}}}});
    downloads.serve(DownloadsStandIn::kManifest, kManifest150);
    // The server's count runs on from one case to the next, so the difference is what this case
    // added.
    const int before = downloads.requestCount(u"/latest-linux.json"_s);
    auto c = checker();
    waitFor(c->start());
    // A check begun by start() must have finished before the request count and the timer mean
    // anything.
    waitUntil([&] { return !c->isChecking(); });
    EXPECT_EQ(downloads.requestCount(u"/latest-linux.json"_s) - before, k.requests);
    EXPECT_EQ(scheduler.nextDueIn(), k.next);
    EXPECT_TRUE(c->isPrepared());
  }
}

// Neither start() nor an explicit check() may reach the server here, although a newer manifest is
// waiting there. The explicit call answers false.
TEST_F(UpdateServicesTest, InsideFlatpakNoManifestIsRequested) {
  open();
  downloads.serve(DownloadsStandIn::kManifest, kManifest150);
  auto c = checker(u"1.4.2"_s, u"57"_s, true);
  waitFor(c->start());
  EXPECT_FALSE(resultOf(c->check()));
  // Gives a stray request time to arrive, so that an empty log proves something.
  settleEvents();
  EXPECT_TRUE(downloads.requestLog().isEmpty());
  EXPECT_FALSE(c->hasUpdate());
}

// The first call sets the mark and signals; its end clears the mark, sets an error and signals
// again. The overlapping call answers false without a signal, so two signals are counted until the
// later request adds its own pair and makes four.
TEST_F(UpdateServicesTest, InstallAnswersFalseThenClearsItsMark) {
  open();
  auto c = checker();
  QSignalSpy told(c.get(), &Observable::changed);
  QFuture<bool> first = c->installUpdate();
  // Holds because installUpdate() returns before the attempt has ended; the event loop has not run
  // in between.
  EXPECT_TRUE(c->isInstalling());
  EXPECT_EQ(told.count(), 1);
  QFuture<bool> during = c->installUpdate();  // changes nothing while one runs
  EXPECT_EQ(told.count(), 1);
  EXPECT_FALSE(resultOf(during));
  EXPECT_FALSE(resultOf(first));
  EXPECT_FALSE(c->isInstalling());
  ASSERT_TRUE(c->installError().has_value());
  EXPECT_EQ(told.count(), 2);
  // A later request is answered again instead of being swallowed until restart.
  QFuture<bool> later = c->installUpdate();
  EXPECT_TRUE(c->isInstalling());
  EXPECT_FALSE(resultOf(later));
  EXPECT_EQ(told.count(), 4);
}

// --- Changelog -----------------------------------------------------------------------------

const QByteArray kChangelog =
    R"({"releases":[{"version":"1.5.0","build":60,"date":"2026-12-10","summary":"Faster.","changes":["  Padded  ","",3],"highlights":["Big"]},)"
    R"({"version":"1.4.2","build":0,"changes":["Fix"]},{"version":"1.4.1","changes":["   "]},{"version":" ","changes":["x"]}]})";

// Of four releases two remain: 1.4.1 has only a blank change and the last has a blank version.
// Within 1.5.0 the empty change and the number 3 are dropped, while the padded text keeps its
// spaces. A build of 0 reads as no build.
TEST_F(UpdateServicesTest, ChangelogKeepsUsableReleasesAndCachesThem) {
  open();
  downloads.serve(DownloadsStandIn::kChangelog, kChangelog);
  auto c = checker();
  // Not called log, which would hide the fixture's log capture.
  ChangelogService &log0 = c->changelog();
  waitFor(log0.fetch());
  ASSERT_EQ(log0.releases().size(), 2);
  EXPECT_EQ(log0.releases()[0].changes, QStringList{u"  Padded  "_s});
  EXPECT_EQ(log0.releases()[1].build, std::nullopt);
  EXPECT_FALSE(log0.hasFailed());
  const json::Value cached = file->get(u"changelog.v1");
  EXPECT_EQ(cached[u"fetchedAt"].toString(), localAgo(0h));
  // The cache holds the filtered releases, not the reply. Missing texts become empty strings and
  // missing highlights an empty list, but an absent build is left out altogether.
  EXPECT_EQ(json::encode(cached[u"releases"]),
            uR"([{"version":"1.5.0","date":"2026-12-10","summary":"Faster.","changes":["  Padded  "],"highlights":["Big"],"build":60},)"
            uR"({"version":"1.4.2","date":"","summary":"","changes":["Fix"],"highlights":[]}])"_s);
}

// Age decides for refreshIfStale(): 23 hours is fresh, 25 is stale, and an empty cache counts as
// stale. ensureVersion() asks whether the version is cached, so 1.4.2 in a 100-hour-old cache
// needs no fetch, while 1.5.0 is fetched though the cache is one hour old.
TEST_F(UpdateServicesTest, ChangelogIsFetchedWhenStaleOrLackingTheVersion) {
  struct Case {
    const char *name;
    std::optional<std::chrono::hours> fetchedAgo;  // none: empty cache
    std::optional<QString> ensure;                 // none: refreshIfStale
    int fetches;
  };
  const Case cases[] = {
      {"23 h fresh", 23h, std::nullopt, 0},       {"25 h stale", 25h, std::nullopt, 1},
      {"empty cache", std::nullopt, std::nullopt, 1}, {"cached version, old cache", 100h, u"1.4.2"_s, 0},
      {"unknown version", 1h, u"1.5.0"_s, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    json::Object data;
    // Without an age the key is left out entirely, which makes the empty cache case.
    if (k.fetchedAgo) {
      data.insert(u"changelog.v1"_s,
                  json::Object{{u"fetchedAt"_s, localAgo(*k.fetchedAgo)},
                               {u"releases"_s, json::Array{json::Object{{u"version"_s, u"1.4.2"_s},
                                                                        {u"changes"_s, json::Array{u"Fix"_s}}}}}});
    }
    open(data);
    downloads.serve(DownloadsStandIn::kChangelog, kChangelog);
    const int before = downloads.requestCount(u"/changelog.json"_s);
    auto c = checker();
    waitFor(k.ensure ? c->changelog().ensureVersion(*k.ensure) : c->changelog().refreshIfStale());
    EXPECT_EQ(downloads.requestCount(u"/changelog.json"_s) - before, k.fetches);
  }
}

// A failed fetch raises hasFailed() but keeps the cached 1.4.2 and its old fetch time, so the
// cache still counts as stale at 30 hours.
TEST_F(UpdateServicesTest, AFailedChangelogFetchKeepsTheCachedReleases) {
  struct Case {
    const char *name;
    std::function<void(DownloadsStandIn &)> fault;
    QString line;
  };
  // A reply whose one release has no changes leaves nothing usable and counts as malformed as a
  // whole. The byte 0xff never occurs in valid UTF-8. The size limit here is 4 MiB, four times
  // that of the manifest, and the reply is one byte over it.
  const Case cases[] = {
      {"all unusable",
       [](DownloadsStandIn &d) { d.serve(DownloadsStandIn::kChangelog, R"({"releases":[{"version":"2.0"}]})"); },
       u"VeveRized: the changelog was malformed"_s},
      {"404", [](DownloadsStandIn &d) { d.failWith(DownloadsStandIn::kChangelog, 404); },
       u"VeveRized: the changelog returned HTTP 404"_s},
      {"not utf-8", [](DownloadsStandIn &d) { d.serve(DownloadsStandIn::kChangelog, "{\"releases\":[\"\xff\"]}"); },
       u"VeveRized: could not read the changelog: "_s},
      {"oversized", [](DownloadsStandIn &d) { d.serveOversized(DownloadsStandIn::kChangelog, 4 * 1024 * 1024 + 1); },
       u"VeveRized: could not read the changelog: the reply is larger than 4194304 bytes"_s},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    open(json::Object{{u"changelog.v1"_s,
                       json::Object{{u"fetchedAt"_s, localAgo(30h)},
                                    {u"releases"_s, json::Array{json::Object{{u"version"_s, u"1.4.2"_s},
                                                                             {u"changes"_s, json::Array{u"Fix"_s}}}}}}}});
    k.fault(downloads);
    auto c = checker();
    LogCapture::lines().clear();
    waitFor(c->changelog().fetch());
    EXPECT_TRUE(c->changelog().hasFailed());
    EXPECT_EQ(log.count(k.line), 1) << log.joined().toStdString();
    ASSERT_EQ(c->changelog().releases().size(), 1);
    EXPECT_EQ(file->get(u"changelog.v1")[u"fetchedAt"].toString(), localAgo(30h));
  }
}

// --- Exchange rates ------------------------------------------------------------------------

const QStringList kRateCodes{u"EUR"_s, u"GBP"_s, u"JPY"_s, u"INR"_s, u"CHF"_s, u"CAD"_s, u"AUD"_s,
                             u"NZD"_s, u"SEK"_s, u"NOK"_s, u"DKK"_s, u"PLN"_s, u"CZK"_s, u"HUF"_s,
                             u"MXN"_s, u"BRL"_s, u"ZAR"_s, u"SGD"_s, u"HKD"_s, u"KRW"_s};

// frankfurter's list: one entry per code (all but `skip`), `override` replacing a rate.
QByteArray frankfurterList(const QStringList &codes, const QHash<QString, double> &override = {}) {
  json::Array list;
  int day = 1;
  for (const QString &code : codes) {
    // The day is 10 plus the counter modulo 7: the first code gets 11 December, the sixth the
    // 16th, the seventh the 10th. The dates stay between the 10th and the 16th, so a later one
    // added by a test is the newest.
    list.append(json::Object{{u"date"_s, u"2026-12-%1"_s.arg(10 + (day++ % 7), 2, 10, QChar(u'0'))},
                             {u"base"_s, u"USD"_s},
                             {u"quote"_s, code},
                             {u"rate"_s, override.value(code, 1.5)}});
  }
  return json::encodeUtf8(list);
}

// Gives 2.0 for each code where the frankfurter list gives 1.5, so a rate shows which provider it
// came from.
QByteArray exchangeRateApiLatest() {
  json::Object table;
  for (const QString &code : kRateCodes) table.insert(code, 2.0);
  return json::encodeUtf8(json::Object{{u"result"_s, u"success"_s},
                                       {u"base_code"_s, u"USD"_s},
                                       {u"time_last_update_utc"_s, u"Wed, 16 Dec 2026 00:02:31 +0000"_s},
                                       {u"rates"_s, table}});
}

// Each body is well-formed JSON but fails the check on its content. The refusal is logged once,
// the second provider is asked, and its name, date and rates are what get stored.
TEST_F(UpdateServicesTest, ARefusedFrankfurterTableFallsBackToTheSecondProvider) {
  QStringList nineteen = kRateCodes;
  // Leaves 19 codes, of which the case below sends 18; with the USD base, which has no entry of
  // its own, that makes the 19 currencies of its name.
  nineteen.removeLast();
  QStringList noInr = kRateCodes;
  noInr.removeAll(u"INR"_s);
  // THB takes the place of INR so the list still has 20 entries, and the missing INR is the reason
  // for the refusal rather than the count.
  noInr.append(u"THB"_s);
  struct Case {
    const char *name;
    QByteArray body;
  };
  const Case cases[] = {
      {"19 currencies", frankfurterList(nineteen.mid(0, 18))},
      {"no INR", frankfurterList(noInr)},
      {"JPY 0", frankfurterList(kRateCodes, {{u"JPY"_s, 0.0}})},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    open();
    downloads.serve(DownloadsStandIn::kFrankfurter, k.body);
    downloads.serve(DownloadsStandIn::kExchangeRateApi, exchangeRateApiLatest());
    auto r = rates();
    r->load();
    LogCapture::lines().clear();
    // Attached after load(), so it counts the refresh alone: one signal at the start and one at
    // the end, although two providers were asked.
    QSignalSpy told(r.get(), &Observable::changed);
    waitFor(r->refresh());
    EXPECT_EQ(log.count(u"VeveRized: frankfurter returned invalid rates"_s), 1);
    ASSERT_TRUE(r->snapshot().has_value());
    EXPECT_EQ(r->snapshot()->provider, RateProvider::exchangeRateApi);
    EXPECT_EQ(r->snapshot()->date, u"16 Dec 2026"_s);
    EXPECT_EQ(r->snapshot()->rate(u"JPY"_s), 2.0);
    EXPECT_EQ(file->get(u"rates.v1")[u"provider"].toString(), u"exchangeRateApi"_s);
    EXPECT_EQ(told.count(), 2);  // start and end
    ASSERT_TRUE(r->current().has_value());
  }
  // The request log covers the three cases together, so each provider was asked once per case.
  EXPECT_EQ(downloads.requestLog().count(u"GET /v2/rates?base=USD"_s), 3);
  EXPECT_EQ(downloads.requestLog().count(u"GET /v6/latest/USD"_s), 3);
}

// The lower-case eur is stored as EUR. The EUR-based entry is skipped, so GBP stays 1.5 instead of
// 9.0 and its date of the 20th is ignored. THB has a negative rate, so neither it nor its date of
// the 18th counts. TRY is valid, which makes the 17th the newest date.
TEST_F(UpdateServicesTest, TheListFormUpperCasesCodesSkipsForeignEntriesAndTakesTheNewestDate) {
  open();
  QStringList codes = kRateCodes;
  codes.replace(0, u"eur"_s);
  json::Array list = json::parse(QString::fromUtf8(frankfurterList(codes))).toArray();
  list.append(json::Object{{u"date"_s, u"2026-12-20"_s}, {u"base"_s, u"EUR"_s}, {u"quote"_s, u"GBP"_s}, {u"rate"_s, 9.0}});
  list.append(json::Object{{u"date"_s, u"2026-12-18"_s}, {u"base"_s, u"USD"_s}, {u"quote"_s, u"THB"_s}, {u"rate"_s, -3.0}});
  list.append(json::Object{{u"date"_s, u"2026-12-17"_s}, {u"base"_s, u"USD"_s}, {u"quote"_s, u"TRY"_s}, {u"rate"_s, 30.0}});
  downloads.serve(DownloadsStandIn::kFrankfurter, json::encodeUtf8(list));
  auto r = rates();
  r->load();
  waitFor(r->refresh());
  ASSERT_TRUE(r->snapshot().has_value());
  EXPECT_EQ(r->snapshot()->provider, RateProvider::frankfurter);
  EXPECT_EQ(r->snapshot()->rate(u"EUR"_s), 1.5);
  // Codes are put in upper case when read, not when looked up, so callers must pass them in upper
  // case.
  EXPECT_EQ(r->snapshot()->rate(u"eur"_s), std::nullopt);
  EXPECT_EQ(r->snapshot()->rate(u"GBP"_s), 1.5);
  EXPECT_EQ(r->snapshot()->rate(u"THB"_s), std::nullopt);
  // The list has no USD entry; the base itself is given the rate 1.
  EXPECT_EQ(r->snapshot()->rate(u"USD"_s), 1.0);
  EXPECT_EQ(r->snapshot()->date, u"17 Dec 2026"_s);
  // A single request shows that an accepted first table does not lead to the second provider.
  EXPECT_EQ(downloads.requestLog(), QStringList{u"GET /v2/rates?base=USD"_s});
  const json::Value stored = file->get(u"rates.v1");
  EXPECT_EQ(stored[u"fetchedAt"].toInt(), clock.now().toMillis());
  EXPECT_TRUE(stored[u"rates"][u"EUR"].isNumber());
}

// Both providers fail the same way. Each failure is logged under its provider's name, the old
// table stays in memory and in the store, and the next try is due in 15 minutes.
TEST_F(UpdateServicesTest, FailedRefreshesAreLoggedAndKeepTheOldTable) {
  // One rate is enough for a stored table to load, although a fetched one with 19 currencies is
  // refused.
  const json::Object old{{u"base"_s, u"USD"_s},          {u"date"_s, u"01 Dec 2026"_s},
                         {u"fetchedAt"_s, 1'600'000'000'000}, {u"rates"_s, json::Object{{u"EUR"_s, 0.9}}},
                         {u"provider"_s, u"frankfurter"_s}};
  struct Case {
    const char *name;
    // Takes the path as well, so the same fault can be set on both providers.
    std::function<void(DownloadsStandIn &, const char *)> fault;
    QString frankfurterLine;
    QString apiLine;
  };
  const Case cases[] = {
      {"500", [](DownloadsStandIn &d, const char *p) { d.failWith(p, 500); }, u"VeveRized: frankfurter returned HTTP 500"_s,
       u"VeveRized: exchangeRateApi returned HTTP 500"_s},
      {"bad json", [](DownloadsStandIn &d, const char *p) { d.serveBadJson(p); },
       u"VeveRized: frankfurter refresh failed: "_s, u"VeveRized: exchangeRateApi refresh failed: "_s},
      {"late",
       [](DownloadsStandIn &d, const char *p) {
         // The empty list never gets judged, because the deadline of two seconds passes long
         // before the reply at six.
         d.serve(p, "[]");
         d.delay(p, 6000);
       },
       u"VeveRized: frankfurter refresh failed: timed out"_s, u"VeveRized: exchangeRateApi refresh failed: timed out"_s},
      {"oversized", [](DownloadsStandIn &d, const char *p) { d.serveOversized(p, 1024 * 1024 + 1); },
       u"VeveRized: frankfurter refresh failed: the reply is larger than 1048576 bytes"_s,
       u"VeveRized: exchangeRateApi refresh failed: the reply is larger than 1048576 bytes"_s},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    open(json::Object{{u"rates.v1"_s, old}});
    k.fault(downloads, DownloadsStandIn::kFrankfurter);
    k.fault(downloads, DownloadsStandIn::kExchangeRateApi);
    auto r = rates();
    r->load();
    LogCapture::lines().clear();
    waitFor(r->refresh());
    EXPECT_EQ(log.count(k.frankfurterLine), 1) << log.joined().toStdString();
    EXPECT_EQ(log.count(k.apiLine), 1) << log.joined().toStdString();
    EXPECT_EQ(r->snapshot()->date, u"01 Dec 2026"_s);
    EXPECT_EQ(json::encode(file->get(u"rates.v1")), json::encode(old));
    EXPECT_EQ(scheduler.nextDueIn(), std::chrono::milliseconds(15min));
    EXPECT_FALSE(r->isRefreshing());
  }
}

// At 5 hours the table is fresh and the timer gets the remaining hour. At 7 hours it is stale, one
// request goes out and the timer starts again at six hours.
TEST_F(UpdateServicesTest, RatesRefreshWhenSixHoursOld) {
  struct Case {
    std::chrono::hours ago;
    int requests;
  };
  for (const Case &k : {Case{5h, 0}, Case{7h, 1}}) {
    SCOPED_TRACE(k.ago.count());
    const qint64 fetched = (clock.now() - k.ago).toMillis();
    json::Object table;
    for (const QString &code : kRateCodes) table.insert(code, 1.0);
    open(json::Object{{u"rates.v1"_s, json::Object{{u"fetchedAt"_s, fetched}, {u"rates"_s, table}}}});
    downloads.serve(DownloadsStandIn::kFrankfurter, frankfurterList(kRateCodes));
    // Taken before the service exists, since the log still holds the requests of the earlier case.
    const int before = static_cast<int>(downloads.requestLog().size());
    auto r = rates();
    r->load();
    EXPECT_EQ(r->isStale(), k.requests == 1);
    waitFor(r->maybeRefresh());
    EXPECT_EQ(downloads.requestLog().size() - before, k.requests);
    // Not stale: the timer waits for the sixth hour; refreshed: six hours from now.
    EXPECT_EQ(scheduler.nextDueIn(), k.requests ? std::chrono::milliseconds(6h) : std::chrono::milliseconds(1h));
  }
}

// Without fetchedAt the age is unknown, so the table counts as stale and the label falls back to
// the stored provider date. A table that names no provider is taken to come from exchangeRateApi.
TEST_F(UpdateServicesTest, AStoredTableWithoutFetchTimeIsStaleAndShowsTheProviderDate) {
  open(json::Object{{u"rates.v1"_s, json::Object{{u"date"_s, u"16 Dec 2026"_s}, {u"rates"_s, json::Object{{u"EUR"_s, 1}}}}}});
  auto r = rates();
  r->load();
  EXPECT_TRUE(r->isStale());
  EXPECT_EQ(r->asOfLabel(), u"16 Dec 2026"_s);
  EXPECT_EQ(r->dateLabel(), u"16 Dec 2026"_s);
  EXPECT_EQ(r->snapshot()->provider, RateProvider::exchangeRateApi);
}

// The text "short" holds no date, so the Unix time 1796342400 is used, which is 4 December 2026.
// Lower-case codes are stored in upper case, and the text rate BAD is dropped without failing the
// table.
TEST(UpdateServiceReaders, LatestRatesDateFallsBackToTheUnixTime) {
  json::Object table;
  for (const QString &code : kRateCodes) table.insert(code.toLower(), 3.0);
  table.insert(u"BAD"_s, u"x"_s);
  const Instant now = Instant::fromMillis(1'800'000'000'000);
  json::Object doc{{u"result"_s, u"success"_s}, {u"base_code"_s, u"USD"_s}, {u"rates"_s, table},
                   {u"time_last_update_utc"_s, u"short"_s}, {u"time_last_update_unix"_s, 1'796'342'400}};
  const auto got = readLatestRates(doc, now);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->date, u"04 Dec 2026"_s);
  EXPECT_EQ(got->rate(u"EUR"_s), 3.0);
  EXPECT_EQ(got->rate(u"BAD"_s), std::nullopt);
  // The fetch time comes from the caller's now, not from the document, whose times describe the
  // rates themselves.
  EXPECT_EQ(got->fetchedAtMillis, now.toMillis());
  // Any table is refused once the result is not success, even with valid rates beside it.
  doc.insert(u"result"_s, u"error"_s);
  EXPECT_FALSE(readLatestRates(doc, now).has_value());
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// The value is an address and a deadline in milliseconds, split by a semicolon. The address
// applies to the download host and the rate provider alike. An ftp address and a deadline of 0 are
// both rejected and the defaults return, with a deadline of 8000 ms.
TEST(UpdateServiceReaders, TestBuildsTakeTheEndpointsFromTheirVariable) {
  const QByteArray previous = qgetenv("TUVO_SERVICE_ENDPOINTS");
  qputenv("TUVO_SERVICE_ENDPOINTS", "http://127.0.0.1:4567/;300");
  const ServiceEndpoints e = ServiceEndpoints::current();
  EXPECT_EQ(e.downloadHost, QUrl(u"http://127.0.0.1:4567/"_s));
  EXPECT_EQ(e.exchangeRateApi, e.downloadHost);
  EXPECT_EQ(e.deadline, std::chrono::milliseconds(300));
  // Takes effect at once, because current() reads the variable anew when called.
  qputenv("TUVO_SERVICE_ENDPOINTS", "ftp://x/;0");
  EXPECT_EQ(ServiceEndpoints::current().downloadHost, ServiceEndpoints::production().downloadHost);
  EXPECT_EQ(ServiceEndpoints::current().deadline, std::chrono::milliseconds(8000));
  // The environment is shared by the whole process, so the earlier value is put back. The checks
  // above use EXPECT, which does not leave the test on failure, so this line is still reached.
  qputenv("TUVO_SERVICE_ENDPOINTS", previous);
  // The path is appended to the base's own path instead of replacing it, and its query is kept.
  EXPECT_EQ(ServiceEndpoints::at(QUrl(u"http://h:1/base"_s), u"/v2/rates?base=USD"_s),
            QUrl(u"http://h:1/base/v2/rates?base=USD"_s));
}

}  // namespace
}  // namespace tuvo
