// The whole application in this process with its update services pointed at the downloads
// stand-in: an update waiting there brings the settings page up at About.
#include "app/app_root.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "app/views/app_entry.h"
#include "store/json_file_store.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/stand_in/downloads_stand_in.h"
#include "ui/settings/views/settings_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using tuvo::standin::DownloadsStandIn;

namespace tuvo {
namespace {

class UpdateEntryTest : public ::testing::Test {
protected:
  QTemporaryDir home;
  QByteArray previousXdg;
  FakePlatformChannels channels;
  DownloadsStandIn downloads;
  QList<QUrl> opened;

  void SetUp() override {
    ASSERT_TRUE(downloads.listen());
    // The environment belongs to the whole process, so the old value is kept for TearDown. The new
    // one has to be in place before launch, since QStandardPaths takes the data folder from this
    // variable on Linux.
    previousXdg = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
  }
  void TearDown() override { qputenv("XDG_DATA_HOME", previousXdg); }

  std::unique_ptr<AppEntry> launch() {
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    ServiceEndpoints endpoints;
    endpoints.downloadHost = endpoints.serviceHost = endpoints.frankfurter = endpoints.exchangeRateApi =
        downloads.baseUrl();
    // A short deadline keeps an unanswered request from holding the test up for long.
    endpoints.deadline = 2s;
    options.endpoints = endpoints;
    // Records the address in place of opening a browser; returning true reports it as opened.
    options.openUrl = [this](const QUrl &url) {
      opened.append(url);
      return true;
    };
    auto entry = std::make_unique<AppEntry>(QStringList{}, options);
    // The start is awaited and the queued events are run, so a test gets an entry that has
    // settled.
    waitFor(entry->start());
    settleEvents();
    return entry;
  }
};

// Finds the settings page on screen. A hidden page may still be a child of the window, so only a
// visible one counts; null when there is none.
SettingsPage *shownUpdatePage(QWidget *window) {
  for (SettingsPage *page : window->findChildren<SettingsPage *>()) {
    if (page->isVisible()) return page;
  }
  return nullptr;
}

// Follows one update from the manifest to the download button: the check finds it, settings open
// at About, the release notes load as a row, and the button opens the manifest's download address.
TEST_F(UpdateEntryTest, AnUpdateWaitingOnTheServiceOpensTheSettingsAtAbout) {
  downloads.serve(DownloadsStandIn::kManifest,
                  R"({"version":"99.0.0","build":5,"notesUrl":"https://tuvonotes.app/changelog#99","downloadUrl":"https://tuvonotes.app/download"})");
  downloads.serve(DownloadsStandIn::kChangelog,
                  R"({"releases":[{"version":"99.0.0","changes":["Everything"],"highlights":["New"]}]})");
  auto app = launch();
  // The test starts the check itself through the root's refreshers and then waits, because the
  // answer arrives over the network.
  RootRefreshers *refreshers = app->root()->services().refreshers;
  ASSERT_NE(refreshers, nullptr);
  refreshers->startUpdateCheck();
  waitUntil([&] { return app->updates().hasUpdate(); });
  // Exactly one request, so the launch and the explicit check together asked only once.
  EXPECT_EQ(downloads.requestCount(u"/latest-linux.json"_s), 1);
  EXPECT_EQ(app->updates().availableUpdate()->version, u"99.0.0"_s);

  // No section is passed, so About being selected comes from the waiting update.
  app->openSettings();
  settleEvents();
  SettingsPage *page = shownUpdatePage(app->window());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->model().selectedSection(), SettingsSection::about);
  // The row for the release appears only after the changelog has been fetched, hence the wait
  // before the requests are counted.
  waitUntil([&] { return page->findRowByKey(u"release-99.0.0"_s) != nullptr; });
  EXPECT_EQ(downloads.requestCount(u"/changelog.json"_s), 1);
  auto *download = page->findChild<QAbstractButton *>(u"update-action"_s);
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(download->text(), u"Download"_s);
  download->click();
  EXPECT_EQ(opened, QList<QUrl>{QUrl(u"https://tuvonotes.app/download"_s)});
  page->close();
  settleEvents();
  // The last save is awaited while the temporary home still exists.
  waitFor(app->saveBeforeQuit());
}

TEST_F(UpdateEntryTest, TheRatesRefresherFetchesAndTheCalculatorHearsOfIt) {
  QStringList codes{u"EUR"_s, u"GBP"_s, u"JPY"_s, u"INR"_s, u"CHF"_s, u"CAD"_s, u"AUD"_s, u"NZD"_s, u"SEK"_s, u"NOK"_s,
                    u"DKK"_s, u"PLN"_s, u"CZK"_s, u"HUF"_s, u"MXN"_s, u"BRL"_s, u"ZAR"_s, u"SGD"_s, u"HKD"_s, u"KRW"_s};
  QByteArray list = "[";
  for (const QString &c : codes) {
    // Past one character the list holds more than its opening bracket, so a comma goes before
    // every entry but the first: EUR gets none, GBP gets one.
    if (list.size() > 1) list += ",";
    list += R"({"date":"2026-12-16","base":"USD","quote":")" + c.toUtf8() + R"(","rate":2.5})";
  }
  list += "]";
  downloads.serve(DownloadsStandIn::kFrankfurter, list);
  auto app = launch();
  int told = 0;
  QObject::connect(&app->rates(), &Observable::changed, &app->rates(), [&] { ++told; });
  app->root()->services().refreshers->refreshRatesIfDue();
  // Not refreshing is also true before the fetch begins, so the wait asks for a snapshot as well.
  waitUntil([&] { return !app->rates().isRefreshing() && app->rates().snapshot().has_value(); });
  EXPECT_EQ(app->rates().snapshot()->rate(u"EUR"_s), 2.5);
  // A lower bound: further notices are allowed, a single one is not enough.
  EXPECT_GE(told, 2);
  EXPECT_TRUE(app->settingsFile().get(u"rates.v1").isObject());
  waitFor(app->saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
