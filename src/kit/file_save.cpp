/*
 * Asks for a path, runs a writer on it and turns the result into an outcome. Writers report
 * failure by throwing, which saveFileAs() logs and maps to failed.
 */
#include "kit/file_save.h"

#include "core/log.h"

#include <QSaveFile>

#include <stdexcept>

namespace tuvo {

FileExportOutcome saveFileAs(SaveFileChooser &chooser, const QString &suggestedName, const QList<SaveFileType> &types,
                             const FileWriter &writer) {
  const std::optional<QString> path = chooser.chooseSavePath(suggestedName, types);
  if (!path || path->isEmpty()) return FileExportOutcome::cancelled;
  try {
    writer(*path);
  } catch (const std::exception &error) {
    logFailure(QStringLiteral("could not save file: "), error);
    return FileExportOutcome::failed;
  }
  return FileExportOutcome::saved;
}

FileWriter writeBytesTo(QByteArray bytes) {
  // The bytes live inside the returned writer, so it can run after the caller's copy is gone.
  return [bytes = std::move(bytes)](const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      // Taken before cancelling, since cancelWriting() sets an error of its own.
      const std::string why = file.errorString().toStdString();
      file.cancelWriting();
      throw std::runtime_error(why);
    }
    // Until commit succeeds, the target path still holds its old content.
    if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
  };
}

FileWriter writeTextTo(QString text) {
  return writeBytesTo(text.toUtf8());
}

}  // namespace tuvo
