#pragma once

#include "core/json/json_value.h"
#include "core/observable.h"
#include "core/time/scheduler.h"
#include "voice/transcription/speech_failure.h"
#include "voice/voice_note_texts.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class Attachment;
class JsonFileStore;
class NoteStore;
class SpeechServiceClient;
class Summariser;
class Transcriber;
class TranscriptionEnginePolicy;
class VoiceSettings;

enum class TranscriptionStage { transcribe, summarize };

struct TranscriptionJob {
  QString noteId;
  QString hash;
  QString requestId;
  std::optional<QString> jobId;
  std::optional<QString> lang;
  TranscriptionStage stage = TranscriptionStage::transcribe;
  qint64 attempts = 0;
  qint64 nextAttemptAt = 0;  // ms since the epoch; 0: at once
  std::optional<QString> lastError;
  std::optional<QString> title;

  [[nodiscard]] static std::optional<TranscriptionJob> fromJson(const json::Value &value);
  [[nodiscard]] json::Object toJson() const;
  friend bool operator==(const TranscriptionJob &, const TranscriptionJob &) = default;
};

struct TranscriptionQueueServices {
  JsonFileStore *file = nullptr;  // "attachments-queue.json"
  NoteStore *notes = nullptr;
  VoiceSettings *settings = nullptr;
  TranscriptionEnginePolicy *policy = nullptr;  // may be absent
  Scheduler *scheduler = nullptr;               // the Qt scheduler when null
  // The stored file of a recording by its hash; none when it is not on this device.
  std::function<QCoro::Task<std::optional<QString>>(QString hash)> recordingFile;
  // Each may give nothing at the moment it is asked.
  std::function<std::shared_ptr<SpeechServiceClient>()> session;
  std::function<Transcriber *()> transcription;
  std::function<Summariser *()> summaries;
  // Starts the translation of a new transcript (note id, hash, language code); not awaited.
  std::function<void(const QString &, const QString &, const QString &)> translateNewTranscript;
  SpeechFailureReader failures;
};

// Turns recordings into transcripts and summaries in the background, one stage of one job
// at a time, retrying failures on a growing delay. The jobs live under "transcriptions.v1"
// of their own file, written at every change, so work cut short by a quit, a lost
// connection or a sign-out goes on at the next start. Nothing is read or written before
// the file has loaded: operations that come earlier wait for the load.
class TranscriptionQueue : public Observable {
  Q_OBJECT
public:
  static constexpr char16_t kKey[] = u"transcriptions.v1";
  static constexpr int kMaxAttempts = 5;

  explicit TranscriptionQueue(TranscriptionQueueServices services, QObject *parent = nullptr);
  ~TranscriptionQueue() override;

  // Waits for the file, then reads the list (once).
  QCoro::Task<void> load();
  [[nodiscard]] bool isLoaded() const { return m_loaded; }
  [[nodiscard]] QList<TranscriptionJob> jobs() const { return m_jobs; }
  QCoro::Task<void> enqueue(QString noteId, QString hash, bool force = false);
  QCoro::Task<void> requestSummary(QString noteId, QString hash);
  QCoro::Task<void> retry(QString noteId, QString hash);
  QCoro::Task<void> retryAll();
  QCoro::Task<void> remove(QString noteId, QString hash);
  // Runs the due jobs; a call during a run returns at once.
  QCoro::Task<void> pump();

  [[nodiscard]] VoiceChipState chipState(const Attachment &voice) const;
  [[nodiscard]] std::optional<QString> errorTextFor(const Attachment &voice) const;
  [[nodiscard]] bool needsConsent() const { return m_needsConsent; }
  void clearNeedsConsent() { m_needsConsent = false; }
  [[nodiscard]] bool isPumping() const { return m_pumping; }
  [[nodiscard]] bool runsOnDevice(const TranscriptionJob &job) const;
  // When the retry timer fires next, in ms since the epoch; none when it is not set.
  [[nodiscard]] std::optional<qint64> retryAt() const { return m_retryAt; }
  void dispose();

  [[nodiscard]] static qint64 retryDelayMs(qint64 attempts);

private:
  QCoro::Task<void> runPass(qint64 now, bool &again);
  QCoro::Task<void> runJob(TranscriptionJob job, qint64 now);
  QCoro::Task<void> transcribe(TranscriptionJob job, qint64 now);
  QCoro::Task<void> summarise(TranscriptionJob job, qint64 now);
  void afterTranscript(const TranscriptionJob &job, bool hasSummary);
  void recordFailure(const TranscriptionJob &job, const std::exception_ptr &error, qint64 now);
  [[nodiscard]] qsizetype indexOf(const QString &noteId, const QString &hash) const;
  [[nodiscard]] std::optional<TranscriptionJob> find(const QString &noteId, const QString &hash) const;
  void replace(const TranscriptionJob &job);
  void removeNow(const QString &noteId, const QString &hash);
  void put(const TranscriptionJob &job);
  void write();
  void armRetryTimer();
  [[nodiscard]] qint64 nowMs() const;
  [[nodiscard]] bool summaryEngineIsDevice() const;
  [[nodiscard]] bool transcriptEngineIsDevice() const;

  TranscriptionQueueServices m_services;
  Scheduler *m_scheduler;
  QList<TranscriptionJob> m_jobs;
  bool m_loaded = false;
  bool m_pumping = false;
  bool m_needsConsent = false;
  bool m_disposed = false;
  QSet<QString> m_running;
  std::weak_ptr<SpeechServiceClient> m_lastSession;
  bool m_sawSession = false;
  TimerHandle m_retryTimer;
  std::optional<qint64> m_retryAt;
};

}  // namespace tuvo
