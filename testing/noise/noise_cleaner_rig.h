#pragma once

// A noise cleaner over raw PCM "recordings" for tests: decoding copies the file into a fresh
// work file, encoding gathers the PCM handed to it into the target, and each tm_clean runs in
// the given library.
// Every window handed to the library is recorded (in samples).
#include "core/time/scheduler.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/noise_cleaner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo::testing {

struct NoiseCleanerRig {
  NoiseCleanerRig(MuffletLibrary &library, const QString &supportFolder, qint64 pieceSamples)
      : library(library), folder(supportFolder), workFolder(supportFolder + u"/work"_qs) {
    QDir().mkpath(workFolder);
    // Plain lambdas hand over to coroutine functions: GCC 12 loses the arguments of
    // coroutine lambdas called through std::function.
    cleaner = std::make_shared<NoiseCleaner>(
        folder, [this](QString recording) { return decodeCopy(std::move(recording)); },
        [this](QString target) { return std::make_unique<GatheringEncoding>(this, std::move(target)); },
        [this](const QString &model, const QString &input, const QString &output) {
          windows.append(QFileInfo(input).size() / 2);
          if (onJob) onJob(int(windows.size()));
          return CleanJob::start(this->library, model, input, output);
        },
        QtScheduler::instance(), pieceSamples);
  }

  // The whole recording at once, as a decoding that has already ended; with `trickle`, only
  // as much as is waited for, ending when more is asked than there is.
  struct CopiedDecoding : PcmDecoding {
    QString pcm;
    QByteArray all;
    qint64 shown = 0;
    bool ended = false;
    ~CopiedDecoding() override { QFile::remove(pcm); }
    [[nodiscard]] QString file() const override { return pcm; }
    QCoro::Task<qint64> waitForSamples(qint64 samples) override {
      const qint64 upTo = std::min<qint64>(all.size() / 2, samples);
      if (upTo > shown) {
        QFile out(pcm);
        if (!out.open(QIODevice::Append) || out.write(all.mid(shown * 2, (upTo - shown) * 2)) != (upTo - shown) * 2)
          throw AudioDecodeException(u"could not decode"_qs);
        shown = upTo;
      }
      if (samples > shown) ended = true;
      co_return shown;
    }
    [[nodiscard]] std::optional<qint64> total() const override {
      return ended ? std::optional<qint64>(shown) : std::nullopt;
    }
  };
  std::unique_ptr<PcmDecoding> decodeCopy(const QString &recording) {
    ++decodes;
    if (decodeError) throw AudioDecodeException(*decodeError);
    auto decoding = std::make_unique<CopiedDecoding>();
    decoding->pcm = workFolder + u"/tuvo-decode-"_qs + QUuid::createUuid().toString(QUuid::Id128) + u".pcm"_qs;
    QFile in(recording);
    QFile out(decoding->pcm);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) throw AudioDecodeException(u"could not decode"_qs);
    decoding->all = in.readAll();
    if (!trickle) {
      if (out.write(decoding->all) != decoding->all.size()) throw AudioDecodeException(u"could not decode"_qs);
      decoding->shown = decoding->all.size() / 2;
      decoding->ended = true;
    }
    return decoding;
  }
  struct GatheringEncoding : PcmEncoding {
    GatheringEncoding(NoiseCleanerRig *rig, QString target) : rig(rig), target(std::move(target)) {}
    void write(const QByteArray &pcm) override { gathered += pcm; }
    QCoro::Task<void> finish() override {
      if (rig->onEncode) rig->onEncode();
      QFile::remove(target);
      QFile out(target);
      if (!out.open(QIODevice::WriteOnly) || out.write(gathered) != gathered.size()) throw std::runtime_error("could not encode");
      co_return;
    }
    NoiseCleanerRig *rig;
    QString target;
    QByteArray gathered;
  };

  // Work files left in the work folder (decoded PCM and its .in/.out/.clean files).
  [[nodiscard]] QStringList workFiles() const { return QDir(workFolder).entryList(QDir::Files); }

  MuffletLibrary &library;
  CleanCopyFolder folder;
  QString workFolder;
  std::shared_ptr<NoiseCleaner> cleaner;
  QList<qint64> windows;
  int decodes = 0;
  bool trickle = false;
  std::optional<QString> decodeError;
  std::function<void()> onEncode;
  std::function<void(int jobNumber)> onJob;
};

}  // namespace tuvo::testing
