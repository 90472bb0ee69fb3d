#pragma once

// Opening a file attachment with the system's application and saving a copy of it. The
// stored blob is never handed out: an opened file is a copy in a private folder of this
// user, and a saved copy is written beside its target and moved into place.
#include "attachments/attachment.h"
#include "attachments/attachment_store.h"
#include "core/time/clock.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo {

enum class FileHandoffOutcome { done, cancelled, notDownloaded, blocked, failed };

struct FileHandoff {
  AttachmentStore *store = nullptr;
  CachedBytesSource fetch;  // empty while nobody is signed in
  std::function<bool(const QUrl &)> openUrl;
  // The save dialog: the chosen path, or none when it was closed.
  std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)> saveFileAs;
  // The opened-files folder (not created); openedFilesDirectory() when empty.
  std::function<QString()> openedFiles;
  const Clock *clock = nullptr;  // the system clock when null
  // Copies `from` to `to`; throws std::runtime_error. A whole-file copy when empty.
  std::function<void(const QString &from, const QString &to)> copyFile;
};

// A folder of this user's own: "tuvo-files" under $XDG_RUNTIME_DIR when it is set, else
// under the temporary directory with the user id in its name.
[[nodiscard]] QString openedFilesDirectory();

[[nodiscard]] QCoro::Task<std::optional<QString>> localAttachmentFile(Attachment attachment, CachedBytesSource fetch,
                                                                      AttachmentStore &store);
[[nodiscard]] QCoro::Task<FileHandoffOutcome> openAttachment(Attachment attachment, FileHandoff handoff);
[[nodiscard]] QCoro::Task<FileHandoffOutcome> saveAttachmentCopy(Attachment attachment, FileHandoff handoff);

// The copy to open; throws std::runtime_error when the folder is not private or copying fails.
[[nodiscard]] QString openedCopy(const Attachment &attachment, const QString &storedFile, const FileHandoff &handoff);
void tidyOpenedFiles(const QString &folder, const QString &hash, Instant now);
void deleteQuietly(const QString &file);

struct FileHandoffToast {
  enum class Icon { none, cloudOff, warning };
  QString text;
  Icon icon = Icon::none;
};
// None for outcomes that show nothing.
[[nodiscard]] std::optional<FileHandoffToast> fileHandoffToast(FileHandoffOutcome outcome, bool hasFetch, bool isSave,
                                                               const QString &name);

// The block's context menu: ids "open" (not for programs), "save", "up", "down", "remove".
struct FileMenuEntry {
  QString id;
  QString label;
};
[[nodiscard]] QList<FileMenuEntry> fileAttachmentMenuEntries(const FileAttachment &file, bool canMoveUp,
                                                             bool canMoveDown, bool canRemove);

}  // namespace tuvo
