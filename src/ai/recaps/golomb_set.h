#pragma once

// Which notes a recap read, kept small enough for the recap record: a Golomb-coded set with
// no false negatives whose false-positive rate is traded for bytes.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// Sets of one part of a period use seed 0; the set of every note a recap read uses this one,
// so one id maps to unrelated values in the two.
inline constexpr quint32 kAllNotesSeed = 0x7F4A7C15u;
inline constexpr qint64 kGolombDefaultScale = 1024;
inline constexpr qint64 kGolombMaxScale = 65536;

[[nodiscard]] quint32 golombKeyHash(QStringView key, quint32 seed);
[[nodiscard]] int riceBits(qint64 scale);
[[nodiscard]] quint16 golombChecksum(qint64 count, qint64 scale, const QList<quint32> &values);
[[nodiscard]] QByteArray golombEncode(const QList<quint32> &values, qint64 count, qint64 scale);
// None unless the bytes are exactly what encoding the decoded values gives back.
[[nodiscard]] std::optional<QList<quint32>> golombDecode(QByteArrayView bytes, qint64 count, qint64 scale);

class GolombSet {
public:
  // An exact set of the distinct keys, not yet coded.
  [[nodiscard]] static GolombSet fromKeys(const QStringList &keys, quint32 seed);
  // A stored coded set; none on a bad count, scale, base64 text or any bit out of place.
  [[nodiscard]] static std::optional<GolombSet> fromParts(qint64 count, qint64 scale, QStringView base64,
                                                          bool allNotes);
  // Every key of every set, exactly, under the all-notes seed; none when a set no longer
  // knows its keys.
  [[nodiscard]] static std::optional<GolombSet> unite(const QList<GolombSet> &sets);

  // The same keys coded into at most `budget` bytes at the largest scale up to 1024 that fits;
  // a set without keys comes back as it is. `encodes` counts the trial encodings.
  [[nodiscard]] GolombSet fit(qint64 budget, int *encodes = nullptr) const;

  [[nodiscard]] bool contains(QStringView key) const;
  // A key set's size is the one it would have at scale 1024.
  [[nodiscard]] qint64 byteSize() const;
  [[nodiscard]] double falsePositiveRate() const;
  [[nodiscard]] QString toBase64() const { return QString::fromLatin1(m_bytes.toBase64()); }

  [[nodiscard]] quint32 seed() const { return m_seed; }
  [[nodiscard]] qint64 count() const { return m_count; }
  [[nodiscard]] qint64 scale() const { return m_scale; }
  [[nodiscard]] const std::optional<QList<quint32>> &values() const { return m_values; }
  [[nodiscard]] const std::optional<QStringList> &keys() const { return m_keys; }
  [[nodiscard]] const QByteArray &bytes() const { return m_bytes; }

  friend bool operator==(const GolombSet &, const GolombSet &) = default;

private:
  quint32 m_seed = 0;
  qint64 m_count = 0;
  qint64 m_scale = 0;
  std::optional<QList<quint32>> m_values;
  QByteArray m_bytes;
  std::optional<QStringList> m_keys;
};

}  // namespace tuvo
