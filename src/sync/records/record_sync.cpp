/*
 * Keeps tasks, tags, folders, note filings, note days, day tabs and chats in step with the server
 * as sealed records. A store change that leaves something dirty schedules a delayed run; runLoop
 * then repeats cycle for as long as another run was asked for meanwhile. A cycle pulls first when
 * a pull is owed, tidies up after deleted notes and then pushes what is dirty, and conflicts in a
 * push reply go through the same applyPulled as pulled records. The coroutines may resume after
 * the object is gone, so they hold their own copy of m_alive and look at it after a wait before
 * touching members. The task store holds the one cursor for all kinds of records.
 */
#include "sync/records/record_sync.h"

#include "core/json/json.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QPromise>

#include <algorithm>

namespace tuvo::sync {

namespace {

Q_LOGGING_CATEGORY(lcRecordSync, "tuvo.sync.records")

QDateTime recordTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

// A clean tombstone whose time has passed leaves the collection.
template <typename P>
void dropSettledTombstone(SyncedCollection<P> &collection, const QString &key, qint64 now) {
  // The comparison is strict: at now = 1000 a tombstone stamped 999 goes and one stamped 1000
  // stays. A dirty one stays whatever its time, because its deletion still has to be pushed.
  const auto *entry = collection.entry(key);
  if (entry && entry->deleted && !entry->dirty && entry->updatedAt < now) collection.erase(key);
}

// Tombstones count too, as a dirty one is a deletion the server has not accepted yet.
template <typename P>
bool anyDirty(const SyncedCollection<P> &collection) {
  return std::any_of(collection.entries().begin(), collection.entries().end(),
                     [](const auto &e) { return e.dirty; });
}

// Broken JSON and JSON that is no object both come back as nullopt, so one bad record is skipped
// and does not end the whole run with an exception.
std::optional<json::Object> decodePayload(const QByteArray &bytes) {
  try {
    const json::Value value = json::parseUtf8(bytes);
    if (!value.isObject()) return std::nullopt;
    return value.toObject();
  } catch (const std::exception &) {
    return std::nullopt;
  }
}

// A live, dirty folder or filing that points at the folder.
bool folderHasDirtyChildren(const FolderStore &folders, const QString &folderId) {
  // Only direct children count, and clean ones do not.
  for (const auto &e : folders.folders().entries())
    if (e.dirty && !e.deleted && e.payload.parent.v == folderId) return true;
  for (const auto &e : folders.entries().entries())
    if (e.dirty && !e.deleted && e.payload.folder.v == folderId) return true;
  return false;
}

// The id names either a folder itself or a filing, whose note the caller has looked up (noteId is
// empty when it found none). A known folder returns even when the deletion is not applied, so the
// filing is tried only for ids that are no folder.
void applyFolderDeletion(FolderStore &folders, const QString &id, const QString &noteId, qint64 at, qint64 now) {
  if (folders.folders().entry(id)) {
    std::optional<QString> parent;
    // Children and parent are read before the deletion is applied, while the folder still has its
    // place in the tree. Without a known parent the children are pointed at the empty id.
    const bool moveDirty = folderHasDirtyChildren(folders, id);
    if (moveDirty) {
      if (const FolderNode *node = folders.tree().node(id)) parent = node->parent;
    }
    if (folders.folders().applyRemoteDeletion(id, at)) {
      if (moveDirty) folders.repointFolders({{id, parent.value_or(QString())}}, true);
      folders.commit();
    }
    return;
  }
  if (!noteId.isEmpty() && folders.entries().applyRemoteDeletion(noteId, at)) {
    dropSettledTombstone(folders.entries(), noteId, now);
    folders.commit();
  }
}

}  // namespace

// Folders in the trash since before the cutoff become deletions to push; their children
// move to the folders' parents first.
void purgeOldFolderTrash(FolderStore &folders, qint64 localNow, qint64 serverTime) {
  // The earlier of the two clocks counts: on a device running an hour ahead of the server, the
  // server's time sets the cutoff, and no folder goes an hour early.
  const qint64 cutoff = std::min(localNow, serverTime) - RecordSync::kTrashKeptMs;
  QStringList purged;
  // The ids are gathered first and removed further down, so the collection does not change while
  // it is being walked.
  for (const auto &e : folders.folders().entries())
    if (!e.deleted && e.payload.deleted.v && e.payload.deleted.at < cutoff) purged.append(e.key);
  if (purged.isEmpty()) return;
  // The map is completed before repointFolders sees it, so a target that is itself being purged
  // shows up there: with A inside B and both expired, it holds A to B and B to B's own parent.
  QHash<QString, QString> moves;
  for (const QString &id : purged) {
    const FolderNode *node = folders.tree().node(id);
    moves.insert(id, node && node->parent ? *node->parent : QString());
  }
  folders.repointFolders(moves, false);
  for (const QString &id : purged) folders.folders().remove(id, localNow);
  folders.commit();
}

namespace {

}  // namespace

RecordSync::RecordSync(RecordSyncOptions options, QObject *parent)
    : Observable(parent), m_o(std::move(options)),
      m_scheduler(m_o.scheduler ? *m_o.scheduler : QtScheduler::instance()) {
  // The dirty check keeps sync from waking itself: applying a pulled record or acknowledging a
  // push also changes a store, but if nothing is left dirty no run follows.
  auto listen = [this](SyncedRecordStore *store, std::function<bool()> dirty) {
    if (!store) return;
    m_listeners.push_back(connect(store, &SyncedRecordStore::changed, this, [this, dirty] {
      if (dirty()) scheduleRun();
    }));
  };
  if (TagStore *tags = m_o.tags)
    listen(tags, [tags] { return anyDirty(tags->tagRecords()) || anyDirty(tags->noteTagSets()); });
  if (FolderStore *folders = m_o.folders)
    listen(folders, [folders] { return anyDirty(folders->folders()) || anyDirty(folders->entries()); });
  if (NoteDayStore *days = m_o.noteDays) listen(days, [days] { return anyDirty(days->collection()); });
  if (DayTabsStore *tabs = m_o.dayTabs) listen(tabs, [tabs] { return anyDirty(tabs->collection()); });
  if (RecordChats *chats = m_o.chats) {
    // The chats hold these hooks beyond this call, so each hook carries the alive flag and reads
    // it before touching this. After destruction they answer false, a finished future or an empty
    // id.
    const std::shared_ptr<bool> alive = m_alive;
    RecordChats::Hooks hooks;
    hooks.syncsNow = [this, alive] { return *alive && !m_stopped; };
    hooks.requestPush = [this, alive] {
      if (!*alive || m_stopped) return QtFuture::makeReadyFuture();
      return requestRun();
    };
    hooks.recordIdOf = [this, alive](const QString &key) { return *alive ? recordKeyName(key) : QString(); };
    chats->attachSync(std::move(hooks));
    m_listeners.push_back(connect(&chats->changes(), &Observable::changed, this, [this, chats] {
      if (chats->hasPendingChanges()) scheduleRun();
    }));
  }
}

// Turns a chat key into its record id, or an empty string when there is no master key or the shape
// is wrong. "c:a" has two parts and names chat a; "m:a:b:2" has four and names part 2 of message b
// in chat a. "m:a:b:x" fails on the number, and an id with a colon in it fails on the count.
// Callers treat the empty string as "no such record".
QString RecordSync::recordKeyName(const QString &recordKey) {
  if (!m_o.masterKey) return {};
  const QStringList parts = recordKey.split(u':');
  if (parts.size() == 2 && parts[0] == u"c") return key().chatRecordId(parts[1]);
  bool ok = false;
  const qint64 part = parts.size() == 4 ? parts[3].toLongLong(&ok) : 0;
  if (parts.size() == 4 && parts[0] == u"m" && ok) return key().recordId(parts[1], parts[2], part);
  return {};
}

// The flag falls before anything else, since a waiting coroutine has only its copy of it to learn
// that the object is gone.
RecordSync::~RecordSync() {
  *m_alive = false;
  dispose();
}

// Can run before destruction and again from the destructor. A run under way is not cut off: it
// stops at its next look at m_stopped, and runLoop still finishes its promise.
void RecordSync::dispose() {
  for (const auto &listener : m_listeners) disconnect(listener);
  m_listeners.clear();
  m_stopped = true;
  m_runTimer.cancel();
}

// Calls made while the timer waits are absorbed and do not push it back, so a steady stream of
// edits cannot put the run off for ever: edits at 0 and 10 ms share one run, kRunDelay after the
// first.
void RecordSync::scheduleRun() {
  if (m_stopped || m_runTimer.isActive()) return;
  m_runTimer = m_scheduler.schedule(kRunDelay, this, [this] {
    // Cleared before the run starts, so a change made during the run can set the timer again.
    m_runTimer = TimerHandle();
    requestRun();
  });
}

// Only one run exists at a time. A caller arriving during it gets the same future, and m_again
// makes the loop do one more cycle, so what changed just before the call is still covered unless
// the run fails or is stopped.
QFuture<void> RecordSync::requestRun() {
  if (m_currentRun && !m_currentRun->isFinished()) {
    m_again = true;
    return *m_currentRun;
  }
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> run = done->future();
  // Stored before runLoop is called, because the coroutine starts executing at once and a request
  // made from inside it must find this run and not start a second one.
  m_currentRun = run;
  runLoop(done);
  return run;
}

// The owed pull is only a flag: the next cycle takes it, which during a run is the extra cycle
// that requestRun asks for.
QFuture<void> RecordSync::requestPull() {
  m_pullOwed = true;
  return requestRun();
}

void RecordSync::pullSoon() {
  m_pullOwed = true;
  scheduleRun();
}

// Reconciling waits for the documents to be ready, as it does in cycle; the push is left to the
// scheduled run.
QCoro::Task<void> RecordSync::refreshTasks() {
  const std::shared_ptr<bool> alive = m_alive;
  if (m_o.docs) co_await m_o.docs->ready();
  if (!*alive || m_stopped) co_return;
  if (m_o.tasks) m_o.tasks->reconcile();
  scheduleRun();
}

void RecordSync::setLastError(std::optional<QString> text) {
  // An unchanged text returns early, so a failure that repeats does not notify listeners each
  // time.
  if (m_lastError == text) return;
  m_lastError = std::move(text);
  emit lastErrorChanged();
  notifyChanged();
}

// Failures end here as a message or a log line. The future finishes normally either way, so a
// waiter learns from it that the run is over, not that it succeeded.
QCoro::Task<void> RecordSync::runLoop(std::shared_ptr<QPromise<void>> done) {
  const std::shared_ptr<bool> alive = m_alive;
  try {
    do {
      // Cleared before the cycle and not after it, or a request made while the cycle waits would
      // be lost.
      m_again = false;
      if (m_stopped) break;
      co_await cycle();
      // The break also skips the loop condition, which would read members of an object that is
      // gone.
      if (!*alive) break;
      m_failing = false;
      if (m_lastError) setLastError(std::nullopt);
    } while (m_again && !m_stopped);
  } catch (const ServerRefusal &refusal) {
    // A 404 ends the run without touching the last error.
    if (*alive && refusal.status() != 404) {
      if (refusal.code() == u"too many tasks")
        setLastError(u"Too many tasks to sync. Delete some to sync again."_qs);
      else
        setLastError(u"Tasks, tags and folders could not sync ("_qs + refusal.code() + u")."_qs);
    }
  } catch (const ServiceError &error) {
    // Offline, every keystroke's run fails the same way: one line until a run goes through.
    if (*alive && !std::exchange(m_failing, true))
      qCWarning(lcRecordSync).noquote() << "VeveRized: tasks not synced: " + error.message();
  } catch (const std::exception &error) {
    qCWarning(lcRecordSync) << "VeveRized: record sync failed:" << error.what();
  }
  done->finish();
}

// Each call needs one matching endBatches, also when an exception passes through; pull and
// pushDirty catch, close the batch and throw on for that reason.
void RecordSync::beginBatches() {
  if (m_o.tasks) m_o.tasks->beginBatch();
  if (m_o.chats) m_o.chats->beginBatch();
  for (SyncedRecordStore *s : std::initializer_list<SyncedRecordStore *>{m_o.tags, m_o.folders, m_o.noteDays, m_o.dayTabs})
    if (s) s->beginBatch();
}

void RecordSync::endBatches() {
  if (m_o.tasks) m_o.tasks->endBatch();
  if (m_o.chats) m_o.chats->endBatch();
  for (SyncedRecordStore *s : std::initializer_list<SyncedRecordStore *>{m_o.tags, m_o.folders, m_o.noteDays, m_o.dayTabs})
    if (s) s->endBatch();
}

qint64 RecordSync::nowMs() const { return m_scheduler.clock().now().toMillis(); }

// Without a document store every note counts as synced and holds nothing back.
bool RecordSync::noteUnsynced(const QString &noteId) const { return m_o.docs && m_o.docs->isUnsynced(noteId); }

QCoro::Task<void> RecordSync::cycle() {
  const std::shared_ptr<bool> alive = m_alive;
  // Done in the first cycle only, ahead of any pull.
  if (!m_tasksRekeyed && m_o.tasks) {
    m_tasksRekeyed = true;
    m_o.tasks->rekey();
  }
  // Note and day keys change between cycles, so the reverse maps are rebuilt by the first deletion
  // of each cycle that needs them.
  m_reverseFilled = false;
  // Chat records may have been passed over: read every record again from the beginning.
  const bool chatsSkipped = m_o.chats && m_o.tasks && m_o.chats->skipped();
  if (chatsSkipped) {
    m_o.tasks->setCursor(0);
    m_pullOwed = true;
  }
  if (m_pullOwed) {
    // Cleared before the wait, so a pull asked for during this one is still owed to the next
    // cycle.
    m_pullOwed = false;
    co_await pull();
    if (!*alive || m_stopped) co_return;
    // Cleared only once the pull has come through. If it throws or sync stops, the flag stays and
    // the next cycle that sees it starts from 0 again.
    if (chatsSkipped) m_o.chats->clearSkipped();
  }
  if (m_o.docs) co_await m_o.docs->ready();
  if (!*alive || m_stopped) co_return;
  // Reconciling and dropping come before the push, so the changes they make go out in this same
  // cycle.
  if (m_o.tasks) m_o.tasks->reconcile();
  dropDeletedNotes();
  co_await pushDirty();
}

void RecordSync::dropDeletedNotes() {
  if (!m_o.deletedNoteIds) return;
  const QStringList ids = m_o.deletedNoteIds();
  if (ids.isEmpty()) return;
  const qint64 now = nowMs();
  bool tagsChanged = false, foldersChanged = false, daysChanged = false;
  for (const QString &noteId : ids) {
    const DocRecord *record = m_o.docs ? m_o.docs->cached(noteId) : nullptr;
    // Decides how a deleted note's filings go. If its document was seeded or has something in its
    // outbox, the server may know the note, so the filing becomes a tombstone to push. Otherwise,
    // also when no document is cached, the entry is just erased and nothing is sent.
    const bool reachedServer = record && (record->seeded || !record->outbox.isEmpty());
    auto drop = [&](auto &collection, bool &changed) {
      const auto *entry = collection.entry(noteId);
      if (!entry) return;
      if (reachedServer) {
        // The note stays in the list of deleted ids from cycle to cycle; removing its entry again
        // would stamp the tombstone anew each time.
        if (entry->deleted) return;
        collection.remove(noteId, now);
      } else {
        collection.erase(noteId);
      }
      changed = true;
    };
    if (m_o.tags) drop(m_o.tags->noteTagSets(), tagsChanged);
    if (m_o.folders) drop(m_o.folders->entries(), foldersChanged);
    if (m_o.noteDays) drop(m_o.noteDays->collection(), daysChanged);
  }
  if (tagsChanged) m_o.tags->commit();
  if (foldersChanged) m_o.folders->commit();
  if (daysChanged) m_o.noteDays->commit();
}

QCoro::Task<void> RecordSync::pull() {
  const std::shared_ptr<bool> alive = m_alive;
  // The cursor lives in the task store, so without one nothing is pulled.
  if (!m_o.tasks) co_return;
  while (!m_stopped) {
    const qint64 after = m_o.tasks->cursor();
    // Tasks are named before they are awaited: GCC 12 may destroy a temporary of a co_await
    // expression twice when the awaited call throws.
    QCoro::Task<RecordsPage> request = m_o.api->pullRecords(after);
    RecordsPage page = co_await std::move(request);
    if (!*alive || m_stopped) co_return;
    // Opened only once the page is here, so the stores are not held in a batch during the request.
    beginBatches();
    try {
      for (SyncedRecord &record : page.records) {
        QCoro::Task<void> applying = applyPulled(std::move(record));
        co_await std::move(applying);
        // Leaves the batch open on purpose: the options that lead to the stores went with the
        // object.
        if (!*alive) co_return;
      }
      // Moves only after the whole page is applied. If a record throws, the cursor stays and the
      // next pull reads the page again.
      if (page.cursor != m_o.tasks->cursor()) m_o.tasks->setCursor(page.cursor);
    } catch (...) {
      if (*alive) endBatches();
      throw;
    }
    endBatches();
    // A cursor that does not move would read the same page for ever.
    if (!page.hasMore || page.cursor <= after) break;
  }
  if (!*alive || m_stopped) co_return;
  // Waits for the last page, so duplicates are compared with everything pulled and not page by
  // page.
  if (m_o.tags && m_o.tags->mergeDuplicates()) m_o.tags->commit();
  // The server time comes from push replies, so until one has brought it the trash is not purged.
  if (m_o.folders && m_lastServerTime) purgeOldFolderTrash(*m_o.folders, nowMs(), *m_lastServerTime);
}

// A deletion carries no payload, only an id derived from a note or day with the key. The way back
// is to derive the id of every local entry and look the deleted one up; an id that matches nothing
// yields an empty string.
void RecordSync::fillReverse() {
  if (m_reverseFilled) return;
  m_reverseFilled = true;
  m_noteTagsById.clear();
  m_noteFolderById.clear();
  m_noteDayById.clear();
  m_dayTabsById.clear();
  if (m_o.tags)
    for (const auto &e : m_o.tags->noteTagSets().entries()) m_noteTagsById.insert(key().noteTagsRecordId(e.key), e.key);
  if (m_o.folders)
    for (const auto &e : m_o.folders->entries().entries())
      m_noteFolderById.insert(key().noteFolderRecordId(e.key), e.key);
  if (m_o.noteDays)
    for (const auto &e : m_o.noteDays->collection().entries()) m_noteDayById.insert(key().noteDayRecordId(e.key), e.key);
  if (m_o.dayTabs)
    for (const auto &e : m_o.dayTabs->collection().entries()) m_dayTabsById.insert(key().dayTabsRecordId(e.key), e.key);
}

QCoro::Task<void> RecordSync::applyPulled(SyncedRecord record) {
  const std::shared_ptr<bool> alive = m_alive;
  const QString id = record.id;
  const qint64 t = record.updatedAt.toMSecsSinceEpoch();
  const qint64 now = nowMs();
  // No payload means a deletion. Nothing in it tells the kind, so every store is offered the id
  // and takes it only if it knows it.
  if (!record.payload) {
    fillReverse();
    if (m_o.tasks) m_o.tasks->applyRemoteDeletion(id, t);
    if (TagStore *tags = m_o.tags) {
      if (tags->tagRecords().applyRemoteDeletion(id, t)) {
        tags->commit();
      } else if (const QString noteId = m_noteTagsById.value(id); !noteId.isEmpty() &&
                 tags->noteTagSets().applyRemoteDeletion(noteId, t)) {
        // With now = 1000, a deletion dated 900 leaves no trace once applied, while one dated 1200
        // by a faster clock stays as a tombstone.
        dropSettledTombstone(tags->noteTagSets(), noteId, now);
        tags->commit();
      } else if (tags->forgetUnknownRecord(id)) {
        tags->commit();
      }
    }
    if (FolderStore *folders = m_o.folders) applyFolderDeletion(*folders, id, m_noteFolderById.value(id), t, now);
    if (NoteDayStore *days = m_o.noteDays) {
      const QString noteId = m_noteDayById.value(id);
      if (!noteId.isEmpty() && days->collection().applyRemoteDeletion(noteId, t)) {
        dropSettledTombstone(days->collection(), noteId, now);
        days->commit();
      }
    }
    if (RecordChats *chats = m_o.chats)
      if (const std::optional<QString> chatKey = chats->keyForRecordId(id)) chats->applyPulledDeletion(*chatKey, t);
    if (DayTabsStore *tabs = m_o.dayTabs) {
      const QString day = m_dayTabsById.value(id);
      if (!day.isEmpty() && tabs->collection().applyRemoteDeletion(day, t)) {
        dropSettledTombstone(tabs->collection(), day, now);
        tabs->commit();
      }
    }
    co_return;
  }
  QFuture<std::optional<QByteArray>> opening = key().open(*record.payload);
  const std::optional<QByteArray> bytes = co_await opening;
  if (!*alive) co_return;
  // A record that does not open is logged and passed over; the pull goes on, and its cursor moves
  // past it.
  if (!bytes) {
    qCWarning(lcRecordSync).noquote() << u"VeveRized: task record "_qs + id + u" could not be opened"_qs;
    co_return;
  }
  const std::optional<json::Object> payload = decodePayload(*bytes);
  if (!payload) co_return;
  const json::Value kindValue = payload->value(u"kind");
  // Tasks are the records without a kind; all others name theirs.
  if (!payload->contains(u"kind")) {
    if (!m_o.tasks || m_o.tasks->applyRemote(id, *payload, t) == RecordTasks::Applied::notOurs)
      qCWarning(lcRecordSync).noquote() << u"VeveRized: task record "_qs + id + u" is not one of ours"_qs;
    co_return;
  }
  const QString kind = kindValue.toString();
  auto notOurs = [&](QStringView what) {
    qCWarning(lcRecordSync).noquote() << u"VeveRized: "_qs + what.toString() + u" record "_qs + id + u" is not one of ours"_qs;
  };
  // An id of an unrecognised kind is remembered in the tag store by the last branch below. Once
  // the kind is one handled here, that memory is dropped.
  auto forget = [&] {
    if (m_o.tags && m_o.tags->forgetUnknownRecord(id)) m_o.tags->commit();
  };
  if (kind == u"chat" || kind == u"chatMessage") {
    applyPulledChatRecord(id, *payload, kind, t);
  } else if (kind == u"tag") {
    const std::optional<Tag> tag = Tag::fromJson(*payload, id);
    if (tag && m_o.tags) m_o.tags->applyRemoteTag(*tag, t);
    else qCWarning(lcRecordSync).noquote() << u"VeveRized: tag record "_qs + id + u" could not be read"_qs;
  } else if (kind == u"noteTags") {
    const std::optional<NoteTags> tags = NoteTags::fromJson(*payload);
    // The record id is derived again from the note the payload names. A payload naming note a
    // under the id of note b is logged and not applied; filings, days and tabs are checked the
    // same way.
    if (tags && m_o.tags && key().noteTagsRecordId(tags->noteId) == id) m_o.tags->applyRemoteNoteTags(*tags, t);
    else notOurs(u"tags");
  } else if (kind == u"folder") {
    forget();
    const std::optional<Folder> folder = Folder::fromJson(*payload, id);
    if (folder && m_o.folders) m_o.folders->applyRemoteFolder(*folder, t);
    else qCWarning(lcRecordSync).noquote() << u"VeveRized: folder record "_qs + id + u" could not be read"_qs;
  } else if (kind == u"noteFolder") {
    forget();
    const std::optional<NoteFolderEntry> entry = NoteFolderEntry::fromJson(*payload);
    if (entry && m_o.folders && key().noteFolderRecordId(entry->noteId) == id) m_o.folders->applyRemoteEntry(*entry, t);
    else notOurs(u"folder");
  } else if (kind == u"noteDay") {
    forget();
    const std::optional<NoteDay> day = NoteDay::fromJson(*payload);
    if (day && m_o.noteDays && key().noteDayRecordId(day->noteId) == id) m_o.noteDays->applyRemote(*day, t);
    else notOurs(u"day");
  } else if (kind == u"dayTabs") {
    forget();
    const std::optional<DayTabs> tabs = DayTabs::fromJson(*payload);
    if (tabs && m_o.dayTabs && key().dayTabsRecordId(tabs->day) == id) m_o.dayTabs->applyRemote(*tabs, t);
    else notOurs(u"tabs");
  } else if (m_o.tags && m_o.tags->noteUnknownRecord(id, t)) {
    m_o.tags->commit();
  }
}

void RecordSync::applyPulledChatRecord(const QString &id, const json::Object &payload, QStringView kind, qint64 at) {
  RecordChats *chats = m_o.chats;
  if (!chats) return;
  // The id must be the one the payload's own key names, so a record cannot stand in for another.
  const QString chatId = payload.value(u"chatId").toString();
  QString recordKey;
  if (kind == u"chat") {
    recordKey = u"c:"_qs + chatId;
  } else {
    const json::Value part = payload.value(u"part");
    // A part that is no integer leaves the key empty, which the check below turns down.
    if (part.isInt()) recordKey = u"m:"_qs + chatId + u':' + payload.value(u"messageId").toString() + u':' + QString::number(part.toInt());
  }
  // The order matters: the store sees the payload only after the id has matched.
  const bool ours = !chatId.isEmpty() && !recordKey.isEmpty() && recordKeyName(recordKey) == id &&
                    (kind == u"chat" ? chats->applyPulledChat(payload, at) : chats->applyPulledPart(payload, at));
  if (!ours) qCWarning(lcRecordSync).noquote() << u"VeveRized: chat record "_qs + id + u" is not one of ours"_qs;
}

// Takes a snapshot of what is to be pushed, in the order it is sent: tasks and tags, folders and
// filings, days, day tabs, chats. Within the second list, folders precede the notes filed in them.
QList<QList<RecordSync::Item>> RecordSync::collectDirty() {
  QList<QList<Item>> lists(5);
  const qint64 now = nowMs();
  // A skipped entry stays dirty and is looked at again in a later pass. With dropSettled, a
  // tombstone leaves once accepted; tags and folders keep theirs.
  auto collect = [&](auto &collection, QList<Item> &into, SyncedRecordStore *store, auto idOf, auto skip,
                     bool dropSettled) {
    for (const auto &e : collection.entries()) {
      if (!e.dirty || skip(e.key)) continue;
      std::optional<json::Object> payload;
      if (!e.deleted) payload = collection.encode(e.payload);
      // Key and time are copied because onAccepted runs after the request, when the entry may have
      // moved or changed. Acknowledging names the time that was sent: an entry sent at 1000 and
      // edited at 1005 is acknowledged for 1000.
      const QString key = e.key;
      const qint64 at = e.updatedAt;
      auto *target = &collection;
      into.append(Item{[target, key, at, store, dropSettled, now] {
                         target->acknowledge(key, at);
                         // The one extra millisecond gets a fresh tombstone past the strict test:
                         // removed at 1000 and collected at 1000, it goes because 1000 < 1001.
                         if (dropSettled) dropSettledTombstone(*target, key, now + 1);
                         store->commit();
                       },
                       idOf(e.key), std::move(payload), e.updatedAt});
    }
  };
  auto never = [](const QString &) { return false; };
  auto same = [](const QString &k) { return k; };
  if (m_o.tasks) {
    for (RecordTasks::Change &change : m_o.tasks->pendingChanges()) {
      RecordTasks *tasks = m_o.tasks;
      const QString id = change.id;
      const qint64 version = change.version;
      lists[0].append(Item{[tasks, id, version] { tasks->markPushed(id, version); }, change.id,
                           std::move(change.payload), change.version});
    }
  }
  if (TagStore *tags = m_o.tags) {
    collect(tags->tagRecords(), lists[0], tags, same, never, false);
    collect(tags->noteTagSets(), lists[0], tags, [this](const QString &k) { return key().noteTagsRecordId(k); },
            [this](const QString &k) { return noteUnsynced(k); }, true);
  }
  // A filing waits until its note is synced, but only while the note exists. For a note that is
  // gone there is nothing to wait for, so its entry goes out at once. Without a noteExists
  // callback every note counts as existing.
  auto existingUnsynced = [this](const QString &k) {
    return (!m_o.noteExists || m_o.noteExists(k)) && noteUnsynced(k);
  };
  if (FolderStore *folders = m_o.folders) {
    collect(folders->folders(), lists[1], folders, same, never, false);
    collect(folders->entries(), lists[1], folders, [this](const QString &k) { return key().noteFolderRecordId(k); },
            existingUnsynced, true);
  }
  if (NoteDayStore *days = m_o.noteDays)
    collect(days->collection(), lists[2], days, [this](const QString &k) { return key().noteDayRecordId(k); },
            existingUnsynced, true);
  if (DayTabsStore *tabs = m_o.dayTabs)
    collect(tabs->collection(), lists[3], tabs, [this](const QString &k) { return key().dayTabsRecordId(k); }, never,
            true);
  if (RecordChats *chats = m_o.chats) {
    for (PendingChatRecord &record : chats->pendingChanges()) {
      const QString id = recordKeyName(record.key);
      // Without a master key or with a malformed key the record has no id to travel under; it is
      // left pending.
      if (id.isEmpty()) continue;
      const qint64 at = record.updatedAt;
      std::optional<json::Object> payload = record.payload;
      lists[4].append(Item{[chats, record] { chats->onPushed(record); }, id, std::move(payload), at});
    }
  }
  return lists;
}

QCoro::Task<void> RecordSync::pushDirty() {
  const std::shared_ptr<bool> alive = m_alive;
  // Each pass collects afresh, picking up edits made during the last one and entries the server
  // did not accept. The limit keeps an entry that is refused each time from looping for ever.
  for (int pass = 0; pass < kMaxPasses && !m_stopped; ++pass) {
    const QList<QList<Item>> lists = collectDirty();
    if (std::all_of(lists.begin(), lists.end(), [](const QList<Item> &l) { return l.isEmpty(); })) co_return;
    for (const QList<Item> &list : lists) {
      for (qsizetype start = 0; start < list.size(); start += kChunk) {
        // mid stops at the end of the list: kChunk + 1 items make one full request and one of a
        // single record.
        const QList<Item> chunk = list.mid(start, kChunk);
        QList<SyncedRecord> records;
        records.reserve(chunk.size());
        for (const Item &item : chunk) {
          SyncedRecord record;
          record.id = item.id;
          record.updatedAt = recordTime(item.updatedAt);
          if (item.payload) {
            QFuture<crypto::SealedBox> sealing = key().seal(json::encodeUtf8(*item.payload));
            record.payload = co_await sealing;
            if (!*alive) co_return;
          } else {
            // A deletion travels without a payload, its own time serving as the deletion time.
            record.deletedAt = record.updatedAt;
          }
          records.append(std::move(record));
        }
        QCoro::Task<RecordsReply> request = m_o.api->pushRecords(records);
        const RecordsReply reply = co_await std::move(request);
        // If sync stopped during the request, the reply is dropped: the entries stay dirty and are
        // sent again by a later run.
        if (!*alive || m_stopped) co_return;
        if (reply.serverTime) m_lastServerTime = reply.serverTime->toMSecsSinceEpoch();
        const QSet<QString> applied(reply.applied.begin(), reply.applied.end());
        beginBatches();
        try {
          // Only ids the server lists as applied are acknowledged; the rest stay dirty.
          for (const Item &item : chunk)
            if (applied.contains(item.id)) item.onAccepted();
        } catch (...) {
          endBatches();
          throw;
        }
        endBatches();
        // A conflict carries the server's record, which is merged like a pulled one. This comes
        // after the acknowledgements, and whatever is still dirty then goes into the next pass.
        for (const SyncedRecord &conflict : reply.conflicts) {
          QCoro::Task<void> applying = applyPulled(conflict);
          co_await std::move(applying);
          if (!*alive) co_return;
        }
        // Tags from a conflict may double local ones; merging here lets the next pass push the
        // result.
        if (m_o.tags && m_o.tags->mergeDuplicates()) m_o.tags->commit();
      }
    }
  }
}

}  // namespace tuvo::sync
