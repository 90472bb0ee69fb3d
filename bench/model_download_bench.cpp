// Download and verification of one 512 MB model file from the loopback mirror (served from
// a thread of its own, as a real mirror would be): throughput of the whole install (goal
// at least 200 MB/s) and the longest stall of the interface thread meanwhile, measured by
// a 1 ms timer (goal at most 16 ms).
#include <benchmark/benchmark.h>

#include "core/time/scheduler.h"
#include "voice/models/model_download_manager.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "testing/stand_in/model_mirror_stand_in.h"

namespace {

using namespace tuvo;

// Serves pseudo-random bytes from a second thread and times their install by the download manager,
// each time into a fresh temporary directory. The digest is taken from the same bytes beforehand
// and goes into the model's description along with the size. The main thread turns its event loop
// while it waits, and a timer there records the widest gap between two ticks.
constexpr qsizetype kModelBytes = qsizetype(512) * 1024 * 1024;

void BM_DownloadAndVerify512MB(benchmark::State &state) {
  QByteArray bytes(kModelBytes, Qt::Uninitialized);
  // The count is in 32-bit words: 536,870,912 bytes give 134,217,728 values with no tail left
  // unfilled, and the fixed seed repeats the same bytes in every run.
  QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());

  QThread serverThread;
  serverThread.start();
  QObject serverContext;
  serverContext.moveToThread(&serverThread);
  standin::ModelMirrorStandIn *mirror = nullptr;
  // Blocking until the lambda has run on the server thread keeps the captured locals valid and
  // sets mirror before its address is asked for below.
  QMetaObject::invokeMethod(
      &serverContext,
      [&] {
        mirror = new standin::ModelMirrorStandIn();
        mirror->listen();
        mirror->serve(QStringLiteral("m1/big.bin"), bytes);
      },
      Qt::BlockingQueuedConnection);
  bytes = QByteArray();

  LocalModel model;
  model.id = QStringLiteral("bench-model");
  model.files = {{QStringLiteral("big.bin"), {mirror->urlOf(QStringLiteral("m1/big.bin"))}, kModelBytes, digest}};

  for (auto _ : state) {
    QTemporaryDir dir;
    ModelDownloadManager manager({model}, dir.path(), nullptr, QtScheduler::instance());
    qint64 longestStall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestStall = std::max(longestStall, sinceTick.elapsed());
      sinceTick.restart();
    });
    QElapsedTimer wall;
    wall.start();
    sinceTick.start();
    ticker.start();
    const QFuture<void> done = manager.download(model);
    while (!done.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    // A future also counts as finished after a failure, so the state decides whether the time is
    // reported.
    if (manager.status(model).state != LocalModelStatus::ready) {
      state.SkipWithError(manager.status(model).message.toStdString().c_str());
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["MB_per_s"] = double(kModelBytes) / 1e6 / seconds;
    state.counters["longest_stall_ms"] = double(longestStall);
  }
  // The mirror is deleted on the thread that made it, and before quit(): a blocking call to a
  // stopped event loop would never return.
  QMetaObject::invokeMethod(&serverContext, [&] { delete mirror; }, Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
}
BENCHMARK(BM_DownloadAndVerify512MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
