// Writes the store in a tight loop until killed; the atomicity test kills it at random
// moments and checks what is left on disk. Each object carries a counter and a payload
// derived from it, so a torn or mixed file is recognised. With "batch" it rewrites a set of
// files with the batch form of the atomic write instead.
#include "store/json_file_store.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// "batch": rewrites a batch of files in one go instead, each holding the round and its payload.
[[noreturn]] void writeBatches(const QString &folder) {
  constexpr int kFiles = 24;
  // Goes on from the latest round any file holds.
  qint64 first = 1;
  for (int i = 0; i < kFiles; ++i) {
    QFile file(folder + QStringLiteral("/f%1.txt").arg(i));
    if (file.open(QIODevice::ReadOnly)) first = std::max(first, file.readLine(32).split(' ').first().toLongLong() + 1);
  }
  for (qint64 round = first;; ++round) {
    std::vector<tuvo::AtomicFileWrite> files;
    for (int i = 0; i < kFiles; ++i) {
      const QByteArray payload = QByteArray::number(round).repeated(int(200 + (round + i) % 3000));
      files.push_back({folder + QStringLiteral("/f%1.txt").arg(i), QByteArray::number(round) + ' ' + payload});
    }
    (void)tuvo::writeFilesAtomically(files);
    // Told after the first whole round, so the kills land among rewrites however slowly a
    // loaded machine starts the process, and every file is there to be checked.
    if (round == first) {
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  if (argc > 2 && QByteArrayView(argv[2]) == "batch") writeBatches(QString::fromLocal8Bit(argv[1]));
  tuvo::JsonFileStore::Options options;
  options.folder = QString::fromLocal8Bit(argv[1]);
  tuvo::JsonFileStore store(QStringLiteral("tuvo-notes.json"), options);
  auto loading = store.load();
  while (!loading.isFinished()) QCoreApplication::processEvents();
  qint64 counter = store.getInt(u"counter").value_or(0);
  // Tells the test that start-up is over, so that its kills land among the writes.
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (;;) {
    ++counter;
    const QString payload = QString::number(counter).repeated(int(2000 + counter % 5000));
    store.put(QStringLiteral("payload"), payload);
    store.putNow(QStringLiteral("counter"), counter);
    auto written = store.flush();
    while (!written.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}
