#pragma once

#include "app/root_ports.h"
#include "app/root_view.h"
#include "core/time/scheduler.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class CalcEnvironment;
class CalcSettingsSource;
class PlatformChannels;

// The application's lifecycle as the platform reports it.
enum class LifecycleState { resumed, inactive, hidden, paused, detached };

struct AppRootOptions {
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null
  PlatformChannels *channels = nullptr;
  QTimeZone zone = QTimeZone::systemTimeZone();
  // Under the test harness no start-up timer is armed, no connector is made and no
  // recording is recovered; by default TUVO_TEST_MODE decides.
  std::optional<bool> testHarness;
  // Runs the step once the next frame is drawn; a 0 ms timer when empty.
  std::function<void(std::function<void()>)> afterFrame;
  // What was typed in the quick capture window before the stores were ready: a note of its
  // own, the one opened, when not empty.
  QString capturedText;
};

// The live part of the root view: it builds and owns the services, runs the background
// rhythm (start-up timers, the night-theme minute timer, the daily job), answers the
// lifecycle and offers the flushes the recorder and the desktop shell call.
class AppRoot : public QObject {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kRatesDelay{2000};
  static constexpr std::chrono::milliseconds kQueueDelay{3000};
  static constexpr std::chrono::milliseconds kUpdateDelay{5000};
  static constexpr std::chrono::milliseconds kStraySweepDelay{6000};
  static constexpr std::chrono::milliseconds kDailyDelay{7000};
  static constexpr std::chrono::hours kDailyPeriod{24};

  AppRoot(RootView view, RootServices services, AppRootOptions options = {}, QObject *parent = nullptr);
  ~AppRoot() override;

  // Once, when the root view is first built; the note store is loaded by then.
  void init();
  void onStoresLoaded();
  void startTimers();
  void minuteTick();
  void onLifecycleChange(LifecycleState state);
  // False when a write of the settings file failed; the caller decides how to report it.
  QFuture<bool> flushState();
  QFuture<bool> flushBeforeQuit();
  // Ends once the purge and the sweep have been started.
  QFuture<void> dailyJob();
  // Files of no note removed by both sweeps; 0 before the notes are loaded.
  QFuture<int> sweepUnusedFiles();
  void applyGlass();
  void dispose();

  [[nodiscard]] const RootView &view() const { return m_view; }
  [[nodiscard]] const RootServices &services() const { return m_services; }
  [[nodiscard]] bool storesLoaded() const { return m_storesLoaded; }
  [[nodiscard]] bool started() const { return m_started; }
  [[nodiscard]] const std::optional<QString> &startNoteId() const { return m_startNoteId; }
  // Built once the notes are loaded; null before and after dispose.
  [[nodiscard]] CalcEnvironment *calcEnvironment() const { return m_calc.get(); }
  [[nodiscard]] bool nightNow() const { return m_nightNow; }
  [[nodiscard]] bool glassApplied() const { return m_glassApplied; }
  [[nodiscard]] bool systemContrast() const { return m_systemContrast; }
  [[nodiscard]] int firstWeekday() const { return m_firstWeekday; }
  void setFirstWeekday(int day) { m_firstWeekday = day; }
  [[nodiscard]] const std::optional<Instant> &lastDailyRun() const { return m_lastDailyRun; }
  [[nodiscard]] bool isTestHarness() const { return m_testHarness; }
  enum class Timer { rates, queue, update, straySweep, daily, minute };
  [[nodiscard]] bool isArmed(Timer timer) const;

signals:
  // The shell view reads its inputs again (night theme in force, glass applied, contrast).
  void shellChanged();
  // The deferred start ran, two frames after the stores loaded.
  void startedUp();
  // The platform reported a new lifecycle state; the screens follow it after the root.
  void lifecycleChanged(tuvo::LifecycleState state);

private:
  void afterFrame(std::function<void()> step);
  void deferredStart();
  void startContrast();
  [[nodiscard]] Instant now() const;

  RootView m_view;
  RootServices m_services;
  AppRootOptions m_options;
  Scheduler &m_scheduler;
  bool m_testHarness;
  bool m_inited = false;
  bool m_storesLoaded = false;
  bool m_started = false;
  bool m_disposed = false;
  std::optional<QString> m_startNoteId;
  std::unique_ptr<CalcSettingsSource> m_calcSettings;
  std::unique_ptr<CalcEnvironment> m_calc;
  std::optional<Instant> m_lastDailyRun;
  bool m_nightNow = false;
  bool m_glassApplied = false;
  bool m_systemContrast = false;
  int m_firstWeekday = 7;
  TimerHandle m_ratesTimer;
  TimerHandle m_queueTimer;
  TimerHandle m_updateTimer;
  TimerHandle m_straySweepTimer;
  TimerHandle m_dailyTimer;
  TimerHandle m_minuteTimer;
  std::vector<TimerHandle> m_frames;
  // Shared with waiting continuations, which find it false once the root is gone.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  QList<QMetaObject::Connection> m_connections;
};

}  // namespace tuvo
