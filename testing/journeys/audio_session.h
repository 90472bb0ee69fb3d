#pragma once

#include <QString>
#include <QTemporaryDir>

class QProcess;

namespace tuvo::journeys {

class Journey;

// A journey's own sound server: PulseAudio with a null sink, and a microphone that says a
// sentence spoken by espeak-ng, over and over at the pace of real time. The app started after
// `start` reaches this server and no other.
class AudioSession {
public:
  explicit AudioSession(Journey &journey) : m_journey(journey) {}
  ~AudioSession();
  AudioSession(const AudioSession &) = delete;
  AudioSession &operator=(const AudioSession &) = delete;

  // False, with a failure added, when a part did not come up.
  bool start(const QString &spoken);
  // Streams recording from a source, and streams playing to a sink, right now.
  [[nodiscard]] int recordingStreams() const { return count(QStringLiteral("source-outputs")); }
  [[nodiscard]] int playingStreams() const { return count(QStringLiteral("sink-inputs")); }

private:
  [[nodiscard]] int count(const QString &what) const;
  bool tool(const QString &program, const QStringList &arguments, QByteArray *out = nullptr) const;

  Journey &m_journey;
  QTemporaryDir m_dir;
  QString m_server;
  QProcess *m_daemon = nullptr;
  QProcess *m_feeder = nullptr;
};

}  // namespace tuvo::journeys
