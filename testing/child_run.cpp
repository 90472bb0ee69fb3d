/*
 * Runs the test program again as a child with a chosen test filter, collects its standard output
 * and kills it when it exceeds a time or memory limit. One polling loop reads the pipe, checks for
 * the child's end and then the limits.
 */
#include "testing/child_run.h"

#include <QElapsedTimer>
#include <QFile>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tuvo::testing {

namespace {

// The line's number is in units of 1024 bytes: "VmRSS: 2048 kB" gives 2097152. Without such a line
// the result is 0.
qint64 residentBytes(pid_t pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  }
  return 0;
}

}  // namespace

ChildRun runThisProgram(const QString &filter, const QList<std::pair<QByteArray, QByteArray>> &env,
                        std::chrono::milliseconds limit, qint64 memoryBound) {
  ChildRun run;
  int out[2];
  // Exec closes both pipe ends in the child, but the copy dup2 makes on standard output stays
  // open.
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  const QByteArray filterArgument = "--gtest_filter=" + filter.toUtf8();
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here to exec.
    dup2(out[1], STDOUT_FILENO);
    for (const auto &[name, value] : env) setenv(name.constData(), value.constData(), 1);
    char *const argv[] = {const_cast<char *>("child"), const_cast<char *>(filterArgument.constData()), nullptr};
    execv("/proc/self/exe", argv);
    _exit(127);
  }
  close(out[1]);
  if (child < 0) {
    close(out[0]);
    return run;
  }
  // An empty pipe must not block the loop, or the limits would go unchecked.
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  QElapsedTimer clock;
  clock.start();
  int status = 0;
  rusage usage{};
  for (;;) {
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
    const pid_t done = wait4(child, &status, WNOHANG, &usage);
    if (done == child) break;
    if (residentBytes(child) > memoryBound) {
      run.overMemory = true;
      // The loop goes on after a kill, so that wait4 can still collect the child and its usage.
      kill(child, SIGKILL);
    } else if (clock.elapsed() > limit.count()) {
      run.timedOut = true;
      kill(child, SIGKILL);
    }
    usleep(5000);
  }
  char buffer[4096];
  // Picks up what the child wrote between the last read and its end.
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, n);
  close(out[0]);
  run.peakBytes = qint64(usage.ru_maxrss) * 1024;
  // A child ended by a signal leaves `exitCode` at its initial value; 127 can mean that exec
  // failed.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

}  // namespace tuvo::testing
