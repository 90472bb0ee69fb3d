#pragma once

// Picked, dropped or pasted files turned into file attachments whose bytes already sit in
// the attachment store, with the reason for every file that was not taken.
#include "attachments/attachment.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

class AttachmentStore;

struct PickedFile {
  QString path;
  std::optional<QString> mimeType;
  std::optional<qint64> length;
  std::optional<QByteArray> bytes;

  [[nodiscard]] QString displayName() const;
};

enum class FileRejection { tooLarge, tooMany, unreadable, empty, directory };

struct FileRefusal {
  qint64 bytes = 0;
  QString name;
  FileRejection reason = FileRejection::unreadable;
  friend bool operator==(const FileRefusal &, const FileRefusal &) = default;
};

struct AddedFiles {
  QList<Attachment> attachments;
  QList<FileRefusal> refusals;
};

namespace FileAttacher {
inline constexpr int kMaxFilesPerBatch = 10;
// A sealed blob is 41 bytes longer than the file.
inline constexpr qint64 kSealOverhead = 41;

// Never fails as a whole: each file that cannot be added becomes its refusal.
[[nodiscard]] QCoro::Task<AddedFiles> addFiles(QList<PickedFile> files, qint64 maxBytes, AttachmentStore &store);
// The content (the bytes when given, else the file at `path`) copied into the store on a
// worker through "incoming-<µs>-<n>.tmp"; gives its hash.
[[nodiscard]] QCoro::Task<QString> copyIn(AttachmentStore &store, PickedFile source, QString extension);
}  // namespace FileAttacher

[[nodiscard]] QString fileMimeByExtension(QStringView extension);
// Programs, installers, scripts, shortcuts and disk images: never opened by the application.
[[nodiscard]] bool isExecutable(const FileAttachment &file);
// A name as a file-system entry: at most 255 UTF-8 bytes with room for `reserve` more (such
// as ".partial"), cut before its extension, which is kept.
[[nodiscard]] QString fileSystemName(const QString &name, qsizetype reserve = 8);
// A new folder only this user can enter, "<temp>/tuvo-paste-XXXXXX"; throws when it cannot be made.
[[nodiscard]] QString makePasteFolder();

}  // namespace tuvo
