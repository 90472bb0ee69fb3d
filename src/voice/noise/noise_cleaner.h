#pragma once

#include "voice/aac_encoder.h"
#include "voice/audio_decoder.h"

#include <QFile>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace tuvo {

class CleanCopyFolder;
class CleanJob;
class NoiseRemovalRun;
class Scheduler;

// One recording to its clean copy: decoded to Raw PCM, cleaned in pieces of one minute
// (each with 5 s before and 0.25 s after it for the model to settle), joined and encoded.
// The decoding runs ahead of the first piece and each finished piece goes to the encoder
// while the next one is cleaned, so little but the cleaning itself is waited for.
// Finished pieces stay in "<hash>.pieces" until the copy is made, so a halted cleaning
// resumes where it stopped.
class NoiseCleaner {
public:
  static constexpr qint64 kPieceSamples = 960000;
  static constexpr qint64 kLeadSamples = 80000;
  static constexpr qint64 kTailSamples = 4000;

  // Both throw when the work cannot start.
  using Decode = std::function<std::unique_ptr<PcmDecoding>(QString recording)>;
  using Encode = std::function<std::unique_ptr<PcmEncoding>(QString target)>;
  using StartJob = std::function<std::shared_ptr<CleanJob>(const QString &model, const QString &input,
                                                           const QString &output)>;

  NoiseCleaner(CleanCopyFolder &folder, Decode decode, Encode encode, StartJob startJob, Scheduler &scheduler,
               qint64 pieceSamples = kPieceSamples);

  // Throws NoiseRemovalException, or std::invalid_argument for a hash that names no copy.
  QCoro::Task<QString> cleanRecording(std::shared_ptr<NoiseRemovalRun> run, QString recording, QString hash,
                                      QString model);

private:
  QCoro::Task<void> cleanPiece(std::shared_ptr<NoiseRemovalRun> run, QString model, QString pieceFile,
                               PcmDecoding *decoding, QFile *reader, qint64 start, qint64 end, qint64 ready);
  QCoro::Task<QString> cleanAll(std::shared_ptr<NoiseRemovalRun> run, QString recording, QString piecesFolder,
                                QString cleanCopy, QString model);

  CleanCopyFolder &m_folder;
  Decode m_decode;
  Encode m_encode;
  StartJob m_startJob;
  Scheduler &m_scheduler;
  qint64 m_pieceSamples;
};

}  // namespace tuvo
