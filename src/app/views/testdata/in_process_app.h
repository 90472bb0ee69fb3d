#pragma once

#include "app/views/app_entry.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace tuvo {

// Lets queued work and timers run for `ms`.
inline void spinEvents(int ms = 50) {
  runEventsUntil([] { return false; }, ms);
}

// A clock that starts at a chosen moment and runs on in real time, with a scheduler of real
// timers on it: the whole application believes it is that day (options.scheduler = &scheduler).
class StartedClock final : public Clock {
public:
  explicit StartedClock(const QDateTime &start) : m_start(Instant::fromDateTime(start)) { m_running.start(); }
  [[nodiscard]] Instant now() const override { return m_start + std::chrono::milliseconds(m_running.elapsed()); }
  QtScheduler scheduler{this};

private:
  Instant m_start;
  QElapsedTimer m_running;
};

// Runs xdotool with the steps, keeping the application answering while it acts; false when
// it did not run or failed.
inline bool runXdotool(const QStringList &steps) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), steps);
  if (!tool.waitForStarted(5000)) return false;
  runEventsUntil([&tool] { return tool.state() == QProcess::NotRunning; }, 20000);
  return tool.state() == QProcess::NotRunning && tool.exitCode() == 0;
}

// Gives the window the keyboard through the window manager, as a person's click would, and
// waits until it has it: the manager may not have taken the window yet on a loaded machine, so
// it is asked until it has. False when the focus did not arrive within `ms`.
inline bool activateOnX(QWidget &window, int ms = 15000) {
  const QString id = QString::number(window.winId());
  QElapsedTimer timer;
  timer.start();
  while (!window.isActiveWindow() && timer.elapsed() < ms) {
    (void)runXdotool({QStringLiteral("windowactivate"), id});
    runEventsUntil([&window] { return window.isActiveWindow(); }, 500);
  }
  return window.isActiveWindow();
}

// The application's options over fake channels and a keyring of the test's, with every
// service address at `base` (a stand-in's).
inline AppEntryOptions standInAppOptions(FakePlatformChannels &channels, SecureStorage &keyring, const QUrl &base) {
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  options.keyring = &keyring;
  ServiceEndpoints endpoints;
  endpoints.serviceHost = endpoints.downloadHost = endpoints.frankfurter = endpoints.exchangeRateApi = base;
  options.endpoints = endpoints;
  return options;
}

// The whole application started in this process, offscreen, over fake platform channels.
inline std::unique_ptr<AppEntry> launchInProcessApp(FakePlatformChannels &channels,
                                                    const std::function<void(AppEntryOptions &)> &adjust = {}) {
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  if (adjust) adjust(options);
  auto app = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(app->start());
  spinEvents();
  return app;
}

// The whole application started in this process, offscreen, in a private data folder with
// fake platform channels; saved and closed after each test.
class InProcessAppTest : public ::testing::Test {
protected:
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  std::unique_ptr<AppEntry> app;

  void SetUp() override {
    app = launchInProcessApp(channels, [this](AppEntryOptions &options) { adjustOptions(options); });
  }
  void TearDown() override {
    if (app) waitFor(app->saveBeforeQuit());
    app.reset();
  }
  // A fixture's own fakes, set before the application starts.
  virtual void adjustOptions(AppEntryOptions &options) { (void)options; }
};

}  // namespace tuvo
