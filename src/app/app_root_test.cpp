/*
 * Runs the real root over a JSON file in a temporary folder, with hand-driven time and counting
 * services, and reads the outcome from counters, stores and the saved file. Each fixture test
 * begins with a booted root whose deferred start still waits; drawFrames() lets it run and so arms
 * the start-up timers. Advancing the scheduler moves the clock and fires what comes due, while
 * advancing the clock alone lets time pass with no timer firing, as in sleep. Continuations and
 * queued events need settle() or a wait before their effects are checked.
 */
#include "app/app_root.h"

#include "app/desktop_shell.h"
#include "app/onboarding.h"
#include "app/shell_themes.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "calc/notes/calc_environment.h"
#include "calc/notes/calculator.h"
#include "core/time/zones.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "store/store_files.h"
#include "testing/platform/fake_platform_channels.h"
#include "kit/theme/theme_palettes.h"

#include <QCoreApplication>
#include <atomic>
#include <QElapsedTimer>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Several passes, because an event handled in one pass can post another that a later one delivers.
// It does not wait for work still under way elsewhere; tests that depend on such work use waitFor
// or waitUntil.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// A sync engine whose passes end when the test says so.
class FakeSyncEngine final : public RootSyncEngine {
public:
  void wake() override { ++wakes; }
  QFuture<void> start() override {
    ++starts;
    // A promise can finish only once, so each pass gets its own. finishPass() ends the latest one
    // and needs start() to have been called before it.
    pass = std::make_shared<QPromise<void>>();
    pass->start();
    return pass->future();
  }
  void stop() override { ++stops; }
  QFuture<void> flushPending() override {
    ++flushes;
    return QtFuture::makeReadyFuture();
  }
  [[nodiscard]] std::optional<Instant> lastSuccessfulSync() const override { return lastSuccess; }

  void finishPass(std::optional<Instant> success) {
    // Set before the promise finishes, since a continuation may run inside finish() and read
    // lastSuccessfulSync() there.
    lastSuccess = success;
    pass->finish();
  }

  int wakes = 0, starts = 0, stops = 0, flushes = 0;
  std::optional<Instant> lastSuccess;
  std::shared_ptr<QPromise<void>> pass;
};

class FakeSession final : public RootSession {
public:
  RootSyncEngine *syncEngine() override { return engine; }
  void flushHeldRemovals() override { ++heldFlushes; }
  RootAttachmentTransfer *attachmentTransfer() override { return nullptr; }
  void restore() override { ++restores; }

  // Null until a test sets it, so a session can also exist without an engine.
  RootSyncEngine *engine = nullptr;
  int heldFlushes = 0, restores = 0;
};

// One object stands in for several services. Its single dispose() answers for both the voice
// services and the recorder, so disposing the root once counts two.
class CountingServices final : public RootVoiceServices, public RootRefreshers, public RootToasts, public RootRecorder {
public:
  void loadAndPumpQueue() override { ++queue; }
  void sweepStrayRecordings() override { ++straySweeps; }
  void unloadSummaryModel() override { ++unloads; }
  void resumePendingNoiseRemovals() override { ++noiseResumes; }
  void dispose() override { ++disposes; }
  void refreshRatesIfDue() override { ++rates; }
  void startUpdateCheck() override { ++updates; }
  void hideToastIfShown() override { ++toastHides; }
  QFuture<void> finishPending() override {
    ++recordingFinishes;
    return QtFuture::makeReadyFuture();
  }
  void recoverUnfinished() override { ++recoveries; }

  int queue = 0, straySweeps = 0, unloads = 0, noiseResumes = 0, disposes = 0, rates = 0, updates = 0,
      toastHides = 0, recordingFinishes = 0, recoveries = 0;
};

// Files that fail to write on demand, so that a failed save can be seen.
class FlakyFiles final : public StoreFiles {
public:
  std::optional<QByteArray> read(const QString &path) override { return m_posix.read(path); }
  void writeAtomically(const QString &path, const QByteArray &bytes) override {
    // Thrown before anything is counted or written, so a failed save leaves the earlier file as it
    // was.
    if (failWrites) throw StoreFileError("disk full");
    ++writes;
    m_posix.writeAtomically(path, bytes);
  }
  void moveAside(const QString &from, const QString &to) override { m_posix.moveAside(from, to); }

  // Atomic, so that a test can flip the flag or read the count even while a write runs on another
  // thread.
  std::atomic<bool> failWrites{false};
  std::atomic<int> writes{0};

private:
  PosixStoreFiles m_posix;
};

// The fakes are declared after root, so plain member destruction would end them first. TearDown()
// therefore calls shutDown(), which destroys the root while everything it points to is still
// alive.
class AppRootTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  // 29.75 seconds before 22:00 UTC; the night-theme and calculator tests compute their expected
  // values from this moment.
  testing::FakeClock clock{Instant::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(21, 59, 30, 250), QTimeZone::utc()))};
  testing::FakeScheduler scheduler{clock};
  FakePlatformChannels channels;
  std::shared_ptr<FlakyFiles> files = std::make_shared<FlakyFiles>();
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<StoredExchangeRates> rates;
  std::unique_ptr<UpdateChecker> updates;
  std::unique_ptr<TagStore> tags;
  std::unique_ptr<FolderStore> folders;
  std::unique_ptr<NoteDayStore> noteDays;
  std::unique_ptr<DayTabsStore> dayTabs;
  std::unique_ptr<DesktopShell> shell;
  std::unique_ptr<AppRoot> root;
  CountingServices counts;
  FakeSession session;
  FakeSyncEngine engine;
  QTimeZone zone = QTimeZone::utc();

  void SetUp() override { boot(); }
  void TearDown() override { shutDown(); }

  // One start of the application on the same folder, up to the built root.
  void boot(bool testHarness = false, bool withSession = false) {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, files, {}});
    notes = std::make_unique<NoteStore>(*file, clock);
    settings = std::make_unique<AppSettings>(*file, &channels, &clock);
    rates = std::make_unique<StoredExchangeRates>(*file);
    updates = std::make_unique<UpdateChecker>(*file);
    tags = std::make_unique<TagStore>(*file, clock);
    folders = std::make_unique<FolderStore>(*file, clock);
    noteDays = std::make_unique<NoteDayStore>(*file, clock);
    dayTabs = std::make_unique<DayTabsStore>(*file, clock);
    shell = std::make_unique<DesktopShell>(*settings, *file);
    // The notes must be loaded before init(), which decides about the welcome note from what the
    // store holds.
    waitFor(notes->load());
    settings->load();
    RootServices services{withSession ? &session : nullptr, &counts, &counts, nullptr, &counts, &counts};
    AppRootOptions options;
    options.scheduler = &scheduler;
    options.channels = &channels;
    options.zone = zone;
    // Given explicitly in both cases, so TUVO_TEST_MODE in the environment cannot change what a
    // test sees.
    options.testHarness = testHarness;
    root = std::make_unique<AppRoot>(RootView{*file, *notes, *rates, *settings, *updates, shell.get(), *tags, *folders,
                                              *noteDays, *dayTabs},
                                     services, options);
    root->init();
    settle();
  }
  // Takes things down in the reverse order of boot(), as the root and the stores hold references
  // to what was built before them. The file goes last, after a flush, so that the next boot() on
  // the folder reads every change. A second call finds only null pointers and does nothing.
  void shutDown() {
    root.reset();
    shell.reset();
    dayTabs.reset();
    noteDays.reset();
    folders.reset();
    tags.reset();
    updates.reset();
    rates.reset();
    settings.reset();
    notes.reset();
    if (file) waitFor(file->flush());
    file.reset();
  }
  // The clock, the counters, the session and the engine are not rebuilt: counts carry over from
  // the earlier root, and time goes on from where it stood.
  void restart(bool testHarness = false, bool withSession = false) {
    shutDown();
    boot(testHarness, withSession);
  }
  // The two frames of the deferred start.
  void drawFrames() {
    // No afterFrame option is passed, so each frame is a 0 ms timer on the fake scheduler, and one
    // runDue() is spent on each of the two.
    scheduler.runDue();
    scheduler.runDue();
    settle();
  }
};

TEST_F(AppRootTest, FirstStartCreatesOneWelcomeNoteAndNeverAgain) {
  ASSERT_TRUE(root->startNoteId().has_value());
  ASSERT_EQ(notes->live().size(), 1);
  EXPECT_EQ(notes->live().first()->id, *root->startNoteId());
  EXPECT_EQ(notes->live().first()->body, kWelcomeNoteText);
  EXPECT_TRUE(onlyWelcomeNote(*notes));
  EXPECT_EQ(file->getInt(u"onboarding.v1"), 1);

  // With the note gone the store is as empty as on a first start; only the onboarding key tells
  // the second start not to create another.
  notes->deleteForever(*root->startNoteId());
  restart();
  EXPECT_FALSE(root->startNoteId().has_value());
  EXPECT_TRUE(notes->live().isEmpty());
}

TEST_F(AppRootTest, NotesWithoutOnboardingKeyGetNoWelcomeNoteAndNoKey) {
  // SetUp() has already booted once and stored the onboarding key. Shutting down first ends that
  // store's writes, and opening the file for writing then empties it, so the key is gone.
  shutDown();
  QFile f(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(R"({"notes.v2":{"notes":[{"id":"a","body":"mine","createdAt":1,"updatedAt":2}],"tombstones":[]}})");
  f.close();
  boot();
  EXPECT_FALSE(root->startNoteId().has_value());
  EXPECT_EQ(notes->live().size(), 1);
  EXPECT_FALSE(file->data().contains(u"onboarding.v1"));
}

TEST_F(AppRootTest, OnlyWelcomeNoteFailsOnAnEditOrASecondNote) {
  const QString id = *root->startNoteId();
  notes->createNote(u"other"_s);
  EXPECT_FALSE(onlyWelcomeNote(*notes));
  // The newer note stands first in live(), so this deletes "other" and leaves the welcome note
  // alone again.
  notes->deleteForever(notes->live().first()->id);
  EXPECT_TRUE(onlyWelcomeNote(*notes));
  notes->updateContentFromEditor(id, kWelcomeNoteText + u"!"_s, {});
  EXPECT_FALSE(onlyWelcomeNote(*notes));
}

TEST_F(AppRootTest, DeferredStartRunsTwoFramesAfterTheStoresLoaded) {
  EXPECT_TRUE(root->storesLoaded());
  EXPECT_FALSE(root->started());
  // The exchange rates are loaded before the first frame, the update checker only by the deferred
  // start.
  EXPECT_FALSE(updates->isLoaded());
  EXPECT_TRUE(rates->isLoaded());
  drawFrames();
  EXPECT_TRUE(root->started());
  EXPECT_TRUE(updates->isLoaded());
  EXPECT_EQ(counts.recoveries, 1);
  for (auto t : {AppRoot::Timer::rates, AppRoot::Timer::queue, AppRoot::Timer::update, AppRoot::Timer::straySweep,
                 AppRoot::Timer::daily}) {
    EXPECT_TRUE(root->isArmed(t));
  }
}

// A resume arms the start-up timers again and must replace those still pending. If it added to
// them, the three armings at 0, 0.4 and 0.9 s would give counts above one.
TEST_F(AppRootTest, TwoResumesWithinASecondArmEachTimerOnce) {
  drawFrames();
  scheduler.advance(400ms);
  root->onLifecycleChange(LifecycleState::resumed);
  scheduler.advance(500ms);
  root->onLifecycleChange(LifecycleState::resumed);
  scheduler.advance(10s);
  settle();
  EXPECT_EQ(counts.rates, 1);
  EXPECT_EQ(counts.queue, 1);
  EXPECT_EQ(counts.updates, 1);
  EXPECT_EQ(counts.straySweeps, 1);
  ASSERT_TRUE(root->lastDailyRun().has_value());
  // Only the daily job's own 24-hour timer is left, armed by its run at 7.9 s.
  EXPECT_EQ(scheduler.pendingCount(), 1);
  // The resume at 0.9 s restarted the 7 s delay, so the job ran at 7.9 s. The time is now 10.9 s,
  // and 3 s of the 24 hours have passed.
  EXPECT_EQ(scheduler.nextDueIn(), std::chrono::milliseconds(24h - 3s));
}

TEST_F(AppRootTest, TimersFireAtTheirDelays) {
  drawFrames();
  struct Step {
    std::chrono::milliseconds at;
    int rates, queue, updates, straySweeps;
    bool daily;
  };
  // The counts are running totals. The first row stops one millisecond short of the first delay,
  // so a timer that fires early is caught too.
  const Step steps[] = {{1999ms, 0, 0, 0, 0, false}, {2000ms, 1, 0, 0, 0, false}, {3000ms, 1, 1, 0, 0, false},
                        {5000ms, 1, 1, 1, 0, false}, {6000ms, 1, 1, 1, 1, false}, {7000ms, 1, 1, 1, 1, true}};
  std::chrono::milliseconds elapsed{0};
  for (const Step &s : steps) {
    // The times in the table count from the start, so only the difference is advanced: 1 ms from
    // the first row to the second, then 1000 ms to the third.
    scheduler.advance(s.at - elapsed);
    elapsed = s.at;
    settle();
    EXPECT_EQ(counts.rates, s.rates) << s.at.count();
    EXPECT_EQ(counts.queue, s.queue) << s.at.count();
    EXPECT_EQ(counts.updates, s.updates) << s.at.count();
    EXPECT_EQ(counts.straySweeps, s.straySweeps) << s.at.count();
    EXPECT_EQ(root->lastDailyRun().has_value(), s.daily) << s.at.count();
  }
}

TEST_F(AppRootTest, DailyRunIsArmedOnResumeAt24HoursNotAt23) {
  drawFrames();
  scheduler.advance(7s);
  const Instant firstRun = *root->lastDailyRun();
  // Pretend the machine slept: the clock jumps without the timers running.
  clock.advance(23h);
  root->onLifecycleChange(LifecycleState::resumed);
  // 23 hours after the last run the resume must leave the daily delay unarmed; an armed one would
  // have fired by the end of these 7 s.
  scheduler.advance(7s);
  EXPECT_EQ(*root->lastDailyRun(), firstRun);
  // Together with the 7 s just advanced this makes exactly 24 hours since the first run, which is
  // already enough: the resume arms the delay and the job runs 7 s later.
  clock.advance(1h - 7s);
  root->onLifecycleChange(LifecycleState::resumed);
  scheduler.advance(7s);
  EXPECT_EQ(*root->lastDailyRun(), firstRun + 24h + 7s);
}

TEST_F(AppRootTest, DailyJobPurgesExpiredTrashAndRepeatsEvery24Hours) {
  const Note old = notes->createNote(u"old"_s);
  (void)notes->trashNotes({old->id});
  // Only the clock moves, and the start-up timers are not armed yet, so the first daily run
  // already finds a note 31 days in the trash.
  clock.advance(std::chrono::days(31));
  drawFrames();
  scheduler.advance(7s);
  settle();
  EXPECT_FALSE(notes->findNote(old->id).has_value());

  const Note later = notes->createNote(u"later"_s);
  (void)notes->trashNotes({later->id});
  // The note was trashed at the moment of the first run, so the 30th repeat falls exactly 30 days
  // later. It must be gone by then, which makes 30 full days enough for the purge.
  scheduler.advance(std::chrono::days(30));
  settle();
  EXPECT_FALSE(notes->findNote(later->id).has_value());
}

TEST_F(AppRootTest, SignedInDailyRunWhoseSyncFailsPurgesNothing) {
  // Set before restart(), so that the new root finds the engine from its first step.
  session.engine = &engine;
  restart(false, true);
  const Note old = notes->createNote(u"old"_s);
  (void)notes->trashNotes({old->id});
  clock.advance(std::chrono::days(31));
  drawFrames();
  scheduler.advance(7s);
  // When signed in, the daily job starts a sync pass and holds the purge back until the pass ends
  // with a success of its own.
  ASSERT_EQ(engine.starts, 1);
  // A pass that never succeeded, then one whose last success predates the pass.
  engine.finishPass(std::nullopt);
  settle();
  EXPECT_TRUE(notes->findNote(old->id).has_value());

  scheduler.advance(24h);
  ASSERT_EQ(engine.starts, 2);
  // The pass began at the current time, so this success is one second older than the pass and does
  // not count for it.
  engine.finishPass(clock.now() - 1s);
  settle();
  EXPECT_TRUE(notes->findNote(old->id).has_value());

  scheduler.advance(24h);
  ASSERT_EQ(engine.starts, 3);
  // A success at the very moment the pass began does count, so the comparison includes equality.
  engine.finishPass(clock.now());
  settle();
  EXPECT_FALSE(notes->findNote(old->id).has_value());
}

TEST_F(AppRootTest, UnderTheTestHarnessNoTimerAndNoRecovery) {
  // The root built by SetUp() never drew its frames, so it recovered nothing and the count is
  // still zero for this one.
  restart(true);
  drawFrames();
  EXPECT_TRUE(root->started());
  root->onLifecycleChange(LifecycleState::resumed);
  for (auto t : {AppRoot::Timer::rates, AppRoot::Timer::queue, AppRoot::Timer::update, AppRoot::Timer::straySweep,
                 AppRoot::Timer::daily}) {
    EXPECT_FALSE(root->isArmed(t));
  }
  EXPECT_EQ(counts.recoveries, 0);
}

TEST_F(AppRootTest, PauseFlushesTheSettingsFileAndStopsSync) {
  session.engine = &engine;
  restart(false, true);
  drawFrames();
  // Writes out whatever the start left unsaved, so that the new note is the only change the pause
  // has to save.
  waitFor(file->flush());
  notes->createNote(u"unsaved"_s);
  ASSERT_TRUE(file->isDirty());
  counts.unloads = counts.toastHides = 0;
  root->onLifecycleChange(LifecycleState::paused);
  // The lifecycle call returns before its writes and the engine's flush are done, hence the wait
  // on both.
  waitUntil([&] { return !file->isDirty() && engine.flushes > 0; });
  waitFor(file->flush());
  EXPECT_FALSE(file->isDirty());
  QFile saved(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("unsaved"));
  EXPECT_EQ(engine.stops, 1);
  EXPECT_EQ(engine.flushes, 1);
  EXPECT_EQ(counts.unloads, 1);
  EXPECT_EQ(counts.toastHides, 1);
  // This counter was not reset above, so it also shows that the start itself flushes no held
  // removals.
  EXPECT_EQ(session.heldFlushes, 1);
}

TEST_F(AppRootTest, LifecycleReactionsByState) {
  session.engine = &engine;
  restart(false, true);
  drawFrames();
  struct Case {
    LifecycleState state;
    int stops, toastHides, unloads, wakes;
  };
  // Each state that leaves the foreground flushes. Hiding also takes down the toast, while pausing
  // and detaching go on to stop sync and unload the summary model; only a resume wakes the engine.
  const Case cases[] = {{LifecycleState::inactive, 0, 0, 0, 0},
                        {LifecycleState::hidden, 0, 1, 0, 0},
                        {LifecycleState::paused, 1, 1, 1, 0},
                        {LifecycleState::detached, 1, 1, 1, 0},
                        {LifecycleState::resumed, 0, 0, 0, 1}};
  for (const Case &c : cases) {
    // Assigns a fresh value into the same object, which clears the counters while the pointer held
    // by the session stays valid.
    engine = {};
    counts.toastHides = counts.unloads = 0;
    root->onLifecycleChange(c.state);
    // A resume flushes nothing, so waiting for a flush there would never be met.
    if (c.state != LifecycleState::resumed) waitUntil([&] { return engine.flushes > 0; });
    settle();
    EXPECT_EQ(engine.stops, c.stops) << int(c.state);
    EXPECT_EQ(counts.toastHides, c.toastHides) << int(c.state);
    EXPECT_EQ(counts.unloads, c.unloads) << int(c.state);
    EXPECT_EQ(engine.wakes, c.wakes) << int(c.state);
    EXPECT_EQ(engine.flushes, c.state == LifecycleState::resumed ? 0 : 1) << int(c.state);
  }
}

TEST_F(AppRootTest, SaveOnQuitFlushesFinishesTheRecordingAndReportsSuccess) {
  drawFrames();
  notes->createNote(u"last words"_s);
  const QFuture<bool> saved = shell->saveBeforeQuit();
  waitFor(saved);
  EXPECT_TRUE(saved.result());
  // Only the root was given the recorder, so this count shows that the shell's save passes through
  // the root.
  EXPECT_EQ(counts.recordingFinishes, 1);
  EXPECT_FALSE(file->isDirty());
  QFile f(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("last words"));
}

TEST_F(AppRootTest, SaveOnQuitThatCannotWriteFailsAndLogs) {
  drawFrames();
  // Empties the queue of changes while writes still succeed, so that the note created next is what
  // fails.
  waitFor(file->flush());
  files->failWrites = true;
  notes->createNote(u"lost"_s);
  QString logged;
  // Qt takes a plain function as message handler, so the lambda cannot capture and reaches the
  // string through a static pointer.
  static QString *sink = nullptr;
  sink = &logged;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
    if (sink) *sink += m + u'\n';
  });
  const QFuture<bool> saved = shell->saveBeforeQuit();
  waitFor(saved);
  // Put back before the checks, and the pointer cleared after it, so that no later message is
  // written to a string that has gone out of scope.
  qInstallMessageHandler(previous);
  sink = nullptr;
  EXPECT_FALSE(saved.result());
  EXPECT_THAT(logged.toStdString(), ::testing::HasSubstr("VeveRized: could not finish saving before quit: "));
  // TearDown() flushes the file once more, and that write has to go through.
  files->failWrites = false;
}

TEST_F(AppRootTest, NightThemeMinuteTimerFollowsTheSchedule) {
  // The harness arms no start-up timers, so nextDueIn() below speaks of the minute timer alone.
  restart(true);
  drawFrames();
  // 21:59:30.250 UTC: turning the schedule on arms the timer for the next full minute.
  EXPECT_FALSE(root->isArmed(AppRoot::Timer::minute));
  NightThemeSchedule night;
  night.enabled = true;
  // Minutes since midnight: 1320 to 360. The start is greater than the end, so the night runs over
  // midnight.
  night.from = 22 * 60;
  night.to = 6 * 60;
  settings->setNightTheme(night);
  EXPECT_TRUE(root->isArmed(AppRoot::Timer::minute));
  // The timer aligns itself to the full minute: 60 s less the 30.25 s already gone.
  EXPECT_EQ(scheduler.nextDueIn(), 29750ms);
  EXPECT_FALSE(root->nightNow());
  scheduler.advance(29750ms);
  // The clock now reads exactly 22:00, so the first minute of the range already counts as night.
  EXPECT_TRUE(root->nightNow());
  EXPECT_EQ(scheduler.nextDueIn(), 60s);
  night.enabled = false;
  settings->setNightTheme(night);
  EXPECT_FALSE(root->nightNow());
  EXPECT_FALSE(root->isArmed(AppRoot::Timer::minute));
}

// The minute timer follows the wall clock of the chosen zone through its daylight-saving
// changes, noting the local times at which night began or ended.
TEST_F(AppRootTest, NightThemeFollowsTheWallClockAcrossDaylightSavingChanges) {
  // Set before restart(), because boot() copies the zone into the root's options.
  zone = QTimeZone("Europe/Berlin");
  const struct {
    QDate date;
    QTime start;
    int from, to, minutes;
    QStringList changes;
  } cases[] = {
      // 00:00 to 02:30: at 02:00 the clock jumps to 03:00, so night ends on the jump.
      {QDate(2026, 3, 29), QTime(1, 58), 0, 150, 3, {u"03:00:00 day"_s}},
      // 02:00 to 03:00 is lived twice: night holds through both hours.
      {QDate(2026, 10, 25), QTime(1, 59), 120, 180, 3 * 60, {u"02:00:00 night"_s, u"03:00:00 day"_s}},
  };
  for (const auto &c : cases) {
    clock.set(zones::fromLocal(c.date, c.start, zone));
    restart();
    drawFrames();
    NightThemeSchedule night;
    night.enabled = true;
    night.from = c.from;
    night.to = c.to;
    settings->setNightTheme(night);
    QStringList changes;
    // In the March case 01:58 already lies within the night, so only its end is expected in the
    // list.
    bool seen = root->nightNow();
    QObject::connect(root.get(), &AppRoot::shellChanged, root.get(), [&] {
      // The signal is also sent for glass and contrast, so a change is noted only when the night
      // state differs from the last one seen.
      if (root->nightNow() == seen) return;
      seen = root->nightNow();
      changes << zones::timeAt(clock.now(), zone).toString(u"HH:mm:ss") + (seen ? u" night"_s : u" day"_s);
    });
    // Steps of real time, not of local time. In March the second step reads 03:00 instead of
    // 02:00. In October step 1 is 02:00, step 61 is 02:00 again and step 121 is 03:00, so 180
    // steps cover both hours.
    for (int i = 0; i < c.minutes; ++i) scheduler.advance(1min);
    EXPECT_EQ(changes, c.changes) << c.date.toString(Qt::ISODate).toStdString();
    // The schedule is saved in the settings file, which the next case boots from; left on, it
    // would already be in force there.
    night.enabled = false;
    settings->setNightTheme(night);
  }
}

TEST_F(AppRootTest, GlassIsAppliedOnlyWhenTheMaterialConfirms) {
  EXPECT_FALSE(root->glassApplied());
  // The reply is prepared before the setting changes, as the change is what makes the root ask the
  // platform.
  channels.glass = FakePlatformChannels::Reply<bool>::fail(ChannelFailure::missingHandler);
  settings->glass().set(true);
  settle();
  EXPECT_FALSE(root->glassApplied());
  channels.glass = FakePlatformChannels::Reply<bool>::of(true);
  // A change of the amount makes the root ask for the material again, and this time the answer
  // confirms it.
  settings->transparencyAmount().set(0.4);
  settle();
  EXPECT_TRUE(root->glassApplied());
}

TEST_F(AppRootTest, DisposeStopsEveryTimerAndDisposesWhatTheEntryPointBuilt) {
  drawFrames();
  NightThemeSchedule night;
  night.enabled = true;
  settings->setNightTheme(night);
  root->dispose();
  for (auto t : {AppRoot::Timer::rates, AppRoot::Timer::queue, AppRoot::Timer::update, AppRoot::Timer::straySweep,
                 AppRoot::Timer::daily, AppRoot::Timer::minute}) {
    EXPECT_FALSE(root->isArmed(t));
  }
  EXPECT_TRUE(rates->isDisposed());
  EXPECT_TRUE(updates->isDisposed());
  EXPECT_TRUE(shell->isDisposed());
  EXPECT_EQ(counts.disposes, 2);  // the voice services and the recorder
  const int pending = scheduler.pendingCount();
  scheduler.advance(std::chrono::days(2));
  // No timer had fired before the disposal, so each count must still be zero after two days, which
  // is longer than any start-up delay and the daily period.
  EXPECT_EQ(counts.rates + counts.updates + counts.queue + counts.straySweeps, 0);
  // The file store was given the same scheduler and may have timers of its own, so the check is
  // only that nothing new is armed.
  EXPECT_LE(scheduler.pendingCount(), pending);
}

TEST_F(AppRootTest, NightInForceShowsTheNightThemeEvenWhenLightIsChosen) {
  restart(true);
  NightThemeSchedule night;
  night.enabled = true;
  night.theme = AppTheme::fjord;
  // 21:00 is 1260 minutes and the clock stands at minute 1319, so night is in force as soon as the
  // schedule is set.
  night.from = 21 * 60;
  night.to = 6 * 60;
  settings->setAppearance(AppearanceMode::light);
  settings->setNightTheme(night);
  ASSERT_TRUE(root->nightNow());
  const ThemeChoice choice = shellThemes(*settings, *root, true);
  EXPECT_EQ(choice.mode, AppearanceMode::dark);
  EXPECT_EQ(choice.dark->surface, themeFor(AppTheme::fjord, true)->surface);
}

TEST_F(AppRootTest, SystemContrastMakesBothThemesHighContrastUnlessChosen) {
  // Sent before any frame is drawn: the root already listens for contrast changes after init().
  channels.sendContrastChanged(true);
  EXPECT_TRUE(root->systemContrast());
  ThemeChoice choice = shellThemes(*settings, *root, true);
  EXPECT_TRUE(choice.light->isHighContrast);
  EXPECT_TRUE(choice.dark->isHighContrast);
  // The system still reports high contrast, but an explicit choice in the settings outweighs it.
  settings->setIncreaseContrast(false, true);
  choice = shellThemes(*settings, *root, true);
  EXPECT_FALSE(choice.light->isHighContrast);
}

TEST_F(AppRootTest, UnconfirmedGlassShowsTheScreensAnOpaqueWindow) {
  channels.glass = FakePlatformChannels::Reply<bool>::none();
  settings->transparencyAmount().set(0.5);
  settings->glass().set(true);
  settle();
  ASSERT_FALSE(root->glassApplied());
  const ThemeChoice choice = shellThemes(*settings, *root, true);
  // The chosen theme itself stays translucent; making it opaque is left to screenTheme(), whose
  // last argument says that the glass is not applied.
  ASSERT_LT(choice.light->glassOpacity, 1.0);
  const UiThemePtr shown = screenTheme(choice.light, settings->glass().value(), !root->glassApplied());
  EXPECT_EQ(shown->glassOpacity, 1.0);
  EXPECT_EQ(shown->glassSideOpacity, 1.0);
  // With the glass confirmed the theme comes back unchanged.
  EXPECT_EQ(screenTheme(choice.light, true, false), choice.light);
}

// The root's calculator reads the root's clock: dates count from today, not from 1970.
TEST_F(AppRootTest, CalculatorDatesCountFromTheRootsClock) {
  // At 21:59 UTC it is still 10 March, while a zone three hours ahead would already read the 11th.
  settings->setTimeZone(u"UTC"_s);
  settle();
  ASSERT_NE(root->calcEnvironment(), nullptr);
  const CalcDocumentResult doc = root->calcEnvironment()->calculator()->evaluate(u"Dates\ntoday + 3 weeks\ntoday"_s);
  ASSERT_TRUE(doc.lines.contains(1));
  EXPECT_EQ(doc.lines.value(1).display, u"31 Mar 2026"_s);
  EXPECT_EQ(doc.lines.value(2).display, u"10 Mar 2026"_s);
}

TEST(ScreenMedia, ZoomInsetsAndTextSize) {
  MediaInfo view;
  view.size = QSizeF(1000, 800);
  view.devicePixelRatio = 2;
  view.viewPadding = QMarginsF(0, 0, 0, 10);
  // A negative inset, which screenMedia() must raise to 0 so that the bottom padding stays the
  // full 10.
  view.viewInsets = QMarginsF(0, 0, 0, -12);
  view.textScale = 1.1;
  // Zooming divides the size and multiplies the pixel ratio: 1000 / 1.25 = 800 and 2 × 1.25 = 2.5,
  // so the area in device pixels stays 2000 by 1600.
  const MediaInfo zoomed = zoomedMedia(view, 1.25);
  EXPECT_EQ(zoomed.size, QSizeF(800, 640));
  EXPECT_DOUBLE_EQ(zoomed.devicePixelRatio, 2.5);
  const MediaInfo m = screenMedia(view, 1.0, AppTextSize::large, true);
  EXPECT_EQ(m.viewInsets.bottom(), 0);
  EXPECT_EQ(m.padding.bottom(), 10);
  // The large text size multiplies the platform's own scale: 1.1 × 1.2 = 1.32.
  EXPECT_NEAR(m.textScale, 1.32, 1e-12);
  EXPECT_TRUE(m.highContrast);
  EXPECT_EQ(zoomedMedia(view, 1.0), view);
}

}  // namespace
}  // namespace tuvo
