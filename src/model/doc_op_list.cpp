/*
 * Stores operations as fixed-size records that point into shared stores: names by index, insert
 * texts by offset and length, registers by index. Adding an operation fills those stores and then
 * pushes its record; reading follows the record back, either into JSON values or straight into
 * UTF-8 text. Indices and offsets mean something only within their own list, so append translates
 * them as it copies. The two output paths spell out the same layout separately and must be changed
 * together.
 */
#include "model/doc_op_list.h"

#include "core/json/json_writer.h"

#include <variant>

namespace tuvo {

template <typename View>
std::uint32_t DocOpList::nameIndex(View name) {
  // Runs of operations tend to repeat a name, so the last one found is tried first. The bound
  // check covers a list whose names are still empty.
  if (m_lastName < m_names.size() && m_names[m_lastName] == name) return m_lastName;
  // A list names a few replicas; a hostile one naming thousands is looked up by hash.
  if (m_names.size() <= 16) {
    for (std::uint32_t i = 0; i < m_names.size(); ++i) {
      if (m_names[i] == name) return m_lastName = i;
    }
  } else {
    // Built on the first lookup that needs it: the 17th name is still added by the linear branch,
    // and the next lookup that misses m_lastName indexes all 17. From then on each new name must
    // be inserted here as well, or it would be added twice.
    if (m_nameIndex.isEmpty()) {
      for (std::uint32_t i = 0; i < m_names.size(); ++i) m_nameIndex.insert(m_names[i], i);
    }
    const auto it = m_nameIndex.constFind(name.toString());
    if (it != m_nameIndex.cend()) return m_lastName = *it;
  }
  m_lastName = std::uint32_t(m_names.size());
  m_names.push_back(name.toString());
  if (!m_nameIndex.isEmpty()) m_nameIndex.insert(m_names.back(), m_lastName);
  return m_lastName;
}

// The template's body is visible only in this source file, so the view types other files may pass
// have to be instantiated here.
template std::uint32_t DocOpList::nameIndex(QStringView);
template std::uint32_t DocOpList::nameIndex(QLatin1StringView);

// Keeps m_namesJson a gapless prefix of m_names, with entry k the encoded form of name k. Names
// added through nameIndex alone may lie in between, so the loop encodes those too: with three
// names and none encoded, asking for the third encodes all three.
std::uint32_t DocOpList::writtenNameIndex(QStringView name) {
  const std::uint32_t i = nameIndex(name);
  while (m_namesJson.size() <= i) m_namesJson.push_back(json::encodeUtf8(json::Value(m_names[m_namesJson.size()])));
  return i;
}

void DocOpList::addInsert(QStringView replica, qint64 counter, const QString *parentReplica, qint64 parentCounter,
                          bool isLeft, QStringView text, bool deleted) {
  Record op{};
  op.kind = Record::Insert;
  op.replica = writtenNameIndex(replica);
  op.parentReplica = parentReplica ? writtenNameIndex(QStringView(*parentReplica)) : kNoReplica;
  op.counter = counter;
  op.other = parentReplica ? parentCounter : 0;
  op.isLeft = isLeft;
  op.deleted = deleted;
  // Taken before the units are appended, so that it is the offset at which this text begins.
  op.textAt = m_units.size();
  op.textSize = text.size();
  m_units += text;
  m_records.push_back(op);
}

void DocOpList::addDelete(QStringView replica, qint64 counter, qint64 count) {
  // Zeroed, so textAt and textSize give an empty slice; append relies on that when it calls textOf
  // for a delete.
  Record op{};
  op.kind = Record::Delete;
  op.replica = writtenNameIndex(replica);
  op.parentReplica = kNoReplica;
  op.counter = counter;
  op.other = count;
  m_records.push_back(op);
}

void DocOpList::add(DocOp &&parsed) {
  if (auto *insert = std::get_if<DocInsertOp>(&parsed)) {
    addInsert(insert->replica, insert->counter, insert->parent ? &insert->parent->replica : nullptr,
              insert->parent ? insert->parent->counter : 0, insert->isLeft, insert->text, insert->deleted);
  } else if (auto *del = std::get_if<DocDeleteOp>(&parsed)) {
    addDelete(del->replica, del->counter, del->count);
  } else {
    // The replica field stays 0 here and is not a name index: a register keeps its replica inside
    // its DocRegisterOp, so nameOf does not apply to this record.
    Record op{};
    op.kind = Record::Register;
    op.parentReplica = kNoReplica;
    op.other = qint64(m_registers.size());
    m_registers.push_back(std::move(std::get<DocRegisterOp>(parsed)));
    m_records.push_back(op);
  }
}

void DocOpList::append(const DocOpList &other) {
  // The loop below grows the very vectors it reads from, so appending a list to itself goes
  // through a copy.
  if (&other == this) {
    const DocOpList copy = other;
    append(copy);
    return;
  }
  m_records.reserve(m_records.size() + other.m_records.size());
  for (const Record &r : other.m_records) {
    Record op = r;
    if (r.kind == Record::Register) {
      op.other = qint64(m_registers.size());
      m_registers.push_back(other.m_registers[size_t(r.other)]);
    } else {
      // Looked up again by name, since index 0 in one list may be index 3 in this one. The name is
      // not encoded here; writeName copes with that when the list is written.
      op.replica = nameIndex(QStringView(other.m_names[r.replica]));
      if (r.parentReplica != kNoReplica) op.parentReplica = nameIndex(QStringView(other.m_names[r.parentReplica]));
      // The slice moves to the end of this buffer: with 10 units already held, a text at offset 0
      // of the other list gets offset 10.
      op.textAt = m_units.size();
      m_units += other.textOf(r);
    }
    m_records.push_back(op);
  }
}

// Names and their encoded forms stay, so the next edits by the same replicas find their index
// without encoding anything again.
void DocOpList::clear() {
  m_records.clear();
  // QString::clear() would give the room back.
  m_units.truncate(0);
  m_registers.clear();
}

void DocOpList::reset(std::size_t keptBytes) {
  // What was written, not the room: a batch read from the wire reserves for the worst case
  // and touches some of it.
  const bool keep = m_records.size() * sizeof(Record) + std::size_t(m_units.size()) * sizeof(QChar) <= keptBytes;
  // The written size had to be measured before this call, which sets both counts to zero.
  clear();
  m_names.clear();
  m_namesJson.clear();
  m_nameIndex.clear();
  m_lastName = 0;
  if (!keep) {
    m_records = {};
    m_units = QString();
  }
}

json::Array DocOpList::toJson(const Record &r) const {
  switch (r.kind) {
    case Record::Insert:
      return insertOpJson(m_names[r.replica], r.counter, r.parentReplica == kNoReplica ? nullptr : &m_names[r.parentReplica],
                          r.other, r.isLeft, textOf(r).toString(), r.deleted);
    case Record::Delete: return tuvo::toJson(DocDeleteOp{m_names[r.replica], r.counter, r.other});
    case Record::Register: break;
  }
  // For a register, `other` is the index into m_registers, not a counter or a count.
  return tuvo::toJson(m_registers[size_t(r.other)]);
}

json::Array DocOpList::toJson() const {
  json::Array ops;
  ops.reserve(size());
  for (const Record &r : m_records) ops.append(json::Value(toJson(r)));
  return ops;
}

qsizetype DocOpList::utf8Room() const {
  // Room for all of it in the usual case (plain names and text, counters of up to sixteen
  // digits): a transaction of a keystroke or two is sent on its own and kept until it is, and
  // held at a larger starting room a typing session's lists took four times the memory they
  // needed (faulting that in cost an eighth of the typing).
  qsizetype room = m_units.size() + 2;
  for (const Record &r : m_records) {
    // Registers are told apart first because their replica field is no name index. A list with a
    // one-unit insert by "me" under a parent of "me" comes to 57: 1 unit, 2 brackets, 50 fixed and
    // 2 for each name.
    room += 50 + (r.kind == Record::Register ? 64 : m_names[r.replica].size());
    if (r.kind == Record::Insert && r.parentReplica != kNoReplica) room += m_names[r.parentReplica].size();
  }
  return room;
}

QByteArray DocOpList::toUtf8() const {
  json::detail::Writer<QByteArray> out(utf8Room());
  write(out);
  return out.take();
}

void DocOpList::appendUtf8(QByteArray &to) const {
  // Read before the buffer is moved into the writer; it marks where the caller's own bytes end.
  const qsizetype had = to.size();
  json::detail::Writer<QByteArray> out(std::move(to), utf8Room());
  try {
    write(out);
  } catch (...) {
    // The writer holds the caller's bytes at this point, so they are taken back and the partial
    // list is cut off before the exception goes on.
    to = out.takeWithRoom();
    to.truncate(had);
    throw;
  }
  to = out.takeWithRoom();
}

void DocOpList::writeName(json::detail::Writer<QByteArray> &out, std::uint32_t name) const {
  // As the encoded names are a prefix by index, comparing the index is enough; a later name is
  // escaped each time it is written.
  if (name >= m_namesJson.size()) {
    out.string(m_names[name]);
    return;
  }
  const QByteArray &text = m_namesJson[name];
  out.appendEncoded(text.constData(), text.size());
}

// Puts a comma before each record but the first, so an empty list gives "[]". Element order has to
// match insertOpJson and the toJson overloads, and through them the parsers.
void DocOpList::write(json::detail::Writer<QByteArray> &out) const {
  out.appendAscii("[");
  for (size_t i = 0; i < m_records.size(); ++i) {
    const Record &r = m_records[i];
    if (i > 0) out.appendAscii(",");
    switch (r.kind) {
      case Record::Insert:
        out.appendAscii("[\"i\",");
        writeName(out, r.replica);
        out.appendAscii(",");
        out.appendInteger(r.counter);
        // The marker decides, not `other`, since 0 is also a valid parent counter.
        if (r.parentReplica == kNoReplica) {
          out.appendAscii(",null,null");
        } else {
          out.appendAscii(",");
          writeName(out, r.parentReplica);
          out.appendAscii(",");
          out.appendInteger(r.other);
        }
        out.appendAscii(r.isLeft ? ",\"L\"," : ",\"R\",");
        out.string(textOf(r));
        out.appendAscii(r.deleted ? ",1]" : "]");
        break;
      case Record::Delete:
        out.appendAscii("[\"d\",");
        writeName(out, r.replica);
        out.appendAscii(",");
        out.appendInteger(r.counter);
        out.appendAscii(",");
        out.appendInteger(r.other);
        out.appendAscii("]");
        break;
      case Record::Register: {
        const DocRegisterOp &reg = m_registers[size_t(r.other)];
        out.appendAscii("[\"r\",");
        out.string(reg.name);
        out.appendAscii(",");
        // At the depth json::encodeUtf8 reaches it: inside the list, inside the operation.
        out.value(reg.value, 2);
        out.appendAscii(",");
        out.appendInteger(reg.counter);
        out.appendAscii(",");
        out.string(reg.replica);
        out.appendAscii("]");
        break;
      }
    }
  }
  out.appendAscii("]");
}

}  // namespace tuvo
