#pragma once

#include "core/observable.h"
#include "voice/models/local_model.h"
#include "voice/noise/noise_types.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class CleanCopyFolder;
class ModelDownloadManager;
class NoiseCleaner;
class NoiseRemovalRun;
class VoiceSettings;

// Makes and tracks clean copies of voice recordings, one ticket per recording being
// cleaned; downloads the noise model on demand; remembers per recording whether noise
// removal is off and whether a cleaning is unfinished. Runs on one thread.
class NoiseRemovalService : public Observable {
  Q_OBJECT

public:
  // The recording's local file, fetched when missing; none when it cannot be had.
  using RecordingLookup = std::function<QCoro::Task<std::optional<QString>>(QString hash)>;
  using OnCleaned = std::function<void(const QString &hash)>;

  NoiseRemovalService(std::unique_ptr<ModelDownloadManager> models, LocalModel noiseModel, VoiceSettings &settings,
                      CleanCopyFolder &folder, std::shared_ptr<NoiseCleaner> cleaner, RecordingLookup recordingFile,
                      OnCleaned onCleaned, QObject *parent = nullptr);
  ~NoiseRemovalService() override;

  QCoro::Task<std::optional<NoiseProblem>> clean(QString hash);
  void stop(const QString &hash);
  [[nodiscard]] NoiseStatus status(const QString &hash);
  void onNewRecording(const QString &hash);
  void resumePending();
  std::optional<QString> findCleanCopy(const QString &hash);
  std::optional<QString> cleanCopyFor(const QString &hash);
  [[nodiscard]] bool hasNoKnownCleanCopy(const QString &hash) const { return !m_knownClean.value(hash, false); }
  // Turns the clean copy off for this recording and has the player reopen the original.
  void playOriginal(const QString &hash);
  void dispose();

  [[nodiscard]] ModelDownloadManager &models() const { return *m_models; }
  [[nodiscard]] const LocalModel &noiseModel() const { return m_noiseModel; }
  [[nodiscard]] bool isCleaning(const QString &hash) const { return m_tickets.contains(hash); }

private:
  struct Ticket;
  QCoro::Task<std::optional<NoiseProblem>> run(QString hash, std::shared_ptr<Ticket> ticket);
  QCoro::Task<std::optional<QString>> ensureNoiseModel(std::shared_ptr<Ticket> ticket);
  void updateTicket(Ticket &ticket, NoiseStage stage, double value);
  void setTicketStatus(Ticket &ticket, NoiseStatus status);
  void notify();

  std::unique_ptr<ModelDownloadManager> m_models;
  LocalModel m_noiseModel;
  VoiceSettings &m_settings;
  CleanCopyFolder &m_folder;
  std::shared_ptr<NoiseCleaner> m_cleaner;
  RecordingLookup m_recordingFile;
  OnCleaned m_onCleaned;
  bool m_disposed = false;
  QHash<QString, bool> m_knownClean;
  QSet<QString> m_lookups;
  QHash<QString, std::shared_ptr<Ticket>> m_tickets;
};

}  // namespace tuvo
