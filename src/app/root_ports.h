#pragma once

#include "core/time/instant.h"

#include <QByteArray>
#include <QFuture>
#include <QSet>
#include <QString>

#include <optional>

namespace tuvo {

namespace sync {
class TransferProgress;
}  // namespace sync

// The services of other subsystems as the root drives them. Each is optional: a null
// pointer in RootServices means the service does not exist (signed out, not available on
// this machine, or not part of this build), and the root then skips what it would do.

// The account's sync engine for note documents.
class RootSyncEngine {
public:
  virtual ~RootSyncEngine() = default;
  virtual void wake() = 0;
  // Ends when one sync pass has finished, successful or not.
  virtual QFuture<void> start() = 0;
  virtual void stop() = 0;
  virtual QFuture<void> flushPending() = 0;
  // The end of the last pass that succeeded; none before the first.
  [[nodiscard]] virtual std::optional<Instant> lastSuccessfulSync() const = 0;
};

// The account's attachment transfer: bytes from its memory cache or a download.
class RootAttachmentTransfer {
public:
  virtual ~RootAttachmentTransfer() = default;
  // None when the bytes could not be had.
  virtual QFuture<std::optional<QByteArray>> cachedBytes(const QString &hash) = 0;
  // The upload progress of a blob; null when this transfer reports none.
  [[nodiscard]] virtual sync::TransferProgress *uploadProgress(const QString &) { return nullptr; }
};

// The account session: what exists only while a person is signed in.
class RootSession {
public:
  virtual ~RootSession() = default;
  [[nodiscard]] virtual RootSyncEngine *syncEngine() = 0;
  // Sharing: sends the removals it held back while the window was shown.
  virtual void flushHeldRemovals() = 0;
  [[nodiscard]] virtual RootAttachmentTransfer *attachmentTransfer() = 0;
  // Starts restoring the signed-in account (not awaited).
  virtual void restore() = 0;
};

// The voice recorder.
class RootRecorder {
public:
  virtual ~RootRecorder() = default;
  // Ends when a running recording has been finished and delivered.
  virtual QFuture<void> finishPending() = 0;
  virtual void recoverUnfinished() = 0;
  virtual void dispose() = 0;
};

// The voice and AI services the root starts, stops and disposes.
class RootVoiceServices {
public:
  virtual ~RootVoiceServices() = default;
  // The file store of the transcription queue, then the queue's load and pump.
  virtual void loadAndPumpQueue() = 0;
  virtual void sweepStrayRecordings() = 0;
  virtual void unloadSummaryModel() = 0;
  virtual void resumePendingNoiseRemovals() = 0;
  virtual void dispose() = 0;
};

// Files kept for notes that no note may use any more: the attachment blobs and the
// noise-free copies. Each sweep keeps the files named in `keep` and gives the number removed.
class RootFileSweeper {
public:
  virtual ~RootFileSweeper() = default;
  virtual QFuture<int> sweepBlobs(const QSet<QString> &keep) = 0;
  virtual QFuture<int> sweepCleanCopies(const QSet<QString> &keep) = 0;
};

// The toast that is showing, hidden when the window goes to the background.
class RootToasts {
public:
  virtual ~RootToasts() = default;
  virtual void hideToastIfShown() = 0;
};

// Periodic fetches of small caches; their timers are the root's.
class RootRefreshers {
public:
  virtual ~RootRefreshers() = default;
  virtual void refreshRatesIfDue() = 0;
  virtual void startUpdateCheck() = 0;
};

struct RootServices {
  RootSession *session = nullptr;
  RootRecorder *recorder = nullptr;
  RootVoiceServices *voice = nullptr;
  RootFileSweeper *files = nullptr;
  RootToasts *toasts = nullptr;
  RootRefreshers *refreshers = nullptr;
};

}  // namespace tuvo
