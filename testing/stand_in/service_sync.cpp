// Note sync (one op log per space, shared by HTTP and the socket) and record sync.
#include "testing/stand_in/service.h"

#include <algorithm>

namespace tuvo::standin {

namespace {

constexpr int kMaxOps = 100;
constexpr int kMaxRecords = 200;
constexpr qsizetype kMaxId = 128;
constexpr qsizetype kMaxEngine = 32;

// A sealed box is judged by its shape alone: two texts and a whole number. Unless allowEmpty is
// set, ct must also hold something, which keeps the empty box of a tomb from being sent in as
// content.
bool isBox(const json::Value &v, bool allowEmpty) {
  const json::Object &o = v.toObject();
  if (!v.isObject() || !o.value(u"ct").isString() || !o.value(u"n").isString() || !o.value(u"v").isInt()) return false;
  return allowEmpty || !o.value(u"ct").stringView().isEmpty();
}

bool isId(const json::Value &v) {
  return v.isString() && !v.stringView().isEmpty() && v.stringView().size() <= kMaxId;
}

bool isCount(const json::Value &v) {
  return v.isInt() && v.toInt() >= 0;
}

bool isEngine(const json::Value &v) {
  return v.isString() && v.stringView().size() <= kMaxEngine;
}

}  // namespace

// Returns the items after a cursor, split into ops and snapshots but counted together against the
// limit. It relies on items being in seq order, since the cursor is simply the seq of the last
// item taken.
json::Object Service::page(const QString &spaceId, const QList<json::Object> &items, qint64 after, int limit) const {
  // Zero stands for no limit given and selects the default page size. The maximum is applied
  // afterwards, so it binds the default too.
  if (limit <= 0) limit = m_limits.pageSize;
  limit = std::min(limit, m_limits.maxPageSize);
  json::Array ops;
  json::Array snapshots;
  qint64 cursor = after;
  bool more = false;
  int taken = 0;
  for (const json::Object &item : items) {
    const qint64 seq = item.value(u"seq").toInt();
    if (seq <= after || m_heldNotes.contains(item.value(u"noteId").toString())) continue;
    // Checked only once a further item qualifies, so a page that ends exactly on the last item
    // doesn't claim that there is more.
    if (taken == limit) {
      more = true;
      break;
    }
    (item.contains(u"covers") ? snapshots : ops).append(item);
    cursor = seq;
    ++taken;
  }
  // What comes after a held item is handed out again once it is released.
  if (const qint64 held = firstHeldSeq(items); held > after) {
    // With items 5, 6 and 7, note 6 held and after at 4, the page carries 5 and 7 but the cursor
    // goes back to 5. The next request gets 7 again, and 6 as well once it is released. A cursor
    // of 7 would lose 6 for good.
    cursor = std::min(cursor, held - 1);
    more = false;
  }
  return json::Object{{u"spaceId"_qs, spaceId},
                      {u"cursor"_qs, cursor},
                      {u"ops"_qs, ops},
                      {u"snapshots"_qs, snapshots},
                      {u"hasMore"_qs, more}};
}

// The first match has the lowest seq because the log is in seq order. Zero can mean "nothing
// held", since the first item of a space gets seq 1.
qint64 Service::firstHeldSeq(const QList<json::Object> &items) const {
  if (m_heldNotes.isEmpty()) return 0;
  for (const json::Object &item : items)
    if (m_heldNotes.contains(item.value(u"noteId").toString())) return item.value(u"seq").toInt();
  return 0;
}

// Takes one push for one note: ops, an optional tomb, an optional snapshot and an optional move
// out of another space. Every check stands before the first write, so a refused push uses up no
// seq and leaves no trace in either space. Keep new checks above the point where items are built.
Service::PushOutcome Service::push(const Account &account, const QString &device, const json::Object &body) {
  PushOutcome out;
  // Fills in out and returns a copy of it. A caller that wants to add to the error body has to
  // change out afterwards and return that.
  const auto refuse = [&](int status, const QString &code) {
    out.status = status;
    out.error = code;
    out.errorBody = json::Object{{u"error"_qs, code}};
    return out;
  };
  const json::Value spaceId = body.value(u"spaceId");
  const json::Value noteId = body.value(u"noteId");
  if (!isId(spaceId) || !isId(noteId)) return refuse(400, u"bad push"_qs);
  const json::Value opsValue = body.value(u"ops");
  // Ops may be left out, as a push can consist of a tomb or a snapshot alone.
  if (!opsValue.isArray() && !opsValue.isNull()) return refuse(400, u"bad push"_qs);
  const json::Array &ops = opsValue.toArray();
  if (ops.size() > kMaxOps) return refuse(400, u"too many ops"_qs);
  for (const json::Value &op : ops) {
    if (!op.isObject() || !isCount(op[u"deviceSeq"]) || !isCount(op[u"epoch"]) || !isEngine(op[u"engine"]) ||
        !isBox(op[u"payload"], false))
      return refuse(400, u"bad op"_qs);
  }
  const json::Value snapshot = body.value(u"snapshot");
  if (!snapshot.isNull() && (!snapshot.isObject() || !isCount(snapshot[u"covers"]) || !isCount(snapshot[u"epoch"]) ||
                             !isEngine(snapshot[u"engine"]) || !isBox(snapshot[u"payload"], false)))
    return refuse(400, u"bad snapshot"_qs);

  auto target = m_spaces.find(spaceId.toString());
  // An unknown space and one without membership get the same refusal.
  if (target == m_spaces.end() || !target->member(account.id)) return refuse(403, u"not a member of this space"_qs);
  if (target->member(account.id)->role == u"viewer") return refuse(403, u"view-only"_qs);
  Space &space = *target;
  const QString note = noteId.toString();

  const json::Value key = body.value(u"key");
  // Team spaces need a key entry with every push, even one without ops. If the space is at
  // generation 4, a key of generation 3 is refused, which tells the client that its space key is
  // out of date.
  if (space.kind == u"team") {
    if (!key.isObject() || !key[u"keyGeneration"].isInt() || !key[u"contentKeyEpoch"].isInt())
      return refuse(409, u"stale-key-generation"_qs);
    if (key[u"keyGeneration"].toInt() < space.keyGeneration) return refuse(409, u"stale-key-generation"_qs);
    // The lowest epoch allowed for this note, as set by the last rotation or by the key entry of
    // an earlier push. A single op below it refuses the whole push.
    const qint64 epoch = space.noteKeys.value(note).value(u"contentKeyEpoch").toInt();
    for (const json::Value &op : ops)
      if (op[u"epoch"].toInt() < epoch) {
        // Called for what it writes to out; its return value lacks the spaceId added on the next
        // line.
        refuse(409, u"content-key-epoch"_qs);
        out.errorBody.insert(u"spaceId"_qs, space.id);
        return out;
      }
  }
  if (body.value(u"seed").toBool()) {
    // Somebody else already started this note's history here: the pusher must merge first.
    for (const json::Object &item : space.items)
      if (item.value(u"noteId").toString() == note && item.value(u"deviceId").toString() != device &&
          !item.value(u"deleted").toBool())
        return refuse(409, u"seeded"_qs);
  }
  // Set only when the note comes from a different space. If source and target are the same it
  // stays null, otherwise the tomb at the end would delete the note just pushed. Leaving a space
  // needs the same right to write as entering one.
  Space *from = nullptr;
  const json::Value fromId = body.value(u"from");
  if (fromId.isString()) {
    auto it = m_spaces.find(fromId.toString());
    if (it == m_spaces.end() || !it->member(account.id)) return refuse(403, u"not a member of this space"_qs);
    if (it->member(account.id)->role == u"viewer") return refuse(403, u"view-only"_qs);
    if (it->id != space.id) from = &it.value();
  }

  // Taken once, so all items of the push and serverTime in the reply carry the same time.
  const QString at = isoNow();
  // Each call uses up the next seq of the space it is given. The loop below reads space.seq right
  // after a call to learn the number of the new item.
  const auto item = [&](Space &s, qint64 deviceSeq, qint64 epoch, const json::Value &engine, const json::Value &payload,
                        bool deleted) {
    return json::Object{
        {u"seq"_qs, ++s.seq},         {u"spaceId"_qs, s.id},        {u"noteId"_qs, note}, {u"deviceId"_qs, device},
        {u"authorId"_qs, account.id}, {u"deviceSeq"_qs, deviceSeq}, {u"epoch"_qs, epoch}, {u"engine"_qs, engine},
        {u"payload"_qs, payload},     {u"deleted"_qs, deleted},     {u"at"_qs, at}};
  };
  const json::Object emptyBox{{u"ct"_qs, u""_qs}, {u"n"_qs, u""_qs}, {u"v"_qs, 0}};
  QList<json::Object> added;
  json::Array seqs;
  for (const json::Value &op : ops) {
    // Makes sending again harmless. If op 7 of a note was stored as seq 42 and the reply got lost,
    // the same device pushing it again gets 42 back and no second item is written. The same holds
    // for a deviceSeq that occurs twice in one push.
    const QString dedupe = device + u'\n' + note + u'\n' + QString::number(op[u"deviceSeq"].toInt());
    if (const auto it = space.pushed.constFind(dedupe); it != space.pushed.constEnd()) {
      seqs.append(it.value());
      continue;
    }
    added.append(item(space, op[u"deviceSeq"].toInt(), op[u"epoch"].toInt(), op[u"engine"], op[u"payload"], false));
    space.pushed.insert(dedupe, space.seq);
    seqs.append(space.seq);
  }
  // Placed after the ops, so the tomb has the higher seq and wins over them when live notes are
  // counted.
  if (body.value(u"deleted").toBool()) added.append(item(space, 0, 0, u"tomb"_qs, emptyBox, true));
  out.reply = json::Object{{u"seqs"_qs, seqs}};
  if (snapshot.isObject()) {
    // Built separately because it carries "covers" and no deviceSeq. "covers" is the mark by which
    // page and the live-note counts tell a snapshot from an op.
    json::Object snap{{u"seq"_qs, ++space.seq},
                      {u"spaceId"_qs, space.id},
                      {u"noteId"_qs, note},
                      {u"covers"_qs, snapshot[u"covers"]},
                      {u"deviceId"_qs, device},
                      {u"authorId"_qs, account.id},
                      {u"epoch"_qs, snapshot[u"epoch"]},
                      {u"engine"_qs, snapshot[u"engine"]},
                      {u"payload"_qs, snapshot[u"payload"]},
                      {u"deleted"_qs, false},
                      {u"at"_qs, at}};
    added.append(snap);
    out.reply.insert(u"snapshotSeq"_qs, space.seq);
  }
  out.reply.insert(u"serverTime"_qs, at);
  if (key.isObject()) {
    // The noteId is set from the push itself, replacing whatever the client put there. The entry
    // overwrites the note's previous key.
    json::Object entry = key.toObject();
    entry.insert(u"noteId"_qs, note);
    space.noteKeys.insert(note, entry);
  }
  space.items.append(added);
  broadcastItems(space.id, added, device);
  // The source gives up the note only after the target has stored it. The tomb takes its seq from
  // the source's own counter, and the pointer is still valid because no space was added or removed
  // since it was set.
  if (from) {
    const json::Object tomb = item(*from, 0, 0, u"tomb"_qs, emptyBox, true);
    from->items.append(tomb);
    broadcastItems(from->id, {tomb}, device);
  }
  return out;
}

// POST hands the body to push and passes its outcome on; GET reads one page of a space's log and
// is open to viewers too.
HttpResponse Service::syncOpsRoute(const HttpRequest &request, Caller &caller) {
  if (request.method == "POST") {
    const std::optional<json::Object> body = bodyObject(request);
    if (!body) return errorReply(400, u"bad request"_qs);
    const PushOutcome out = push(*caller.account, caller.device, *body);
    if (!out.error.isEmpty()) return jsonReply(out.errorBody, out.status);
    return jsonReply(out.reply);
  }
  if (request.method != "GET") return errorReply(405, u"method not allowed"_qs);
  const QString spaceId = request.query.queryItemValue(u"space"_qs);
  bool ok = true;
  const QString afterText = request.query.queryItemValue(u"after"_qs);
  // No cursor means from the start. Text that isn't a number clears ok and is refused, so a broken
  // cursor doesn't restart the sync.
  const qint64 after = afterText.isEmpty() ? 0 : afterText.toLongLong(&ok);
  if (!ok || after < 0) return errorReply(400, u"bad cursor"_qs);
  const Space *s = space(spaceId);
  if (!s || !s->member(caller.account->id)) return errorReply(403, u"not a member of this space"_qs);
  // A missing or unreadable limit turns into 0, for which page uses its default size.
  return jsonReply(page(s->id, s->items, after, request.query.queryItemValue(u"limit"_qs).toInt()));
}

// Syncs an account's records, keeping one version per id. GET pages through them by seq, and POST
// lets the newer updatedAt win.
HttpResponse Service::tasksRoute(const HttpRequest &request, Caller &caller) {
  Account &a = *caller.account;
  if (request.method == "GET") {
    bool ok = true;
    const QString afterText = request.query.queryItemValue(u"after"_qs);
    const qint64 after = afterText.isEmpty() ? 0 : afterText.toLongLong(&ok);
    if (!ok || after < 0) return errorReply(400, u"bad cursor"_qs);
    QList<const StoredRecord *> newer;
    for (const StoredRecord &r : std::as_const(a.records))
      if (r.seq > after) newer.append(&r);
    // The map is ordered by record id, so the records must be sorted by seq before the cut.
    // Otherwise the cursor could pass over records that were never sent.
    std::sort(newer.begin(), newer.end(), [](auto *x, auto *y) { return x->seq < y->seq; });
    json::Array records;
    qint64 cursor = after;
    for (qsizetype i = 0; i < newer.size() && i < m_limits.pageSize; ++i) {
      records.append(newer[i]->record);
      cursor = newer[i]->seq;
    }
    return jsonReply(json::Object{
        {u"records"_qs, records}, {u"cursor"_qs, cursor}, {u"hasMore"_qs, newer.size() > m_limits.pageSize}});
  }
  if (request.method != "POST") return errorReply(405, u"method not allowed"_qs);
  const std::optional<json::Object> body = bodyObject(request);
  if (!body || !body->value(u"records").isArray()) return errorReply(400, u"bad request"_qs);
  const json::Value records = body->value(u"records");
  const json::Array &incoming = records.toArray();
  if (incoming.size() > kMaxRecords) return errorReply(400, u"too many records"_qs);
  qsizetype fresh = 0;
  for (const json::Value &r : incoming) {
    // A deletion must come without a payload, and a living record needs a filled box. The whole
    // batch is checked before anything is stored, so one bad record refuses all of them.
    const bool deletion = !r[u"deletedAt"].isNull();
    if (!r.isObject() || !isId(r[u"id"]) || !parseTime(r[u"updatedAt"]).isValid() ||
        (deletion && !parseTime(r[u"deletedAt"]).isValid()) ||
        (deletion ? !r[u"payload"].isNull() : !isBox(r[u"payload"], false)))
      return errorReply(400, u"bad record"_qs);
    // Only ids not stored yet count towards the limit. With a limit of 1000 and 995 stored, a
    // batch of ten with six new ids would make 1001 and is refused; with five new ones it fits.
    fresh += a.records.contains(r[u"id"].toString()) ? 0 : 1;
  }
  if (a.records.size() + fresh > m_limits.maxRecords) return errorReply(400, u"too many tasks"_qs);
  json::Array applied;
  json::Array conflicts;
  for (const json::Value &r : incoming) {
    const QString id = r[u"id"].toString();
    const QDateTime updatedAt = parseTime(r[u"updatedAt"]);
    const auto it = a.records.constFind(id);
    // Only a strictly newer stored version wins, and it is sent back so the client can adopt it.
    // With equal times the incoming record is applied, so sending the same one again succeeds.
    if (it != a.records.constEnd() && it->updatedAt > updatedAt) {
      conflicts.append(it->record);
      continue;
    }
    const json::Value deletedAt = r[u"deletedAt"];
    const json::Object stored{{u"id"_qs, id},
                              {u"updatedAt"_qs, r[u"updatedAt"]},
                              {u"deletedAt"_qs, deletedAt},
                              {u"payload"_qs, deletedAt.isNull() ? r[u"payload"] : json::Value()}};
    // An update also takes a new seq and so moves to the end of the feed. A device that had
    // already read the older version will then get this one.
    a.records.insert(id, StoredRecord{++a.recordSeq, stored, updatedAt});
    applied.append(id);
  }
  // Nobody is notified when every record lost to a newer stored version, as nothing has changed.
  if (!applied.isEmpty()) notifyAccount(a.id, u"tasks"_qs, caller.device);
  return jsonReply(json::Object{{u"applied"_qs, applied}, {u"conflicts"_qs, conflicts}, {u"serverTime"_qs, isoNow()}});
}

}  // namespace tuvo::standin
