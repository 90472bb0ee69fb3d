#include "voice/recording_stream.h"

#include "core/log.h"
#include "store/store_files.h"
#include "voice/m4a_file.h"

#include <QFile>

namespace tuvo {

namespace {
// Far beyond the 30-minute limit (~11 MB) and within the 32-bit offsets of the layout.
constexpr qint64 kMaxStreamBytes = qint64(512) << 20;
}  // namespace

bool wrapAdtsFile(const QString &stream, const QString &target) {
  QFile in(stream);
  if (!in.open(QIODevice::ReadOnly) || in.size() > kMaxStreamBytes) return false;
  const auto m4a = writeM4a(in.readAll());
  in.close();
  if (!m4a) {
    QFile::remove(stream);
    return false;
  }
  try {
    writeFileAtomically(target, *m4a);
  } catch (const StoreFileError &error) {
    logFailure(QStringLiteral("could not write the voice note %1: ").arg(target), error);
    return false;
  }
  QFile::remove(stream);
  return true;
}

}  // namespace tuvo
