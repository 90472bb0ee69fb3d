#pragma once

// Inside of Object, shared by the value code and the parser.
#include "core/json/json_value.h"

#include <new>
#include <vector>

namespace tuvo::json {

// Entries in insertion order. An object made with a known size (as the parser makes every
// object) holds its entries in the same allocation as this header; one that outgrows that
// room moves them to an array of their own.
struct ObjectData : QSharedData {
  using Entry = Object::Entry;

  // Header and room for `capacity` entries in one block.
  static ObjectData *create(qsizetype capacity);
  static void *operator new(size_t size) { return ::operator new(size); }
  static void operator delete(void *p) { ::operator delete(p); }

  ObjectData() = default;
  ObjectData(const ObjectData &other);
  ObjectData &operator=(const ObjectData &) = delete;
  ~ObjectData();

  [[nodiscard]] const Entry *data() const noexcept { return m_entries; }
  [[nodiscard]] qsizetype size() const noexcept { return m_size; }
  [[nodiscard]] Entry &at(qsizetype i) noexcept { return m_entries[i]; }

  [[nodiscard]] qsizetype indexOf(QStringView key) const noexcept;
  // A present key keeps its place and takes the new value.
  void appendOrReplace(QString &&key, Value &&value);
  void removeAt(qsizetype i);

private:
  void grow(qsizetype capacity);
  void rebuildIndex();
  void indexLast();

  Entry *m_entries = nullptr;
  qsizetype m_size = 0;
  qsizetype m_capacity = 0;
  bool m_ownsArray = false;
  // Open-addressing index (entry positions, -1 empty) kept only for larger objects; always
  // current, so const lookups never write and shared objects are safe to read from any thread.
  std::vector<qint32> m_index;
};

}  // namespace tuvo::json
