/*
 * Stores JSON objects as entries in insertion order and implements the tagged Value that holds any
 * JSON type. An Object points to shared ObjectData, and a null pointer stands for an empty object.
 * Changes detach the data first, then alter the entries, then bring the hash index into line with
 * their positions. A Value keeps its string, array or object in raw storage, so copying,
 * destroying and comparing all switch on the type tag.
 */
#include "core/json/json_value.h"

#include "core/json/json_object_data.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace tuvo::json {

// Value builds these types inside m_storage, which has the size of a QString and 8-byte alignment;
// a larger type would write past it.
static_assert(sizeof(Array) <= sizeof(QString) && sizeof(Object) <= sizeof(QString));
static_assert(alignof(Array) <= 8 && alignof(Object) <= 8 && alignof(QString) <= 8);

namespace {

// Small objects are searched linearly; the index pays off only beyond this.
constexpr qsizetype kIndexThreshold = 16;

// The seed is fixed so that a key hashes alike when stored and when looked up, and a copied index
// stays valid.
size_t hashKey(QStringView key) noexcept { return qHash(key, size_t(0)); }

// Unit for unit, as QString's equality, with the sizes compared before any call: loading a
// file looks up every field of every record.
bool sameKey(const QString &a, QStringView b) noexcept {
  return a.size() == b.size() &&
         (a.constData() == b.data() || std::memcmp(a.constData(), b.data(), size_t(b.size()) * sizeof(QChar)) == 0);
}

}  // namespace

// --- ObjectData

ObjectData *ObjectData::create(qsizetype capacity) {
  // One block holds the header and, right behind it, raw room for the entries, so a new object
  // needs a single allocation. Entries are constructed later, as they are appended.
  void *block = ::operator new(sizeof(ObjectData) + static_cast<size_t>(capacity) * sizeof(Entry));
  auto *d = ::new (block) ObjectData;
  if (capacity > 0) {
    d->m_entries = reinterpret_cast<Entry *>(static_cast<char *>(block) + sizeof(ObjectData));
    d->m_capacity = capacity;
  }
  return d;
}

// detach() copies through here. Entries keep their positions, so the index is copied instead of
// rebuilt.
ObjectData::ObjectData(const ObjectData &other) : QSharedData(), m_index(other.m_index) {
  grow(other.m_size);
  for (qsizetype i = 0; i < other.m_size; ++i) new (m_entries + i) Entry(other.m_entries[i]);
  m_size = other.m_size;
}

ObjectData::~ObjectData() {
  std::destroy_n(m_entries, m_size);
  // Entries still in the block made by create() are freed with it; a separate array from grow()
  // needs its own delete.
  if (m_ownsArray) ::operator delete(m_entries);
}

// Moves the entries to a larger array in the same order, so the index stays valid, but pointers
// from find() and iterators do not.
void ObjectData::grow(qsizetype capacity) {
  if (capacity <= m_capacity) return;
  auto *array = static_cast<Entry *>(::operator new(static_cast<size_t>(capacity) * sizeof(Entry)));
  for (qsizetype i = 0; i < m_size; ++i) {
    new (array + i) Entry(std::move(m_entries[i]));
    m_entries[i].~Entry();
  }
  if (m_ownsArray) ::operator delete(m_entries);
  m_entries = array;
  m_capacity = capacity;
  m_ownsArray = true;
}

// An empty index means a small object, which is scanned from the front.
qsizetype ObjectData::indexOf(QStringView key) const noexcept {
  if (m_index.empty()) {
    for (qsizetype i = 0; i < m_size; ++i) {
      if (sameKey(m_entries[i].first, key)) return i;
    }
    return -1;
  }
  const size_t mask = m_index.size() - 1;
  // Linear probing ends at the key or at a free slot (-1). It has no other bound, so the index
  // must always keep a free slot; indexLast() sees to that by rebuilding before more than half are
  // used.
  for (size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
    const qint32 at = m_index[slot];
    if (at < 0) return -1;
    if (sameKey(m_entries[at].first, key)) return at;
  }
}

void ObjectData::rebuildIndex() {
  m_index.clear();
  if (m_size <= kIndexThreshold) return;
  // The slot count is a power of two, so `& mask` can replace a modulo. 17 entries give
  // bit_ceil(68) = 128 slots, enough until the 65th entry.
  m_index.assign(std::bit_ceil(static_cast<size_t>(m_size) * 4), -1);
  const size_t mask = m_index.size() - 1;
  for (qsizetype i = 0; i < m_size; ++i) {
    size_t slot = hashKey(m_entries[i].first) & mask;
    while (m_index[slot] >= 0) slot = (slot + 1) & mask;
    m_index[slot] = static_cast<qint32>(i);
  }
}

// Expects the new entry to be counted in m_size already and its key to be new.
void ObjectData::indexLast() {
  if (m_size <= kIndexThreshold) return;
  if (static_cast<size_t>(m_size) * 2 > m_index.size()) {
    rebuildIndex();
    return;
  }
  const size_t mask = m_index.size() - 1;
  size_t slot = hashKey(m_entries[m_size - 1].first) & mask;
  while (m_index[slot] >= 0) slot = (slot + 1) & mask;
  m_index[slot] = static_cast<qint32>(m_size - 1);
}

// The caller must have detached. A replaced value keeps its position, so the index needs no
// change.
void ObjectData::appendOrReplace(QString &&key, Value &&value) {
  if (const qsizetype at = indexOf(key); at >= 0) {
    m_entries[at].second = std::move(value);
    return;
  }
  if (m_size == m_capacity) grow(std::max<qsizetype>(4, m_capacity * 2));
  new (m_entries + m_size) Entry(std::move(key), std::move(value));
  ++m_size;
  indexLast();
}

// Entries after `i` move down by one, which makes their indexed positions stale, so the whole
// index is rebuilt. At 16 entries or fewer it is left empty and lookups scan again.
void ObjectData::removeAt(qsizetype i) {
  std::move(m_entries + i + 1, m_entries + m_size, m_entries + i);
  m_entries[--m_size].~Entry();
  rebuildIndex();
}

// --- Object

Object::Object() = default;
// A repeated key keeps its first place and takes the last value.
Object::Object(std::initializer_list<std::pair<QString, Value>> entries) {
  d = ObjectData::create(static_cast<qsizetype>(entries.size()));
  for (const auto &entry : entries) d->appendOrReplace(QString(entry.first), Value(entry.second));
}
Object::Object(const Object &other) = default;
Object::Object(Object &&other) noexcept = default;
Object &Object::operator=(const Object &other) = default;
Object &Object::operator=(Object &&other) noexcept = default;
Object::~Object() = default;

Object::const_iterator Object::begin() const { return d ? d->data() : nullptr; }
Object::const_iterator Object::end() const { return d ? d->data() + d->size() : nullptr; }
qsizetype Object::size() const { return d ? d->size() : 0; }

// Key and value are taken by value, so they may come from this object's own entries, which growing
// or replacing would disturb.
void Object::insert(QString key, Value value) {
  if (!d) {
    d = ObjectData::create(4);
  } else {
    d.detach();
  }
  d->appendOrReplace(std::move(key), std::move(value));
}

// The pointer leads into the entry storage and holds until the object is changed or that storage
// is freed.
const Value *Object::find(QStringView key) const {
  if (!d) return nullptr;
  const qsizetype at = d->indexOf(key);
  return at < 0 ? nullptr : &d->data()[at].second;
}

Value Object::value(QStringView key) const {
  const Value *found = find(key);
  return found ? *found : Value();
}

bool Object::remove(QStringView key) {
  // An absent key returns before detach(), so a miss does not copy shared entries.
  if (!d || d->indexOf(key) < 0) return false;
  d.detach();
  d->removeAt(d->indexOf(key));
  return true;
}

QStringList Object::keys() const {
  QStringList out;
  out.reserve(size());
  for (const auto &entry : *this) out.append(entry.first);
  return out;
}

bool operator==(const Object &a, const Object &b) {
  if (a.d == b.d) return true;
  // std::equal gets no end for `b`, so the sizes must match first.
  if (a.size() != b.size()) return false;
  return std::equal(a.begin(), a.end(), b.begin(),
                    [](const Object::Entry &x, const Object::Entry &y) { return x.first == y.first && x.second == y.second; });
}

// --- Value

Value::Value(const Value &other) : m_type(other.m_type) {
  // m_storage holds no live object yet, so the payload is built with placement new, not assigned.
  switch (m_type) {
    case Type::String: new (m_storage) QString(other.str()); break;
    case Type::Array: new (m_storage) Array(other.toArray()); break;
    case Type::Object: new (m_storage) Object(other.toObject()); break;
    default: m_scalar = other.m_scalar;
  }
}

Value &Value::operator=(const Value &other) {
  if (this != &other) {
    // `other` may live inside this value, as in `v = v.toArray()[0]`; copying it first keeps it
    // alive while the old payload is destroyed.
    Value copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Value::destroy() noexcept {
  switch (m_type) {
    case Type::String: reinterpret_cast<QString *>(m_storage)->~QString(); break;
    case Type::Array: reinterpret_cast<Array *>(m_storage)->~Array(); break;
    case Type::Object: reinterpret_cast<Object *>(m_storage)->~Object(); break;
    default: break;
  }
  // The null tag keeps the destructor from destroying the payload twice.
  m_type = Type::Null;
}

const Array &Value::toArray() const & noexcept {
  // Gives a value of another type something lasting to return a reference to.
  static const Array empty;
  return isArray() ? *reinterpret_cast<const Array *>(m_storage) : empty;
}

const Object &Value::toObject() const & noexcept {
  static const Object empty;
  return isObject() ? *reinterpret_cast<const Object *>(m_storage) : empty;
}

Array Value::toArray() && noexcept {
  // The moved-from array stays in place under its tag, and ~Value() destroys it.
  return isArray() ? std::move(*reinterpret_cast<Array *>(m_storage)) : Array();
}

Object Value::toObject() && noexcept {
  return isObject() ? std::move(*reinterpret_cast<Object *>(m_storage)) : Object();
}

Value Value::operator[](QStringView key) const { return toObject().value(key); }

bool operator==(const Value &a, const Value &b) {
  if (a.m_type != b.m_type) return false;
  switch (a.m_type) {
    case Type::Null: return true;
    case Type::Bool: return a.m_scalar.b == b.m_scalar.b;
    case Type::Int: return a.m_scalar.i == b.m_scalar.i;
    case Type::Double: {
      // Equal values must encode to equal texts, so -0.0 differs from 0.0.
      const double x = a.m_scalar.d, y = b.m_scalar.d;
      // NaN counts as equal to NaN, which also agrees with the shared-data shortcut for objects.
      if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
      return x == y && std::signbit(x) == std::signbit(y);
    }
    case Type::String: return a.str() == b.str();
    case Type::Array: return a.toArray() == b.toArray();
    case Type::Object: return a.toObject() == b.toObject();
  }
  return false;
}

}  // namespace tuvo::json
