// Co-editor presence: which note of a team space this person has open, where the cursor is and
// whether they type, sealed with the space key; and the table of other people's presence.
#include "account/crypto/sealed_box.h"
#include "core/json/json.h"
#include "model/note_doc.h"
#include "model/note_store.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"

#include <QLoggingCategory>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

Q_LOGGING_CATEGORY(lcSyncPresence, "tuvo.sync.presence")

namespace {

std::optional<PresenceSelection> readPresenceSelection(const json::Value *value) {
  if (!value || !value->isArray() || value->toArray().size() != 2) return std::nullopt;
  const std::optional<DocAnchor> anchor = DocAnchor::parse(value->toArray()[0]);
  const std::optional<DocAnchor> focus = DocAnchor::parse(value->toArray()[1]);
  // A null end is the start of the note: a caret before the first character.
  if (!anchor || !focus) return std::nullopt;
  return PresenceSelection{*anchor, *focus};
}

// Moves an offset into the editor's text onto the document's text through their common
// prefix and suffix, clamped to the document.
qsizetype mapPresenceOffset(qsizetype offset, QStringView editor, QStringView doc) {
  qsizetype prefix = 0;
  const qsizetype shorter = std::min(editor.size(), doc.size());
  while (prefix < shorter && editor[prefix] == doc[prefix]) ++prefix;
  // The suffix may only use what the prefix left over, or characters would count twice: for "aa"
  // against "a" the prefix is 1 and the suffix must stay 0, as index -1 would be read next.
  qsizetype suffix = 0;
  while (suffix < shorter - prefix && editor[editor.size() - 1 - suffix] == doc[doc.size() - 1 - suffix]) ++suffix;
  offset = std::clamp<qsizetype>(offset, 0, editor.size());
  qsizetype mapped = offset;
  // For editor "abXYcd" and document "abcd" prefix and suffix are both 2. Offset 5 lies in the
  // suffix and becomes 5 - 6 + 4 = 3; offset 3 lies in the changed middle and goes to its end in
  // the document, 4 - 2 = 2.
  if (offset > prefix) {
    mapped = offset >= editor.size() - suffix ? offset - editor.size() + doc.size() : doc.size() - suffix;
  }
  return std::clamp<qsizetype>(mapped, 0, doc.size());
}

}  // namespace

// Pads with spaces to the next multiple of 64, always adding at least one: 63 characters become
// 64, and 64 become 128. The sealed payload then shows the text's length only in coarse steps. The
// receiver needs no trimming, since JSON allows trailing whitespace.
QString padPresenceText(const QString &text) {
  const qsizetype length = ((text.size() / 64) + 1) * 64;
  return text + QString(length - text.size(), u' ');
}

// Updates what is tracked and leaves sending to the debounce timer. Presence exists only for a
// note in a team space whose key is held and where this person isn't a viewer; for anything else
// the earlier presence is withdrawn too.
void SyncEngine::trackOpenNote(const QString &noteId, bool typing, std::optional<PresenceCaret> caret) {
  if (m_disposed) return;
  const std::optional<Note> note = m_options.notes->findNote(noteId);
  const std::optional<EngineSpace> space =
      note && (*note)->spaceId ? m_options.spaces->find(*(*note)->spaceId) : std::nullopt;
  const std::optional<QByteArray> key = space ? m_options.spaces->spaceKey(space->id) : std::nullopt;
  if (!space || !space->team || space->viewer || !key) {
    stopPresence();
    return;
  }
  // Same note: caret and typing state survive, and only the key is refreshed, so later payloads
  // are sealed with the current one.
  if (m_tracked && m_tracked->noteId == noteId && m_tracked->spaceId == space->id) {
    m_tracked->spaceKey = *key;
  } else {
    // Must come before the assignment, as it clears m_tracked and withdraws what was sent for the
    // old note.
    stopPresence();
    m_tracked = TrackedNote{noteId, space->id, *key, 0, 0, std::nullopt, false, false};
  }
  if (caret && caret->base >= 0 && caret->extent >= 0) {
    m_tracked->selectionBase = caret->base;
    m_tracked->selectionExtent = caret->extent;
    m_tracked->editorText = caret->text;
  }
  // A call with typing false does not clear the flag; it falls when this timer fires or the
  // tracked note changes.
  if (typing) {
    m_tracked->typing = true;
    const QString tracked = noteId;
    m_typingTimer = m_scheduler.schedule(kTypingTime, this, [this, tracked] {
      if (!m_tracked || m_tracked->noteId != tracked) return;
      m_tracked->typing = false;
      schedulePresenceSend();
    });
  }
  m_idleTimer = m_scheduler.schedule(kPresenceIdle, this, [this, noteId] { stopPresence(noteId); });
  schedulePresenceSend();
}

std::optional<PresenceSelection> SyncEngine::presenceSelection(const QString &noteId, qsizetype base,
                                                              qsizetype extent, const QString &editorText) {
  DocRecord *record = m_options.docs->loaded() ? m_options.docs->cached(noteId) : nullptr;
  if (!record || editorText.isEmpty()) return std::nullopt;
  NoteDoc &doc = record->document();
  const QString docText = doc.text();
  // Records whether the document lags the editor; because it may, the offsets are mapped before
  // they are tied to characters.
  if (m_tracked && m_tracked->noteId == noteId) m_tracked->behindEditor = docText != editorText;
  return PresenceSelection{doc.anchorAt(mapPresenceOffset(base, editorText, docText)),
                           doc.anchorAt(mapPresenceOffset(extent, editorText, docText))};
}

namespace {

// After the anchored character; a deleted one counts as the nearest earlier living one.
std::optional<qsizetype> caretOffset(NoteDoc &doc, const DocAnchor &anchor) {
  // An anchor without an id is the start of the text. nullopt means the character is unknown here,
  // such as one whose insertion hasn't arrived, and is kept apart from 0 so that remoteCarets can
  // fall back.
  if (!anchor.id) return 0;
  FugueTree &tree = doc.tree();
  const FugueTree::Node node = tree.nodeById(*anchor.id);
  if (node == FugueTree::kNone) return std::nullopt;
  if (!tree.isDeleted(node)) return tree.indexOf(node) + 1;
  // With "abc" and the c deleted, an anchor on c finds b at index 1 and gives 2; with nothing
  // living before it, 0.
  const FugueTree::Node before = tree.previousVisible(node);
  return before == FugueTree::kNone ? 0 : tree.indexOf(before) + 1;
}

}  // namespace

RemoteCarets SyncEngine::remoteCarets(const QString &noteId) {
  if (m_presence.isEmpty() || !m_options.docs->loaded()) return {};
  const Instant now = m_scheduler.clock().now();
  DocRecord *record = nullptr;
  RemoteCarets out;
  for (auto it = m_presence.cbegin(); it != m_presence.cend(); ++it) {
    const PresenceEntry &entry = it.value();
    if (entry.noteId != noteId || !(entry.expiresAt > now) || !entry.selection) continue;
    // The document opens only for a note someone is in.
    if (!record) record = m_options.docs->cached(noteId);
    if (!record) return {};
    NoteDoc &doc = record->document();
    const auto place = [&doc](const std::optional<PresenceSelection> &sel)
        -> std::optional<std::pair<qsizetype, qsizetype>> {
      if (!sel) return std::nullopt;
      const std::optional<qsizetype> start = caretOffset(doc, sel->anchor);
      const std::optional<qsizetype> end = caretOffset(doc, sel->focus);
      if (!start || !end) return std::nullopt;
      return std::pair{*start, *end};
    };
    std::optional<std::pair<qsizetype, qsizetype>> at = place(entry.selection);
    // The newest anchor may name a character this document lacks; the previous place is shown
    // until it arrives.
    if (!at) at = place(entry.previousSelection);
    if (!at) continue;
    out.carets.append(
        {it.key(), entry.userId, entry.spaceId, at->first, at->second, entry.typing, entry.movedAt, entry.leaving});
  }
  // Past this point record is set, because a caret is added only after it was found.
  if (out.carets.isEmpty()) return {};
  std::sort(out.carets.begin(), out.carets.end(), [](const RemoteCaret &a, const RemoteCaret &b) { return a.key < b.key; });
  out.text = record->document().text();
  return out;
}

void SyncEngine::schedulePresenceSend() {
  // A running timer is not pushed back, so steady typing still sends once per debounce period,
  // with the state read when the timer fires.
  if (m_presenceDebounce.isActive()) return;
  m_presenceDebounce = m_scheduler.schedule(kPresenceDebounce, this, [this] {
    m_presenceDebounce = TimerHandle();
    buildPresence();
  });
}

void SyncEngine::buildPresence() {
  if (!m_tracked || m_disposed) return;
  json::Object payload;
  // The name of the key carries the typing flag: noteId means typing, note means merely open.
  // receivePresence reads it back the same way.
  payload.insert(m_tracked->typing ? u"noteId"_s : u"note"_s, m_tracked->noteId);
  payload.insert(u"v"_s, 2);
  if (m_tracked->editorText) {
    if (const std::optional<PresenceSelection> sel = presenceSelection(
            m_tracked->noteId, m_tracked->selectionBase, m_tracked->selectionExtent, *m_tracked->editorText))
      payload.insert(u"sel"_s, json::Array{sel->anchor.toJson(), sel->focus.toJson()});
  }
  const QString text = QString::fromUtf8(json::encodeUtf8(json::Value(payload)));
  // Unchanged state isn't sent again from here; the heartbeat keeps it alive for others.
  if (m_sentPresence && m_sentPresence->text == text && m_sentPresence->spaceId == m_tracked->spaceId) return;
  const qint64 generation = m_presenceGeneration;
  const QString noteId = m_tracked->noteId;
  SentPresence next{m_tracked->spaceId, crypto::sealBytes(padPresenceText(text).toUtf8(), m_tracked->spaceKey), text,
                    m_tracked->typing};
  if (m_disposed || generation != m_presenceGeneration || !m_tracked || m_tracked->noteId != noteId) return;
  // When typing stops, the typing frame is withdrawn first, so this has to run before
  // m_sentPresence is overwritten.
  if (m_sentPresence && m_sentPresence->typing && !next.typing) sendPresenceFrame(*m_sentPresence, false);
  m_sentPresence = std::move(next);
  sendPresenceFrame(*m_sentPresence, true);
  if (!m_heartbeat.isActive())
    m_heartbeat = m_scheduler.scheduleRepeating(kPresenceHeartbeat, this, [this] {
      if (m_sentPresence) sendPresenceFrame(*m_sentPresence, true);
    });
}

void SyncEngine::sendPresenceFrame(const SentPresence &sent, bool active) {
  // A frame that can't go out is dropped, not queued; the next heartbeat repeats the active state.
  if (!m_socket || !m_socketConnected || !m_subscribedSpaces.contains(sent.spaceId)) return;
  if (!m_socket->send(json::Object{{u"t"_s, u"presence"_s},
                                   {u"spaceId"_s, sent.spaceId},
                                   {u"active"_s, active},
                                   {u"payload"_s, sent.payload.toJson()}}))
    qCWarning(lcSyncPresence).noquote() << "VeveRized: presence not sent: the socket is closed";
}

void SyncEngine::stopPresence(const std::optional<QString> &noteId) {
  if (noteId && (!m_tracked || m_tracked->noteId != *noteId)) return;
  ++m_presenceGeneration;
  m_tracked.reset();
  m_typingTimer.cancel();
  m_presenceDebounce.cancel();
  m_idleTimer.cancel();
  m_heartbeat.cancel();
  // Runs after the timers are cancelled, so no heartbeat follows the inactive frame. If nothing
  // was sent, there is nothing to withdraw.
  if (std::optional<SentPresence> sent = std::exchange(m_sentPresence, std::nullopt)) sendPresenceFrame(*sent, false);
}

void SyncEngine::receivePresence(const json::Object &frame) {
  const json::Value *user = frame.find(u"userId");
  const json::Value *device = frame.find(u"deviceId");
  const json::Value *space = frame.find(u"spaceId");
  const json::Value *active = frame.find(u"active");
  if (!user || !user->isString() || !device || !device->isString() || !space || !space->isString() || !active ||
      !active->isBool())
    return;
  // Skips this person's frames from their other devices as well, since only the user id is
  // compared.
  if (!m_options.userId.isEmpty() && user->toString() == m_options.userId) return;
  const QString key = user->toString() + u'|' + device->toString();
  const qint64 seq = ++m_presenceSeq;
  m_latestPresenceSeq.insert(key, seq);
  const Instant now = m_scheduler.clock().now();
  const auto forget = [&] {
    if (m_latestPresenceSeq.value(key) == seq) m_latestPresenceSeq.remove(key);
  };

  // An inactive frame needs no payload. The entry stays for kLeavingTime, marked as leaving, and a
  // repeated frame doesn't extend that.
  if (!active->toBool()) {
    m_latestPresenceSeq.remove(key);
    const auto it = m_presence.find(key);
    if (it == m_presence.end() || it->leaving) return;
    const bool wasTyping = it->typing;
    PresenceEntry leaving = *it;
    leaving.typing = false;
    leaving.expiresAt = now + kLeavingTime;
    leaving.leaving = true;
    *it = leaving;
    armPresenceExpiry();
    m_presenceChanged.announce();
    if (wasTyping) notifyChanged();
    return;
  }
  const std::optional<crypto::SealedBox> box =
      frame.find(u"payload") ? crypto::SealedBox::fromJson(*frame.find(u"payload")) : std::nullopt;
  const std::optional<QByteArray> spaceKey = m_options.spaces->spaceKey(space->toString());
  const std::optional<QByteArray> plain = box && spaceKey ? crypto::openSealedBox(*box, *spaceKey) : std::nullopt;
  // A frame that fails from here on is dropped alone; an entry already in the table stays until it
  // expires.
  if (!plain || m_latestPresenceSeq.value(key) != seq) return forget();
  json::Value parsed;
  try {
    parsed = json::parseUtf8(*plain);
  } catch (const std::exception &) {
    return forget();
  }
  if (!parsed.isObject()) return forget();
  const json::Object &payload = parsed.toObject();
  const json::Value *typedNote = payload.find(u"noteId");
  const json::Value *openNote = payload.find(u"note");
  const bool typing = typedNote && typedNote->isString();
  const QString noteId = typing ? typedNote->toString() : openNote && openNote->isString() ? openNote->toString()
                                                                                            : QString();
  if (noteId.isEmpty() || noteId.size() > 64) return forget();
  const std::optional<PresenceSelection> selection = readPresenceSelection(payload.find(u"sel"));

  // A full table gives up the entry closest to expiry, but only for a new key; an update replaces
  // its own entry.
  if (!m_presence.contains(key) && m_presence.size() >= kMaxPresence) {
    auto earliest = std::min_element(m_presence.begin(), m_presence.end(), [](const auto &a, const auto &b) {
      return a.expiresAt < b.expiresAt;
    });
    m_presence.erase(earliest);
  }
  const std::optional<PresenceEntry> old =
      m_presence.contains(key) ? std::optional<PresenceEntry>(m_presence.value(key)) : std::nullopt;
  const bool same = old && old->noteId == noteId && old->spaceId == space->toString();
  const bool moved = !same || old->selection != selection;
  PresenceEntry entry;
  entry.userId = user->toString();
  entry.spaceId = space->toString();
  entry.noteId = noteId;
  entry.typing = typing;
  entry.selection = selection;
  // Keeps the last different place: after A, B, B the previous one is still A, so a repeated
  // heartbeat doesn't erase the fallback for remoteCarets.
  entry.previousSelection = same ? (moved ? old->selection : old->previousSelection) : std::nullopt;
  entry.movedAt = moved || typing ? now : old->movedAt;
  entry.expiresAt = now + kPresenceLife;
  entry.leaving = false;
  m_presence.insert(key, entry);
  forget();
  armPresenceExpiry();
  m_presenceChanged.announce();
  // Moves alone reach only m_presenceChanged; notifyChanged is for a new note, a return after
  // leaving or a change in typing.
  if (!same || old->leaving || old->typing != typing) notifyChanged();
}

// One timer serves the whole table, set for the earliest expiry. Call it after each change to an
// expiry time.
void SyncEngine::armPresenceExpiry() {
  m_presenceExpiry.cancel();
  if (m_presence.isEmpty() || m_disposed) return;
  Instant earliest = m_presence.cbegin()->expiresAt;
  for (const PresenceEntry &entry : std::as_const(m_presence)) earliest = std::min(earliest, entry.expiresAt);
  const Instant now = m_scheduler.clock().now();
  // Rounds up: 1,200 microseconds become 2 ms, while 1 ms would fire before the entry has expired
  // and sweep nothing.
  const auto delay = earliest > now ? std::chrono::ceil<std::chrono::milliseconds>(
                                          std::chrono::microseconds(earliest.micros() - now.micros()))
                                    : std::chrono::milliseconds(0);
  m_presenceExpiry = m_scheduler.schedule(delay, this, [this] {
    m_presenceExpiry = TimerHandle();
    const Instant at = m_scheduler.clock().now();
    const qsizetype before = m_presence.size();
    m_presence.removeIf([&](const auto &it) { return !(it.value().expiresAt > at); });
    // Sets the timer for the next entry; with an empty table it stays off.
    armPresenceExpiry();
    if (m_presence.size() != before && !m_disposed) {
      m_presenceChanged.announce();
      notifyChanged();
    }
  });
}

void SyncEngine::clearPresence() {
  m_presenceExpiry.cancel();
  ++m_presenceSeq;
  m_latestPresenceSeq.clear();
  // Listeners hear of a clearing only if there was something to clear.
  if (m_presence.isEmpty()) return;
  m_presence.clear();
  if (m_disposed) return;
  m_presenceChanged.announce();
  notifyChanged();
}

}  // namespace tuvo::sync
