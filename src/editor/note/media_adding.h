#pragma once

// Files, images and videos brought into the open note from pickers and drops: one road for
// all of them, with the per-add limits, the busy guard of each kind, placeholders at the
// caret and one toast that tells what happened.

#include "attachments/attachment.h"
#include "attachments/file_attacher.h"
#include "attachments/images/image_optimiser.h"
#include "attachments/video/video_intake.h"
#include "kit/toast_center.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AttachmentStore;
class NoteEditorCore;
class TaskHints;

enum class AddingKind { files, videos, images };

inline constexpr qint64 kDefaultAddingLimit = 26'214'400;
inline constexpr std::chrono::milliseconds kAddingReportDuration{6000};

// --- sentences ---

// The name to show: the fallback for an empty name or one the system's picker made up.
[[nodiscard]] QString rejectedName(const QString &name, const QString &fallback);
[[nodiscard]] QString fileRejectionMessage(const FileRefusal &refusal, qint64 limit, int others);
// An image that was not added, and why: its rejection, or beyond the per-add count.
struct ImageRefusal {
  QString name;
  std::optional<ImageRejection> reason;  // none: beyond the count
  friend bool operator==(const ImageRefusal &, const ImageRefusal &) = default;
};
[[nodiscard]] QString imageRefusalMessage(const ImageRefusal &refusal);
[[nodiscard]] QString busyMessage(AddingKind kind);

// Dropped files by what they are, each group in drop order.
struct SortedDrop {
  QList<PickedFile> images;
  QList<PickedFile> videos;
  QList<PickedFile> files;
};
[[nodiscard]] SortedDrop sortDroppedFiles(const QList<PickedFile> &dropped);
// The lower-cased extension of a path's last segment; empty without one.
[[nodiscard]] QString droppedExtension(const QString &path);

// --- toasts ---

// A progress toast, ended once.
class AddingProgress {
public:
  virtual ~AddingProgress() = default;
  virtual void update(const QString &text, std::optional<std::chrono::milliseconds> duration,
                      std::optional<IconGlyph> icon) = 0;
  virtual void fail(const QString &text, std::chrono::milliseconds duration) = 0;
  virtual void dismiss() = 0;
};

class AddingToasts {
public:
  virtual ~AddingToasts() = default;
  virtual void show(const ToastConfig &toast) = 0;
  [[nodiscard]] virtual std::unique_ptr<AddingProgress> progress(const QString &text) = 0;
};

// Toasts on a window's toast center, found when each toast is shown (none: nothing shows).
[[nodiscard]] std::shared_ptr<AddingToasts> toastCenterToasts(std::function<ToastCenter *()> center);

// --- the adding road ---

struct MediaAddingPorts {
  using Picker = std::function<QCoro::Task<QList<PickedFile>>()>;

  AttachmentStore *store = nullptr;
  // The largest attachment in bytes; empty: 25 MiB.
  std::function<qint64()> sizeLimit;
  Picker pickFiles;
  Picker pickVideos;
  Picker pickImages;
  // The image chooser, when the photo picker answered nothing.
  Picker chooseImageFiles;
  // Replaces the provisional image in the stored note; empty: in the editor, by its key.
  std::function<void(const Attachment &provisional, const Attachment &final)> updateAttachment;
  // Null while the hints are not loaded.
  std::function<TaskHints *()> taskHints;
  // A busy flag or the hint changed: the editor rebuilds.
  std::function<void()> changed;
};

class MediaAdding {
public:
  MediaAdding(NoteEditorCore &core, std::shared_ptr<AddingToasts> toasts, MediaAddingPorts ports = {});
  ~MediaAdding();
  MediaAdding(const MediaAdding &) = delete;
  MediaAdding &operator=(const MediaAdding &) = delete;

  void setPorts(MediaAddingPorts ports) { m_ports = std::move(ports); }
  [[nodiscard]] const MediaAddingPorts &ports() const { return m_ports; }
  void setToasts(std::shared_ptr<AddingToasts> toasts) { m_toasts = std::move(toasts); }

  [[nodiscard]] bool busy(AddingKind kind) const { return m_busy[int(kind)]; }
  // Silently no in a read-only note; the kind's toast when one already runs.
  [[nodiscard]] bool beginAdding(AddingKind kind);
  void endAdding(AddingKind kind);

  // Sorted by extension: images, then videos, then other files, each awaited.
  QCoro::Task<void> addDroppedFiles(QList<PickedFile> dropped);
  QCoro::Task<void> pickAndAddFiles();
  QCoro::Task<void> pickAndAddVideos();
  QCoro::Task<void> pickAndAddPhotos();
  // No camera in the editor here.
  QCoro::Task<void> addFromCamera();
  // A failed picker is logged and told; it answers nothing then.
  QCoro::Task<QList<PickedFile>> runMediaPicker(QString word, MediaAddingPorts::Picker picker);

  QCoro::Task<void> addFiles(QList<PickedFile> files);
  QCoro::Task<void> addVideos(QList<PickedFile> files, qint64 limit);
  QCoro::Task<void> addImages(QList<PickedFile> files);

  // Files one per line; images and videos side by side on one line, indented under a task.
  void insertFilesAtCaret(const QList<Attachment> &files);
  void insertMediaAtCaret(const QList<Attachment> &media);
  // The provisional image replaced in the stored note (or in the editor, by its key).
  void replaceImage(const Attachment &provisional, const Attachment &final);

private:
  void insertPlaceholders(const QList<Attachment> &added, bool ownLines);
  [[nodiscard]] qint64 sizeLimit() const;
  [[nodiscard]] bool shown() const;

  NoteEditorCore &m_core;
  std::shared_ptr<AddingToasts> m_toasts;
  MediaAddingPorts m_ports;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  bool m_busy[3] = {false, false, false};
};

}  // namespace tuvo
