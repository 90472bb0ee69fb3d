#include "voice/recording_stream.h"

#include "core/log.h"
#include "voice/m4a_file.h"

#include <QFile>

#include <cstdio>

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
  const QString tmp = target + QStringLiteral(".tmp");
  QFile out(tmp);
  if (!out.open(QIODevice::WriteOnly) || out.write(*m4a) != m4a->size() || !out.flush()) {
    out.close();
    QFile::remove(tmp);
    logFailure(QStringLiteral("could not write the voice note "), target);
    return false;
  }
  out.close();
  if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(tmp);
    logFailure(QStringLiteral("could not write the voice note "), target);
    return false;
  }
  QFile::remove(stream);
  return true;
}

}  // namespace tuvo
