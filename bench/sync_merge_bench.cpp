// Two whole-application devices of one account on a loopback stand-in: each types 5,000 keys
// into one note while offline, then both reconnect. Timed: from the network's return until
// both show the same text (goal <= 2 s); counted: the bytes the two devices sent meanwhile, and
// the part of the time after both sockets were up again.
#include "app/app_root.h"
#include "app/views/testdata/app_devices.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

void BM_OfflineEditsMerge(benchmark::State &state) {
  const int keys = static_cast<int>(state.range(0));
  // 1: the windows come back to the front with the network (a lid opened), which reconnects at
  // once; 0: only the network returns, as the devices' network information tells sync.
  const bool resumeWindows = state.range(1) != 0;
  tuvo::ScopedAppDataHome home;
  tuvo::standin::StandInServer server;
  if (!server.listen()) {
    state.SkipWithError("the stand-in did not start");
    return;
  }
  server.service().limits().codeResendAfter = std::chrono::seconds(0);
  const QString email = u"ann@example.org"_s;
  tuvo::testing::AppDevice first(server);
  tuvo::testing::AppDevice second(server);
  first.start();
  first.signIn(server, email, true);
  second.start();
  second.signIn(server, email, false);
  if (!first.engine() || !second.engine()) {
    state.SkipWithError("the devices did not sign in");
    return;
  }
  const auto same = [&](const QString &id) {
    const QString a = first.body(id);
    return !a.isEmpty() && a == second.body(id);
  };
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString id = first.notes().createNote(u"Merge %1\nfirst line\nsecond line\n"_s.arg(round++))->id;
    tuvo::waitUntil([&] { return same(id); });
    tuvo::NoteEditor *one = first.open(id);
    tuvo::NoteEditor *two = second.open(id);
    first.setOnline(false);
    second.setOnline(false);
    if (resumeWindows) {
      first.app->root()->onLifecycleChange(tuvo::LifecycleState::paused);
      second.app->root()->onLifecycleChange(tuvo::LifecycleState::paused);
    }
    tuvo::testing::pressKey(*one, Qt::Key_Home, Qt::ControlModifier);
    tuvo::testing::pressKey(*one, Qt::Key_Down);
    tuvo::testing::pressKey(*one, Qt::Key_End);
    tuvo::testing::pressKey(*two, Qt::Key_End, Qt::ControlModifier);
    for (int k = 0; k < keys; ++k) {
      QTest::keyClicks(&one->textField(), QString(QChar(u'a' + k % 26)));
      QTest::keyClicks(&two->textField(), QString(QChar(u'A' + k % 26)));
      if (k % 50 == 0) QCoreApplication::processEvents();
    }
    tuvo::spinEvents(300);
    const qint64 sentBefore = first.link.bytesSent() + second.link.bytesSent();
    state.ResumeTiming();
    first.setOnline(true);
    second.setOnline(true);
    if (resumeWindows) {
      first.app->root()->onLifecycleChange(tuvo::LifecycleState::resumed);
      second.app->root()->onLifecycleChange(tuvo::LifecycleState::resumed);
    }
    QElapsedTimer limit;
    limit.start();
    qint64 connectedAt = -1;  // both sockets up again
    while (!same(id) && limit.elapsed() < 120000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
      if (connectedAt < 0 && first.engine()->socketConnected() && second.engine()->socketConnected())
        connectedAt = limit.elapsed();
    }
    const qint64 agreedAt = limit.elapsed();
    state.PauseTiming();
    if (connectedAt >= 0) state.counters["merge_after_connect_ms"] = benchmark::Counter(double(agreedAt - connectedAt));
    if (!same(id)) state.SkipWithError("the devices did not agree within a minute");
    state.counters["bytes_sent"] =
        benchmark::Counter(double(first.link.bytesSent() + second.link.bytesSent() - sentBefore));
    state.counters["merged_units"] = benchmark::Counter(double(first.body(id).size()));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OfflineEditsMerge)->Args({5000, 1})->Args({5000, 0})->ArgNames({"keys", "resume"})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
