#include "voice/voice_export.h"

#include "core/log.h"
#include "voice/save_dialog.h"

#include <QFile>

#include <cstdio>
#include <stdexcept>
#include <typeinfo>

namespace tuvo {

namespace {

constexpr qsizetype kMaxNameLength = 80;

bool isForbidden(QChar c) {
  return c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c);
}

class ExportError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Through "<to>.part", so a failed copy never destroys a file the person chose to replace.
void copyFile(const QString &from, const QString &to) {
  const QString part = to + QStringLiteral(".part");
  QFile::remove(part);
  if (!QFile::copy(from, part)) {
    QFile::remove(part);
    throw ExportError("copy failed");
  }
  // The copy took the private mode of the stored recording; the person's file is ordinary.
  QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
    QFile::remove(part);
    throw ExportError("rename failed");
  }
}

}  // namespace

QString voiceExportFileName(const QString &title) {
  QString name = title;
  for (QChar &c : name) {
    if (isForbidden(c)) c = QLatin1Char(' ');
  }
  name = name.simplified();
  if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) return QStringLiteral("Voice note");
  if (name.size() <= kMaxNameLength) return name;
  // Never cut a surrogate pair in half.
  qsizetype cut = kMaxNameLength;
  if (name.at(cut - 1).isHighSurrogate()) --cut;
  return name.left(cut).trimmed();
}

QCoro::Task<VoiceExportOutcome> exportVoiceRecording(RecordingFileProvider provider, QString title,
                                                     SaveDialog &dialog) {
  const QString name = voiceExportFileName(title) + QStringLiteral(".m4a");
  const char *failureKind = nullptr;
  try {
    const auto recording = co_await provider();
    if (!recording) co_return VoiceExportOutcome::notDownloaded;
    const auto target = co_await dialog.askSavePath(name, {});
    if (!target) co_return VoiceExportOutcome::cancelled;
    copyFile(*recording, *target);
    co_return VoiceExportOutcome::done;
  } catch (const std::exception &error) {
    failureKind = typeid(error).name();
  }
  // The kind only: the message may carry paths of the person's files.
  logFailure(QStringLiteral("could not export a recording: "), QString::fromLatin1(failureKind));
  co_return VoiceExportOutcome::failed;
}

}  // namespace tuvo
