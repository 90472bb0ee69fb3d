#pragma once

#include "app/views/testdata/in_process_app.h"
#include "store/store_files.h"

#include <QThread>

#include <atomic>
#include <memory>

namespace tuvo {

// The real disk, whose read of the settings file waits until the test lets it go, as a slow
// disk would.
class HeldBackFiles final : public StoreFiles {
public:
  std::atomic<bool> released{false};
  std::optional<QByteArray> read(const QString &path) override {
    while (!released) QThread::msleep(5);
    return m_real.read(path);
  }
  void writeAtomically(const QString &path, const QByteArray &bytes) override { m_real.writeAtomically(path, bytes); }
  void moveAside(const QString &from, const QString &to) override { m_real.moveAside(from, to); }

private:
  PosixStoreFiles m_real;
};

// The whole application in this process, its settings file read only once the test lets it go.
class HeldBackStartTest : public ::testing::Test {
protected:
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  std::shared_ptr<HeldBackFiles> files = std::make_shared<HeldBackFiles>();
  std::unique_ptr<AppEntry> app;
  QFuture<void> started;

  void startApp() {
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    options.files = files;
    app = std::make_unique<AppEntry>(QStringList{}, options);
    started = app->start();
  }
  void TearDown() override {
    files->released = true;
    if (!app) return;
    if (!started.isFinished()) waitFor(started);
    waitFor(app->saveBeforeQuit());
    app.reset();
  }
};

}  // namespace tuvo
