#pragma once

// One tuvo-device process for tests (the including program defines TUVO_DEVICE_PROGRAM).
#include "core/json/json.h"
#include "testing/run_events_until.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tuvo::testing {

// One device process; each command waits for its one answer line while the event loop (and
// with it the stand-in) keeps running.
class DeviceProcess {
public:
  explicit DeviceProcess(QStringList arguments) {
    m_process.setProgram(QStringLiteral(TUVO_DEVICE_PROGRAM));
    m_process.setArguments(arguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // device logs show with the test's
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
      m_buffer += m_process.readAllStandardOutput();
      qsizetype at;
      while ((at = m_buffer.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_buffer.left(at)));
        m_buffer.remove(0, at + 1);
      }
    });
    m_process.start();
    m_ready = next(20000) == u"ready";
  }
  ~DeviceProcess() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
  }
  [[nodiscard]] bool ready() const { return m_ready; }

  QString command(const QString &line, int timeoutMs = 15000) {
    send(line);
    return next(timeoutMs);
  }
  void send(const QString &line) { m_process.write((line + u'\n').toUtf8()); }
  QString next(int timeoutMs = 15000) {
    runEventsUntil([this] { return !m_lines.isEmpty() || m_process.state() == QProcess::NotRunning; }, timeoutMs);
    if (m_lines.isEmpty()) QCoreApplication::processEvents();
    return m_lines.isEmpty() ? QString() : m_lines.takeFirst();
  }
  json::Object dump() {
    const QString text = command(QStringLiteral("dump"));
    try {
      return json::parse(text).toObject();
    } catch (const std::exception &) {
      return {};
    }
  }
  void quit() {
    if (command(QStringLiteral("quit")) == u"bye") m_process.waitForFinished(5000);
  }
  // SIGKILL: nothing is flushed.
  void kill() {
    m_process.kill();
    m_process.waitForFinished(5000);
  }

private:
  QProcess m_process;
  QByteArray m_buffer;
  QStringList m_lines;
  bool m_ready = false;
};

}  // namespace tuvo::testing
