/*
 * Turns termination signals and the session manager's commit request into Qt signals. The signal
 * handler only writes a byte to a process-wide pipe; a QSocketNotifier on the read end carries it
 * into the event loop, where onSignal asks for a save and then for the shutdown. A commit request
 * asks for the save alone.
 */
#include "platform/system_shutdown.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tuvo {
namespace {

int g_shutdownPipe[2] = {-1, -1};
constexpr int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onShutdownSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here; a full pipe already holds a wake-up.
  [[maybe_unused]] const ssize_t n = ::write(g_shutdownPipe[1], &byte, 1);
}

}  // namespace

LinuxSystemShutdown::LinuxSystemShutdown(std::function<void(int)> end, QObject *parent)
    : SystemShutdownChannel(parent), m_end(std::move(end)) {
  // The pipe is made once and reused by later objects. Non-blocking mode keeps the handler from
  // stalling on a full pipe and lets the draining loop end.
  if (g_shutdownPipe[0] < 0 && ::pipe2(g_shutdownPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    logFailure(QStringLiteral("could not watch for the end of the session"));
    g_shutdownPipe[0] = g_shutdownPipe[1] = -1;
    return;
  }
  auto *notifier = new QSocketNotifier(g_shutdownPipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &LinuxSystemShutdown::onSignal);
  struct sigaction action {};
  action.sa_handler = onShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kShutdownSignals) ::sigaction(sig, &action, nullptr);
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { emit saveRequested(); });
  }
}

LinuxSystemShutdown::~LinuxSystemShutdown() {
  // With the default action back, these signals end the process again instead of filling a pipe
  // that no notifier watches.
  for (int sig : kShutdownSignals) ::signal(sig, SIG_DFL);
}

void LinuxSystemShutdown::quit(int status) {
  if (m_end) {
    m_end(status);
  } else {
    QCoreApplication::exit(status);
  }
}

void LinuxSystemShutdown::onSignal() {
  char buffer[64];
  // Emptying the pipe merges signals: three bytes waiting give one save and one shutdown request.
  while (::read(g_shutdownPipe[0], buffer, sizeof buffer) > 0) {
  }
  emit saveRequested();
  emit shutdownRequested();
}

}  // namespace tuvo
