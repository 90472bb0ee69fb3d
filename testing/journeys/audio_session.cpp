/*
 * Runs a private PulseAudio server for one journey and keeps its microphone fed with synthesized
 * speech. `start` works in stages, each needing the one before: the daemon, a wait until `pactl`
 * reaches it, the microphone, the spoken file, and an ffmpeg process that plays it into the
 * microphone's pipe. The journey's environment is pointed at the server last, so the app has to be
 * started afterwards.
 */
#include "testing/journeys/audio_session.h"

#include "testing/journeys/journey.h"

#include <QProcess>

#include <gtest/gtest.h>

#ifndef TUVO_PULSE_RIG
// Used when the build defines no path; a bare name like this depends on the working directory.
#define TUVO_PULSE_RIG "pulse_rig.sh"
#endif

namespace tuvo::journeys {

AudioSession::~AudioSession() {
  // The feeder first: the daemon holds the reading end of its pipe.
  m_journey.stopHelper(m_feeder);
  m_journey.stopHelper(m_daemon);
}

// True only for a normal exit with code 0. `out` is also filled when the program ends with an
// error code, but left alone when it does not start or runs past ten seconds.
bool AudioSession::tool(const QString &program, const QStringList &arguments, QByteArray *out) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Without this the tools would talk to the desktop's own sound server.
  env.insert(QStringLiteral("PULSE_SERVER"), m_server);
  p.setProcessEnvironment(env);
  p.start(program, arguments);
  if (!p.waitForStarted(5000)) return false;
  if (!p.waitForFinished(10000)) {
    p.kill();
    p.waitForFinished(2000);
    return false;
  }
  if (out) *out = p.readAllStandardOutput();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int AudioSession::count(const QString &what) const {
  QByteArray out;
  // -1 means the server could not be asked, which differs from 0 for no streams.
  if (!tool(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), what}, &out)) return -1;
  // One line per stream. Empty output is handled apart because splitting it still yields one empty
  // part, which would count as 1.
  return int(out.trimmed().isEmpty() ? 0 : out.trimmed().split('\n').size());
}

bool AudioSession::start(const QString &spoken) {
  if (!m_dir.isValid()) {
    ADD_FAILURE() << "no folder for the sound server";
    return false;
  }
  const QString rig = QStringLiteral(TUVO_PULSE_RIG);
  m_server = QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("run/native"));
  m_daemon = m_journey.startHelper(QStringLiteral("sh"), {rig, QStringLiteral("serve"), m_dir.path()}, false);
  const bool up = m_daemon && m_journey.waitUntil([&] {
    // A daemon that has exited is never taken as up, and `pactl` is not run for it.
    return m_daemon->state() != QProcess::NotRunning && tool(QStringLiteral("pactl"), {QStringLiteral("info")});
  }, 15000);
  if (!up) {
    ADD_FAILURE() << "the sound server did not come up";
    return false;
  }
  // Comes before the feeder, which writes to mic.fifo: without a pipe at that path, ffmpeg would
  // create an ordinary file there.
  if (!tool(QStringLiteral("sh"), {rig, QStringLiteral("mic"), m_dir.path()})) {
    ADD_FAILURE() << "the sound server took no microphone";
    return false;
  }
  const QString speech = m_dir.filePath(QStringLiteral("speech.wav"));
  if (!tool(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), speech, spoken})) {
    ADD_FAILURE() << "espeak-ng spoke nothing";
    return false;
  }
  // The microphone's format, at the pace of real time, round and round.
  m_feeder = m_journey.startHelper(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-re"),
                              QStringLiteral("-stream_loop"), QStringLiteral("-1"), QStringLiteral("-i"), speech,
                              QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-ar"),
                              QStringLiteral("16000"), QStringLiteral("-ac"), QStringLiteral("1"),
                              QStringLiteral("-y"), QStringLiteral("file:") + m_dir.filePath(QStringLiteral("mic.fifo"))},
                             false);
  if (!m_feeder) {
    ADD_FAILURE() << "nothing feeds the microphone";
    return false;
  }
  // Set only on success, so a failed start leaves the journey's environment as it was.
  m_journey.setEnvironment(QStringLiteral("PULSE_SERVER"), m_server);
  return true;
}

}  // namespace tuvo::journeys
