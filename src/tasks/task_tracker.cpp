#include "tasks/task_tracker.h"

#include "account/crypto/primitives.h"
#include "core/text/text.h"
#include "editor/markdown/lines/task_lines.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace tuvo {

// A note that has no document yet: its document is built, its lines read and the document
// frozen away from the UI thread, each note on its own.
struct TaskTracker::NewNoteDoc {
  explicit NewNoteDoc(Note n) : note(std::move(n)) {}
  Note note;
  bool hasTasks = false;
  bool changed = false;
  qint64 linesRead = 0;
  QString snapshot;
  PreparedTaskLines tasks;
};

// The notes of one pass that have no document yet, in the order the pass takes them.
struct TaskTracker::NewDocs {
  NewDocs() = default;
  NewDocs(const NewDocs &) = delete;
  NewDocs &operator=(const NewDocs &) = delete;
  ~NewDocs();

  std::vector<NewNoteDoc> jobs;
  std::unordered_map<QString, std::size_t> index;
  std::size_t built = 0;        // jobs before this one are built and have their records
  QFuture<void> building;       // the rest, on the workers
  qsizetype expectedEntries = 0;
};

// A long note's first whole read on a worker, shared with it.
struct TaskTracker::FirstRead {
  explicit FirstRead(Note n) : job(std::move(n)) {}
  NewNoteDoc job;
  std::atomic_bool stop = false;  // the read is of no use any more
  QFuture<void> running;
};

TaskTracker::TaskTracker(NoteStore &notes, SyncState &syncState, JsonFileStore &settings, TaskTrackerOptions options,
                         QObject *parent)
    : Observable(parent),
      m_notes(notes),
      m_syncState(syncState),
      m_settings(settings),
      m_options(std::move(options)),
      m_store(settings, m_options.clock ? *m_options.clock : SystemClock::instance()) {
  if (!m_options.randomBytes) m_options.randomBytes = [](qsizetype n) { return crypto::randomBytes(n); };
  connect(&m_store, &Observable::changed, this, [this] {
    if (!m_disposed) notifyChanged();
  });
  m_seenChange = m_notes.changeCount();
  connect(&m_notes, &Observable::changed, this, [this] { followNoteChange(); });
}

void TaskTracker::followNoteChange() {
  const quint64 count = std::exchange(m_seenChange, m_notes.changeCount());
  const QString &id = m_notes.lastReplacedId();
  std::optional<Note> replaced;
  if (count + 1 == m_seenChange && !id.isEmpty()) replaced = m_notes.findNote(id);
  if (!replaced) {
    m_scanWhole = true;
    m_changedNotes.clear();
    m_tasksCandidate.reset();
    m_tasksNote.reset();
    return;
  }
  if (m_syncHook) {
    // The sync engine's refresh scans; a pass after it detaches reads every note.
    m_scanWhole = true;
    m_changedNotes.clear();
  } else if (!m_scanWhole) {
    m_changedNotes.insert(id, *replaced);
  }
  // The tasks note moves only when the replaced note was it, or may now be it.
  if (!m_tasksCandidate) return;
  const std::optional<Note> &candidate = *m_tasksCandidate;
  const bool qualifies = replaced->isTasksNote() && !(*replaced)->drawing;
  if (candidate && (*candidate)->id == id) {
    m_tasksCandidate.reset();
    m_tasksNote.reset();
  } else if (qualifies && (!candidate || (*replaced)->createdAt < (*candidate)->createdAt)) {
    m_tasksCandidate = std::optional<Note>(*replaced);
    m_tasksNote.reset();
  } else if (qualifies && (*replaced)->createdAt == (*candidate)->createdAt) {
    // Equal times go by the notes' order, which the edit may have changed.
    m_tasksCandidate.reset();
    m_tasksNote.reset();
  }
}

TaskTracker::~TaskTracker() {
  // A read still running gives up at its next step, and one that has not begun is run here and
  // gives up at once: neither holds up the quit, nor runs on after the tracker.
  for (const auto &entry : m_firstReads) entry.second->stop.store(true, std::memory_order_relaxed);
  for (const auto &entry : m_firstReads) entry.second->running.waitForFinished();
}

QFuture<void> TaskTracker::ready() {
  if (!m_ready) {
    m_ready = m_settings.load()
                  .then(this,
                        [this] {
                          load();
                          return m_docs->ready();
                        })
                  .unwrap()
                  .then(this, [this] {
                    m_loaded = true;
                    connect(&m_notes, &Observable::changed, this, [this] { scheduleScan(); });
                    scanNotes();
                    if (!m_disposed) notifyChanged();
                  });
  }
  return *m_ready;
}

void TaskTracker::readLocalKey() {
  const json::Value stored = m_settings.get(kLocalKey);
  const bool usable = stored.isObject() && stored.toObject().value(u"key").isString() &&
                      stored.toObject().value(u"replica").isString();
  if (usable) {
    m_localKey = stored.toObject().value(u"key").toString().toUtf8();
    return;
  }
  const QString key = QString::fromLatin1(m_options.randomBytes(32).toHex());
  const QString replica = QString::fromLatin1(m_options.randomBytes(6).toHex());
  m_settings.put(kLocalKey.toString(), json::Object{{u"key"_s, key}, {u"replica"_s, replica}});
  m_localKey = key.toUtf8();
}

void TaskTracker::load() {
  readLocalKey();
  m_syncState.load();
  const QString deviceId = m_syncState.ensureDeviceId();
  DocStoreOptions docOptions;
  docOptions.folder = m_options.docFolder;
  m_docs = std::make_unique<DocStore>(deviceId.left(12), std::move(docOptions));
  m_store.load();
}

QString localTaskIdWith(QByteArrayView keyText, const QString &noteId, const QString &anchor) {
  const QByteArray mac = crypto::hmacSha256(keyText, (noteId + u'\n' + anchor).toUtf8());
  return u"local-"_s + QString::fromLatin1(mac.left(16).toHex());
}

QString TaskTracker::localTaskId(const QString &noteId, const QString &anchor) const {
  return localTaskIdWith(m_localKey, noteId, anchor);
}

QCoro::Task<void> TaskTracker::refresh() {
  QPointer<TaskTracker> self(this);
  co_await ready();
  if (!self) co_return;
  if (SyncHook hook = m_syncHook) {
    co_await hook();
    co_return;
  }
  scanNotes();
}

void TaskTracker::scheduleScan() {
  if (m_scanScheduled || m_syncHook || m_disposed) return;
  m_scanScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_scanScheduled = false;
        scanNotes();
      },
      Qt::QueuedConnection);
}

void TaskTracker::attachSyncHook(SyncHook hook) { m_syncHook = std::move(hook); }

void TaskTracker::detachSyncHook() {
  m_syncHook = nullptr;
  m_firstPass = true;
  scheduleScan();
}

void TaskTracker::scanNotes() {
  if (m_syncHook || !m_loaded || m_disposed || !m_notes.isLoaded()) return;
  ++m_scanCount;
  const QList<Note> &all = m_notes.notes();
  // The last pass's map is updated in place: a pass after one edit touches one entry.
  QStringList gone;
  if (m_firstPass) {
    for (const auto &[id, record] : m_docs->records()) gone.append(id);
    // Edits made while another took the edit places are not described: every note is read whole.
    m_withoutTasks.clear();
  }
  // Each note is brought up to date just before its tasks are, while its document is live.
  TaskStore::NoteUpdates updates;
  std::unordered_map<QString, Note> toScan;
  const auto take = [&](const Note &note) {
    auto last = m_lastScan.find(note->id);
    if (last != m_lastScan.end()) {
      if (last->isSameObject(note)) return;
      *last = note;
    } else {
      m_lastScan.insert(note->id, note);
    }
    // The sync engine already brought this note's document to its content.
    if (m_firstPass && note->syncedAt && note->syncedAt->toMillis() == note->updatedAt.toMillis()) return;
    updates.notes.emplace_back(note->createdAt.toMillis(), note->id);
    toScan.emplace(note->id, note);
  };
  // Since the last pass only single notes were replaced: those are all that can differ.
  const bool whole = m_firstPass || m_scanWhole;
  if (whole) {
    for (const Note &note : all) take(note);
  } else {
    for (const Note &note : std::as_const(m_changedNotes)) take(note);
  }
  m_scanWhole = false;
  m_changedNotes.clear();
  if (whole && m_lastScan.size() > all.size()) {
    // Some note of the last pass is gone: the map is rebuilt from the notes.
    QSet<QString> present;
    present.reserve(all.size());
    for (const Note &note : all) present.insert(note->id);
    for (auto it = m_lastScan.begin(); it != m_lastScan.end();) {
      if (present.contains(it.key())) {
        ++it;
      } else {
        gone.append(it.key());
        it = m_lastScan.erase(it);
      }
    }
  }
  for (const QString &id : std::as_const(gone)) {
    if (m_lastScan.contains(id)) continue;
    stopFirstRead(id);
    m_withoutTasks.remove(id);
    m_editMarks.remove(id);
    m_store.removeNoteTasks(id);
    const DocRecord *record = m_docs->cached(id);
    // A record the server has seen stays for the sync engine to finish with.
    if (record && !record->seeded && record->outbox.isEmpty()) m_docs->remove(id);
  }
  m_firstPass = false;
  NewDocs fresh;
  startNewDocs(fresh, updates.notes, toScan);
  updates.update = [this, &toScan, &fresh](const QString &noteId) {
    const NewNoteDoc *job = newDoc(fresh, noteId);
    return job ? job->changed : scanNote(toScan.at(noteId));
  };
  updates.preparedEntries = fresh.expectedEntries;
  updates.prepared = [this, &fresh](const QString &noteId) -> PreparedTaskLines * {
    NewNoteDoc *job = newDoc(fresh, noteId);
    return job && job->hasTasks ? &job->tasks : nullptr;
  };
  m_store.reconcile(
      *m_docs, [this](const QString &noteId, const QString &anchor) { return localTaskId(noteId, anchor); },
      [this](const QString &noteId) { return m_lastScan.contains(noteId); }, updates);
}

bool TaskTracker::scanNote(const Note &note) {
  DocRecord *record = m_docs->cached(note->id);
  if (!record) {
    const auto known = m_withoutTasks.constFind(note->id);
    // This pass has looked already.
    if (known != m_withoutTasks.cend() && known->isSameObject(note)) return false;
    // Its places since the read began are left for the pass after it.
    if (m_firstReads.contains(note->id)) return false;
    std::optional<bool> without = stillWithoutTasks(note);
    if (!without) {
      if (readOnWorker(note)) return false;
      without = parseChecklistLines(note->body).isEmpty();
      m_linesCheckedForTasks += note->body.count(u'\n') + 1;
      rememberWithoutTasks(note, *without);
    }
    // Notes without tasks never get a document.
    if (*without) return false;
    record = m_docs->createRecord(note->id, note->spaceId.value_or(QString()));
    if (!record) return false;
  }
  const Clock &clock = m_options.clock ? *m_options.clock : SystemClock::instance();
  const json::Array ops =
      record->document().update(docFieldsOf(note), changedPlaces(m_notes.takeEditRanges(note)), clock.now().toMillis());
  if (ops.isEmpty()) return false;
  record->offline = true;
  m_docs->markDirty(note->id);
  return true;
}

void TaskTracker::startNewDocs(NewDocs &fresh, const std::vector<std::pair<qint64, QString>> &order,
                               const std::unordered_map<QString, Note> &toScan) {
  std::vector<NewNoteDoc> &jobs = fresh.jobs;
  for (const auto &[created, id] : order) {
    if (m_docs->cached(id) || m_firstReads.contains(id)) continue;
    const Note &note = toScan.at(id);
    // Known from the lines the edits touched; otherwise the whole body is read on the workers.
    if (stillWithoutTasks(note).value_or(false)) continue;
    if (readOnWorker(note)) continue;
    jobs.emplace_back(note);
  }
  if (jobs.empty()) return;
  // In the order the pass takes the notes in, so that it reaches the notes still being built last.
  std::sort(jobs.begin(), jobs.end(), [](const NewNoteDoc &a, const NewNoteDoc &b) {
    const qint64 x = a.note->createdAt.toMillis();
    const qint64 y = b.note->createdAt.toMillis();
    return x != y ? x < y : a.note->id < b.note->id;
  });
  fresh.index.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) fresh.index.emplace(jobs[i].note->id, i);
  const Clock &clock = m_options.clock ? *m_options.clock : SystemClock::instance();
  const qint64 now = clock.now().toMillis();
  // Held by value: the second half is still built after this returns.
  const auto build = [replica = m_docs->replicaId(), key = m_localKey, now](NewNoteDoc &job) {
    (void)buildNewDoc(job, replica, key, now);
  };
  const auto expected = [&jobs](std::size_t first, std::size_t last) {
    qsizetype n = 0;
    for (std::size_t i = first; i < last; ++i) n += qsizetype(jobs[i].tasks.open.size());
    return n;
  };
  // Many new documents: the first half is built on every core and written while the
  // second is built on the workers and the first half's entries are taken in.
  constexpr std::size_t kWriteAtOnceFrom = 128;
  if (jobs.size() < kWriteAtOnceFrom) {
    if (jobs.size() == 1)
      build(jobs.front());
    else
      QtConcurrent::blockingMap(jobs, build);
    for (NewNoteDoc &job : jobs) (void)adoptNewDoc(job);
    fresh.built = jobs.size();
    fresh.expectedEntries = expected(0, jobs.size());
    return;
  }
  const std::size_t half = jobs.size() / 2;
  QtConcurrent::blockingMap(jobs.begin(), jobs.begin() + qsizetype(half), build);
  for (std::size_t i = 0; i < half; ++i) (void)adoptNewDoc(jobs[i]);
  (void)m_docs->flush();
  fresh.built = half;
  fresh.expectedEntries = expected(0, half) * qsizetype(jobs.size()) / qsizetype(half);
  fresh.building = QtConcurrent::map(jobs.begin() + qsizetype(half), jobs.end(), build);
}

namespace {

// A stopped first read gives up within this many units of the body (a few thousand lines).
constexpr qsizetype kFirstReadSlice = 128 * 1024;

// Whether the body has a checklist line, read a slice of whole lines at a time (a few thousand
// lines); none once `stop` is set.
std::optional<bool> hasChecklistLineUnless(const std::atomic_bool *stop, QStringView body) {
  if (!stop) return !parseChecklistLines(body).isEmpty();
  for (qsizetype from = 0;;) {
    if (stop->load(std::memory_order_relaxed)) return std::nullopt;
    const qsizetype lineBreak = body.indexOf(u'\n', std::min(from + kFirstReadSlice, body.size()));
    const qsizetype to = lineBreak < 0 ? body.size() : lineBreak;
    if (!parseChecklistLines(body.sliced(from, to - from)).isEmpty()) return true;
    if (lineBreak < 0) return false;
    from = lineBreak + 1;
  }
}

}  // namespace

bool TaskTracker::buildNewDoc(NewNoteDoc &job, const QString &replica, const QByteArray &key, qint64 now,
                              const std::atomic_bool *stop) {
  const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  const QString &noteId = job.note->id;
  job.linesRead = job.note->body.count(u'\n') + 1;
  const std::optional<bool> hasTasks = hasChecklistLineUnless(stop, job.note->body);
  if (!hasTasks) return false;
  // Notes without tasks never get a document.
  if (!*hasTasks) return true;
  job.hasTasks = true;
  if (stopped()) return false;
  NoteDoc doc(replica);
  const NoteDocFields fields = docFieldsOf(job.note);
  // An empty document takes the whole text whatever the last edit was; a read that can be
  // stopped puts it in a slice of whole lines at a time. Its operations are never sent: the
  // record's snapshot holds the text.
  bool inserted = false;
  if (stop) {
    DocOpList made;
    const QStringView text = fields.text;
    for (qsizetype from = 0; from < text.size();) {
      if (stopped()) return false;
      const qsizetype lineBreak = text.indexOf(u'\n', std::min(from + kFirstReadSlice, text.size()));
      const qsizetype to = lineBreak < 0 ? text.size() : lineBreak + 1;
      doc.localReplace(from, 0, text.sliced(from, to - from), made);
      made.clear();
      inserted = true;
      from = to;
    }
  }
  job.changed = !doc.update(fields, std::nullopt, now).isEmpty() || inserted;
  if (stopped()) return false;
  job.tasks = TaskStore::prepareTaskLines(
      noteId, doc, [&key, &noteId](const QString &anchor) { return localTaskIdWith(key, noteId, anchor); }, now);
  if (stopped()) return false;
  job.snapshot = doc.toSnapshotText();
  // Its writer's room is held as long as the record stays frozen: thousands of records.
  job.snapshot.squeeze();
  return true;
}

bool TaskTracker::readOnWorker(const Note &note) {
  if (note->body.size() < kFirstReadOnWorkerChars) return false;
  auto read = std::make_shared<FirstRead>(note);
  m_firstReads.insert_or_assign(note->id, read);
  const Clock &clock = m_options.clock ? *m_options.clock : SystemClock::instance();
  QThreadPool *pool = m_options.workers ? m_options.workers : QThreadPool::globalInstance();
  // A child: gone with the tracker, and then nothing is taken in.
  auto *watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, read] {
    watcher->deleteLater();
    finishReadOnWorker(*read);
  });
  read->running =
      QtConcurrent::run(pool, [read, replica = m_docs->replicaId(), key = m_localKey, now = clock.now().toMillis()] {
        (void)buildNewDoc(read->job, replica, key, now, &read->stop);
      });
  watcher->setFuture(read->running);
  return true;
}

void TaskTracker::stopFirstRead(const QString &noteId) {
  const auto it = m_firstReads.find(noteId);
  if (it != m_firstReads.end()) it->second->stop.store(true, std::memory_order_relaxed);
}

void TaskTracker::scanAgain(const Note &note) {
  m_lastScan.remove(note->id);
  if (!m_scanWhole) m_changedNotes.insert(note->id, note);
  scheduleScan();
}

void TaskTracker::finishReadOnWorker(FirstRead &read) {
  NewNoteDoc &job = read.job;
  const QString id = job.note->id;
  m_firstReads.erase(id);
  if (m_disposed) return;
  const std::optional<Note> current = m_notes.findNote(id);
  if (!current) return;
  // Given up half done: the next pass reads the note again if it is back.
  if (read.stop.load(std::memory_order_relaxed)) {
    scanAgain(*current);
    return;
  }
  // Another took the note meanwhile: the next pass brings its document up to date.
  if (m_docs->cached(id)) {
    scanAgain(*current);
    return;
  }
  ++m_firstReadsOnWorkers;
  const bool adopted = adoptNewDoc(job);
  TaskStore::NoteUpdates updates;
  updates.notes.emplace_back(job.note->createdAt.toMillis(), id);
  updates.update = [&job](const QString &) { return job.changed; };
  updates.preparedEntries = adopted ? qsizetype(job.tasks.open.size()) : 0;
  updates.prepared = [&job](const QString &) -> PreparedTaskLines * { return job.hasTasks ? &job.tasks : nullptr; };
  m_store.reconcile(
      *m_docs, [this](const QString &noteId, const QString &anchor) { return localTaskId(noteId, anchor); },
      [this](const QString &noteId) { return m_lastScan.contains(noteId); }, updates);
  if (adopted) (void)m_docs->flush();
  // Edited while it was read: the pass after takes the places since, from the text read.
  if (!current->isSameObject(job.note)) {
    scanAgain(*current);
  }
}

TaskTracker::NewNoteDoc *TaskTracker::newDoc(NewDocs &fresh, const QString &noteId) {
  const auto it = fresh.index.find(noteId);
  if (it == fresh.index.end()) return nullptr;
  if (it->second >= fresh.built) finishNewDocs(fresh);
  return &fresh.jobs[it->second];
}

void TaskTracker::finishNewDocs(NewDocs &fresh) {
  if (fresh.built >= fresh.jobs.size()) return;
  fresh.building.waitForFinished();
  for (std::size_t i = fresh.built; i < fresh.jobs.size(); ++i) (void)adoptNewDoc(fresh.jobs[i]);
  fresh.built = fresh.jobs.size();
  // Queued behind the first half's write, so it follows at once.
  (void)m_docs->flush();
}

TaskTracker::NewDocs::~NewDocs() {
  // The workers build into the jobs: they must be done before the jobs go.
  try {
    building.waitForFinished();
  } catch (...) {
  }
}

bool TaskTracker::adoptNewDoc(NewNoteDoc &job) {
  const Note &note = job.note;
  m_linesCheckedForTasks += job.linesRead;
  // A note whose record could not be made is looked at whole again next time.
  rememberWithoutTasks(note, !job.hasTasks);
  if (!job.hasTasks) return false;
  DocRecord *record = m_docs->createRecord(note->id, note->spaceId.value_or(QString()));
  if (!record) {
    job.hasTasks = job.changed = false;
    return false;
  }
  // Left frozen: its text is all the pass needs, and a live document is thawed on demand.
  record->setDocument(nullptr);
  record->snapshotText = std::move(job.snapshot);
  if (!job.changed) return true;
  record->offline = true;
  m_docs->markDirty(note->id);
  return true;
}

namespace {

// Whether `ranges` can take a text of `oldSize` units to one of `newSize`: sorted, disjoint and
// inside the text, with the sizes agreeing. Not a proof, but an edit the store did not describe
// rarely keeps the size.
bool describesEdit(const EditRanges &ranges, qsizetype oldSize, qsizetype newSize) {
  qsizetype size = oldSize;
  qsizetype after = 0;
  for (const EditRange &r : ranges) {
    if (r.start < after || r.oldEnd < r.start || r.newEnd < r.start || r.newEnd > newSize) return false;
    size += r.newEnd - r.oldEnd;
    after = r.newEnd;
  }
  return size == newSize;
}

}  // namespace

std::optional<bool> TaskTracker::stillWithoutTasks(const Note &note) {
  // Taken whatever the answer, so that the next edits are described from this text on; places
  // that count from another's take say nothing of the text last looked at.
  const std::optional<EditRanges> ranges = m_notes.takeEditRanges(note, &m_editMarks[note->id]);
  const auto known = m_withoutTasks.constFind(note->id);
  if (known == m_withoutTasks.cend()) return std::nullopt;
  const QString &before = (*known)->body;
  bool without = true;  // an unchanged body keeps the answer
  if (!before.isSharedWith(note->body)) {
    if (!ranges || !describesEdit(*ranges, before.size(), note->body.size())) return std::nullopt;
    without = !touchesChecklistLine(note->body, *ranges, &m_linesCheckedForTasks);
  }
  rememberWithoutTasks(note, without);
  return without;
}

void TaskTracker::rememberWithoutTasks(const Note &note, bool without) {
  if (without)
    m_withoutTasks.insert(note->id, note);
  else
    m_withoutTasks.remove(note->id);
}

bool touchesChecklistLine(QStringView body, const EditRanges &ranges, qint64 *linesRead) {
  qsizetype readTo = 0;  // the lines before this offset were read
  for (const EditRange &r : ranges) {
    const qsizetype start = std::clamp<qsizetype>(r.start, 0, body.size());
    const qsizetype end = std::clamp<qsizetype>(r.newEnd, start, body.size());
    const qsizetype lineStart = start == 0 ? 0 : body.lastIndexOf(u'\n', start - 1) + 1;
    const qsizetype from = std::max(lineStart, readTo);
    const qsizetype nl = body.indexOf(u'\n', end);
    const qsizetype to = nl < 0 ? body.size() : nl;
    if (from > to) continue;
    // Whole lines, so the one line parser decides.
    const QStringView lines = body.sliced(from, to - from);
    if (linesRead) *linesRead += lines.count(u'\n') + 1;
    if (!parseChecklistLines(lines).isEmpty()) return true;
    readTo = to + 1;
  }
  return false;
}

void TaskTracker::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  // Nothing is taken in any more.
  for (const auto &entry : m_firstReads) entry.second->stop.store(true, std::memory_order_relaxed);
  disconnect(&m_notes, nullptr, this, nullptr);
  if (m_docs) (void)m_docs->flush();
}

QString TaskTracker::tasksNoteId() const {
  if (m_tasksNote) return *m_tasksNote;
  if (!m_tasksCandidate) m_tasksCandidate = oldestTitledTasks(m_notes.notes());
  const std::optional<Note> &found = *m_tasksCandidate;
  m_tasksNote = found && holdsOnlyTasks((*found)->body) ? (*found)->id : QString();
  return *m_tasksNote;
}

std::optional<Note> oldestTitledTasks(const QList<Note> &notes) {
  std::optional<Note> found;
  for (const Note &note : notes) {
    if (!note.isTasksNote() || note->drawing || !note.isLive()) continue;
    if (!found || note->createdAt < (*found)->createdAt) found = note;
  }
  return found;
}

QString tasksNoteIdOf(const QList<Note> &notes) {
  const std::optional<Note> found = oldestTitledTasks(notes);
  return found && holdsOnlyTasks((*found)->body) ? (*found)->id : QString();
}

bool holdsOnlyTasks(QStringView body) {
  const QList<TaskLine> tasks = parseTaskLines(body);
  qsizetype next = 0;
  qsizetype covered = -1;
  bool titleSeen = false;
  qsizetype start = 0;
  while (true) {
    qsizetype end = body.indexOf(u'\n', start);
    if (end < 0) end = body.size();
    bool isTask = false;
    if (next < tasks.size() && tasks[next].line.lineStart == start) {
      isTask = true;
      if (tasks[next].details) covered = std::max(covered, tasks[next].details->end);
      ++next;
    }
    if (!text::isBlank(body.sliced(start, end - start))) {
      if (!titleSeen)
        titleSeen = true;
      else if (!isTask && end > covered)
        return false;
    }
    if (end >= body.size()) break;
    start = end + 1;
  }
  return true;
}

}  // namespace tuvo
