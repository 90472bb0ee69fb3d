#pragma once

// Attachment bytes between this device and the service's storage, sealed under each
// attachment's own key: uploads into slots kept until completed, downloads shared per hash
// and accepted only under the name their own content gives.
#include "core/observable.h"
#include "core/time/clock.h"
#include "model/note.h"
#include "sync/client/record_wire.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {
class AttachmentStore;
class NoteStore;
}  // namespace tuvo

namespace tuvo::sync {

class SyncApiClient;

// The upload progress of one blob, shown by the upload badges: a share from 0.0 to 1.0, or
// none while no upload runs or after one failed.
class TransferProgress : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  [[nodiscard]] std::optional<double> value() const { return m_value; }
  void set(std::optional<double> value);

private:
  std::optional<double> m_value;
};

class AttachmentTransfer {
public:
  using Wait = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
  // (note, attachment): none for the attachment when a slot was granted; the attachment
  // when the service refused for want of storage.
  using StorageFull = std::function<void(const Note &, const std::optional<Attachment> &)>;

  static constexpr std::array<std::chrono::milliseconds, 3> kRetryDelays{
      std::chrono::milliseconds(300), std::chrono::milliseconds(1200), std::chrono::milliseconds(3000)};
  // A slot closer than this to its end is not trusted with an upload.
  static constexpr std::chrono::minutes kSlotMargin{2};

  struct Options {
    SyncApiClient *api = nullptr;
    AttachmentStore *store = nullptr;
    NoteStore *notes = nullptr;
    const Clock *clock = nullptr;  // the system clock when null
    Wait wait;                     // a real timer when empty
    StorageFull onStorageFull;
  };

  explicit AttachmentTransfer(Options options);
  ~AttachmentTransfer();

  // The download entry for views: one running download per hash, shared by every caller.
  [[nodiscard]] QCoro::Task<std::optional<QByteArray>> cachedBytes(QString hash);
  [[nodiscard]] QCoro::Task<std::optional<QByteArray>> fetchImage(QString hash);
  // The service's id of the uploaded blob; none when the bytes are not on this device. A second
  // call for the same blob and key while one runs joins it: one upload, the same result and
  // progress for both callers.
  [[nodiscard]] QCoro::Task<std::optional<QString>> upload(Note note, QString hash, QByteArray key,
                                                           std::function<void(double)> onProgress);
  [[nodiscard]] QCoro::Task<std::optional<QByteArray>> readLocal(QString hash);
  [[nodiscard]] TransferProgress &progressOf(const QString &hash);
  void setProgress(const QString &hash, std::optional<double> value);

  // The note with its not yet uploaded attachments uploaded, updatedAt untouched; the very
  // note when nothing was uploaded. The note store is not changed.
  [[nodiscard]] QCoro::Task<Note> uploadPending(Note note);
  // After a rejoin: the notes' attachments the server no longer holds lose their server ids
  // when this device has their bytes, so the next staging uploads them again. True when the
  // check finished (also when a refusal ended it), false when the server could not be reached.
  [[nodiscard]] QCoro::Task<bool> checkAttachments(QList<Note> notes);
  static constexpr qsizetype kIdsPerCheck = 100;

  [[nodiscard]] int keptSlots() const { return int(m_slots.size()); }
  [[nodiscard]] int runningUploads() const { return int(m_uploads.size()); }
  [[nodiscard]] std::optional<AttachmentSlot> keptSlot(const QString &hash, const QByteArray &key) const;

private:
  struct SharedUpload;
  struct SharedUploadEnd;
  QCoro::Task<std::optional<QString>> uploadOnce(Note note, QString hash, QByteArray key,
                                                 std::function<void(double)> onProgress);
  struct BlobRef {
    QString id;
    QByteArray key;
    QString ending;  // the file-name ending the attachment's kind asks for
    std::optional<qint64> plainSize;
  };
  [[nodiscard]] std::optional<BlobRef> findBlob(const QString &hash) const;
  QCoro::Task<std::optional<QByteArray>> readForSealing(QString hash);
  QCoro::Task<std::optional<QByteArray>> fetchSealed(QString id, std::optional<qint64> plainSize);
  QCoro::Task<void> wait(std::chrono::milliseconds delay);
  void release(const QString &slotId);
  [[nodiscard]] bool isFresh(const AttachmentSlot &slot) const;

  Options m_options;
  QHash<QString, QFuture<std::optional<QByteArray>>> m_downloads;
  QHash<QString, AttachmentSlot> m_slots;
  QHash<QString, std::shared_ptr<SharedUpload>> m_uploads;  // by slot key
  QHash<QString, std::shared_ptr<TransferProgress>> m_progress;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The attachment with the ids the service gave its blob (and an image's thumbnail); none when
// there is nothing to change or the upload did not get far enough. Never fails.
[[nodiscard]] QCoro::Task<std::optional<Attachment>> uploadImage(AttachmentTransfer &transfer, Note note,
                                                                 Attachment attachment);

// The ending a downloaded blob is stored with: a dot and at most 10 of a-z and 0-9, else none.
[[nodiscard]] QString safeBlobEnding(QStringView ending);

}  // namespace tuvo::sync
