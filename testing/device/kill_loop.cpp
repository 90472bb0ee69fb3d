// tuvo-kill-loop: the kill-during-push rounds of the durability test, many times, for a
// figure. Half of the kills run with A's disk writes slowed, the other half without.
//
//   tuvo-kill-loop [--kills N] [--seconds S] [--slow-ms MS]
//
// Prints one line per round and, at the end, how many rounds ended byte-identical.
#include "testing/device/kill_rounds.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  const QCommandLineOption kills(u"kills"_qs, u"rounds, each one SIGKILL"_qs, u"n"_qs, u"300"_qs);
  const QCommandLineOption seconds(u"seconds"_qs, u"stop starting rounds after this long"_qs, u"s"_qs, u"1500"_qs);
  const QCommandLineOption slow(u"slow-ms"_qs, u"delay of each disk write in the slow half"_qs, u"ms"_qs, u"400"_qs);
  parser.addOptions({kills, seconds, slow});
  parser.process(app);
  const int total = std::max(2, parser.value(kills).toInt());
  const qint64 limitMs = std::max(1LL, parser.value(seconds).toLongLong()) * 1000;
  const int slowMs = std::max(1, parser.value(slow).toInt());

  tuvo::testing::KillRounds rounds;
  QString why;
  if (!rounds.open(&why)) {
    std::fprintf(stderr, "tuvo-kill-loop: %s\n", qPrintable(why));
    return 2;
  }
  QElapsedTimer timer;
  timer.start();
  int done[2] = {0, 0};
  int identical[2] = {0, 0};
  for (int i = 0; i < total && timer.elapsed() < limitMs; ++i) {
    const bool slowHalf = i < total / 2;
    const int killAfterMs = 100 + int(QRandomGenerator::global()->bounded(151));
    const tuvo::testing::KillRoundOutcome outcome = rounds.run({killAfterMs, slowHalf ? slowMs : 0});
    ++done[slowHalf];
    if (outcome.identical) ++identical[slowHalf];
    std::printf("round %d: %s disk, killed after %d ms: %s\n", i + 1, slowHalf ? "slow" : "normal", killAfterMs,
                outcome.identical ? "identical" : "DIFFERENT");
    if (!outcome.identical) std::printf("%s\n", qPrintable(outcome.why));
    std::fflush(stdout);
  }
  rounds.close();
  std::printf("kills %d, byte-identical %d (slow disk %d of %d, normal disk %d of %d), %lld s\n", done[0] + done[1],
              identical[0] + identical[1], identical[1], done[1], identical[0], done[0], timer.elapsed() / 1000);
  return identical[0] + identical[1] == done[0] + done[1] ? 0 : 1;
}
