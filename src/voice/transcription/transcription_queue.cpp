/*
 * Keeps a persistent list of voice jobs, keyed by note id and recording hash, and carries them
 * from transcription to summary. Public operations first await load(), change m_jobs through
 * put(), replace() or removeNow(), and so store the list and notify observers. pump() makes passes
 * over the due jobs; runJob() hands one stage to an engine and writes the result into the note,
 * while recordFailure() sets the next attempt and armRetryTimer() wakes the pump for it. Because
 * the list and the queue itself can change during an await, the stage code checks a QPointer and
 * looks its job up again before storing anything.
 */
#include "voice/transcription/transcription_queue.h"

#include "attachments/attachment.h"
#include "core/ids.h"
#include "core/log.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "voice/speech/transcriber.h"
#include "voice/transcription/engine_policy.h"
#include "voice/transcription/summarisers.h"
#include "voice/voice_settings.h"

#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// A value of the wrong type reads the same as a missing one, so a damaged optional field does not
// cost the whole job.
std::optional<QString> queueOptionalText(const json::Object &object, QStringView key) {
  const json::Value value = object.value(key);
  return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Falls back to 0, which for both counters means a fresh job that is due at once. A stored
// "attempts" of "x" therefore loads as 0.
qint64 queueInteger(const json::Object &object, QStringView key) {
  const json::Value value = object.value(key);
  return value.isInt() ? value.toInt() : 0;
}

}  // namespace

// Only the two key parts and the request id are required as strings; without one of them the entry
// is refused and load() skips it. Everything else falls back to its default.
std::optional<TranscriptionJob> TranscriptionJob::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object object = value.toObject();
  const json::Value noteId = object.value(u"noteId");
  const json::Value hash = object.value(u"hash");
  const json::Value requestId = object.value(u"requestId");
  if (!noteId.isString() || !hash.isString() || !requestId.isString()) return std::nullopt;
  TranscriptionJob job;
  job.noteId = noteId.toString();
  job.hash = hash.toString();
  job.requestId = requestId.toString();
  job.jobId = queueOptionalText(object, u"jobId");
  job.lang = queueOptionalText(object, u"lang");
  const json::Value stage = object.value(u"stage");
  // An absent or unknown stage becomes transcribe. That is harmless for a recording that already
  // has its transcript, since runJob() checks the note before it calls an engine.
  job.stage = stage.isString() && stage.toString() == u"summarize" ? TranscriptionStage::summarize
                                                                   : TranscriptionStage::transcribe;
  job.attempts = queueInteger(object, u"attempts");
  job.nextAttemptAt = queueInteger(object, u"nextAttemptAt");
  job.lastError = queueOptionalText(object, u"lastError");
  job.title = queueOptionalText(object, u"title");
  return job;
}

// Empty optionals are left out rather than stored as null or empty text, so fromJson() gives back
// a job equal to the one written.
json::Object TranscriptionJob::toJson() const {
  json::Object object{{u"noteId"_s, noteId}, {u"hash"_s, hash}, {u"requestId"_s, requestId}};
  if (jobId) object.insert(u"jobId"_s, *jobId);
  if (lang) object.insert(u"lang"_s, *lang);
  object.insert(u"stage"_s, stage == TranscriptionStage::summarize ? u"summarize"_s : u"transcribe"_s);
  object.insert(u"attempts"_s, attempts);
  object.insert(u"nextAttemptAt"_s, nextAttemptAt);
  if (lastError) object.insert(u"lastError"_s, *lastError);
  if (title) object.insert(u"title"_s, *title);
  return object;
}

// ---------------------------------------------------------------------------------------------

TranscriptionQueue::TranscriptionQueue(TranscriptionQueueServices services, QObject *parent)
    : Observable(parent),
      m_services(std::move(services)),
      m_scheduler(m_services.scheduler ? m_services.scheduler : &QtScheduler::instance()) {}

TranscriptionQueue::~TranscriptionQueue() {
  dispose();
}

// Final: m_disposed is never set back. A pass in progress stops before its next job, and
// armRetryTimer() sets no new timer. The destructor calls this too, so a second call must do no
// harm.
void TranscriptionQueue::dispose() {
  m_disposed = true;
  m_retryTimer.cancel();
  m_retryAt.reset();
}

// Doubles from five seconds: 0 gives 5000, 1 gives 10000, 6 gives 320000, and 7 would give 640000
// but is cut to 600000. The count is the one before the current failure is added.
qint64 TranscriptionQueue::retryDelayMs(qint64 attempts) {
  if (attempts < 0) attempts = 0;
  // Large counts must not reach the shift: 5000 << 51 no longer fits in a qint64.
  if (attempts >= 8) return 600000;
  return std::min<qint64>(5000LL << attempts, 600000);
}

// Reads the scheduler's own clock, so due times and the timer that waits for them share one time
// base.
qint64 TranscriptionQueue::nowMs() const {
  return m_scheduler->clock().now().toMillis();
}

// Several operations may wait here at once. The first to resume reads the list and the others
// leave at the second m_loaded check; without it a late one would overwrite jobs added since.
QCoro::Task<void> TranscriptionQueue::load() {
  if (m_loaded) co_return;
  QPointer<TranscriptionQueue> self(this);
  QFuture<void> loading = m_services.file->load();
  co_await loading;
  // A failed load passes on: nothing may be written over a file that was not read.
  loading.waitForFinished();
  // Throws instead of returning, because callers go on to use members right after their await and
  // the object no longer exists.
  if (!self) throw std::runtime_error("the transcription queue is gone");
  if (m_loaded) co_return;
  m_loaded = true;
  const json::Value stored = m_services.file->get(kKey);
  QList<TranscriptionJob> jobs;
  if (stored.isArray()) {
    for (const json::Value &entry : stored.toArray()) {
      if (auto job = TranscriptionJob::fromJson(entry)) jobs.append(*job);
    }
  }
  m_jobs = jobs;
}

// The single place where the list is stored and observers are told. The guard keeps an empty list
// that was never read from replacing the stored one.
void TranscriptionQueue::write() {
  if (!m_loaded) return;
  json::Array list;
  for (const TranscriptionJob &job : std::as_const(m_jobs)) list.append(job.toJson());
  m_services.file->putNow(QString::fromUtf16(kKey), list);
  notifyChanged();
}

// Note id and hash together identify a job, so the same recording in two notes has two jobs. A
// linear search, with -1 for no match.
qsizetype TranscriptionQueue::indexOf(const QString &noteId, const QString &hash) const {
  for (qsizetype i = 0; i < m_jobs.size(); ++i) {
    if (m_jobs[i].noteId == noteId && m_jobs[i].hash == hash) return i;
  }
  return -1;
}

// Returns a copy, which stays valid across an await while m_jobs changes. Changes to it count only
// once they go through replace().
std::optional<TranscriptionJob> TranscriptionQueue::find(const QString &noteId, const QString &hash) const {
  const qsizetype at = indexOf(noteId, hash);
  return at < 0 ? std::nullopt : std::optional(m_jobs[at]);
}

// Does nothing when the job is gone, so a job removed while its engine ran is not brought back by
// a late result or failure. Use put() to add one.
void TranscriptionQueue::replace(const TranscriptionJob &job) {
  const qsizetype at = indexOf(job.noteId, job.hash);
  if (at < 0) return;
  m_jobs[at] = job;
  write();
}

// An existing job is overwritten in place and keeps its position in the list; a new one goes to
// the end.
void TranscriptionQueue::put(const TranscriptionJob &job) {
  const qsizetype at = indexOf(job.noteId, job.hash);
  if (at < 0) {
    m_jobs.append(job);
  } else {
    m_jobs[at] = job;
  }
  write();
}

void TranscriptionQueue::removeNow(const QString &noteId, const QString &hash) {
  const qsizetype before = m_jobs.size();
  m_jobs.removeIf([&](const TranscriptionJob &job) { return job.noteId == noteId && job.hash == hash; });
  // Skips the file write and the notification when nothing matched.
  if (m_jobs.size() != before) write();
}

// Takes its strings by value because the coroutine may outlive the caller's. An existing job is
// left alone, with its attempts and request id, unless force is set; then a fresh job with a new
// request id takes its place. Nothing runs until pump() is called.
QCoro::Task<void> TranscriptionQueue::enqueue(QString noteId, QString hash, bool force) {
  co_await load();
  if (!force && indexOf(noteId, hash) >= 0) co_return;
  TranscriptionJob job;
  job.noteId = noteId;
  job.hash = hash;
  job.requestId = newUuidV4();
  put(job);
}

// Queues a job that starts at the summary stage, replacing any job for the same recording. The old
// summary has to go first, since runJob() treats a summary job whose note already has one as
// finished.
QCoro::Task<void> TranscriptionQueue::requestSummary(QString noteId, QString hash) {
  co_await load();
  std::optional<QString> title;
  m_services.notes->updateAttachment(
      noteId, hash,
      [&title](const Attachment &attachment) {
        const VoiceAttachment *voice = attachment.voice();
        // A title marked as named would be lost with the summary, so it travels in the job until
        // summarise() puts it back. Other titles are not kept.
        if (voice && voice->summary && voice->summary->named) title = voice->summary->title;
        return attachment.withSummary(std::nullopt);
      },
      true);
  TranscriptionJob job;
  job.noteId = noteId;
  job.hash = hash;
  job.requestId = newUuidV4();
  job.stage = TranscriptionStage::summarize;
  job.title = title;
  put(job);
}

// Makes the job due again with its stage and request id unchanged. It does not start a run, unlike
// retryAll().
QCoro::Task<void> TranscriptionQueue::retry(QString noteId, QString hash) {
  co_await load();
  std::optional<TranscriptionJob> job = find(noteId, hash);
  if (!job) co_return;
  job->attempts = 0;
  job->nextAttemptAt = 0;
  job->lastError.reset();
  replace(*job);
}

QCoro::Task<void> TranscriptionQueue::retryAll() {
  co_await load();
  m_needsConsent = false;
  bool changed = false;
  for (TranscriptionJob &job : m_jobs) {
    // Untouched jobs are passed over, so a list without failures or delays causes no write.
    if (job.attempts == 0 && job.nextAttemptAt == 0 && !job.lastError) continue;
    job.attempts = 0;
    job.nextAttemptAt = 0;
    job.lastError.reset();
    changed = true;
  }
  if (changed) write();
  // If a run is already going this returns at once, and the jobs just reset wait for a later pass
  // or pump.
  co_await pump();
}

// Does not stop an engine already at work on the job. Its result is still written to the note, but
// no later stage follows because the job is no longer found.
QCoro::Task<void> TranscriptionQueue::remove(QString noteId, QString hash) {
  co_await load();
  removeNow(noteId, hash);
}

// The policy, when present, decides over the plain setting; transcriptEngineIsDevice() follows the
// same rule.
bool TranscriptionQueue::summaryEngineIsDevice() const {
  const SummaryEngine engine = m_services.policy ? m_services.policy->effectiveSummariser()
                                                 : m_services.settings->summaryEngine();
  return engine == SummaryEngine::device;
}

bool TranscriptionQueue::transcriptEngineIsDevice() const {
  const TranscriptEngine engine = m_services.policy ? m_services.policy->effectiveTranscriber()
                                                    : m_services.settings->transcriptEngine();
  return engine == TranscriptEngine::device;
}

// Tells whether the job can go on without a session. The stage picks which engine counts, so one
// recording may be transcribed on the device and then have to wait for a session to be summarised.
bool TranscriptionQueue::runsOnDevice(const TranscriptionJob &job) const {
  if (job.stage == TranscriptionStage::summarize)
    return summaryEngineIsDevice() && m_services.summaries && m_services.summaries();
  return transcriptEngineIsDevice() && m_services.transcription && m_services.transcription();
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<void> TranscriptionQueue::pump() {
  // The queue may be destroyed during any await below; members are touched only after this pointer
  // has been checked.
  QPointer<TranscriptionQueue> self(this);
  try {
    co_await load();
  } catch (const std::exception &e) {
    logFailure(u"could not load the transcription queue: "_s, e);
    co_return;
  }
  if (!self || m_disposed || m_pumping || m_jobs.isEmpty()) co_return;
  const std::shared_ptr<SpeechServiceClient> session = m_services.session ? m_services.session() : nullptr;
  // Without a session the run is worth starting only if at least one job can be done on the
  // device.
  if (!session && std::none_of(m_jobs.begin(), m_jobs.end(), [this](const auto &job) { return runsOnDevice(job); }))
    co_return;
  // A different session object means a new sign-in, or the first one since the start, so jobs
  // turned away by an earlier session get a clean start. The weak pointer lets the queue recognise
  // a session without keeping it alive.
  if (session && (!m_sawSession || m_lastSession.lock() != session)) {
    m_sawSession = true;
    m_lastSession = session;
    // Goes over a copy, because replace() writes to m_jobs and notifies observers inside the loop.
    const QList<TranscriptionJob> jobs = m_jobs;
    for (TranscriptionJob job : jobs) {
      if (job.lastError != u"session-rejected"_s) continue;
      job.attempts = 0;
      job.nextAttemptAt = 0;
      job.lastError.reset();
      replace(job);
    }
  }
  m_pumping = true;
  // Taken once for the whole run. A job that fails gets a time after this value, so later passes
  // of the same run skip it and the loop comes to an end.
  const qint64 now = nowMs();
  try {
    bool again = true;
    while (again && self && !m_disposed) {
      again = false;
      co_await runPass(now, again);
    }
  } catch (const std::exception &e) {
    logFailure(u"could not run the transcription queue: "_s, e);
  }
  if (!self) co_return;
  m_pumping = false;
  armRetryTimer();
}

// Goes once over a snapshot of the list and sets again when a job has left the list or changed
// stage. A new recording usually needs three passes: one transcribes, one summarises and removes
// the job, and the last finds nothing to do.
QCoro::Task<void> TranscriptionQueue::runPass(qint64 now, bool &again) {
  QPointer<TranscriptionQueue> self(this);
  const QList<TranscriptionJob> pass = m_jobs;
  for (const TranscriptionJob &listed : pass) {
    if (!self || m_disposed) co_return;
    // Another operation may have changed or removed it while an earlier job ran.
    const std::optional<TranscriptionJob> job = find(listed.noteId, listed.hash);
    if (!job) continue;
    if (now < job->nextAttemptAt || job->attempts >= kMaxAttempts) continue;
    if (job->lastError && isFinalTranscriptionCode(*job->lastError)) continue;
    // The set holds hashes alone, so a recording that sits in two notes counts as one here.
    if (m_running.contains(job->hash)) continue;
    // Asked anew for each job, since the session may have ended while an earlier one ran.
    const bool signedIn = m_services.session && m_services.session();
    if (!signedIn && !runsOnDevice(*job)) continue;
    try {
      co_await runJob(*job, now);
    } catch (const std::exception &e) {
      logFailure(u"could not run a transcription job: "_s, e);
    }
    if (!self) co_return;
    const std::optional<TranscriptionJob> after = find(job->noteId, job->hash);
    if (!after || after->stage != job->stage) again = true;
  }
}

// Settles what needs no engine first: a missing recording or a finished stage. Otherwise it runs
// one stage and marks the hash as running for that time.
QCoro::Task<void> TranscriptionQueue::runJob(TranscriptionJob job, qint64 now) {
  QPointer<TranscriptionQueue> self(this);
  const std::optional<Attachment> attachment = m_services.notes->voiceAttachment(job.noteId, job.hash);
  const VoiceAttachment *voice = attachment ? attachment->voice() : nullptr;
  if (!voice) {
    removeNow(job.noteId, job.hash);
    co_return;
  }
  // A transcript already in the note is not made a second time; only the choice about the summary
  // is left.
  if (job.stage == TranscriptionStage::transcribe && voice->transcript) {
    afterTranscript(job, voice->summary.has_value());
    co_return;
  }
  if (job.stage == TranscriptionStage::summarize && voice->summary) {
    removeNow(job.noteId, job.hash);
    co_return;
  }
  const QString hash = job.hash;
  m_running.insert(hash);
  // Held until the hash has left m_running. Leaving by the exception directly would keep the hash
  // in the set, and runPass() would skip that recording from then on.
  std::exception_ptr failure;
  try {
    if (job.stage == TranscriptionStage::transcribe) {
      co_await transcribe(job, now);
    } else {
      co_await summarise(job, now);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) m_running.remove(hash);
  if (failure) std::rethrow_exception(failure);
}

// Decides whether a recording that already had its transcript still needs a summary. The job ends
// if there is one, if summaries are off, or if the summary engine is not the device's and the job
// carries no jobId.
void TranscriptionQueue::afterTranscript(const TranscriptionJob &job, bool hasSummary) {
  if (hasSummary || !m_services.settings->summarize() || (!summaryEngineIsDevice() && !job.jobId)) {
    removeNow(job.noteId, job.hash);
    return;
  }
  std::optional<TranscriptionJob> current = find(job.noteId, job.hash);
  if (!current) return;
  current->stage = TranscriptionStage::summarize;
  replace(*current);
}

// Runs the engine, writes the transcript to the note and then moves the same job to the summary
// stage. A missing service or recording file ends the job without an error.
QCoro::Task<void> TranscriptionQueue::transcribe(TranscriptionJob job, qint64 now) {
  QPointer<TranscriptionQueue> self(this);
  Transcriber *service = m_services.transcription ? m_services.transcription() : nullptr;
  if (!service) {
    removeNow(job.noteId, job.hash);
    co_return;
  }
  // Arguments of an awaited call are named first: GCC 12 destroys the temporaries of a
  // co_await that throws twice.
  std::optional<QString> file;
  if (m_services.recordingFile) {
    QString hash = job.hash;
    file = co_await m_services.recordingFile(std::move(hash));
  }
  if (!self) co_return;
  if (!file) {
    removeNow(job.noteId, job.hash);
    co_return;
  }
  std::optional<TranscriptionResult> result;
  // The exception is kept and handled after the self check, because recording it needs a queue
  // that still exists.
  std::exception_ptr failure;
  try {
    QString path = *file;
    std::optional<QString> language = m_services.settings->language();
    QString requestId = job.requestId;
    result = co_await service->transcribe(std::move(path), std::move(language), std::move(requestId));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const TranscriberUnavailable &unavailable) {
      // An engine that is still preparing is an ordinary failure with retries. For any other
      // readiness the job stops with a final code and an unchanged attempt count, and stays in the
      // list until it is reset or replaced.
      if (unavailable.readiness() != TranscriberReadiness::preparing) {
        std::optional<TranscriptionJob> current = find(job.noteId, job.hash);
        if (!current) co_return;
        current->lastError = u"engine-unavailable"_s;
        current->nextAttemptAt = now + retryDelayMs(current->attempts);
        replace(*current);
        co_return;
      }
    } catch (...) {
    }
    recordFailure(job, failure, now);
    co_return;
  }
  // An accepted transcription shows that consent is no longer the obstacle.
  m_needsConsent = false;
  Transcript transcript;
  transcript.lang = result->language;
  transcript.engine = result->engine;
  // Read again rather than taken from now, which is the start of the run and may be well before
  // the engine finished.
  transcript.at = nowMs();
  transcript.jobId = result->jobId;
  transcript.segments = result->segments;
  m_services.notes->updateAttachment(
      job.noteId, job.hash, [&transcript](const Attachment &a) { return a.withTranscript(transcript); }, true);
  const std::optional<QString> &target = m_services.settings->liveTranslateTo();
  if (m_services.settings->liveTranslation() && target && !target->isEmpty() && m_services.translateNewTranscript)
    m_services.translateNewTranscript(job.noteId, job.hash, *target);
  // The job may have been removed while the engine ran. The transcript stays in the note, but no
  // summary is queued.
  std::optional<TranscriptionJob> current = find(job.noteId, job.hash);
  if (!current) co_return;
  if (!m_services.settings->summarize()) {
    removeNow(job.noteId, job.hash);
    co_return;
  }
  // The summary stage starts with its own count of attempts and is due at once, so the next pass
  // of this run takes it up.
  current->stage = TranscriptionStage::summarize;
  current->jobId = result->jobId;
  current->lang = result->language;
  current->attempts = 0;
  current->nextAttemptAt = 0;
  current->lastError.reset();
  replace(*current);
}

QCoro::Task<void> TranscriptionQueue::summarise(TranscriptionJob job, qint64 now) {
  QPointer<TranscriptionQueue> self(this);
  const std::optional<Attachment> attachment = m_services.notes->voiceAttachment(job.noteId, job.hash);
  const VoiceAttachment *voice = attachment ? attachment->voice() : nullptr;
  const std::optional<Transcript> transcript = voice ? voice->transcript : std::nullopt;
  QStringList texts;
  if (transcript) {
    for (const TranscriptSegment &segment : transcript->segments) texts.append(segment.t);
  }
  const QString text = texts.join(u' ').trimmed();
  Summariser *service = m_services.summaries ? m_services.summaries() : nullptr;
  // With nothing to summarise or nobody to do it, the job ends quietly. This also covers a summary
  // requested for a recording that has no transcript.
  if (!transcript || text.isEmpty() || !service) {
    removeNow(job.noteId, job.hash);
    co_return;
  }
  std::optional<SummaryResult> result;
  std::exception_ptr failure;
  try {
    std::optional<QString> instruction = m_services.settings->summaryInstruction();
    // The job's own id goes first; a job made by requestSummary() has none and falls back to the
    // one stored with the transcript.
    std::optional<QString> jobId = job.jobId ? job.jobId : transcript->jobId;
    QString language = transcript->lang;
    QString spoken = text;
    result = co_await service->summarise(std::move(instruction), std::move(jobId), std::move(language),
                                         std::move(spoken));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const SummariserUnavailable &) {
      removeNow(job.noteId, job.hash);
      co_return;
    } catch (...) {
    }
    recordFailure(job, failure, now);
    co_return;
  }
  VoiceSummary summary;
  summary.engine = result->engine;
  summary.at = nowMs();
  summary.title = result->title;
  summary.points = result->points;
  // The stored job is asked first, as it may have changed meanwhile; if it was removed, the copy
  // this run started with still supplies the title.
  const std::optional<QString> keptTitle = find(job.noteId, job.hash).value_or(job).title;
  m_services.notes->updateAttachment(
      job.noteId, job.hash,
      [&summary, &keptTitle](const Attachment &a) {
        VoiceSummary written = summary;
        const VoiceAttachment *current = a.voice();
        if (keptTitle) {
          written.title = *keptTitle;
          written.named = true;
        } else if (current && current->summary && current->summary->named) {
          written.title = current->summary->title;
          written.named = true;
        }
        return a.withSummary(written);
      },
      true);
  removeNow(job.noteId, job.hash);
}

// Turns an exception into a stored code and a next time. Final codes leave the count alone, other
// codes raise it, and a job already removed is ignored.
void TranscriptionQueue::recordFailure(const TranscriptionJob &job, const std::exception_ptr &error, qint64 now) {
  std::optional<TranscriptionJob> current = find(job.noteId, job.hash);
  if (!current) return;
  const QString code = transcriptionErrorCode(error, m_services.failures);
  const qint64 delay = retryDelayMs(current->attempts);
  // Being offline does not use up attempts, so the wait does not grow either: a job at 0 attempts
  // tries again every 5000 ms for as long as it takes.
  if (code == u"server-unreachable") {
    current->lastError = code;
    current->nextAttemptAt = now + delay;
    replace(*current);
    return;
  }
  if (code == u"speech-consent-required") m_needsConsent = true;
  if (!isFinalTranscriptionCode(code)) current->attempts += 1;
  current->lastError = code;
  current->nextAttemptAt = now + delay;
  replace(*current);
}

// One timer serves the whole list and is set for the earliest future time among jobs that may
// still run. With jobs due in 5000 and 20000 ms it waits 5000, and the pump it starts sets the
// next one.
void TranscriptionQueue::armRetryTimer() {
  m_retryTimer.cancel();
  m_retryAt.reset();
  if (m_disposed) return;
  const qint64 now = nowMs();
  std::optional<qint64> earliest;
  for (const TranscriptionJob &job : std::as_const(m_jobs)) {
    if (job.attempts >= kMaxAttempts || (job.lastError && isFinalTranscriptionCode(*job.lastError))) continue;
    if (job.nextAttemptAt <= now) continue;
    if (!earliest || job.nextAttemptAt < *earliest) earliest = job.nextAttemptAt;
  }
  if (!earliest) return;
  m_retryAt = earliest;
  // The pump re-arms this timer: it runs after the timer's callback has returned.
  m_retryTimer = m_scheduler->schedule(std::chrono::milliseconds(*earliest - now), this, [this] {
    m_retryAt.reset();
    QMetaObject::invokeMethod(this, [this] { pump(); }, Qt::QueuedConnection);
  });
}

// ---------------------------------------------------------------------------------------------

VoiceChipState TranscriptionQueue::chipState(const Attachment &attachment) const {
  const VoiceAttachment *voice = attachment.voice();
  if (voice && voice->summary) return VoiceChipState::done;
  const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                               [&](const TranscriptionJob &job) { return job.hash == attachment.hash(); });
  if (it == m_jobs.end()) return voice && voice->transcript ? VoiceChipState::done : VoiceChipState::idle;
  const TranscriptionJob &job = *it;
  // The order of the checks below matters: account, consent and offline states come before the
  // attempt limit, so a job whose last error was a rejected session asks for a sign-in even after
  // its fifth attempt.
  const QString error = job.lastError.value_or(QString());
  if (error == u"speech-consent-required") return VoiceChipState::needsConsent;
  if (error == u"session-rejected") return VoiceChipState::needsAccount;
  if (error == u"server-unreachable") return VoiceChipState::waiting;
  if (job.attempts >= kMaxAttempts || (job.lastError && isFinalTranscriptionCode(error))) return VoiceChipState::failed;
  if (error == u"speech-unavailable") return VoiceChipState::retrying;
  // No decisive error is left, so the chip shows what the job is waiting for, or else its stage. A
  // code such as "speech-busy" also ends up here.
  const bool signedIn = m_services.session && m_services.session();
  if (!signedIn && !runsOnDevice(job)) return VoiceChipState::needsAccount;
  if (m_services.settings->transcriptionDeclinedVersion() == 2 && !runsOnDevice(job))
    return VoiceChipState::needsConsent;
  return job.stage == TranscriptionStage::summarize ? VoiceChipState::summarising : VoiceChipState::transcribing;
}

std::optional<QString> TranscriptionQueue::errorTextFor(const Attachment &attachment) const {
  const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                               [&](const TranscriptionJob &job) { return job.hash == attachment.hash(); });
  if (it == m_jobs.end() || !it->lastError) return std::nullopt;
  // The language is passed along for texts that name it, such as the one for
  // "summary-needs-cloud".
  return transcriptionErrorText(*it->lastError, it->lang);
}

}  // namespace tuvo
