#pragma once

#include "core/observable.h"
#include "core/time/instant.h"
#include "voice/models/local_model.h"

#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class QNetworkAccessManager;

namespace tuvo {

class ConnectivityMonitor;
class Scheduler;

struct ModelDownloadOptions {
  std::chrono::milliseconds headTimeout{60000};  // for the answer's head
  std::chrono::milliseconds gapTimeout{60000};   // between two chunks of the body
  std::chrono::microseconds progressInterval{200000};
};

// Downloads, verifies and installs on-device models under "<support>/speech-models/<id>".
// Statuses live in memory; refreshQuietly rebuilds them from the disk. Runs on the thread
// that made it; only the digests are computed on workers.
class ModelDownloadManager : public Observable {
  Q_OBJECT

public:
  ModelDownloadManager(QList<LocalModel> catalogue, QString supportFolder, ConnectivityMonitor *monitor,
                       Scheduler &scheduler, ModelDownloadOptions options = {}, QObject *parent = nullptr);
  ~ModelDownloadManager() override;

  [[nodiscard]] const QList<LocalModel> &catalogue() const { return m_catalogue; }
  [[nodiscard]] ModelStatus status(const LocalModel &model) const;
  // Joins a running download; never fails: the outcome is in the status.
  QFuture<void> download(const LocalModel &model);
  // Downloads now on Wi-Fi or Ethernet, else waits for such a network.
  void downloadWhenAllowed(const LocalModel &model);
  void cancel(const LocalModel &model);
  // Cancels, waits for a running download, then deletes the model's folder.
  QFuture<void> remove(const LocalModel &model);
  void refreshQuietly();
  [[nodiscard]] bool isInstalled(const LocalModel &model) const;
  void dispose();

  [[nodiscard]] QString rootFolder() const;
  [[nodiscard]] QString folderOf(const LocalModel &model) const;
  [[nodiscard]] QString fileOf(const LocalModel &model, const ModelFile &file) const;
  [[nodiscard]] bool isRunning(const LocalModel &model) const { return m_running.contains(model.id); }

private:
  class Failure;
  QCoro::Task<void> runDownload(LocalModel model, std::shared_ptr<QPromise<void>> done);
  void adoptInPlace(const LocalModel &model);
  QCoro::Task<void> runAdoption(LocalModel model, std::shared_ptr<QPromise<void>> done);
  QCoro::Task<bool> recordInstalled(const LocalModel &model, const QHash<QString, QString> &verified);
  [[nodiscard]] bool filesInPlace(const LocalModel &model) const;
  // Both give the digest of the fetched file; none when cancelled.
  QCoro::Task<QString> fetchWithFallback(LocalModel model, ModelFile file, int firstAddress, qint64 earlierBytes);
  QCoro::Task<QString> fetchOne(LocalModel model, ModelFile file, QString url, qint64 earlierBytes);
  QCoro::Task<void> waitThenDownload(LocalModel model);
  QCoro::Task<void> removeModel(LocalModel model, std::shared_ptr<QPromise<void>> done);
  [[nodiscard]] qint64 bytesPresent(const LocalModel &model) const;
  void setStatus(const LocalModel &model, ModelStatus status);
  void reportProgress(const LocalModel &model, qint64 received);
  void endWait(const QString &id);
  [[nodiscard]] bool isCancelled(const QString &id) const { return m_cancelled.contains(id); }

  QList<LocalModel> m_catalogue;
  QString m_supportFolder;
  ConnectivityMonitor *m_monitor;
  Scheduler &m_scheduler;
  ModelDownloadOptions m_options;
  QHash<QString, ModelStatus> m_statuses;
  QHash<QString, QFuture<void>> m_running;
  QSet<QString> m_cancelled;
  QHash<QString, QMetaObject::Connection> m_wifiWaits;
  Instant m_lastNotified;
  bool m_disposed = false;
  QNetworkAccessManager *m_http;
};

}  // namespace tuvo
