// Writes the store in a tight loop until killed; the atomicity test kills it at random
// moments and checks what is left on disk. Each object carries a counter and a payload
// derived from it, so a torn or mixed file is recognised.
#include "store/json_file_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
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
