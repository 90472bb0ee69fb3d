#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo {

// A named group of accepted file types ("Audio": m4a, aac).
struct FileTypeGroup {
  QString label;
  QStringList extensions;
};

// The platform's save-file chooser; the shell provides the real one.
class SaveDialog {
public:
  virtual ~SaveDialog() = default;
  // The chosen path, or none when the person cancels.
  virtual QCoro::Task<std::optional<QString>> askSavePath(QString suggestedName, QList<FileTypeGroup> groups) = 0;
};

}  // namespace tuvo
