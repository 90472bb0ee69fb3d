/*
 * Turns parsed JSON into notes, tombstones and a list of messages about whatever did not survive.
 * Notes take two passes: convertAll reads the items under their own ids, on several threads when
 * the list is long, and readNotes then walks the results in file order to settle ids and write the
 * messages. A loss is found by writing each converted item back with toJson and comparing that
 * with what was read. Tombstones go through the same comparison in a single pass.
 */
#include "model/note_file_reader.h"

#include "core/ids.h"

#include <QSet>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// False, zero and an empty text are not in this group: they are values, and losing one is told.
bool saysNothing(const json::Value &v) {
  return v.isNull() || (v.isArray() && v.toArray().isEmpty()) || (v.isObject() && v.toObject().isEmpty());
}

QString describe(const json::Value &v) {
  switch (v.type()) {
    case json::Type::Null: return u"null"_s;
    case json::Type::Bool: return u"a boolean"_s;
    case json::Type::Int:
    case json::Type::Double: return u"a number"_s;
    case json::Type::String: return u"a text"_s;
    case json::Type::Array: return u"a list"_s;
    case json::Type::Object: return u"an object"_s;
  }
  return {};
}

// Built once on first use; convert may ask for it from several threads at a time, which the
// initialisation of a local static allows.
const QStringList &timeKeys() {
  static const QStringList keys{u"createdAt"_s, u"updatedAt"_s, u"archivedAt"_s,
                                u"hiddenAt"_s,  u"trashedAt"_s, u"syncedAt"_s};
  return keys;
}

// The keys of `read` that the written form lost or changed.
QStringList lostKeys(const json::Object &read, const json::Object &written) {
  // Goes one way only: a key that just `written` has, such as a filled-in default, is no loss.
  // Calls keepsEverything for nested values, which calls back here for objects, so a loss deep
  // inside is told under its outermost key.
  QStringList out;
  for (const auto &[key, value] : read) {
    const json::Value *kept = written.find(key);
    if (kept ? !keepsEverything(value, *kept) : !saysNothing(value)) out.append(key);
  }
  return out;
}

// A note read under the id it has: converted, its title worked out, and the keys its
// written form would lose. Pure, so many run at once.
struct Converted {
  QString id;  // as the file gives it
  // Empty when Note::fromJson refused the object; `lost` is then empty too, and readNotes tells
  // that the note could not be read.
  std::optional<Note> note;
  QStringList lost;
};

// `o` is a copy to be changed, while `read` stays as the file has it. A time taken out of `o` is
// therefore missing from the written form and turns up in `lost`: an updatedAt of
// 9000000000000000000 costs the note that one field, not its body.
Converted convert(json::Object o, const json::Object &read) {
  for (const QString &key : timeKeys()) {
    const json::Value t = o.value(key);
    if (t.isInt() && (t.toInt() > kMaxNoteMillis || t.toInt() < -kMaxNoteMillis)) o.remove(key);
  }
  Converted out;
  out.note = Note::fromJson(o);
  if (!out.note) return out;
  (void)out.note->displayTitle();
  out.lost = lostKeys(read, out.note->toJson());
  return out;
}

bool hasUsableId(const json::Object &o) {
  const json::Value *id = o.find(u"id");
  return id && id->isString() && !id->stringView().isEmpty();
}

// Notes whose id turns out to be taken are read again, in order, by the caller.
QList<std::optional<Converted>> convertAll(const json::Array &items) {
  // One slot per item, so threads filling different slots need no lock. No copy of `out` may be
  // taken while they run, or writing through operator[] would detach it.
  QList<std::optional<Converted>> out(items.size());
  const auto one = [&](qsizetype i) {
    const json::Value &item = items[i];
    if (!item.isObject()) return;
    const json::Object &o = item.toObject();
    // A slot left empty tells readNotes to judge the item itself, since both a fresh id and a
    // message have to come in file order.
    if (!o.value(u"body").isString() || !hasUsableId(o)) return;
    out[i] = convert(o, o);
    out[i]->id = o.value(u"id").toString();
  };
  constexpr qsizetype kChunk = 256;
  // Up to 512 items are read right here, without the pool.
  if (items.size() <= 2 * kChunk) {
    for (qsizetype i = 0; i < items.size(); ++i) one(i);
    return out;
  }
  // Pieces go to this thread and to whichever pool threads are free now: this thread may be
  // the pool's only one (a process held to one core), so it never waits for the pool to start
  // a piece.
  std::atomic<qsizetype> next{0};
  const auto drain = [&] {
    // fetch_add hands each start to one thread. With 1500 items the starts are 0, 256 and so on to
    // 1280, and the last piece ends at 1499; a thread that gets 1536 stops.
    for (qsizetype at; (at = next.fetch_add(kChunk)) < items.size();)
      for (qsizetype i = at; i < std::min(at + kChunk, items.size()); ++i) one(i);
  };
  QSemaphore finished;
  int helpers = 0;
  // This thread takes a share too, hence the one less: 1500 items make five whole chunks, so at
  // most four helpers however many cores there are.
  const qsizetype wanted = std::min<qsizetype>(QThread::idealThreadCount(), items.size() / kChunk) - 1;
  while (helpers < wanted && QThreadPool::globalInstance()->tryStart([&] {
    drain();
    finished.release();
  }))
    ++helpers;
  drain();
  // The helpers use locals of this call by reference, so it may not return before each one that
  // started has released. With no helpers this asks for nothing and passes at once.
  finished.acquire(helpers);
  return out;
}

void readNotes(const json::Value &list, NoteFileRead &out) {
  if (list.isNull()) return;
  if (!list.isArray()) {
    out.changes.append(u"the notes are %1, not a list; none could be read"_s.arg(describe(list)));
    return;
  }
  const json::Array &items = list.toArray();
  QList<std::optional<Converted>> converted = convertAll(items);
  QSet<QString> seen;
  seen.reserve(items.size());
  out.notes.reserve(items.size());
  // Runs in file order, because the first holder of an id keeps it and later ones get a fresh one.
  for (qsizetype index = 0; index < items.size(); ++index) {
    const json::Value &item = items[index];
    const auto where = [index] { return u"note %1"_s.arg(index + 1); };
    if (converted[index] && !seen.contains(converted[index]->id)) {
      // Read ahead under its own id, which is still free.
    } else if (!item.isObject()) {
      out.changes.append(u"%1 is %2, not a note; left out"_s.arg(where(), describe(item)));
      continue;
    } else if (json::Object o = item.toObject(); !o.value(u"body").isString()) {
      out.changes.append(u"%1 has no text body; left out"_s.arg(where()));
      continue;
    } else {
      const json::Value id = o.value(u"id");
      const QString fresh = newUuidV4();
      out.changes.append(u"%1 had %2 id; kept as %3"_s.arg(
          where(), id.isString() ? (id.stringView().isEmpty() ? u"an empty"_s : u"a taken"_s) : u"no usable"_s, fresh));
      o.insert(u"id"_s, fresh);
      // Compared with the item as it was in the file, so a replaced id shows up in `lost` and is
      // taken out again below.
      converted[index] = convert(o, item.toObject());
    }
    Converted &c = *converted[index];
    if (!c.note) {
      out.changes.append(u"%1 could not be read; left out"_s.arg(where()));
      continue;
    }
    // Only a note that was read claims its id; one that could not be read leaves it free for a
    // later item.
    seen.insert((*c.note)->id);
    // The id was replaced on purpose and is already told.
    if (!c.lost.isEmpty() && c.lost != QStringList{u"id"_s}) {
      QStringList fields = c.lost;
      fields.removeAll(u"id"_s);
      out.changes.append(u"%1 (%2): dropped or changed %3"_s.arg(where(), (*c.note)->id, fields.join(u", ")));
    }
    out.notes.append(std::move(*c.note));
  }
}

void readTombstones(const json::Value &list, NoteFileRead &out) {
  if (list.isNull()) return;
  if (!list.isArray()) {
    out.changes.append(u"the deleted-note records are %1, not a list; none could be read"_s.arg(describe(list)));
    return;
  }
  qsizetype index = -1;
  for (const json::Value &item : list.toArray()) {
    ++index;
    // A record that cannot be read is left out, with no fresh id as a note would get: {"id":"t"}
    // is dropped, while {"id":"u","deletedAt":1,"x":2} stays and only its `x` is told.
    const std::optional<NoteTombstone> t = NoteTombstone::fromJson(item);
    const QString where = u"deleted-note record %1"_s.arg(index + 1);
    if (!t) {
      out.changes.append(u"%1 could not be read; left out"_s.arg(where));
      continue;
    }
    const QStringList lost = lostKeys(item.toObject(), t->toJson());
    if (!lost.isEmpty()) out.changes.append(u"%1: dropped or changed %2"_s.arg(where, lost.join(u", ")));
    out.tombstones.append(*t);
  }
}

}  // namespace

bool keepsEverything(const json::Value &read, const json::Value &written) {
  if (read.isObject()) {
    return written.isObject() && lostKeys(read.toObject(), written.toObject()).isEmpty();
  }
  if (read.isArray()) {
    // A list of another length has lost or gained an element, and either counts as a change.
    if (!written.isArray() || written.toArray().size() != read.toArray().size()) return false;
    const json::Array &a = read.toArray();
    const json::Array &b = written.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
      if (!keepsEverything(a[i], b[i])) return false;
    }
    return true;
  }
  return read == written;
}

NoteFileRead readNoteFile(const json::Value &value, NoteFileForm form) {
  NoteFileRead out;
  if (form == NoteFileForm::list) {
    readNotes(value, out);
    return out;
  }
  if (value.isNull()) return out;
  if (!value.isObject()) {
    out.changes.append(u"the notes are %1, not an object; none could be read"_s.arg(describe(value)));
    return out;
  }
  // A missing key reads as null, which both readers take as nothing to read and nothing to tell.
  readNotes(value[u"notes"], out);
  readTombstones(value[u"tombstones"], out);
  return out;
}

}  // namespace tuvo
