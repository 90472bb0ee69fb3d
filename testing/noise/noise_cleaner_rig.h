#pragma once

// A noise cleaner over raw PCM "recordings" for tests: decoding copies the file into a fresh
// work file, encoding copies it to the target, and each tm_clean runs in the given library.
// Every window handed to the library is recorded (in samples).
#include "core/time/scheduler.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/noise_cleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <functional>
#include <memory>

namespace tuvo::testing {

struct NoiseCleanerRig {
  NoiseCleanerRig(MuffletLibrary &library, const QString &supportFolder, qint64 pieceSamples)
      : library(library), folder(supportFolder), workFolder(supportFolder + u"/work"_qs) {
    QDir().mkpath(workFolder);
    // Plain lambdas hand over to coroutine functions: GCC 12 loses the arguments of
    // coroutine lambdas called through std::function.
    cleaner = std::make_shared<NoiseCleaner>(
        folder, [this](QString recording) { return decodeCopy(this, std::move(recording)); },
        [this](QString pcm, QString target) { return encodeCopy(this, std::move(pcm), std::move(target)); },
        [this](const QString &model, const QString &input, const QString &output) {
          windows.append(QFileInfo(input).size() / 2);
          if (onJob) onJob(int(windows.size()));
          return CleanJob::start(this->library, model, input, output);
        },
        QtScheduler::instance(), pieceSamples);
  }

  static QCoro::Task<DecodedPcm> decodeCopy(NoiseCleanerRig *rig, QString recording) {
    ++rig->decodes;
    if (rig->decodeError) throw AudioDecodeException(*rig->decodeError);
    const QString pcm =
        rig->workFolder + u"/tuvo-decode-"_qs + QUuid::createUuid().toString(QUuid::Id128) + u".pcm"_qs;
    if (!QFile::copy(recording, pcm)) throw AudioDecodeException(u"could not decode"_qs);
    co_return DecodedPcm{pcm, 16000, QFileInfo(pcm).size() / 2};
  }
  static QCoro::Task<void> encodeCopy(NoiseCleanerRig *rig, QString pcm, QString target) {
    if (rig->onEncode) rig->onEncode();
    QFile::remove(target);
    if (!QFile::copy(pcm, target)) throw std::runtime_error("could not encode");
    co_return;
  }

  // Work files left in the work folder (decoded PCM and its .in/.out/.clean files).
  [[nodiscard]] QStringList workFiles() const { return QDir(workFolder).entryList(QDir::Files); }

  MuffletLibrary &library;
  CleanCopyFolder folder;
  QString workFolder;
  std::shared_ptr<NoiseCleaner> cleaner;
  QList<qint64> windows;
  int decodes = 0;
  std::optional<QString> decodeError;
  std::function<void()> onEncode;
  std::function<void(int jobNumber)> onJob;
};

}  // namespace tuvo::testing
