#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <utility>

namespace tuvo::testing {

struct ChildRun {
  int exitCode = -1;        // -1 when it did not end by itself
  bool overMemory = false;  // killed once its resident size passed the bound
  bool timedOut = false;
  qint64 peakBytes = 0;     // its peak resident size as the kernel counted it
  QByteArray output;        // what it wrote to standard output
};

// Runs this test program again with only the tests `filter` selects and `env` added to its
// environment. It is killed past `limit`, or as soon as it holds more than `memoryBound`
// bytes, so a runaway child never takes the machine's memory.
[[nodiscard]] ChildRun runThisProgram(const QString &filter, const QList<std::pair<QByteArray, QByteArray>> &env,
                                      std::chrono::milliseconds limit, qint64 memoryBound);

}  // namespace tuvo::testing
