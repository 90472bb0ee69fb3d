#pragma once

#include <QFuture>
#include <QString>

namespace tuvo {

// The SHA-256 of a file's bytes as 64 lower-case hex characters, streamed on a worker
// thread; the future fails when the file cannot be read.
[[nodiscard]] QFuture<QString> sha256OfFile(const QString &path);

}  // namespace tuvo
