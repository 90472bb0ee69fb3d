/*
 * Cleans a recording in pieces while it is still being decoded and encodes the results, in order,
 * into one clean copy. Each piece is cleaned by a job of its own and stored under its number in
 * the pieces folder before it is encoded. A halted run leaves that folder in place, so a later run
 * for the same hash can reuse the finished pieces; after any other end it is removed. The shared
 * run object carries halt and cancel requests in and progress out, and errors leave as
 * NoiseRemovalException.
 */
#include "voice/noise/noise_cleaner.h"

#include "core/time/scheduler.h"
#include "voice/aac_encoder.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/noise_removal_run.h"
#include "voice/noise/noise_types.h"

#include <QDir>
#include <QFileInfo>

#include <qcoro/qcorofuture.h>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace tuvo {

namespace {

// A file of the cleaning could not be made, read or written.
class CleanerFileError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void failCleanerFile(const QString &what, const QString &path) {
  throw CleanerFileError((what + u' ' + path).toStdString());
}

// Halted is tested first, so a run that is both halted and cancelled reports halted.
void checkNoiseRun(const NoiseRemovalRun &run) {
  if (run.halted()) throw NoiseRemovalException::halted();
  if (run.cancelled()) throw NoiseRemovalException::cancelled();
}

// Deletes the window files of a piece however the piece ends.
struct PieceFilesGuard {
  QString in;
  QString out;
  ~PieceFilesGuard() {
    QFile::remove(in);
    QFile::remove(out);
  }
};

QByteArray readPieceFile(const QString &path) {
  QFile piece(path);
  if (!piece.open(QIODevice::ReadOnly)) failCleanerFile(u"could not read"_qs, path);
  QByteArray bytes = piece.readAll();
  // readAll() does not report an error by itself; a short result shows only in the length.
  if (bytes.size() != piece.size()) failCleanerFile(u"could not read"_qs, path);
  return bytes;
}

// Rethrows the error to sort it by type. The specific types must be caught before std::exception,
// from which they derive, or their own failure kinds would be lost.
NoiseRemovalException mapCleanerError(std::exception_ptr error, const NoiseRemovalRun &run) {
  try {
    std::rethrow_exception(error);
  } catch (const NoiseRemovalException &e) {
    return e;
  } catch (const MuffletException &e) {
    switch (e.failure()) {
      case MuffletFailure::cancelled:
        // The native side knows just one way to be stopped, so the run tells whether it was a halt
        // or a cancel.
        return {run.halted() ? NoiseRemovalFailure::halted : NoiseRemovalFailure::cancelled, e.message()};
      case MuffletFailure::badModel: return {NoiseRemovalFailure::model, e.message()};
      case MuffletFailure::badInput: return {NoiseRemovalFailure::recording, e.message()};
      case MuffletFailure::writeFailed: return {NoiseRemovalFailure::storage, e.message()};
      case MuffletFailure::failed: break;
    }
    return {NoiseRemovalFailure::other, e.message()};
  } catch (const AudioDecodeException &e) {
    return {NoiseRemovalFailure::recording, e.message()};
  } catch (const CleanerFileError &e) {
    return {NoiseRemovalFailure::storage, QString::fromStdString(e.what())};
  } catch (const std::exception &e) {
    return {NoiseRemovalFailure::other, QString::fromStdString(e.what())};
  } catch (...) {
    return {NoiseRemovalFailure::other, u"unknown error"_qs};
  }
}

}  // namespace

// A piece has at least one sample: with zero, start would stay at 0 and the loop in cleanAll would
// not advance through the recording.
NoiseCleaner::NoiseCleaner(CleanCopyFolder &folder, Decode decode, Encode encode, StartJob startJob,
                           Scheduler &scheduler, qint64 pieceSamples)
    : m_folder(folder),
      m_decode(std::move(decode)),
      m_encode(std::move(encode)),
      m_startJob(std::move(startJob)),
      m_scheduler(scheduler),
      m_pieceSamples(std::max<qint64>(1, pieceSamples)) {}

// The arguments are taken by value because the coroutine needs them after it has been suspended.
QCoro::Task<QString> NoiseCleaner::cleanRecording(std::shared_ptr<NoiseRemovalRun> run, QString recording,
                                                  QString hash, QString model) {
  const QString piecesFolder = m_folder.piecesFolderOf(hash);
  const QString cleanCopy = m_folder.cleanCopyOf(hash);
  // The error is held back so that the pieces folder is dealt with in the same way after success
  // and failure, before the error is mapped.
  std::exception_ptr error;
  QString result;
  try {
    result = co_await cleanAll(run, recording, piecesFolder, cleanCopy, model);
  } catch (...) {
    error = std::current_exception();
  }
  if (!run->halted()) QDir(piecesFolder).removeRecursively();
  if (error) throw mapCleanerError(error, *run);
  co_return result;
}

QCoro::Task<QString> NoiseCleaner::cleanAll(std::shared_ptr<NoiseRemovalRun> run, QString recording,
                                            QString piecesFolder, QString cleanCopy, QString model) {
  // Dropped on any way out: the decoding deletes its file, an unfinished encoding its output.
  const std::unique_ptr<PcmDecoding> decoding = m_decode(recording);
  std::unique_ptr<PcmEncoding> encoding;
  QFile reader(decoding->file());
  for (qint64 j = 0;; ++j) {
    const qint64 start = j * m_pieceSamples;
    // Waits for the tail beyond the piece as well, since cleanPiece feeds it to the model as
    // context. Near the end of the recording fewer samples may be ready.
    const qint64 ready = co_await decoding->waitForSamples(start + m_pieceSamples + kTailSamples);
    const std::optional<qint64> total = decoding->total();
    // With pieces of 1000 samples and a total of 2500, the starts are 0, 1000 and 2000, and 3000
    // ends the loop. Piece 0 is not skipped even for an empty recording, because it opens the
    // encoder that is finished below.
    if (j > 0 && total && start >= *total) break;
    checkNoiseRun(*run);
    // Done after the first wait, so a decoding that fails there leaves no folders or encoder
    // output behind.
    if (j == 0) {
      if (!QDir().mkpath(piecesFolder)) failCleanerFile(u"could not create"_qs, piecesFolder);
      const QString copyFolder = QFileInfo(cleanCopy).absolutePath();
      if (!QDir().mkpath(copyFolder)) failCleanerFile(u"could not create"_qs, copyFolder);
      // The decoded file grows while it is read: no buffer may keep a stale end.
      if (!reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) failCleanerFile(u"could not read"_qs, reader.fileName());
      encoding = m_encode(cleanCopy);
    }
    const qint64 end = std::min(ready, start + m_pieceSamples);
    const QString pieceFile = piecesFolder + u'/' + QString::number(j) + u".pcm"_qs;
    // A file found here comes from an earlier run. It is complete, because cleanPiece gives a
    // piece this name only after writing it in full.
    if (!QFileInfo::exists(pieceFile))
      co_await cleanPiece(run, model, pieceFile, decoding.get(), &reader, start, end, ready);
    encoding->write(readPieceFile(pieceFile));
    // The pieces fill the first 95 percent; the rest is reported once the encoding has finished.
    if (const std::optional<qint64> known = decoding->total())
      run->setProgress(double(end) / double(std::max<qint64>(*known, 1)) * 0.95);
  }
  checkNoiseRun(*run);
  co_await encoding->finish();
  // A cancel can arrive while the encoder finishes. The copy is then already on disk and has to be
  // removed before the exception leaves.
  if (run->cancelled()) {
    QFile::remove(cleanCopy);
    checkNoiseRun(*run);
  }
  run->setProgress(1.0);
  co_return cleanCopy;
}

QCoro::Task<void> NoiseCleaner::cleanPiece(std::shared_ptr<NoiseRemovalRun> run, QString model, QString pieceFile,
                                           PcmDecoding *decoding, QFile *reader, qint64 start, qint64 end,
                                           qint64 ready) {
  checkNoiseRun(*run);
  const QString pcm = decoding->file();
  const PieceFilesGuard windowFiles{pcm + u".in"_qs, pcm + u".out"_qs};
  // The window adds samples on both sides of the piece, cut off at the start of the recording and
  // at what is decoded so far. Samples take two bytes, so file offsets are doubled.
  const qint64 from = std::max<qint64>(0, start - kLeadSamples);
  const qint64 to = std::min(ready, end + kTailSamples);
  if (!reader->seek(from * 2)) failCleanerFile(u"could not read"_qs, pcm);
  const QByteArray window = reader->read((to - from) * 2);
  if (window.size() != (to - from) * 2) failCleanerFile(u"could not read"_qs, pcm);
  {
    // The inner scope closes the file before the job is started on it.
    QFile in(windowFiles.in);
    if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate) || in.write(window) != window.size() || !in.flush())
      failCleanerFile(u"could not write"_qs, windowFiles.in);
  }
  std::shared_ptr<CleanJob> job = m_startJob(model, windowFiles.in, windowFiles.out);
  run->setJob(job);
  // Passes on a cancel that was made before the run held this job.
  if (run->cancelled() && !job->finished()) job->cancel();
  const double span = double(end - start);
  // The decoding outlives the ticker, which stops before this piece ends.
  TimerHandle ticker = m_scheduler.scheduleRepeating(std::chrono::milliseconds(100), run.get(), [run, job, start,
                                                                                                 span, decoding] {
    const std::optional<qint64> total = decoding->total();
    if (!total) return;  // still decoding: the share of the whole is not known yet
    // With start 1000, span 1000, a job half done and a total of 2500, this is 1500 / 2500 * 0.95
    // = 0.57.
    run->setProgress((double(start) + job->progress() * span) / double(std::max<qint64>(*total, 1)) * 0.95);
  });
  // The ticker uses the raw decoding pointer, so it has to stop on failure too, before the
  // exception unwinds to the owner of the decoding.
  try {
    co_await job->completion();
  } catch (...) {
    ticker.cancel();
    run->setJob(nullptr);
    throw;
  }
  ticker.cancel();
  run->setJob(nullptr);
  // The call may have succeeded just before the stop request; the piece is then not stored.
  checkNoiseRun(*run);
  QFile out(windowFiles.out);
  if (!out.open(QIODevice::ReadOnly)) failCleanerFile(u"could not read"_qs, windowFiles.out);
  const QByteArray cleaned = out.readAll();
  out.close();
  // Cuts the added context off again. For a piece from 1000 to 2000 whose window begins at 800,
  // bytes 400 to 2400 are kept, which is 1000 samples.
  const qint64 keepFrom = (start - from) * 2;
  const qint64 keepTo = (end - from) * 2;
  if (cleaned.size() < keepTo) failCleanerFile(u"short output in"_qs, windowFiles.out);
  const QString partFile = pieceFile + u".part"_qs;
  QFile part(partFile);
  const QByteArray piece = cleaned.mid(keepFrom, keepTo - keepFrom);
  // The data must reach the disk before the rename. Otherwise a crash could leave a broken piece
  // under its final name, and a later run would take it as finished.
  if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(piece) != piece.size() || !part.flush() ||
      ::fsync(part.handle()) != 0)
    failCleanerFile(u"could not write"_qs, partFile);
  part.close();
  // QFile::rename does not overwrite an existing file.
  QFile::remove(pieceFile);
  if (!QFile::rename(partFile, pieceFile)) failCleanerFile(u"could not move"_qs, partFile);
}

}  // namespace tuvo
