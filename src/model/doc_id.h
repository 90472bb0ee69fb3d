#pragma once

#include <QString>
#include <QStringView>

#include <compare>

namespace tuvo {

// The largest integer the wire format carries exactly (2^53 - 1): counters, counts and
// register stamps from other devices are refused above it.
inline constexpr qint64 kMaxDocInteger = 9007199254740991;

// The id of one UTF-16 unit of a note body: the replica that inserted it and that replica's
// sequence number for it. The root of a tree has ("", -1).
struct DocId {
  QString replica;
  qint64 counter = 0;

  // "replica:counter", the form used to index nodes and to name what an operation awaits.
  [[nodiscard]] QString key() const { return replica + u':' + QString::number(counter); }

  friend bool operator==(const DocId &a, const DocId &b) = default;
};

// Replica first (UTF-16 units, a proper prefix first), then counter.
[[nodiscard]] inline int compareDocIds(QStringView replicaA, qint64 counterA, QStringView replicaB,
                                       qint64 counterB) noexcept {
  const int byReplica = replicaA.compare(replicaB);
  if (byReplica != 0) return byReplica < 0 ? -1 : 1;
  return counterA < counterB ? -1 : counterA > counterB ? 1 : 0;
}

[[nodiscard]] inline std::strong_ordering operator<=>(const DocId &a, const DocId &b) noexcept {
  return compareDocIds(a.replica, a.counter, b.replica, b.counter) <=> 0;
}

}  // namespace tuvo
