/*
 * Takes a request for a recording through fetching the model, finding the recording and running
 * the cleaner, and keeps settings and listeners up to date. clean() makes a ticket, or waits on
 * the one that exists for the hash, and run() does the steps. stop() and dispose() mark the ticket
 * and cancel what is under way; the coroutines then end by themselves. The service can be
 * destroyed while a coroutine is suspended, so they hold a QPointer and test it after a wait
 * before touching a member.
 */
#include "voice/noise/noise_removal_service.h"

#include "core/log.h"
#include "voice/models/model_download_manager.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/noise_cleaner.h"
#include "voice/noise/noise_removal_run.h"
#include "voice/voice_settings.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace tuvo {

// Shared by m_tickets, the coroutines and the progress listeners, so it can outlive its entry in
// the table. run is null until the removing stage. stop() sets cancelled and dispose() sets
// halted, and the difference decides whether the cleaning stays pending.
struct NoiseRemovalService::Ticket {
  NoiseStatus status;
  std::shared_ptr<NoiseRemovalRun> run;
  bool cancelled = false;
  bool halted = false;
  std::shared_ptr<QPromise<std::optional<NoiseProblem>>> promise;
  QFuture<std::optional<NoiseProblem>> result;
};

NoiseRemovalService::NoiseRemovalService(std::unique_ptr<ModelDownloadManager> models, LocalModel noiseModel,
                                         VoiceSettings &settings, CleanCopyFolder &folder,
                                         std::shared_ptr<NoiseCleaner> cleaner, RecordingLookup recordingFile,
                                         OnCleaned onCleaned, QObject *parent)
    : Observable(parent),
      m_models(std::move(models)),
      m_noiseModel(std::move(noiseModel)),
      m_settings(settings),
      m_folder(folder),
      m_cleaner(std::move(cleaner)),
      m_recordingFile(std::move(recordingFile)),
      m_onCleaned(std::move(onCleaned)) {
  connect(m_models.get(), &ModelDownloadManager::changed, this, [this] { notify(); });
}

NoiseRemovalService::~NoiseRemovalService() {
  dispose();
}

void NoiseRemovalService::notify() {
  if (!m_disposed) notifyChanged();
}

QCoro::Task<std::optional<NoiseProblem>> NoiseRemovalService::clean(QString hash) {
  QPointer<NoiseRemovalService> self(this);
  // A request that joined a ticket takes that ticket's answer unless the ticket was stopped. Then
  // it looks again, as another waiter may already have made a new ticket, and makes its own if
  // there is none.
  for (;;) {
    const auto existing = m_tickets.constFind(hash);
    if (existing == m_tickets.constEnd()) break;
    const std::shared_ptr<Ticket> joined = *existing;
    QFuture<std::optional<NoiseProblem>> result = joined->result;
    const std::optional<NoiseProblem> answer = co_await result;
    if (!self || !joined->cancelled) co_return answer;
  }
  auto ticket = std::make_shared<Ticket>();
  ticket->promise = std::make_shared<QPromise<std::optional<NoiseProblem>>>();
  ticket->promise->start();
  ticket->result = ticket->promise->future();
  m_tickets.insert(hash, ticket);

  std::optional<NoiseProblem> outcome;
  if (!findCleanCopy(hash)) {
    m_settings.setNoisePending(hash, true);
    outcome = co_await run(hash, ticket);
  }
  // Removed before the promise finishes, because a waiter that retries after a stop would
  // otherwise find this same ticket again.
  if (self && m_tickets.value(hash) == ticket) m_tickets.remove(hash);
  ticket->promise->addResult(outcome);
  ticket->promise->finish();
  // A halted ticket leaves its pending mark set, which is what resumePending() goes by.
  if (!self || ticket->halted) co_return std::nullopt;

  const std::optional<QString> copy = findCleanCopy(hash);
  m_settings.setNoisePending(hash, false);
  // A stop that came too late to prevent the copy turns the copy off. A request that ran through
  // turns it on, even after playOriginal() had turned it off.
  if (copy) m_settings.setNoiseOff(hash, ticket->cancelled);
  notify();
  if (copy && !m_disposed && m_onCleaned) m_onCleaned(hash);
  co_return outcome;
}

QCoro::Task<std::optional<NoiseProblem>> NoiseRemovalService::run(QString hash, std::shared_ptr<Ticket> ticket) {
  QPointer<NoiseRemovalService> self(this);
  const std::optional<QString> model = co_await ensureNoiseModel(ticket);
  // The flags are tested before the model, so that a stopped download is not reported as
  // couldNotDownload.
  if (!self || ticket->cancelled || ticket->halted) co_return std::nullopt;
  if (!model) co_return NoiseProblem::couldNotDownload;

  std::optional<QString> recording;
  try {
    recording = co_await m_recordingFile(hash);
  } catch (const std::exception &e) {
    if (self) logFailure(u"could not get the recording: "_qs, e);
  }
  if (!self || ticket->cancelled || ticket->halted) co_return std::nullopt;
  if (!recording) co_return NoiseProblem::notDownloaded;

  setTicketStatus(*ticket, {NoiseStage::removing, 0.0});
  const std::shared_ptr<NoiseRemovalRun> pass = NoiseRemovalRun::start(m_cleaner, hash, *model, *recording);
  ticket->run = pass;
  // The notification sent by setTicketStatus() may lead a listener to stop() or dispose() while
  // ticket->run is still null, so the flags are passed on here.
  if (ticket->cancelled) pass->cancel();
  if (ticket->halted) pass->halt();
  // The listener holds the ticket, the ticket holds the pass and the pass holds the listener.
  // Disconnecting breaks that ring, which would otherwise keep all of them alive.
  const QMetaObject::Connection listening =
      connect(pass.get(), &NoiseRemovalRun::progressChanged, this,
              [this, ticket](double progress) { updateTicket(*ticket, NoiseStage::removing, progress); });
  try {
    QFuture<QString> completion = pass->completion();
    (void)co_await completion;
    if (self) disconnect(listening);
    co_return std::nullopt;
  } catch (const NoiseRemovalException &e) {
    if (!self) co_return std::nullopt;
    disconnect(listening);
    logFailure(u"noise removal stopped: "_qs, e.text());
    switch (e.failure()) {
      case NoiseRemovalFailure::cancelled:
      case NoiseRemovalFailure::halted: co_return std::nullopt;
      case NoiseRemovalFailure::storage: co_return NoiseProblem::noSpace;
      case NoiseRemovalFailure::model:
        // A model the library refuses is fetched again by the next request.
        (void)m_models->remove(m_noiseModel);
        co_return NoiseProblem::failed;
      case NoiseRemovalFailure::recording:
      case NoiseRemovalFailure::other: break;
    }
    co_return NoiseProblem::failed;
  } catch (const std::exception &e) {
    if (!self) co_return std::nullopt;
    disconnect(listening);
    logFailure(u"noise removal stopped: "_qs, e);
    co_return NoiseProblem::failed;
  }
}

QCoro::Task<std::optional<QString>> NoiseRemovalService::ensureNoiseModel(std::shared_ptr<Ticket> ticket) {
  QPointer<NoiseRemovalService> self(this);
  if (m_models->status(m_noiseModel).state != LocalModelStatus::ready) m_models->refreshQuietly();
  if (m_models->status(m_noiseModel).state != LocalModelStatus::ready) {
    setTicketStatus(*ticket, {NoiseStage::downloading, 0.0});
    const QMetaObject::Connection listening = connect(m_models.get(), &ModelDownloadManager::changed, this,
                                                      [this, ticket] {
                                                        updateTicket(*ticket, NoiseStage::downloading,
                                                                     m_models->status(m_noiseModel).fraction());
                                                      });
    QFuture<void> download = m_models->download(m_noiseModel);
    // What the download throws is dropped, since the model's state afterwards decides the answer.
    try {
      co_await download;
    } catch (...) {
    }
    if (!self) co_return std::nullopt;
    disconnect(listening);
    if (m_models->status(m_noiseModel).state != LocalModelStatus::ready) co_return std::nullopt;
  }
  co_return m_models->fileOf(m_noiseModel, m_noiseModel.files.first());
}

void NoiseRemovalService::setTicketStatus(Ticket &ticket, NoiseStatus status) {
  ticket.status = status;
  notify();
}

// Values that arrive after a stop or a change of stage are dropped. Listeners hear only of a new
// whole percent: going from 0.414 to 0.419 stays at 41 and is silent, while 0.425 is told.
void NoiseRemovalService::updateTicket(Ticket &ticket, NoiseStage stage, double value) {
  if (ticket.cancelled || ticket.status.stage != stage) return;
  if (std::floor(value * 100) == std::floor(ticket.status.progress * 100)) return;
  setTicketStatus(ticket, {stage, value});
}

// Does not touch the disk itself. For an unknown hash it answers off and queues one lookup,
// however often it is asked meanwhile; the notification after the lookup lets callers ask again.
NoiseStatus NoiseRemovalService::status(const QString &hash) {
  if (const auto it = m_tickets.constFind(hash); it != m_tickets.constEnd()) return (*it)->status;
  const auto known = m_knownClean.constFind(hash);
  if (known == m_knownClean.constEnd()) {
    if (!m_lookups.contains(hash)) {
      m_lookups.insert(hash);
      QTimer::singleShot(0, this, [this, hash] {
        (void)findCleanCopy(hash);
        m_lookups.remove(hash);
        notify();
      });
    }
    return {NoiseStage::off, 0.0};
  }
  if (*known && !m_settings.isNoiseOff(hash)) return {NoiseStage::on, 0.0};
  return {NoiseStage::off, 0.0};
}

void NoiseRemovalService::stop(const QString &hash) {
  const auto it = m_tickets.constFind(hash);
  if (it == m_tickets.constEnd()) return;
  const std::shared_ptr<Ticket> ticket = *it;
  ticket->cancelled = true;
  if (ticket->run) ticket->run->cancel();
  if (ticket->status.stage == NoiseStage::downloading) {
    bool othersWait = false;
    // The model download is shared. With A and B both downloading, stop(A) leaves it running for
    // B, and stop(B) then finds A off and cancels it.
    for (const auto &other : std::as_const(m_tickets))
      if (other != ticket && other->status.stage == NoiseStage::downloading) othersWait = true;
    if (!othersWait) m_models->cancel(m_noiseModel);
  }
  // The ticket stays in m_tickets until its coroutine ends, so a stage left at downloading would
  // count as a waiter at the next stop().
  ticket->status = {NoiseStage::off, 0.0};
  notify();
}

void NoiseRemovalService::onNewRecording(const QString &hash) {
  if (m_settings.removeNoise()) (void)clean(hash);
}

void NoiseRemovalService::resumePending() {
  // A copy, because clean() changes the pending marks while the loop runs.
  const QSet<QString> pending = m_settings.noisePending();
  for (const QString &hash : pending)
    if (!m_tickets.contains(hash)) (void)clean(hash);
}

// Looks at the disk on each call with a well-formed hash and records the result for status() and
// hasNoKnownCleanCopy(). A malformed hash counts as no copy.
std::optional<QString> NoiseRemovalService::findCleanCopy(const QString &hash) {
  if (!isAttachmentHash(hash)) {
    m_knownClean.insert(hash, false);
    return std::nullopt;
  }
  try {
    const QString path = m_folder.cleanCopyOf(hash);
    const bool exists = QFileInfo(path).isFile();
    m_knownClean.insert(hash, exists);
    if (exists) return path;
  } catch (const std::exception &e) {
    logFailure(u"could not look for a clean copy: "_qs, e);
    m_knownClean.insert(hash, false);
  }
  return std::nullopt;
}

std::optional<QString> NoiseRemovalService::cleanCopyFor(const QString &hash) {
  // clean() removes its ticket before calling m_onCleaned, so a lookup made from that callback can
  // already get the new copy.
  if (m_settings.isNoiseOff(hash) || m_tickets.contains(hash)) return std::nullopt;
  return findCleanCopy(hash);
}

void NoiseRemovalService::playOriginal(const QString &hash) {
  if (m_settings.isNoiseOff(hash)) return;
  m_settings.setNoiseOff(hash, true);
  notify();
  if (m_onCleaned) m_onCleaned(hash);
}

// Can run twice, from the owner and again from the destructor. Unlike stop(), it keeps the pending
// marks and the finished pieces for a later start.
void NoiseRemovalService::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  for (const auto &ticket : std::as_const(m_tickets)) {
    ticket->halted = true;
    if (ticket->run) ticket->run->halt();
  }
  m_models->dispose();
}

}  // namespace tuvo
