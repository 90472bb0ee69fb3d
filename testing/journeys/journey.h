#pragma once

#include "core/json/json_value.h"
#include "model/note.h"
#include "platform/desktop/key_combo.h"
#include "platform/desktop/shortcut_settings.h"
#include "testing/journeys/known_faults.h"
#include "testing/journeys/x_display.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tuvo {
class JsonFileStore;
}

namespace tuvo::journeys {

// What a journey needs beside the display and the window manager; nothing else is started.
struct Parts {
  bool tray = false;  // a system tray host on the display
  // A session bus of the journey's own with a login keyring unlocked by a test password, and
  // the accessibility bus on which controls are found by name (see find()).
  bool session = false;
};

struct AccessibleNode;
class AccessibleTree;

// The app's settings file as it was at one moment, read through the product's own readers.
struct Stored {
  json::Object settings;
  QList<Note> notes;  // in file order

  [[nodiscard]] bool exists() const { return !settings.isEmpty(); }
  [[nodiscard]] QList<Note> live() const;
  [[nodiscard]] std::optional<Note> note(const QString &id) const;
  [[nodiscard]] std::optional<Note> selected() const;
  [[nodiscard]] QString selectedBody() const;
  // The first live note whose text starts with `title`, and its text (empty without one).
  [[nodiscard]] std::optional<Note> titled(const QString &title) const;
  [[nodiscard]] QString bodyOf(const QString &title) const;
};

// One journey: a private X display with a window manager, the app in a private home, and
// every process it started, stopped by PID when it ends (also when a step fails or the
// journey runs out of time). Steps are checked by what the app stores and what the window
// shows; each checkpoint is a PNG, kept when a step fails.
class Journey {
public:
  Journey(QString name, Parts parts, int budgetSeconds);
  ~Journey();
  Journey(const Journey &) = delete;
  Journey &operator=(const Journey &) = delete;

  // The display and what `parts` asked for; false (after a failure) when one did not come up.
  bool start();

  // The app as a person starts it; its drawn window is waited for unless `expectWindow` is false.
  bool startApp(const QStringList &arguments = {}, bool expectWindow = true);
  // Another build's program to start instead of this build's bin/tuvo-notes.
  void setProgram(const QString &program) { m_program = program; }
  QProcess &app() { return *m_app; }
  // Asks the process itself: without an event loop QProcess learns of an end only when asked.
  [[nodiscard]] bool appRunning() { return m_app && m_app->state() != QProcess::NotRunning && !m_app->waitForFinished(1); }
  // Another start of the app while it runs (a second instance), ended within `ms`.
  int runSecondStart(const QStringList &arguments, int ms);
  // Sends SIGTERM and waits for the end; the exit code, or -1 when it did not end normally.
  int endApp(int ms = 20000);
  // Waits for the app to end by itself; the exit code or -1.
  int waitAppEnd(int ms);
  [[nodiscard]] uint32_t window() const { return m_window; }
  // How the app ended ("exit 0", "crashed"), or "running".
  [[nodiscard]] QString endDescription();
  bool waitWindow(int ms = 30000);
  // Waits until the window shows something drawn.
  bool waitPainted(int ms = 20000);
  [[nodiscard]] QRect windowRect(bool withFrame = false) { return m_x.geometry(m_window, withFrame); }
  XDisplay &x() { return m_x; }
  [[nodiscard]] qint64 startMs() const { return m_startMs; }

  // Input, as a person's keyboard and mouse give it.
  void type(const QString &text, int delayMs = 12);
  void key(const QString &xdotoolKeys);             // "ctrl+n", "Return", "BackSpace BackSpace"
  void chord(const KeyCombo &combo);                // by the product's own key table
  void click(const QPoint &inWindow, int button = 1);
  void activateWindow();
  // Minimises the window as its title bar button would; true once the manager says so.
  bool minimise();
  // Sizes the window's client area as a person dragging its corner would; true once it has
  // that size and has drawn it.
  bool resizeWindow(const QSize &size);
  // Types a script (see script_keys.h): text key by key, named keys in braces.
  void write(const QString &script);

  // Waits on a condition, polling; false when it did not hold within `ms`.
  bool waitUntil(const std::function<bool()> &done, int ms = 10000);

  // A helper process in the journey's environment (a sound server, a service), stopped with the
  // journey before its display, and by the watchdog; null when it did not start.
  QProcess *startHelper(const QString &program, const QStringList &arguments, bool forwardErrors = true) {
    return spawn(program, arguments, forwardErrors);
  }
  // Stops a helper before the journey ends, by its id.
  void stopHelper(QProcess *process) { stop(process); }
  // What the app and every later helper get in their environment.
  void setEnvironment(const QString &name, const QString &value) { m_env.insert(name, value); }
  [[nodiscard]] QString environment(const QString &name) const { return m_env.value(name); }

  [[nodiscard]] Stored stored() const;
  // Waits until the store has written what the last input changed (its write follows 250 ms
  // after a change) and the file has been still for a moment.
  void waitStoreQuiet();
  bool waitStored(const std::function<bool(const Stored &)> &done, int ms = 10000);
  [[nodiscard]] QImage grab(const QRect &inWindow = {});
  // Waits until the window's pixels inside `inWindow` (all of it when empty) differ from `before`
  // in more than `minPixels` places (a blinking caret is fewer).
  bool waitPixelsChange(const QImage &before, const QRect &inWindow = {}, int ms = 5000, int minPixels = 0);
  // Waits until the app has handled the input sent so far and drawn what it did (a loaded
  // machine can leave it unread for longer than any pause), then until three looks 60 ms apart
  // show the same pixels.
  bool waitPixelsSettle(const QRect &inWindow = {}, int ms = 5000);
  // Waits until the app's event loop has read the input sent so far, handled it and come round
  // again (so the repaint it asked for is drawn). True when there is no window to ask.
  bool waitAppIdle(int ms = 5000);

  // A checkpoint's picture of the window; answers the PNG's path.
  QString shot(const QString &name);
  // One checked step. A step that misses is a failure with a picture, unless it is a listed
  // known fault (then it is told and the journey goes on; TUVO_JOURNEYS_STRICT=1 ignores the list).
  bool step(const QString &id, bool ok, const QString &detail = {});
  [[nodiscard]] bool failed() const { return m_failed; }
  // How long to wait for a step's effect: `ms`, or a second for a listed known fault, whose
  // effect is not expected to come.
  [[nodiscard]] int patience(const QString &stepId, int ms) const;

  // Runs `read` on a copy of the app's settings file as the product's own stores open it.
  void readStores(const std::function<void(JsonFileStore &)> &read) const;
  // The shortcut table as the app loads it from its settings file.
  [[nodiscard]] std::map<ShortcutAction, KeyCombo> shortcutTable() const;

  [[nodiscard]] QString settingsPath() const;
  [[nodiscard]] QString homeFolder(const char *sub) const { return m_home.filePath(QString::fromLatin1(sub)); }
  [[nodiscard]] QString name() const { return m_name; }
  [[nodiscard]] qint64 elapsedMs() const { return m_clock.elapsed(); }

  void note(const QString &line) const;  // a line in the journey's log

  // With a session: what the app shows as assistive technology reads it, and the place in the
  // window of the first showing control called `name` (that `also` accepts), waited for up to `ms`;
  // a `name` ending in '*' is the start of the name.
  [[nodiscard]] QList<AccessibleNode> accessible();
  [[nodiscard]] std::optional<QRect> find(const QString &name, int ms = 3000,
                                          const std::function<bool(const AccessibleNode &)> &also = {});
  bool clickOn(const QString &name, int ms = 3000);
  // With a session: the labels of the items in the login keyring, asked of the keyring itself.
  [[nodiscard]] QStringList keyringLabels() const;

private:
  QProcess *spawn(const QString &program, const QStringList &arguments, bool forwardErrors = true);
  void stop(QProcess *process, int ms = 5000);
  bool startDisplay();
  bool startTray();
  bool startSession();  // keyring_session.cpp
  // The first line a started process prints (a display number, a bus address); empty when it
  // ends or says nothing within `ms`.
  QByteArray firstLine(QProcess &process, int ms);
  QString run(const QString &tool, const QStringList &arguments, int ms = 10000);
  void armWatchdog(int seconds);

  QString m_name;
  Parts m_parts;
  KnownFaults m_known;
  QTemporaryDir m_home;
  QString m_shots;
  bool m_keepShots = false;
  int m_shotNumber = 0;
  QProcessEnvironment m_env;
  std::vector<std::unique_ptr<QProcess>> m_processes;  // started first, stopped last
  QString m_program;
  QProcess *m_app = nullptr;
  uint32_t m_window = 0;
  XDisplay m_x;
  QString m_display;
  QElapsedTimer m_clock;
  qint64 m_lastInputMs = 0;
  qint64 m_startMs = 0;
  bool m_failed = false;
  struct Watchdog;
  std::unique_ptr<Watchdog> m_watchdog;
  std::unique_ptr<AccessibleTree> m_tree;
};

}  // namespace tuvo::journeys
