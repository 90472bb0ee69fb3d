/*
 * Runs the app under a virtual X server with a throwaway home, sends it keys and clicks, and
 * judges it by its pixels and by the settings file it writes. Control goes from start(), which
 * brings up the display and the optional session and tray, to startApp(), which finds the window
 * and keeps its id in m_window for screenshots, pings and resizing. Child processes get their
 * environment from m_env, so a variable has to be set there before the process starts. The waits
 * poll through waitUntil, and step() turns an outcome into a test failure or a known-fault line. A
 * watchdog thread ends the whole test program if the journey outlasts its budget.
 */
#include "testing/journeys/journey.h"

#include "core/json/json.h"
#include "model/note_file_reader.h"
#include "store/json_file_store.h"
#include "testing/app_process.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/script_keys.h"
#include "testing/wait_for.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

#ifndef TUVO_JOURNEYS_DIR
// The macro is joined to "/known_faults.txt" at compile time, so a build that sets it must give a
// quoted string literal. With this fallback the list is looked for in the working directory.
#define TUVO_JOURNEYS_DIR "."
#endif

namespace tuvo::journeys {

namespace {

// Every process the journeys started, for the watchdog: it may have to end them all from its
// own thread when a journey runs out of time.
std::mutex g_pidsMutex;
std::vector<qint64> g_pids;

void remember(qint64 pid) {
  std::lock_guard lock(g_pidsMutex);
  g_pids.push_back(pid);
}
// Erasing a number that is not listed does nothing. The destructor relies on that: it stops the
// app first and then meets the same process again in m_processes.
void forget(qint64 pid) {
  std::lock_guard lock(g_pidsMutex);
  std::erase(g_pids, pid);
}

}  // namespace

QList<Note> Stored::live() const {
  QList<Note> out;
  for (const Note &n : notes)
    if (!n->trashedAt) out.append(n);
  return out;
}

// Looks through trashed notes too, unlike live(), so selected() can return a note that is in the
// trash.
std::optional<Note> Stored::note(const QString &id) const {
  for (const Note &n : notes)
    if (n->id == id) return n;
  return std::nullopt;
}

std::optional<Note> Stored::selected() const {
  return note(settings.value(u"selectedNote.v1").toString());
}

QString Stored::selectedBody() const {
  const std::optional<Note> n = selected();
  return n ? (*n)->body : QString();
}

// Matches the start of the body, not the whole first line: "Picnic" also finds a note that begins
// "Picnic basket". The first live match in the file's order wins, so a journey needs titles that
// do not begin alike.
std::optional<Note> Stored::titled(const QString &title) const {
  for (const Note &n : live())
    if (n->body.startsWith(title)) return n;
  return std::nullopt;
}

QString Stored::bodyOf(const QString &title) const {
  const std::optional<Note> n = titled(title);
  return n ? (*n)->body : QString();
}

// `done` is guarded by `mutex`; the destructor sets it and wakes the thread, which otherwise
// sleeps until the budget runs out.
struct Journey::Watchdog {
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread thread;
};

// Prepares folders and environment but starts no program. The shots folder is named after the
// journey and emptied here, so two journeys of one name would wipe each other's pictures.
Journey::Journey(QString name, Parts parts, int budgetSeconds)
    : m_name(std::move(name)),
      m_parts(parts),
      m_known(KnownFaults::load(QStringLiteral(TUVO_JOURNEYS_DIR "/known_faults.txt"))),
      m_env(QProcessEnvironment::systemEnvironment()) {
  m_clock.start();
  const QString root = qEnvironmentVariable("TUVO_JOURNEYS_SHOTS");
  m_keepShots = !root.isEmpty();
  m_shots = QDir(m_keepShots ? root : QDir::current().filePath(QStringLiteral("journey-shots"))).filePath(m_name);
  QDir(m_shots).removeRecursively();
  QDir().mkpath(m_shots);
  for (const char *sub : {"data", "config", "cache", "runtime", "home"})
    QDir(m_home.path()).mkpath(QString::fromLatin1(sub));
  // The XDG base directory rules ask for a runtime folder that its owner alone can enter, and
  // programs may refuse one with wider rights.
  QFile::setPermissions(homeFolder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  m_env.insert(QStringLiteral("HOME"), homeFolder("home"));
  m_env.insert(QStringLiteral("XDG_DATA_HOME"), homeFolder("data"));
  m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), homeFolder("config"));
  m_env.insert(QStringLiteral("XDG_CACHE_HOME"), homeFolder("cache"));
  m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), homeFolder("runtime"));
  // No session bus unless a journey starts its own: nothing may reach the person's desktop or
  // be started on demand behind the journey's back.
  m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + homeFolder("runtime") +
                                                                QStringLiteral("/no-bus"));
  // The small services' hosts on a closed loopback port: the app never reaches out.
  m_env.insert(QStringLiteral("TUVO_SERVICE_ENDPOINTS"), QStringLiteral("http://127.0.0.1:9/;2000"));
  // These would carry the calling desktop or an earlier test set-up into the child processes;
  // WAYLAND_DISPLAY, for one, points at a compositor instead of the journey's X server. startApp
  // and runSecondStart put QT_QPA_PLATFORM back for the app.
  for (const char *variable : {"TUVO_TEST_MODE", "FLATPAK_ID", "APPIMAGE", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY",
                               "QT_QPA_PLATFORM", "PULSE_SERVER"})
    m_env.remove(QString::fromLatin1(variable));
  armWatchdog(budgetSeconds);
}

// Stops the app with a longer grace period than the helpers, then goes through the processes
// newest first, so that programs end before the display server they are connected to. The watchdog
// is released last and so still bounds a shutdown that hangs.
Journey::~Journey() {
  m_tree.reset();
  if (m_app) stop(m_app, 10000);
  for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) stop(it->get());
  m_x.close();
  if (m_watchdog) {
    {
      // The flag changes under the mutex so that the thread cannot test it, miss the notification
      // and then sleep on. The join has to come before m_watchdog is freed, because the thread
      // holds a plain pointer to it.
      std::lock_guard lock(m_watchdog->mutex);
      m_watchdog->done = true;
    }
    m_watchdog->wake.notify_all();
    m_watchdog->thread.join();
  }
  if (m_failed || m_keepShots) {
    note(QStringLiteral("screenshots in ") + m_shots);
  } else {
    QDir(m_shots).removeRecursively();
  }
  note(QStringLiteral("took %1 s").arg(double(m_clock.elapsed()) / 1000.0, 0, 'f', 1));
}

// The thread works on copies of the name and folder and on the Watchdog itself, not on the
// Journey, whose members the main thread may be changing when time runs out.
void Journey::armWatchdog(int seconds) {
  m_watchdog = std::make_unique<Watchdog>();
  Watchdog *dog = m_watchdog.get();
  const std::string name = m_name.toStdString();
  const std::string shots = m_shots.toStdString();
  dog->thread = std::thread([dog, seconds, name, shots] {
    std::unique_lock lock(dog->mutex);
    // Returns true as soon as `done` is set, even if that happened before the wait began; a stray
    // wake-up without it just continues the wait. False means the whole budget has passed.
    if (dog->wake.wait_for(lock, std::chrono::seconds(seconds), [dog] { return dog->done; })) return;
    std::fprintf(stderr, "journey %s: out of time after %d s; stopping every process it started (screenshots in %s)\n",
                 name.c_str(), seconds, shots.c_str());
    {
      std::lock_guard pids(g_pidsMutex);
      // The list is shared by the journeys of this program, so when one of two people's journeys
      // runs out of time the other's processes are ended as well.
      for (qint64 pid : g_pids) ::kill(pid_t(pid), SIGKILL);
    }
    // _exit runs no destructors or exit handlers, which could block on the stuck main thread, so C
    // output still in buffers has to be pushed out by hand.
    std::fflush(nullptr);
    ::_exit(3);
  });
}

void Journey::note(const QString &line) const {
  std::cout << "[" << m_name.toStdString() << " " << QString::number(double(m_clock.elapsed()) / 1000.0, 'f', 1).toStdString()
            << " s] " << line.toStdString() << std::endl;
}

// Gives the child a copy of m_env as it is now; later changes do not reach it. The returned
// pointer belongs to m_processes and stays good until that list is cleared. Null means the program
// did not start within five seconds.
QProcess *Journey::spawn(const QString &program, const QStringList &arguments, bool forwardErrors) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(m_env);
  process->setProcessChannelMode(forwardErrors ? QProcess::ForwardedErrorChannel : QProcess::SeparateChannels);
  // Ends with the journey's program whatever ends that (a crash, ctest's time-out).
  process->setChildProcessModifier([] {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl was called, no death signal will come. A parent id of 1
    // shows that the child has already been adopted, so it leaves by itself.
    if (::getppid() == 1) ::_exit(127);
  });
  process->start(program, arguments);
  if (!process->waitForStarted(5000)) return nullptr;
  remember(process->processId());
  m_processes.push_back(std::move(process));
  return m_processes.back().get();
}

// Asks with SIGTERM, waits `ms`, then kills. The pid is read first because QProcess reports 0 once
// the process has ended.
void Journey::stop(QProcess *process, int ms) {
  if (!process) return;
  const qint64 pid = process->processId();
  if (process->state() != QProcess::NotRunning) {
    process->terminate();
    if (!process->waitForFinished(ms)) {
      process->kill();
      process->waitForFinished(2000);
    }
  }
  forget(pid);
}

// Blocks until the tool ends or `ms` has passed. An empty result can mean that the tool did not
// start or that it printed nothing; after a time-out it is whatever was printed before the kill.
QString Journey::run(const QString &tool, const QStringList &arguments, int ms) {
  QProcess p;
  p.setProcessEnvironment(m_env);
  p.start(tool, arguments);
  if (!p.waitForStarted(5000)) return {};
  remember(p.processId());
  if (!p.waitForFinished(ms)) {
    p.kill();
    p.waitForFinished(2000);
  }
  forget(p.processId());
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Tries just the display again, as a failed attempt can be cleared away completely before the
// next. The session and tray come after it because DISPLAY is in m_env only from then on, and a
// failure there ends the start.
bool Journey::start() {
  bool up = false;
  for (int attempt = 0; attempt < 3 && !up; ++attempt) {
    up = startDisplay();
    if (!up) {
      m_x.close();
      for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) stop(it->get());
      m_processes.clear();
    }
  }
  if (!up) {
    ADD_FAILURE() << "the journey's display did not come up in three tries";
    return false;
  }
  if (m_parts.session && !startSession()) {
    ADD_FAILURE() << "the journey's session bus, keyring or accessibility bus did not come up";
    return false;
  }
  if (m_parts.tray && !startTray()) {
    ADD_FAILURE() << "the tray host did not take the tray";
    return false;
  }
  note(QStringLiteral("display %1 ready").arg(m_display));
  return true;
}

bool Journey::startDisplay() {
  // The server picks a free display number and tells it: parallel journeys never collide.
  QProcess *server = spawn(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                    QStringLiteral("-screen"), QStringLiteral("0"),
                                                    QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                    QStringLiteral("tcp"), QStringLiteral("-noreset")},
                           false);
  if (!server) return false;
  // With -displayfd 1 the server writes its number to standard output once it has chosen one: "7"
  // and a line end become ":7". Opening the connection is still retried below.
  const QByteArray number = firstLine(*server, 30000);
  if (number.isEmpty()) return false;
  m_display = QLatin1Char(':') + QString::fromLatin1(number);
  m_env.insert(QStringLiteral("DISPLAY"), m_display);
  if (!waitUntil([&] { return m_x.open(m_display); }, 20000)) return false;
  QProcess *manager = spawn(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!manager) return false;
  waitUntil([&] { return m_x.managed() || manager->state() == QProcess::NotRunning; }, 30000);
  return m_x.managed();
}

// Collects output piece by piece, since a line may arrive in several reads. waitForReadyRead also
// lets QProcess notice that the program has ended. Without a complete line the result is empty,
// even if some text came.
QByteArray Journey::firstLine(QProcess &process, int ms) {
  QByteArray said;
  waitUntil([&] {
    process.waitForReadyRead(50);
    said += process.readAllStandardOutput();
    return said.contains('\n') || process.state() == QProcess::NotRunning;
  }, ms);
  return said.contains('\n') ? said.left(said.indexOf('\n')).trimmed() : QByteArray();
}

bool Journey::startTray() {
  QProcess *tray = spawn(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("left"),
                          QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"),
                          QStringLiteral("200"), QStringLiteral("--height"), QStringLiteral("28"),
                          QStringLiteral("--transparent"), QStringLiteral("false")});
  if (!tray) return false;
  // A running tray program is not yet a usable one. Owning this X selection is how a tray for
  // screen 0 announces that it takes icons, so an app started afterwards finds it.
  return waitUntil([&] { return m_x.selectionOwned("_NET_SYSTEM_TRAY_S0"); }, 20000);
}

namespace {

QString appProgram() { return AppProcessHome::program(); }

}  // namespace

// Without expectWindow it returns as soon as the process runs and m_window stays 0; waitWindow()
// has to find the window before calls that need one.
bool Journey::startApp(const QStringList &arguments, bool expectWindow) {
  const QString program = m_program.isEmpty() ? appProgram() : m_program;
  if (program.isEmpty()) {
    ADD_FAILURE() << "bin/tuvo-notes is not built";
    return false;
  }
  // The platform variable is meant for the app alone. spawn copies m_env during the call, so the
  // old environment can be put back straight after it, also when the start failed.
  QProcessEnvironment saved = m_env;
  m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  QElapsedTimer started;
  started.start();
  m_app = spawn(program, arguments);
  m_env = saved;
  if (!m_app) {
    ADD_FAILURE() << "the app did not start";
    return false;
  }
  // Clears an earlier run's window id, so that a screenshot taken before the new window is found
  // shows the whole screen.
  m_window = 0;
  if (!expectWindow) return true;
  if (!waitWindow()) return false;
  if (!waitPainted()) {
    ADD_FAILURE() << "the app's window stayed blank";
    shot(QStringLiteral("blank-window"));
    m_failed = true;
    return false;
  }
  // Taken before the settling wait, so the figure covers the time to the first drawn window and
  // not the pause that follows.
  m_startMs = started.elapsed();
  waitPixelsSettle();
  return true;
}

namespace {

// A window is drawn once its pixels are not all of one colour (a mapped window starts black).
bool drawn(const QImage &image) {
  // Compares every seventh pixel in both directions with the top left one. That keeps the polling
  // cheap, but a mark smaller than seven pixels can fall between the samples and go unseen.
  if (image.isNull()) return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

bool Journey::waitPainted(int ms) {
  return waitUntil([&] { return drawn(grab()); }, ms);
}

// Finds the window by the app's process id and stores it in m_window as a side effect.
bool Journey::waitWindow(int ms) {
  const qint64 pid = m_app ? m_app->processId() : 0;
  const bool found = waitUntil([&] {
    if (!appRunning()) return false;
    const std::optional<uint32_t> window = m_x.windowOf(pid);
    if (window) m_window = *window;
    return window.has_value();
  }, ms);
  if (!found) {
    ADD_FAILURE() << "the app's window did not show within " << ms << " ms"
                  << (appRunning() ? "" : " (the app has ended)");
    shot(QStringLiteral("no-window"));
    m_failed = true;
  }
  return found;
}

// Runs beside the app in m_app and leaves m_app and m_window alone. Gives the exit code, or -1 if
// the process did not start, was killed at the time-out or crashed; a normal exit code is 0 to
// 255, so -1 cannot be mistaken for one.
int Journey::runSecondStart(const QStringList &arguments, int ms) {
  QProcess second;
  QProcessEnvironment env = m_env;
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  second.setProcessEnvironment(env);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  second.start(appProgram(), arguments);
  if (!second.waitForStarted(5000)) return -1;
  remember(second.processId());
  const qint64 pid = second.processId();
  const bool ended = second.waitForFinished(ms);
  if (!ended) {
    second.kill();
    second.waitForFinished(2000);
  }
  forget(pid);
  return ended && second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

QString Journey::endDescription() {
  if (!m_app) return QStringLiteral("not started");
  if (appRunning()) return QStringLiteral("running");
  return m_app->exitStatus() == QProcess::NormalExit ? QStringLiteral("the app ended with exit %1").arg(m_app->exitCode())
                                                     : QStringLiteral("the app crashed");
}

int Journey::endApp(int ms) {
  if (!m_app) return -1;
  if (m_app->state() != QProcess::NotRunning) m_app->terminate();
  return waitAppEnd(ms);
}

// m_app is kept after the end so that endDescription() can still tell an exit from a crash. On a
// time-out the result is -1 and m_window stays, as the app is still running.
int Journey::waitAppEnd(int ms) {
  if (!m_app) return -1;
  const qint64 pid = m_app->processId();
  if (m_app->state() != QProcess::NotRunning && !m_app->waitForFinished(ms)) return -1;
  forget(pid);
  m_window = 0;
  return m_app->exitStatus() == QProcess::NormalExit ? m_app->exitCode() : -1;
}

// Needs both 400 ms since the last input and 300 ms without a change of the file's time. After
// three seconds it returns regardless and does not say which happened.
void Journey::waitStoreQuiet() {
  // The last input is a write's delay old and the file has not changed for a while: a slow,
  // loaded app may write later than the delay.
  const QString path = settingsPath();
  QDateTime seen = QFileInfo(path).lastModified();
  qint64 sameSince = m_clock.elapsed();
  waitUntil([&] {
    const QDateTime now = QFileInfo(path).lastModified();
    if (now != seen) {
      seen = now;
      sameSince = m_clock.elapsed();
    }
    return m_clock.elapsed() - m_lastInputMs >= 400 && m_clock.elapsed() - sameSince >= 300;
  }, 3000);
}

void Journey::type(const QString &text, int delayMs) {
  m_x.waitButtonsUp();  // a click just made reaches the app before these keys
  m_lastInputMs = m_clock.elapsed();
  // The "--" ends xdotool's options, so text that begins with a dash is typed and not read as one.
  run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs),
                                  QStringLiteral("--"), text},
      60000);
  // Set again because typing takes time: ten characters at 40 ms last about 400 ms, the whole
  // delay that waitStoreQuiet() counts from the last input.
  m_lastInputMs = m_clock.elapsed();
}

// Spaces separate presses and a plus joins keys held together: "ctrl+Home Down End" is three
// presses in a row.
void Journey::key(const QString &xdotoolKeys) {
  m_x.waitButtonsUp();
  m_lastInputMs = m_clock.elapsed();
  QStringList arguments{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")};
  arguments += xdotoolKeys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  run(QStringLiteral("xdotool"), arguments);
}

// Presses a shortcut by key position, for combinations read from shortcutTable(), so journeys
// follow the app's own bindings.
void Journey::chord(const KeyCombo &combo) {
  const KeyInfo *info = keyByLogicalId(combo.logicalKey);
  if (!info || info->evdevCode <= 0) {
    ADD_FAILURE() << "no key in the product's table for logical id " << combo.logicalKey;
    return;
  }
  QList<uint8_t> codes;
  if (combo.control) codes.append(XDisplay::kControl);
  if (combo.alt) codes.append(XDisplay::kAlt);
  if (combo.shift) codes.append(XDisplay::kShift);
  if (combo.meta) codes.append(XDisplay::kSuper);
  // X key codes are the kernel's evdev codes plus 8: the A key, 30 in evdev, is 38 here. The
  // modifiers stand before it in the list.
  codes.append(uint8_t(info->evdevCode + 8));
  m_x.waitButtonsUp();
  m_x.pressChord(codes);
  m_lastInputMs = m_clock.elapsed();
}

bool Journey::minimise() {
  if (!m_window) return false;
  run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(m_window)});
  // xdotool only sends the request; the hidden state on the window shows that the window manager
  // has carried it out.
  return waitUntil([&] { return m_x.windowStates(m_window).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }, 5000);
}

bool Journey::resizeWindow(const QSize &size) {
  if (!m_window) return false;
  run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(m_window), QString::number(size.width()),
                                  QString::number(size.height())});
  const bool sized = waitUntil([&] { return windowRect().size() == size; }, 5000);
  return sized && waitPixelsSettle();
}

// The parts go out in script order, and key() and type() both block until xdotool has ended, so a
// key cannot overtake the text before it.
void Journey::write(const QString &script) {
  for (const ScriptPart &part : parseScript(script)) {
    if (part.isKey) {
      key(part.text);
    } else {
      type(part.text);
    }
  }
}

// The point counts from the window's top left corner. The window's place is looked up at the
// click, so a window that has moved is still hit.
void Journey::click(const QPoint &inWindow, int button) {
  m_lastInputMs = m_clock.elapsed();
  m_x.click(windowRect().topLeft() + inWindow, button);
}

void Journey::activateWindow() {
  if (m_window)
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_window)});
}

// Tests before looking at the clock, so even a limit of 0 gives one test. The limit is checked
// between tests and does not interrupt a slow one.
bool Journey::waitUntil(const std::function<bool()> &done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QThread::msleep(25);
  }
  return true;
}

// Searched for afresh at each call, because the file does not exist until the app has first saved.
// Empty until then.
QString Journey::settingsPath() const {
  QDirIterator it(homeFolder("data"), {QStringLiteral("tuvo-notes.json")}, QDir::Files, QDirIterator::Subdirectories);
  return it.hasNext() ? it.next() : QString();
}

// A fresh snapshot of the file at each call. If it cannot be opened or parsed the result is empty,
// so waitStored() simply looks again at its next turn.
Stored Journey::stored() const {
  Stored out;
  QFile file(settingsPath());
  if (!file.open(QIODevice::ReadOnly)) return out;
  try {
    out.settings = json::parseUtf8(file.readAll()).toObject();
  } catch (...) {
    return out;
  }
  out.notes = readNoteFile(out.settings.value(u"notes.v2")).notes;
  return out;
}

bool Journey::waitStored(const std::function<bool(const Stored &)> &done, int ms) {
  return waitUntil([&] { return done(stored()); }, ms);
}

void Journey::readStores(const std::function<void(JsonFileStore &)> &read) const {
  // A copy of the file: loading may move records to new forms and save them, which must
  // never reach the app's own file.
  QTemporaryDir copy;
  const QString path = settingsPath();
  if (!path.isEmpty()) QFile::copy(path, copy.filePath(QStringLiteral("tuvo-notes.json")));
  JsonFileStoreOptions options;
  options.folder = copy.path();
  JsonFileStore store(QStringLiteral("tuvo-notes.json"), options);
  waitFor(store.load());
  read(store);
  // The store must finish its writing while the temporary folder still exists; the folder goes
  // when this method returns.
  waitFor(store.flush());
}

// Actions without a binding are left out, so looking one up with at() throws.
std::map<ShortcutAction, KeyCombo> Journey::shortcutTable() const {
  std::map<ShortcutAction, KeyCombo> table;
  readStores([&](JsonFileStore &store) {
    ShortcutSettings settings(store);
    settings.load();
    for (ShortcutAction action : allShortcutActions())
      if (const std::optional<KeyCombo> combo = settings.bindingFor(action)) table.emplace(action, *combo);
  });
  return table;
}

QImage Journey::grab(const QRect &inWindow) {
  const QRect client = windowRect();
  if (client.isEmpty()) return {};
  // An empty rectangle means the whole window; another is moved to screen coordinates and cut to
  // the window. With a 600x720 window at (1000,140), the area (500,700) 200x100 becomes (1500,840)
  // 100x20.
  const QRect area = inWindow.isEmpty() ? client : inWindow.translated(client.topLeft()).intersected(client);
  return m_x.grab(area);
}

namespace {

// Stops counting once the answer is known: with `enough` 20 it returns at the 21st differing
// pixel. Images of different sizes count as different, so a resize passes for a change in
// waitPixelsChange().
int differingPixels(const QImage &a, const QImage &b, int enough) {
  if (a.size() != b.size()) return enough + 1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (p[x] != q[x] && ++count > enough) return count;
  }
  return count;
}

}  // namespace

bool Journey::waitPixelsChange(const QImage &before, const QRect &inWindow, int ms, int minPixels) {
  return waitUntil([&] { return differingPixels(grab(inWindow), before, minPixels) > minPixels; }, ms);
}

bool Journey::waitAppIdle(int ms) {
  if (!m_window) return true;
  // The first answer comes when the app has read the input, before its widgets have it; each
  // later one a turn of its event loop after (the key handled, then its repaint).
  QElapsedTimer timer;
  timer.start();
  for (int turn = 0; turn < 3; ++turn) {
    // The three pings share one time limit: if the first took 1200 of 5000 ms, the second has
    // 3800. The floor of 1 ms keeps a used-up limit from going below zero.
    if (!m_x.ping(m_window, int(std::max<qint64>(1, ms - timer.elapsed())))) {
      note(QStringLiteral("the app did not answer a ping within %1 ms").arg(ms));
      return false;
    }
  }
  return true;
}

// An unanswered ping does not end the wait; the pixels are still watched, with a limit of `ms` of
// their own.
bool Journey::waitPixelsSettle(const QRect &inWindow, int ms) {
  waitAppIdle(ms);
  // Three looks alike over 120 ms: a frame of an animation on a loaded machine can take longer
  // than one gap.
  QImage last = grab(inWindow);
  int alike = 0;
  return waitUntil([&] {
    QThread::msleep(60);
    QImage now = grab(inWindow);
    // A differing frame starts the count again: after frames A, B, B, B it reads 0, 1, 2 and the
    // wait ends.
    alike = now == last ? alike + 1 : 0;
    last = std::move(now);
    return alike >= 2;
  }, ms);
}

// Shortens the wait for a step already expected to fail: 8000 ms becomes 1000, while 500 stays
// 500.
int Journey::patience(const QString &stepId, int ms) const {
  return m_known.faultOf(stepId).isEmpty() ? ms : std::min(ms, 1000);
}

// Pictures the window with its frame, or the whole screen when there is no window. The running
// number keeps files in the order taken, as in "01-first-window.png". Returns an empty path if
// nothing could be saved.
QString Journey::shot(const QString &name) {
  const QRect area = m_window ? m_x.geometry(m_window, true) : m_x.screen();
  const QImage image = m_x.grab(area.isEmpty() ? m_x.screen() : area);
  const QString path = QDir(m_shots).filePath(QStringLiteral("%1-%2.png").arg(++m_shotNumber, 2, 10, QLatin1Char('0')).arg(name));
  if (image.isNull() || !image.save(path)) return {};
  return path;
}

// Returns `ok` unchanged. A known fault adds no test failure here, but the result is still false,
// so a call inside ASSERT_TRUE ends the test all the same.
bool Journey::step(const QString &id, bool ok, const QString &detail) {
  const QString fault = m_known.faultOf(id);
  if (ok) {
    note(QStringLiteral("ok %1").arg(id));
    if (!fault.isEmpty()) note(QStringLiteral("%1: passes now; its known fault may be mended: %2").arg(id, fault));
    return true;
  }
  const QString picture = shot(id);
  if (!fault.isEmpty()) {
    m_keepShots = true;  // the picture the line below names
    std::cout << "KNOWN FAULT: " << id.toStdString() << ": " << fault.toStdString() << std::endl;
    note(QStringLiteral("  saw: %1 (%2)").arg(detail, picture));
    return false;
  }
  // Makes the destructor keep the screenshots, whose path the failure message gives.
  m_failed = true;
  ADD_FAILURE() << "journey " << m_name.toStdString() << ", step " << id.toStdString() << ": "
                << detail.toStdString() << "\n  screenshot: " << picture.toStdString();
  return false;
}

}  // namespace tuvo::journeys
