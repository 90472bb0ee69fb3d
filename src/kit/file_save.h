#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

enum class FileExportOutcome { saved, cancelled, failed, unsupported };

// One entry of the save dialog's type list ("Text file": text/plain, txt).
struct SaveFileType {
  QString label;
  QStringList mimeTypes;
  QStringList extensions;
};

// Writes whatever it holds to the chosen path and flushes it; throws on failure.
using FileWriter = std::function<void(const QString &path)>;

// The platform's save dialog.
class SaveFileChooser {
public:
  virtual ~SaveFileChooser() = default;
  // The chosen path, or none when the person cancels.
  [[nodiscard]] virtual std::optional<QString> chooseSavePath(const QString &suggestedName,
                                                              const QList<SaveFileType> &types) = 0;
};

// Asks for a place, then runs the writer there. A failure is logged and reported as failed.
[[nodiscard]] FileExportOutcome saveFileAs(SaveFileChooser &chooser, const QString &suggestedName,
                                           const QList<SaveFileType> &types, const FileWriter &writer);

// The file is replaced only once every byte is on disk, so a failed write keeps the old one.
[[nodiscard]] FileWriter writeBytesTo(QByteArray bytes);
// The text, UTF-8 encoded.
[[nodiscard]] FileWriter writeTextTo(QString text);

}  // namespace tuvo
