// Record sync while the service cannot be reached: every run fails the same way, and the log
// says so once until a run goes through.
#include "sync/records/record_sync.h"

#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "sync/client/sync_api_client.h"
#include "testing/account/log_capture.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo::sync {
namespace {

TEST(RecordSyncPaceTest, RunsFailingOfflineLogOneLinePerEpisode) {
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, nullptr});
  waitFor(file.load());
  TagStore tags(file, clock);
  waitFor(tags.load());
  QNetworkAccessManager nam;
  SyncApiClientConfig config;
  config.baseAddress = QUrl(u"http://127.0.0.1:9/"_s);  // nothing listens there
  config.tokenSource = []() -> QCoro::Task<std::optional<QString>> { co_return u"token"_s; };
  config.deviceId = [] { return u"0123456789abcdef0123456789abcdef"_s; };
  config.keyGenerationSource = [] { return qint64(1); };
  config.httpClient = &nam;
  SyncApiClient api(config);
  RecordSyncOptions options;
  options.api = &api;
  options.masterKey = crypto::MasterKey::generate();
  options.tags = &tags;
  options.scheduler = &scheduler;
  RecordSync records(std::move(options));
  LogCapture log;
  // A tag per keystroke's worth of runs: each is dirty and each run tries to push it.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(tags.createTag(u"tag "_s + QString::number(i)));
    waitFor(records.requestRun());
  }
  EXPECT_EQ(log.count(u"tasks not synced"_s), 1) << log.joined().toStdString();
}

}  // namespace
}  // namespace tuvo::sync
