/*
 * Holds the chats in memory and writes them, with the deletion times, as one JSON object, and the
 * sync bookkeeping as a second one. Reads and changes of chats first pass ensureLoaded, which
 * loads both objects once. For sending, pendingChanges compares chats and deletions with the
 * records in m_known, and onPushed notes what went through. For receiving, applyPulledChat and
 * applyPulledPart merge records in, and message parts wait in m_parked until assemble can join
 * them to a chat. Between beginBatch and endBatch, writes made through persist and
 * saveChatSyncState are put off and done once at the end.
 */
#include "ai/chats/chat_store.h"

#include "core/time/clock.h"
#include "store/json_file_store.h"

#include <QLoggingCategory>
#include <QFuture>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

Q_LOGGING_CATEGORY(lcChats, "tuvo.ai.chats")

QString messageOfKey(QStringView key) {
  // "m:" chat ":" message ":" part
  const qsizetype a = key.indexOf(u':');
  // For "m:c1:m7:0" the colons are at 1, 4 and 7, so the result is the two characters from 5,
  // "m7". A key with fewer than three colons, such as a malformed one, gives an empty string. The
  // chat id must hold no colon, or the cut would shift.
  const qsizetype b = key.indexOf(u':', a + 1);
  const qsizetype c = key.indexOf(u':', b + 1);
  if (a < 0 || b < 0 || c < 0) return {};
  return key.mid(b + 1, c - b - 1).toString();
}

}  // namespace

// The file and the clock are kept as references, so both must outlive the store. The settings
// object works on the same file.
ChatStore::ChatStore(JsonFileStore &file, std::function<bool()> notesLoaded, const Clock &clock, QObject *parent)
    : Observable(parent), m_file(file), m_notesLoaded(std::move(notesLoaded)), m_clock(clock), m_settings(file) {}

qint64 ChatStore::nowMs() const { return m_clock.now().toMillis(); }

// The argument names the refused action for the log. Readers that can fall back to an empty answer
// pass nullptr and are refused silently.
bool ChatStore::ensureLoaded(const char *what) {
  if (m_loaded) return true;
  if (!m_notesLoaded || !m_notesLoaded()) {
    if (what) qCWarning(lcChats) << "VeveRized: chats not loaded yet, refusing" << what;
    return false;
  }
  m_loaded = true;
  const json::Object stored = m_file.getObject(kChatsKey).value_or(json::Object());
  if (const json::Value *list = stored.find(u"chats"); list && list->isArray()) {
    for (const json::Value &entry : list->toArray()) {
      std::optional<Chat> chat = Chat::fromJson(entry);
      // Entries that don't parse are dropped, and of two with the same id the first stored one
      // wins, so ids are unique in m_chats from here on.
      if (!chat || indexOf(chat->id) >= 0) continue;
      m_chats.append(std::move(*chat));
    }
  }
  // putChat can leave a chat in front of newer ones, so the stored order is not relied on. Chats
  // with equal times keep their stored order.
  std::stable_sort(m_chats.begin(), m_chats.end(), [](const Chat &a, const Chat &b) { return a.updatedAt > b.updatedAt; });
  if (const json::Value *deleted = stored.find(u"deleted"); deleted && deleted->isObject())
    for (const auto &[id, at] : deleted->toObject())
      if (at.isInt()) m_deleted.insert(id, at.toInt());
  readSyncState();
  return true;
}

QList<Chat> ChatStore::chats() {
  if (!ensureLoaded(nullptr)) return {};
  return m_chats;
}

int ChatStore::indexOf(const QString &id) const {
  for (qsizetype i = 0; i < m_chats.size(); ++i)
    if (m_chats[i].id == id) return int(i);
  return -1;
}

std::optional<Chat> ChatStore::chatById(const QString &id) {
  if (!ensureLoaded(nullptr)) return std::nullopt;
  const int at = indexOf(id);
  return at < 0 ? std::nullopt : std::optional<Chat>(m_chats[at]);
}

// Whoever replaces or removes a chat must also remove its entry here, as putChat, upsertChat and
// deleteChats do; otherwise saveChats would write the old JSON. The reference points into the
// hash, so use it before the next insert.
const json::Object &ChatStore::encoded(const Chat &chat) {
  auto it = m_encoded.find(chat.id);
  if (it == m_encoded.end()) it = m_encoded.insert(chat.id, chat.toJson());
  return *it;
}

// m_synced is left alone: pendingChanges notices the change because the chat's updatedAt no longer
// equals its stamp. A chat put with an unchanged updatedAt after being stamped is not offered for
// sync.
void ChatStore::putChat(const Chat &chat) {
  if (!ensureLoaded("a chat change")) return;
  QList<Chat> next;
  next.reserve(m_chats.size() + 1);
  next.append(chat);
  for (const Chat &other : std::as_const(m_chats))
    if (other.id != chat.id) next.append(other);
  m_chats = std::move(next);
  m_encoded.remove(chat.id);
  saveChats();
  notifyChanged();
}

void ChatStore::deleteChat(const QString &id) {
  if (!ensureLoaded("deleting a chat") || indexOf(id) < 0) return;
  // deleteChats writes just the sync state, so the chat list and the deletion time still have to
  // be saved after it.
  deleteChats({id}, nowMs());
  saveChats();
  notifyChanged();
}

void ChatStore::deleteAll() {
  if (!ensureLoaded("deleting the chats")) return;
  QStringList ids;
  for (const Chat &chat : std::as_const(m_chats)) ids.append(chat.id);
  // The deletions must be recorded before clearAll, which then writes them next to the empty list.
  // Reversing the two would save the file without them.
  deleteChats(ids, nowMs());
  clearAll();
  notifyChanged();
}

// Does not notify; deleteAll and eraseAll do that once their own work is done.
void ChatStore::clearAll() {
  if (!ensureLoaded("clearing the chats")) return;
  m_chats.clear();
  m_encoded.clear();
  saveChats();
  (void)m_file.flush();
}

// Unlike deleteAll, this drops the deletion times and the known records too, so pendingChanges has
// no deletions left to send. m_deleted is emptied before clearAll because that call writes it.
void ChatStore::eraseAll() {
  if (!ensureLoaded("erasing the chats")) return;
  m_chats.clear();
  m_encoded.clear();
  m_deleted.clear();
  resetSyncState();
  clearAll();
  notifyChanged();
}

// With sync on, the known keys of a chat stay, and pendingChanges later turns them into deletions
// to push. With sync off, the chat is marked as deleted locally and its keys are forgotten, so
// nothing is sent for it. The caller saves the chat list.
void ChatStore::deleteChats(const QStringList &ids, qint64 at) {
  const bool syncing = syncsChats();
  for (const QString &id : ids) m_deleted.insert(id, at);
  const QSet<QString> gone(ids.begin(), ids.end());
  for (const QString &id : ids) {
    if (!syncing) {
      m_localDeleted.insert(id);
      // keys() returns a separate list, which lets forget remove entries from m_known during the
      // loop.
      for (const QString &key : m_known.keys())
        if (chatIdOfKey(key) == id) forget(key);
    }
    m_synced.remove(id);
    m_heads.remove(id);
    for (auto it = m_parked.begin(); it != m_parked.end();)
      it = it->chatId == id ? m_parked.erase(it) : std::next(it);
  }
  QList<Chat> kept;
  kept.reserve(m_chats.size());
  for (const Chat &chat : std::as_const(m_chats))
    if (!gone.contains(chat.id)) kept.append(chat);
    else m_encoded.remove(chat.id);
  m_chats = std::move(kept);
  saveChatSyncState();
}

void ChatStore::saveChats() {
  json::Array list;
  list.reserve(m_chats.size());
  for (const Chat &chat : std::as_const(m_chats)) list.append(encoded(chat));
  json::Object deleted;
  QList<QString> ids = m_deleted.keys();
  // A QHash has no fixed order, so sorting keeps the order of insertion the same from one save to
  // the next.
  std::sort(ids.begin(), ids.end());
  for (const QString &id : ids) deleted.insert(id, m_deleted.value(id));
  m_file.put(kChatsKey.toString(), json::Object{{u"chats"_s, std::move(list)}, {u"deleted"_s, std::move(deleted)}});
}

// Direct calls of saveChats, as in putChat and deleteChat, are written at once even during a
// batch.
void ChatStore::persist() {
  if (m_batching) m_chatsWritePending = true;
  else saveChats();
}

// Used after pulled records. A batch delays the two writes but not the notification.
void ChatStore::saveAll() {
  persist();
  saveChatSyncState();
  notifyChanged();
}

// With sync off or no push hook, the caller gets a finished future and can wait on it just the
// same.
QFuture<void> ChatStore::requestSync() {
  if (!m_hooks || !syncsChats() || !m_hooks->requestPush) return QtFuture::makeReadyFuture();
  return m_hooks->requestPush();
}

bool ChatStore::syncsChats() const { return m_hooks && m_hooks->syncsNow && m_hooks->syncsNow(); }

// ---- chat sync state ----

void ChatStore::readSyncState() {
  const json::Value stored = m_file.get(kSyncKey);
  if (!stored.isObject()) {
    // With no stored sync state the store starts as skipped, and stays so until clearSkipped or
    // resetSyncState.
    m_skipped = true;
    return;
  }
  const json::Object &o = stored.toObject();
  if (const json::Value *known = o.find(u"known"); known && known->isArray())
    for (const json::Value &e : known->toArray()) {
      // An entry counts only if all three fields have the right type. remember numbers the entries
      // as they come, which restores the saved order without storing the numbers.
      const json::Value k = e[u"k"], at = e[u"at"], sig = e[u"sig"];
      if (k.isString() && at.isInt() && sig.isString()) remember(k.toString(), at.toInt(), sig.toString());
    }
  if (const json::Value *synced = o.find(u"synced"); synced && synced->isObject())
    for (const auto &[id, at] : synced->toObject())
      if (at.isInt()) m_synced.insert(id, at.toInt());
  // Heads and parked parts are stored without their hash keys, since both can be worked out again
  // from the record itself.
  if (const json::Value *meta = o.find(u"meta"); meta && meta->isArray())
    for (const json::Value &e : meta->toArray())
      if (std::optional<ChatSyncRecord> head = ChatSyncRecord::fromJson(e)) m_heads.insert(head->chatId, *head);
  if (const json::Value *parked = o.find(u"parked"); parked && parked->isArray())
    for (const json::Value &e : parked->toArray())
      if (std::optional<ChatMessagePart> part = ChatMessagePart::fromJson(e)) m_parked.insert(part->key(), *part);
  if (const json::Value *local = o.find(u"localDeleted"); local && local->isArray())
    for (const json::Value &e : local->toArray())
      if (e.isString()) m_localDeleted.insert(e.toString());
  m_skipped = o.value(u"skipped").toBool();
}

// Sorts pointers to the keys rather than copies; they stay valid because m_known does not change
// meanwhile. Sequence numbers are unique, so a plain sort is enough.
QList<QString> ChatStore::knownKeysInOrder() const {
  std::vector<std::pair<quint64, const QString *>> order;
  order.reserve(size_t(m_known.size()));
  for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) order.emplace_back(it->seq, &it.key());
  std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  QList<QString> keys;
  keys.reserve(qsizetype(order.size()));
  for (const auto &[seq, key] : order) keys.append(*key);
  return keys;
}

void ChatStore::saveChatSyncState() {
  if (m_batching) {
    // However many calls a batch makes, endBatch turns them into one write.
    m_syncWritePending = true;
    return;
  }
  json::Array known;
  for (const QString &key : knownKeysInOrder()) {
    const Known &k = m_known[key];
    known.append(json::Object{{u"k"_s, key}, {u"at"_s, k.at}, {u"sig"_s, k.sig}});
  }
  json::Object synced;
  QList<QString> ids = m_synced.keys();
  std::sort(ids.begin(), ids.end());
  for (const QString &id : ids) synced.insert(id, m_synced.value(id));
  json::Array meta;
  ids = m_heads.keys();
  std::sort(ids.begin(), ids.end());
  for (const QString &id : ids) meta.append(m_heads.value(id).toJson());
  json::Array parked;
  ids = m_parked.keys();
  std::sort(ids.begin(), ids.end());
  for (const QString &key : ids) parked.append(m_parked.value(key).toJson());
  json::Array local;
  ids = QList<QString>(m_localDeleted.begin(), m_localDeleted.end());
  std::sort(ids.begin(), ids.end());
  for (const QString &id : ids) local.append(id);
  m_file.put(kSyncKey.toString(), json::Object{{u"known"_s, std::move(known)},
                                               {u"synced"_s, std::move(synced)},
                                               {u"meta"_s, std::move(meta)},
                                               {u"parked"_s, std::move(parked)},
                                               {u"localDeleted"_s, std::move(local)},
                                               {u"skipped"_s, m_skipped}});
}

// Updating a known key keeps its place in the order; a new key, or one that was forgotten in
// between, goes to the end. The id index is updated only if keyForRecordId has already built it.
void ChatStore::remember(const QString &key, qint64 at, const QString &sig) {
  auto it = m_known.find(key);
  if (it == m_known.end()) {
    m_known.insert(key, Known{at, sig, ++m_knownSeq});
    if (m_idIndex && m_hooks && m_hooks->recordIdOf) m_idIndex->insert(m_hooks->recordIdOf(key), key);
  } else {
    it->at = at;
    it->sig = sig;
  }
}

void ChatStore::forget(const QString &key) {
  if (!m_known.remove(key)) return;
  if (m_idIndex && m_hooks && m_hooks->recordIdOf) m_idIndex->remove(m_hooks->recordIdOf(key));
}

// True for a deletion that the service should hear about. Callers pair it with keys from m_known,
// so it stops mattering once the last key of the chat is forgotten.
bool ChatStore::isPendingDeletion(QStringView chatId) const {
  const QString id = chatId.toString();
  return m_deleted.contains(id) && !m_localDeleted.contains(id);
}

void ChatStore::attachSync(Hooks hooks) {
  m_hooks = std::move(hooks);
  // The index holds ids made by the earlier hooks' recordIdOf, so it has to be rebuilt with the
  // new ones.
  m_idIndex.reset();
  notifyChanged();
}

// A cheap check on time stamps that builds no records. It may say true when pendingChanges then
// finds nothing to offer; that call stamps the chat, and the next answer is false.
bool ChatStore::hasPendingChanges() {
  if (!syncsChats() || !ensureLoaded(nullptr)) return false;
  for (const Chat &chat : std::as_const(m_chats)) {
    const auto it = m_synced.constFind(chat.id);
    if (it == m_synced.constEnd() || *it != chat.updatedAt.toMillis()) return true;
  }
  for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
    if (isPendingDeletion(chatIdOfKey(it.key()))) return true;
  return false;
}

QList<sync::PendingChatRecord> ChatStore::pendingChanges() {
  if (!ensureLoaded(nullptr)) return {};
  const qint64 now = nowMs();
  // Room left for new keys: with 7990 known records, 10 more may be added. Updates of known keys
  // use none of it.
  qint64 budget = kMaxKnownRecords - m_known.size();
  std::optional<QSet<QString>> knownMessages;  // chat id + ":" + message id of every known part
  // The set is built on the first call, so a run in which no chat needs checking never pays for
  // it, and one that does scans m_known once rather than per message.
  auto messageKnown = [&](const QString &chatId, const QString &messageId) {
    if (!knownMessages) {
      knownMessages.emplace();
      for (auto it = m_known.cbegin(); it != m_known.cend(); ++it)
        if (it.key().startsWith(u"m:")) knownMessages->insert(chatIdOfKey(it.key()).toString() + u':' + messageOfKey(it.key()));
    }
    return knownMessages->contains(chatId + u':' + messageId);
  };

  QList<sync::PendingChatRecord> out;
  bool stampsSet = false;
  for (const Chat &chat : std::as_const(m_chats)) {
    const qint64 updated = chat.updatedAt.toMillis();
    if (const auto s = m_synced.constFind(chat.id); s != m_synced.constEnd() && *s == updated) continue;
    QList<sync::PendingChatRecord> offered;
    ChatSyncRecord head = ChatSyncRecord::fromChat(chat);
    // The same merge as in applyPulledChat, so both sides of sync arrive at the same head for a
    // chat.
    if (const auto stored = m_heads.constFind(chat.id); stored != m_heads.constEnd())
      head = ChatSyncRecord::merge(head, *stored);
    const json::Object headJson = head.toJson();
    const QString headSig = recordSignature(headJson);
    const QString headKey = chatRecordKey(chat.id);
    const auto known = m_known.constFind(headKey);
    // A changed head must be later than the known one even if this clock runs behind: with a known
    // time of 5000 and a clock at 4000, it is sent with 5001.
    if (known == m_known.constEnd() || known->sig != headSig)
      offered.append({headKey, headJson, headSig, known == m_known.constEnd() ? now : std::max(now, known->at + 1)});
    for (const ChatMessage &message : chat.messages) {
      // A push the service took in part completes later: each part whose own key is not known
      // is offered, not only messages with no known part.
      const bool partlyKnown = messageKnown(chat.id, message.id);
      const QString messageKey = chat.id + u':' + message.id;
      if (partlyKnown) {
        // Messages never change, so their part count is worked out once.
        const auto count = m_partCounts.constFind(messageKey);
        // With a cached count of 3, finding parts 0, 1 and 2 in m_known skips the message without
        // splitting it. The first gap ends the search and leads to the split below.
        if (count != m_partCounts.constEnd()) {
          bool all = true;
          for (int k = 0; k < *count && all; ++k) all = m_known.contains(messagePartKey(chat.id, message.id, k));
          if (all) continue;
        }
      }
      const QList<ChatMessagePart> parts = splitMessageParts(chat.id, message);
      m_partCounts.insert(messageKey, int(parts.size()));
      for (const ChatMessagePart &part : parts) {
        if (partlyKnown && m_known.contains(part.key())) continue;
        const json::Object partJson = part.toJson();
        // A part carries the time of its message, not of the push, as its content is fixed from
        // then on.
        offered.append({part.key(), partJson, recordSignature(partJson), message.at.toMillis()});
      }
    }
    // Everything is already known, so no push will follow for this chat and it is stamped here.
    // This is the only place where a chat gets its stamp outside loading.
    if (offered.isEmpty()) {
      m_synced.insert(chat.id, updated);
      stampsSet = true;
      continue;
    }
    const qint64 fresh = std::count_if(offered.begin(), offered.end(),
                                       [this](const sync::PendingChatRecord &r) { return !m_known.contains(r.key); });
    // A chat is offered whole or not at all. If 10 places are left and it needs 12, the loop ends,
    // and the chats after it wait as well; deletions are still added below.
    if (fresh > budget) break;
    budget -= fresh;
    out.append(offered);
  }
  const bool anyDeletion = std::any_of(m_deleted.keyBegin(), m_deleted.keyEnd(),
                                      [this](const QString &id) { return !m_localDeleted.contains(id); });
  // Skips the sort of all known keys when no deletion has to be sent.
  for (const QString &key : anyDeletion ? knownKeysInOrder() : QList<QString>()) {
    const QStringView chatId = chatIdOfKey(key);
    if (!isPendingDeletion(chatId)) continue;
    const qint64 deletedAt = m_deleted.value(chatId.toString());
    // A missing payload means deletion. Its time must pass that of the known record: a chat
    // deleted at 7000 with a record known at 9000 gives 9001.
    out.append({key, std::nullopt, std::nullopt, std::max(deletedAt, m_known.value(key).at + 1)});
  }
  if (stampsSet) saveChatSyncState();
  return out;
}

void ChatStore::onPushed(const sync::PendingChatRecord &record) {
  if (!record.payload) forget(record.key);
  else remember(record.key, record.updatedAt, record.signature.value_or(recordSignature(*record.payload)));
  // Dropping the stamp makes the next pendingChanges look at the chat again. If just some of its
  // records went through, the rest are offered then; if all did, the chat is stamped.
  m_synced.remove(chatIdOfKey(record.key).toString());
  saveChatSyncState();
}

// Keeps a pulled record from bringing back a deleted chat. Unless the deletion was local, the key
// is remembered so that pendingChanges sends a deletion for it too. State is saved here, so
// callers return at once on true.
bool ChatStore::absorbIfDeleted(const QString &chatId, const QString &key, qint64 at, const QString &sig) {
  if (!m_deleted.contains(chatId)) return false;
  if (!m_localDeleted.contains(chatId)) remember(key, at, sig);
  saveAll();
  return true;
}

void ChatStore::upsertChat(const Chat &chat) {
  QList<Chat> next;
  next.reserve(m_chats.size() + 1);
  bool placed = false;
  for (const Chat &other : std::as_const(m_chats)) {
    if (other.id == chat.id) continue;
    // The chat goes before the first one that is not newer: among times 90, 50 and 20, a chat with
    // 50 lands right after 90. Saving and notifying are left to the caller.
    if (!placed && other.updatedAt <= chat.updatedAt) {
      next.append(chat);
      placed = true;
    }
    next.append(other);
  }
  if (!placed) next.append(chat);
  m_chats = std::move(next);
  m_encoded.remove(chat.id);
}

// Called when a part arrives and when its chat is created, as either may come first. Without the
// chat, or while joinMessageParts gives no message, the parts stay parked.
void ChatStore::assemble(const QString &chatId, const QString &messageId) {
  const int at = indexOf(chatId);
  if (at < 0) return;
  QList<ChatMessagePart> parts;
  QList<QString> keys;
  for (auto it = m_parked.cbegin(); it != m_parked.cend(); ++it)
    if (it->chatId == chatId && it->messageId == messageId) {
      parts.append(*it);
      keys.append(it.key());
    }
  std::optional<ChatMessage> message = joinMessageParts(parts);
  if (!message) return;
  // Done before the check for an existing message, so parts of a message the chat already has
  // don't stay parked.
  for (const QString &key : keys) m_parked.remove(key);
  Chat chat = m_chats[at];
  if (std::any_of(chat.messages.begin(), chat.messages.end(), [&](const ChatMessage &m) { return m.id == messageId; }))
    return;
  chat.messages.append(*message);
  // Equal times are settled by id, so messages end up in the same order whichever arrives first.
  std::stable_sort(chat.messages.begin(), chat.messages.end(), [](const ChatMessage &a, const ChatMessage &b) {
    return a.at != b.at ? a.at < b.at : a.id < b.id;
  });
  // An older message that arrives late does not move the chat's time back.
  if (message->at > chat.updatedAt) chat.updatedAt = message->at;
  upsertChat(chat);
}

// False means the payload could not be read. A record refused before loading, or absorbed by a
// deletion, returns true.
bool ChatStore::applyPulledPart(const json::Object &payload, qint64 updatedAt) {
  const std::optional<ChatMessagePart> part = ChatMessagePart::fromJson(payload);
  if (!part) return false;
  if (!ensureLoaded("a pulled chat record")) return true;
  const QString key = part->key();
  // Signed from the parsed part rather than the raw payload, which is how pendingChanges signs it,
  // so the two can be compared.
  const QString sig = recordSignature(part->toJson());
  if (absorbIfDeleted(part->chatId, key, updatedAt, sig)) return true;
  remember(key, updatedAt, sig);
  const int at = indexOf(part->chatId);
  const bool present = at >= 0 && std::any_of(m_chats[at].messages.begin(), m_chats[at].messages.end(),
                                              [&](const ChatMessage &m) { return m.id == part->messageId; });
  if (!present) {
    // assemble reads from m_parked alone, so even a message with a single part has to be parked
    // first.
    m_parked.insert(key, *part);
    assemble(part->chatId, part->messageId);
  }
  saveAll();
  return true;
}

bool ChatStore::applyPulledChat(const json::Object &payload, qint64 updatedAt) {
  const std::optional<ChatSyncRecord> pulled = ChatSyncRecord::fromJson(payload);
  if (!pulled) return false;
  if (!ensureLoaded("a pulled chat record")) return true;
  const QString id = pulled->chatId;
  const QString key = chatRecordKey(id);
  const QString sig = recordSignature(pulled->toJson());
  if (absorbIfDeleted(id, key, updatedAt, sig)) return true;
  const auto storedIt = m_heads.constFind(id);
  const ChatSyncRecord stored = storedIt == m_heads.constEnd() ? *pulled : ChatSyncRecord::merge(*storedIt, *pulled);
  m_heads.insert(id, stored);
  // The signature is that of the pulled record, not of the merged head. If merging kept something
  // else, the signatures differ and pendingChanges can offer the merged head.
  remember(key, updatedAt, sig);

  const int at = indexOf(id);
  const ChatSyncRecord head = at < 0 ? stored : ChatSyncRecord::merge(ChatSyncRecord::fromChat(m_chats[at]), stored);
  // If the model can't be read, an existing chat keeps its own, and no new chat is created; the
  // head still stays in m_heads.
  const std::optional<ModelOption> model = ModelOption::fromJson(head.model.v);
  const json::Value recapExtra = head.extras.value(u"recap");
  if (at >= 0) {
    const Chat &chat = m_chats[at];
    const bool modelChanged = model && !model->sameAs(chat.model);
    // Recaps are compared as JSON text, with a missing one counted as null, so missing and null
    // are no difference.
    const QString chatRecap = chat.recap ? jsonText(*chat.recap) : jsonText(json::Value());
    const QString headRecap = head.extras.contains(u"recap") ? jsonText(recapExtra) : jsonText(json::Value());
    // An unchanged chat is left in place, which keeps its cached JSON and its position.
    if (head.title.v != chat.title || modelChanged || headRecap != chatRecap) {
      Chat next = chat;
      next.title = head.title.v;
      next.titleAt = Instant::fromMillis(head.title.at);
      if (modelChanged) {
        next.model = *model;
        next.modelAt = Instant::fromMillis(head.model.at);
      }
      next.recap = recapExtra.isObject() ? std::optional<json::Object>(recapExtra.toObject()) : std::nullopt;
      next.updatedAt = std::max({Instant::fromMillis(head.title.at), Instant::fromMillis(head.model.at), chat.updatedAt});
      // upsertChat replaces m_chats, so the reference held above must not be used after this call.
      upsertChat(next);
    }
  } else if (model) {
    Chat chat;
    chat.id = id;
    chat.title = head.title.v;
    chat.createdAt = Instant::fromMillis(head.createdAt);
    // With creation at 100, title at 300 and model at 200, the chat starts at 300; assembling a
    // later message can raise it further.
    chat.updatedAt = std::max({chat.createdAt, Instant::fromMillis(head.title.at), Instant::fromMillis(head.model.at)});
    chat.titleAt = Instant::fromMillis(head.title.at);
    chat.modelAt = Instant::fromMillis(head.model.at);
    chat.model = *model;
    if (const json::Value *recording = head.extras.find(u"recording")) chat.recording = NoteRef::fromJson(*recording);
    if (recapExtra.isObject()) chat.recap = recapExtra.toObject();
    if (const json::Value *scope = head.extras.find(u"scope")) chat.scope = RecapPeriod::fromJson(*scope);
    upsertChat(chat);
    // Message ids are gathered first because assemble removes entries from m_parked. The chat must
    // already be in the list, or assemble would return without joining anything.
    QSet<QString> waiting;
    for (const ChatMessagePart &part : std::as_const(m_parked))
      if (part.chatId == id) waiting.insert(part.messageId);
    for (const QString &messageId : waiting) assemble(id, messageId);
  }
  saveAll();
  return true;
}

// Finds the key behind a record id by running recordIdOf over the known keys once; remember and
// forget then keep the index in step.
std::optional<QString> ChatStore::keyForRecordId(const QString &id) {
  if (!ensureLoaded(nullptr) || !m_hooks || !m_hooks->recordIdOf) return std::nullopt;
  if (!m_idIndex) {
    m_idIndex.emplace();
    m_idIndex->reserve(m_known.size());
    for (auto it = m_known.cbegin(); it != m_known.cend(); ++it) m_idIndex->insert(m_hooks->recordIdOf(it.key()), it.key());
  }
  const auto it = m_idIndex->constFind(id);
  return it == m_idIndex->constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void ChatStore::applyPulledDeletion(const QString &key, qint64 updatedAt) {
  if (!ensureLoaded("a pulled chat deletion") || !m_known.contains(key)) return;
  // Forgotten before deleteChats so that this deletion is not sent back. With sync on, the chat's
  // other known keys stay and are offered as deletions.
  forget(key);
  if (isChatHeadKey(key)) deleteChats({chatIdOfKey(key).toString()}, updatedAt);
  else m_parked.remove(key);
  saveAll();
}

// A flag, not a counter: batches don't nest, and the first endBatch ends them all.
void ChatStore::beginBatch() { m_batching = true; }

void ChatStore::endBatch() {
  // Must be cleared first, or saveChatSyncState would only mark itself as pending again.
  m_batching = false;
  if (std::exchange(m_chatsWritePending, false)) saveChats();
  if (std::exchange(m_syncWritePending, false)) saveChatSyncState();
}

bool ChatStore::skipped() {
  (void)ensureLoaded(nullptr);
  return m_skipped;
}

void ChatStore::flagSkipped() {
  // Already flagged means already saved, so repeated calls cause no further writes.
  if (!ensureLoaded("a skipped chat record") || m_skipped) return;
  m_skipped = true;
  saveChatSyncState();
}

void ChatStore::clearSkipped() {
  if (!ensureLoaded(nullptr)) return;
  m_skipped = false;
  saveChatSyncState();
}

// Keeps m_deleted. With no stamps or known records left, chats count as unsent again, and a pulled
// record of a chat once deleted locally now leads to a deletion being sent.
void ChatStore::resetSyncState() {
  if (!ensureLoaded("resetting chat sync")) return;
  m_known.clear();
  m_idIndex.reset();
  m_synced.clear();
  m_heads.clear();
  m_parked.clear();
  m_localDeleted.clear();
  m_skipped = false;
  saveChatSyncState();
}

}  // namespace tuvo
