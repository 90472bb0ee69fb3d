#pragma once

#include "attachments/voice_records.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

namespace tuvo {

enum class TranscriberReadiness { ready, preparing, needsSystemFeature, needsDownload, needsAccount, unsupported };

[[nodiscard]] QString transcriberReadinessName(TranscriberReadiness readiness);
// For choosing the best of several answers: ready 4, needsSystemFeature 3, needsDownload 2,
// preparing 1, needsAccount and unsupported 0.
[[nodiscard]] int readinessRank(TranscriberReadiness readiness);

// An engine that cannot run; the message is shown to the person.
class TranscriberUnavailable : public std::exception {
public:
  TranscriberUnavailable(TranscriberReadiness readiness, QString message)
      : m_readiness(readiness), m_message(std::move(message)), m_what(m_message.toStdString()) {}
  [[nodiscard]] TranscriberReadiness readiness() const { return m_readiness; }
  [[nodiscard]] const QString &message() const { return m_message; }
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  TranscriberReadiness m_readiness;
  QString m_message;
  std::string m_what;
};

struct TranscriptionResult {
  QString engine;
  QString language;
  QList<TranscriptSegment> segments;
  std::optional<QString> jobId;  // only the cloud sets it
  friend bool operator==(const TranscriptionResult &, const TranscriptionResult &) = default;
};

// A recognised word; times in milliseconds from the start of the recording, the end being
// the time of its last token.
struct TranscriptWord {
  QString text;
  qint64 startMs = 0;
  qint64 endMs = 0;
  friend bool operator==(const TranscriptWord &, const TranscriptWord &) = default;
};

class Transcriber {
public:
  virtual ~Transcriber() = default;
  virtual QCoro::Task<TranscriberReadiness> readiness() = 0;
  // `file` is the recording; only the cloud uses the request id. Throws
  // TranscriberUnavailable or the engine's own failure.
  virtual QCoro::Task<TranscriptionResult> transcribe(QString file, std::optional<QString> language,
                                                      QString requestId) = 0;
};

}  // namespace tuvo
