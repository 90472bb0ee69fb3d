// Launch to the first painted frame of the main view (goal < 200 ms at 10,000 notes), and to
// the quick capture window's first frame (goal < 150 ms whatever the number of notes), each
// launch a fresh process: app_launch_probe starts as the application does, on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise, over a settings file of that many notes in
// private folders.
#include "notes_settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Fresh data, config and runtime folders per launch, so that no launch finds what the one
// before it left (a single-instance socket, a rewritten settings file).
void prepareHome(const QString &root, const QByteArray &settings) {
  QDir(root).removeRecursively();
  for (const char *sub : {"data/tuvo-notes", "config", "runtime", "home", "cache"}) QDir(root).mkpath(QString::fromLatin1(sub));
  QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile f(root + QStringLiteral("/data/tuvo-notes/tuvo-notes.json"));
  if (!f.open(QIODevice::WriteOnly) || f.write(settings) != settings.size()) qFatal("cannot write the settings file");
}

// Starts the probe once per iteration and times it to its "painted".
void launchUntilPainted(benchmark::State &state, const QStringList &arguments) {
  const QString probe = QCoreApplication::applicationDirPath() + QStringLiteral("/app_launch_probe");
  if (!QFile::exists(probe)) {
    state.SkipWithError("app_launch_probe is not built");
    return;
  }
  QTemporaryDir dir;
  const QString root = dir.filePath(QStringLiteral("home"));
  const QByteArray settings = settingsFileWithNotes(int(state.range(0)));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char *name : {"TUVO_TEST_MODE", "FLATPAK_ID", "APPIMAGE", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
  for (auto _ : state) {
    prepareHome(root, settings);
    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    app.start(probe, arguments);
    bool painted = false;
    while (!painted && timer.elapsed() < 20000 && app.waitForReadyRead(20000)) {
      painted = app.readAllStandardOutput().contains("painted");
    }
    const qint64 ns = timer.nsecsElapsed();
    app.kill();
    app.waitForFinished(5000);
    if (!painted) {
      state.SkipWithError("the probe painted no frame");
      return;
    }
    state.SetIterationTime(double(ns) / 1e9);
  }
  state.counters["notes"] = double(state.range(0));
}

void BM_LaunchToFirstFrame(benchmark::State &state) { launchUntilPainted(state, {}); }

void BM_LaunchToQuickCapture(benchmark::State &state) { launchUntilPainted(state, {QStringLiteral("--quick-capture")}); }

BENCHMARK(BM_LaunchToQuickCapture)->Arg(50)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_LaunchToFirstFrame)->Arg(0)->Arg(5000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
