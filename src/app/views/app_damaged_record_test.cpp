// A note's sync record that cannot be read is kept aside at the start, and the person is told
// where, as for a damaged notes file.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "kit/views/toast_view.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Plants a broken record in the app's own document folder, starts the app and follows both
// results: the toast on screen and the renamed file on disk. The two are then compared, so the
// path the person reads must be the one that exists. The record has to be there before start().
TEST(AppDamagedRecordTest, ADamagedNoteRecordIsToldOnScreenWithTheNameItIsKeptAs) {
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  MemorySecureStorage keyring;
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/tuvo-docs"_s;
  ASSERT_TRUE(QDir().mkpath(docs));
  {
    QFile file(docs + u"/note1.json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The JSON breaks off inside the nodes array, so no parser can complete it.
    file.write(R"({"v":1,"spaceId":"s","doc":{"nodes":[)");
  }
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  options.keyring = &keyring;
  auto app = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(app->start());
  QString told;
  waitUntil([&] {
    const ToastCenter *toasts = toastCenterFor(app->window());
    // The text is copied as soon as it is seen, since the toast may be gone by the time it is
    // compared.
    if (toasts && toasts->current() && toasts->current()->message.contains(u"sync record"_s))
      told = toasts->current()->message;
    return !told.isEmpty();
  });
  // The suffix after "damaged-" is not known here, so the name is found by pattern; exactly one
  // match means the record was set aside once.
  const QStringList aside = QDir(docs).entryList({u"note1.json.damaged-*"_s}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_TRUE(told.contains(docs + u"/"_s + aside.first())) << told.toStdString();
  waitFor(app->saveBeforeQuit());
}

}  // namespace
}  // namespace tuvo
