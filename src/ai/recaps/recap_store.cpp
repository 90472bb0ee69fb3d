/*
 * Keeps the recaps of the app's periods up to date with the notes and runs the making of new ones.
 * A question about a period first looks for a kept job whose sources still match, and otherwise
 * gathers afresh, on the calling thread or, through readyJob, on a worker that ends with
 * jobGathered. A making goes through one slot, m_current, and leaves its progress or failure in
 * m_runs. Apart from that, each change of the notes is compared with the last seen tombstones and
 * hidden notes, and the recaps that read a vanished note are rewritten.
 */
#include "ai/recaps/recap_store.h"

#include "ai/recaps/recap_drawer.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "core/give_way.h"
#include "core/log.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <typeinfo>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The deletion time is part of the key, so a note deleted, brought back and deleted again counts
// as a new tombstone.
QString tombstoneKey(const NoteTombstone &t) {
  return (t.spaceId ? *t.spaceId : u"null"_s) + u'/' + t.id + u'/' + QString::number(t.deletedAt.toMillis());
}

}  // namespace

RecapInputs noteStoreRecapInputs(const NoteStore &notes, const QTimeZone &zone,
                                 std::function<std::optional<QDate>(const QString &)> noteDay) {
  RecapInputs in;
  in.notes = notes.notes();
  in.tombstones = notes.tombstones();
  // The zone is captured by value, so the function does not depend on the caller's zone staying
  // alive.
  in.dayOf = [zone](Instant at) { return at.toDateTime(zone).date(); };
  in.noteDay = std::move(noteDay);
  in.zoneKey = QString::fromUtf8(zone.id());
  in.zone = zone;
  return in;
}

// Takes the average of the steps done so far: 2 of 5 steps in 40 s make 20 s a step and 60 s left.
// Before the first step is done it assumes 15 s a step, so 5 steps start at 75 s.
std::chrono::microseconds recapTimeLeft(const RecapRun &run, Instant now) {
  using namespace std::chrono;
  const microseconds perStep = run.done > 0 ? microseconds((now.toMillis() - run.startedAt.toMillis()) * 1000 / run.done)
                                            : microseconds(seconds(15));
  return perStep * std::max(0, run.total - run.done);
}

// The count of seconds is cut, not rounded, so 44.9 s is still under 45. From 90 s on the rounding
// gives at least 2, so the plural is right.
QString recapTimeLeftText(std::chrono::microseconds left) {
  const qint64 s = std::chrono::duration_cast<std::chrono::seconds>(left).count();
  if (s < 45) return u"Less than a minute left"_s;
  if (s < 90) return u"About a minute left"_s;
  return u"About %1 minutes left"_s.arg(qint64(std::llround(double(s) / 60.0)));
}

RecapStore::RecapStore(RecapStoreOptions options, QObject *parent)
    : Observable(parent),
      m_options(std::move(options)),
      m_clock(m_options.clock ? *m_options.clock : SystemClock::instance()) {
  Scheduler &scheduler = m_options.scheduler ? *m_options.scheduler : QtScheduler::instance();
  m_maker = std::make_unique<RecapMaker>(*m_options.notes, *m_options.chats, m_clock, scheduler, m_options.zone);
  // The order of the file is kept, because saveHandledGone drops ids from the front. Values that
  // are not strings and repeated ids are left out.
  for (const json::Value &id : m_options.file->get(kRecapHandledGoneKey).toArray())
    if (id.isString() && !m_handledGone.contains(id.toString())) m_handledGone.append(id.toString());
  m_connections.append(connect(m_options.notes, &NoteStore::changed, this, [this] {
    // Dropped before refreshGone, which may ask for material and must get it from the changed
    // notes.
    m_keptJob.reset();
    refreshGone();
    emit notesChanged();
  }));
  m_connections.append(connect(m_options.chats, &ChatStore::changed, this, [this] {
    // Part of the job sources: a new value makes keptFor plan again while the gathered notes stay.
    ++m_chatChanges;
    notifyChanged();
  }));
  if (m_options.assistant)
    m_connections.append(connect(m_options.assistant, &AssistantController::changed, this, [this] { notifyChanged(); }));
  // Nothing has been seen yet, so the tombstones and hidden notes already there count as new. This
  // catches up with what went while no store was listening.
  refreshGone();
}

RecapStore::~RecapStore() { dispose(); }

// May be called before the destructor, which calls it again: the second time the list is empty. It
// only stops listening and does not stop a making under way.
void RecapStore::dispose() {
  for (const QMetaObject::Connection &c : std::as_const(m_connections)) disconnect(c);
  m_connections.clear();
}

QList<Chat> RecapStore::recapChats() const {
  QList<Chat> chats = m_options.chats->chats();
  chats.removeIf([](const Chat &chat) { return !chat.recap; });
  return chats;
}

std::optional<Chat> RecapStore::recapChatFor(const RecapPeriod &period) const {
  return findRecapChat(recapChats(), period);
}

std::optional<Recap> RecapStore::recapFor(const RecapPeriod &period) const {
  const std::optional<Chat> chat = recapChatFor(period);
  if (!chat || !chat->recap) return std::nullopt;
  return readRecap(*chat->recap);
}

std::optional<RecapStory> RecapStore::storyFor(const RecapPeriod &period) const {
  const std::optional<Chat> chat = recapChatFor(period);
  if (!chat) return std::nullopt;
  return storyOf(*chat, period);
}

std::optional<RecapStory> RecapStore::storyOf(const Chat &chat, const RecapPeriod &period) const {
  return buildRecapStory(chat, materialFor(period), QSet<QString>(m_handledGone.begin(), m_handledGone.end()));
}

// A miss gathers on the calling thread and keeps nothing; newJob and gather are what fill the kept
// job. statsFor works in the same way.
RecapMaterial RecapStore::materialFor(const RecapPeriod &period) const {
  const RecapInputs in = inputs();
  if (const RecapJob *kept = keptFor(sourcesOf(period, in))) return kept->plan.material;
  return RecapMaterial::gather(period, in);
}

RecapStats RecapStore::statsFor(const RecapPeriod &period) const {
  const RecapInputs in = inputs();
  if (const RecapJob *kept = keptFor(sourcesOf(period, in))) return kept->stats;
  return RecapStats::gather(period, in);
}

QDate RecapStore::today() const { return m_clock.now().toDateTime(m_options.zone).date(); }

Instant RecapStore::now() const { return m_clock.now(); }

QDateTime RecapStore::localTime(Instant at) const { return at.toDateTime(m_options.zone); }

// Zero also stands for a period without a recap.
qint64 RecapStore::changedNotes(const RecapPeriod &period) const {
  const std::optional<Recap> recap = recapFor(period);
  return recap ? recapChangedNotes(*recap, materialFor(period)) : 0;
}

std::optional<RouteBlocker> RecapStore::availability(const ModelOption &option) const {
  return m_options.assistant ? m_options.assistant->modelAvailability(option) : std::nullopt;
}

// A chosen model is used unless it is the device's. In its place comes the cloud when signed in,
// else the first model of the first enabled, connected provider that has one. The cloud is also
// the last resort when signed out, and modelAvailability then decides whether make can go on.
ModelOption RecapStore::recapOption() const {
  const AssistantController *assistant = m_options.assistant;
  if (!assistant) return cloudModelOption();
  const ModelOption chosen = assistant->defaultOption();
  if (chosen.kind != TuvoModelKind::device) return chosen;
  if (assistant->isSignedIn()) return cloudModelOption();
  for (const ProviderStatus &status : assistant->statuses())
    if (status.enabled && status.state == TuvoAccountStatus::connected && !status.models.isEmpty())
      return status.models.first();
  return cloudModelOption();
}

// What a kept job depends on. Anything that can change its stats, material or plan has to be in
// here, or keptFor would answer with an outdated job. The model option is left out, since
// withOption sets it at each ask.
RecapStore::JobSources RecapStore::sourcesOf(const RecapPeriod &period, const RecapInputs &in) const {
  return JobSources{period,         m_options.notes->revision(), m_chatChanges, m_maker->digestsRevision(),
                    in.zoneKey,     in.sourcesRevision,          in.openTasks,  in.doneTasks};
}

// The pointer leads into m_keptJob and holds only until that is replaced or reset, so callers copy
// from it at once.
const RecapJob *RecapStore::keptFor(const JobSources &sources) const {
  if (!m_keptJob) return nullptr;
  // The chats and the kept digests are read by the plan alone: the rest is kept.
  JobSources gathered = m_keptJob->sources;
  // With these two made equal, the comparison covers only what the gathering read. If just the
  // chat count went from 4 to 5, stats and material stay and only the plan is made again.
  gathered.chats = sources.chats;
  gathered.digests = sources.digests;
  if (gathered != sources) return nullptr;
  if (m_keptJob->sources != sources) {
    m_keptJob->job.plan = m_maker->plan(m_keptJob->job.plan.material);
    // Stored so that the next ask with the same sources does not plan once more.
    m_keptJob->sources = sources;
  }
  return &m_keptJob->job;
}

void RecapStore::keep(JobSources sources, const RecapJob &job, bool lasting) const {
  m_keptJob = KeptJob{std::move(sources), job};
  // Numbers the jobs so that a queued drop meets only its own. If job 8 is kept before the drop of
  // job 7 runs, that drop finds 8 and leaves it alone.
  const quint64 kept = ++m_keptJobs;
  // Sources that cannot say whether they changed are read again from the next turn on.
  if (!lasting)
    QMetaObject::invokeMethod(
        const_cast<RecapStore *>(this),
        [this, kept] {
          if (m_keptJobs == kept) m_keptJob.reset();
        },
        Qt::QueuedConnection);
}

RecapJob RecapStore::withOption(RecapJob job) const {
  job.option = recapOption();
  return job;
}

RecapJob RecapStore::newJob(const RecapPeriod &period) const { return newJob(period, inputs()); }

// Answers at once, at the price of gathering on this thread when nothing fitting is kept. Without
// a sources revision the result is kept for the current turn only.
RecapJob RecapStore::newJob(const RecapPeriod &period, const RecapInputs &in) const {
  JobSources sources = sourcesOf(period, in);
  if (const RecapJob *kept = keptFor(sources)) return withOption(*kept);
  RecapJob job{period, RecapStats::gather(period, in), m_maker->plan(RecapMaterial::gather(period, in)),
               recapOption()};
  keep(std::move(sources), job, in.sourcesRevision.has_value());
  return job;
}

// Empty means that no job is ready yet; ask again after jobGathered. Inputs that may not leave
// this thread, or cannot tell whether they changed, are gathered here and answered directly.
std::optional<RecapJob> RecapStore::readyJob(const RecapPeriod &period) const {
  RecapInputs in = inputs();
  // Off this thread only what can tell whether it changed meanwhile, with the store's own cache.
  if (!in.detached || !in.sourcesRevision || (in.cache && in.cache != m_gatherCache)) return newJob(period, in);
  JobSources sources = sourcesOf(period, in);
  if (const RecapJob *kept = keptFor(sources)) return withOption(*kept);
  // One gathering at a time, whatever its period. An ask for another period gets its turn when it
  // is repeated after jobGathered.
  if (m_gathering) return std::nullopt;
  (void)const_cast<RecapStore *>(this)->gather(period, std::move(in), sources);
  // A worker quick enough ends the gathering before it is waited for.
  if (!m_gathering)
    if (const RecapJob *kept = keptFor(sourcesOf(period, inputs()))) return withOption(*kept);
  return std::nullopt;
}

// The parameters are values because the coroutine lives on after readyJob has returned. It runs at
// once up to its co_await, so m_gathering is set by the time readyJob goes on.
QCoro::Task<void> RecapStore::gather(RecapPeriod period, RecapInputs in, JobSources sources) {
  struct Gathered {
    RecapStats stats;
    RecapMaterial material;
    std::shared_ptr<RecapGatherCache> cache;
  };
  m_gathering = true;
  // Lent to the worker for the whole gathering. With m_gatherCache null, inputs() cannot hand the
  // same cache to a gathering on this thread meanwhile.
  in.cache = std::exchange(m_gatherCache, nullptr);
  const std::weak_ptr<void> life = m_life;
  // Named, not a temporary: the compiler mishandles temporaries alive across a co_await.
  QFuture<Gathered> work = QtConcurrent::run(&givingWayPool(), [period, in = std::move(in)]() mutable {
    giveWay();
    // Braces evaluate from left to right, so the cache is moved out only after both gatherings
    // have used it.
    Gathered g{RecapStats::gather(period, in), RecapMaterial::gather(period, in), std::move(in.cache)};
    in = {};
    return g;
  });
  Gathered g = co_await work;
  // The store may have been destroyed during the wait, so only the local life is looked at before
  // any member.
  if (life.expired()) co_return;
  m_gatherCache = std::move(g.cache);
  m_gathering = false;
  // Kept only when nothing it read changed meanwhile; else the next ask gathers afresh.
  JobSources now = sourcesOf(period, inputs());
  // Chats and digests may have moved on, since the plan is made just below from their present
  // state. The rest must match: a note saved during the gathering raises the notes' revision, and
  // the result is dropped.
  sources.chats = now.chats;
  sources.digests = now.digests;
  if (sources == now)
    keep(std::move(now), RecapJob{period, std::move(g.stats), m_maker->plan(g.material), recapOption()}, true);
  // Sent even when nothing was kept, or those waiting would never ask again.
  emit jobGathered();
}

RecapInputs RecapStore::inputs() const {
  RecapInputs in = m_options.inputs();
  // A cache that came with the inputs goes first. The store's own may be null here while a worker
  // has it.
  if (!in.cache) in.cache = m_gatherCache;
  return in;
}

// A week keeps the weekday it starts on, whatever the setting says now. Other kinds follow the
// setting, or Sunday without one.
int RecapStore::weekStartFor(const RecapPeriod &period) const {
  if (period.kind == RecapKind::week) return period.first.dayOfWeek();
  return m_options.weekStart ? m_options.weekStart() : int(Qt::Sunday);
}

// False means that no making was started, true that one ran to its end, even if it failed or was
// stopped. How it failed is then read from runFor.
QCoro::Task<bool> RecapStore::make(RecapJob job) {
  if (m_current) co_return false;
  // Built anew because the notes or the model may have changed since the job was shown. If the
  // model is another one or too little is left to tell, listeners are told and nothing is made.
  const RecapJob fresh = newJob(job.period);
  if (!fresh.option.sameAs(job.option) || fresh.tooLittle()) {
    notifyChanged();
    co_return false;
  }
  const RecapPeriod period = fresh.period;
  // One step more than the plan has parts: 3 parts make a total of 4.
  RecapRun run{period, m_clock.now(), int(fresh.plan.parts.size()) + 1, 0, false, std::nullopt, 0};
  if (m_options.assistant)
    if (const std::optional<RouteBlocker> blocker = m_options.assistant->modelAvailability(fresh.option)) {
      // Recorded as failed in its first step without taking m_current, so another making can start
      // right away.
      run.failedPart = 1;
      run.failure = std::holds_alternative<NeedsSignIn>(*blocker) ? RecapEnd::signIn : RecapEnd::failed;
      m_runs.insert(period, run);
      notifyChanged();
      co_return false;
    }
  // Run and slot are both set before the first co_await, so a second call is turned away and
  // progress finds its run. An earlier failed run of the period is replaced.
  m_runs.insert(period, run);
  m_current = period;
  notifyChanged();

  auto requester = std::make_shared<RecapRequester>();
  requester->provider = m_options.assistant ? &m_options.assistant->providerFor(fresh.option) : nullptr;
  RecapMaker::Making making;
  making.plan = fresh.plan;
  // Asked for when the maker needs them, so they count the notes as they are then.
  making.stats = [this, period] { return statsFor(period); };
  making.requester = requester;
  making.weekStart = weekStartFor(period);
  making.option = fresh.option;
  making.progress = [this, period](int done, int total) {
    if (const auto it = m_runs.find(period); it != m_runs.end()) {
      it->done = done;
      it->total = total;
    }
    notifyChanged();
  };
  // Stopping is cooperative: stop() only sets the flag, and the maker learns of it by calling
  // this.
  making.stopped = [this, period] {
    const auto it = m_runs.constFind(period);
    return it != m_runs.constEnd() && it->stopRequested;
  };
  making.zoneName = m_options.zoneName ? m_options.zoneName() : QString::fromUtf8(m_options.zone.id());

  const std::weak_ptr<void> life = m_life;
  RecapOutcome outcome = RecapNotMade{};
  std::optional<QString> thrown;
  // The handlers only note what was thrown. The store may be gone by then, so logging and the run
  // wait until life has been checked. A missing provider is thrown inside the block to end like
  // any other failure.
  try {
    if (!requester->provider) throw std::logic_error("no answer provider");
    outcome = co_await m_maker->make(std::move(making), life);
  } catch (const std::exception &e) {
    thrown = QString::fromUtf8(typeid(e).name());
  } catch (...) {
    thrown = u"unknown"_s;
  }
  if (life.expired()) co_return false;
  if (thrown) {
    logFailure(u"a recap could not be made: "_s, *thrown);
    const RecapRun &now = m_runs[period];
    // The step that broke is the one after the last done: with 2 done it is the third.
    outcome = RecapNotMade{AiError{u"Something went wrong."_s, true}, now.done + 1, now.total};
  }

  // Freed before listeners are told, so that one of them can start the next making.
  m_current.reset();
  const auto *notMade = std::get_if<RecapNotMade>(&outcome);
  // Without a failure the run leaves no trace, whether or not a recap came of it. Only a failed
  // run stays, for its reason to be shown.
  if (!notMade || !notMade->failure) {
    m_runs.remove(period);
  } else {
    RecapRun &failed = m_runs[period];
    failed.failedPart = notMade->step;
    failed.total = notMade->total;
    // Offline is reported only if no request was answered. A connection lost after the first
    // answer counts as a plain failure.
    if (std::holds_alternative<CloudSignedOutError>(*notMade->failure))
      failed.failure = RecapEnd::signIn;
    else if (std::holds_alternative<AiOfflineError>(*notMade->failure) && requester->answered == 0)
      failed.failure = RecapEnd::offline;
    else
      failed.failure = RecapEnd::failed;
  }
  notifyChanged();
  co_return true;
}

void RecapStore::stop(const RecapPeriod &period) {
  const auto it = m_runs.find(period);
  // A failed run stays in m_runs but has nothing left to stop.
  if (it == m_runs.end() || it->failure) return;
  it->stopRequested = true;
  notifyChanged();
}

std::optional<RecapRun> RecapStore::runFor(const RecapPeriod &period) const {
  const auto it = m_runs.constFind(period);
  if (it == m_runs.constEnd()) return std::nullopt;
  return *it;
}

// Empty for a failed run too, although runFor still returns it.
std::optional<std::pair<int, int>> RecapStore::progressOf(const RecapPeriod &period) const {
  const auto it = m_runs.constFind(period);
  if (it == m_runs.constEnd() || it->failure) return std::nullopt;
  return std::pair{it->done, it->total};
}

std::optional<RecapRun> RecapStore::current() const { return m_current ? runFor(*m_current) : std::nullopt; }

// Compares the tombstones and hidden notes with those of the last call and passes on only the
// differences.
void RecapStore::refreshGone() {
  // Runs on every save: the whole note list is read only when a tombstone is new or a note
  // stopped being hidden.
  const NoteStore &notes = *m_options.notes;
  std::optional<QSet<QString>> presentIds;
  const auto present = [&](const QString &id) {
    if (!presentIds) {
      presentIds.emplace();
      presentIds->reserve(notes.notes().size());
      for (const Note &note : notes.notes()) presentIds->insert(note->id);
    }
    return presentIds->contains(id);
  };
  QHash<QString, Instant> hiddenNow;
  for (const QList<Note> *list : {&notes.hidden(), &notes.hiddenTrashed()})
    for (const Note &note : *list)
      if (note->hiddenAt) hiddenNow.insert(note->id, *note->hiddenAt);
  QHash<QString, Instant> newlyGone;
  QSet<QString> keysNow;
  keysNow.reserve(notes.tombstones().size());
  for (const NoteTombstone &tombstone : notes.tombstones()) {
    QString key = tombstoneKey(tombstone);
    // A note that is present is not gone, whatever its tombstone says. The key is still recorded
    // below, so that tombstone is not reported later either.
    if (!m_tombstonesSeen.contains(key) && !present(tombstone.id)) newlyGone.insert(tombstone.id, tombstone.deletedAt);
    keysNow.insert(std::move(key));
  }
  // A changed time means the note was shown and hidden again between two calls, so it counts as
  // newly gone.
  for (auto it = hiddenNow.constBegin(); it != hiddenNow.constEnd(); ++it)
    if (const auto seen = m_hiddenSeen.constFind(it.key()); seen == m_hiddenSeen.constEnd() || *seen != it.value())
      newlyGone.insert(it.key(), it.value());
  // A note that left the hidden lists by being deleted is not present, and so keeps its place
  // among the handled ids.
  QSet<QString> unhidden;
  for (auto it = m_hiddenSeen.constBegin(); it != m_hiddenSeen.constEnd(); ++it)
    if (!hiddenNow.contains(it.key()) && present(it.key())) unhidden.insert(it.key());
  // Both are stored before handleGone writes chats, so a call arriving in between would find
  // nothing new.
  m_hiddenSeen = std::move(hiddenNow);
  m_tombstonesSeen = std::move(keysNow);
  if (!unhidden.isEmpty() &&
      m_handledGone.removeIf([&unhidden](const QString &id) { return unhidden.contains(id); }) > 0)
    saveHandledGone();
  if (!newlyGone.isEmpty()) handleGone(newlyGone);
}

// Rewrites each recap that may have read one of the ids, then marks those ids as handled. An id
// that no recap is concerned with is not marked.
void RecapStore::handleGone(const QHash<QString, Instant> &newlyGone) {
  QStringList affected;
  // Ids a recap could not be rewritten for yet: their stories keep taking their lines out.
  QSet<QString> deferred;
  for (const Chat &chat : recapChats()) {
    const std::optional<Recap> recap = readRecap(*chat.recap);
    if (!recap) continue;
    const std::optional<GolombSet> readAll = recap->readAll();
    QSet<QString> goneHere;
    // A recap made on Tuesday cannot have read a note deleted on Monday, so only later departures
    // count. Without a set of the notes it read, a recap is taken to have read them all.
    for (auto it = newlyGone.constBegin(); it != newlyGone.constEnd(); ++it)
      if (recap->at < it.value() && (!readAll || readAll->contains(it.key()))) goneHere.insert(it.key());
    if (goneHere.isEmpty()) continue;
    QSet<QString> handled;
    // An id that went a second time may still be marked from the first. It is left out here so
    // that the rewrite deals with it again.
    for (const QString &id : std::as_const(m_handledGone))
      if (!goneHere.contains(id)) handled.insert(id);
    const RecapRewrite rewrite = recapRewrite(chat, materialFor(recap->period), handled);
    // The model and the recap data are passed on as they were.
    if (rewrite.text)
      m_options.chats->putChat(
          Chat::withRecapAnswer(chat, *rewrite.text, chat.model, m_clock.now(), recap->toJson(), recap->period));
    if (rewrite.deferred) deferred.unite(goneHere);
    for (const QString &id : std::as_const(goneHere))
      if (!affected.contains(id)) affected.append(id);
  }
  // One recap that has to wait is enough to leave an id unmarked, even if others were rewritten
  // for it.
  affected.removeIf([&deferred](const QString &id) { return deferred.contains(id); });
  if (affected.isEmpty()) return;
  // Taking the ids out before appending avoids doubles and moves them to the end, where they
  // outlast older ones.
  m_handledGone.removeIf([&affected](const QString &id) { return affected.contains(id); });
  m_handledGone.append(affected);
  saveHandledGone();
}

void RecapStore::saveHandledGone() {
  // Drops the oldest: two ids over the limit remove the first two.
  if (m_handledGone.size() > kRecapHandledGoneIds)
    m_handledGone.remove(0, m_handledGone.size() - kRecapHandledGoneIds);
  json::Array ids;
  ids.reserve(m_handledGone.size());
  for (const QString &id : std::as_const(m_handledGone)) ids.append(json::Value(id));
  m_options.file->put(kRecapHandledGoneKey, json::Value(std::move(ids)));
}

}  // namespace tuvo
