/*
 * Codes a set of keys as the sorted, Rice-coded gaps between their hash values, behind a 16-bit
 * checksum. A GolombSet is in one of three states: it holds its keys and is exact, it holds coded
 * values, or it holds neither and claims to contain everything. fromKeys() and unite() give the
 * first, fit() turns that into one of the others, and fromParts() reads coded values back.
 * Hashing, bit layout and padding together define the stored form, so a change to any of them
 * makes existing sets unreadable or their lookups wrong.
 */
#include "ai/recaps/golomb_set.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace tuvo {

namespace {

constexpr quint32 kFnvOffset = 0x811C9DC5u;
constexpr quint32 kFnvPrime = 16777619u;
constexpr qint64 kCodeRange = qint64(1) << 31;  // count × scale stays below it

// Each step can be undone, so different inputs never meet here; it only spreads their bits.
quint32 fmix32(quint32 x) {
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x;
}

// Takes the low byte first by shifting, so the result does not depend on the machine's byte order.
quint32 fnvWord(quint32 h, quint32 word) {
  for (int i = 0; i < 4; ++i) h = (h ^ ((word >> (8 * i)) & 0xFFu)) * kFnvPrime;
  return h;
}

// Scales a 32-bit hash down to 0 up to, but not including, count × scale. Hash 0x80000000 with 3
// keys at scale 1024 gives 1536, the middle of 3072. With count × scale under 2^31 the product
// stays below 2^63.
quint32 mapHash(quint32 hash, qint64 count, qint64 scale) {
  return quint32((quint64(hash) * quint64(count) * quint64(scale)) >> 32);
}

bool partsInRange(qint64 count, qint64 scale) {
  return count >= 0 && scale >= 1 && scale <= kGolombMaxScale && count * scale < kCodeRange;
}

class BitWriter {
public:
  void bit(bool one) {
    m_current = quint8((m_current << 1) | (one ? 1 : 0));
    if (++m_used == 8) flush();
  }
  // Fills the last byte with one bits, then adds 0xFF bytes up to a multiple of three, so the
  // base64 text needs no "=". Call it once, as it moves the bytes out.
  QByteArray finish() {
    while (m_used != 0) bit(true);
    while (m_bytes.size() % 3 != 0) m_bytes.append(char(0xFF));
    return std::move(m_bytes);
  }
  // Open to golombEncode(), which puts the checksum in before any bit; those two bytes count
  // towards the multiple of three.
  QByteArray m_bytes;

private:
  void flush() {
    m_bytes.append(char(m_current));
    m_current = 0;
    m_used = 0;
  }
  quint8 m_current = 0;
  int m_used = 0;
};

// Reads bits highest first, as BitWriter lays them down, and returns none past the end. It only
// views the bytes, which must outlive it.
class BitReader {
public:
  explicit BitReader(QByteArrayView bytes, qint64 fromBit) : m_bytes(bytes), m_at(fromBit) {}
  std::optional<bool> bit() {
    if (m_at >= qint64(m_bytes.size()) * 8) return std::nullopt;
    const quint8 byte = quint8(m_bytes[m_at / 8]);
    const bool one = (byte >> (7 - m_at % 8)) & 1;
    ++m_at;
    return one;
  }

private:
  QByteArrayView m_bytes;
  qint64 m_at;
};

// The coded form of the keys' hashes at one scale.
struct Trial {
  QList<quint32> values;
  QByteArray bytes;
};

Trial encodeAt(const QList<quint32> &hashes, qint64 scale) {
  Trial trial;
  const qint64 count = hashes.size();
  trial.values.reserve(count);
  for (const quint32 h : hashes) trial.values.append(mapHash(h, count, scale));
  // The gaps are unsigned, so an unsorted list would wrap around. Equal values stay in the list,
  // which keeps its length equal to count.
  std::sort(trial.values.begin(), trial.values.end());
  trial.bytes = golombEncode(trial.values, count, scale);
  return trial;
}

}  // namespace

quint32 golombKeyHash(QStringView key, quint32 seed) {
  quint32 h = kFnvOffset;
  for (const char byte : key.toUtf8()) h = (h ^ quint8(byte)) * kFnvPrime;
  return fmix32(h ^ seed);
}

// Gives the number of low bits per gap: the position of the highest set bit of about 0.693 ×
// scale. Scale 1024 gives 709 and so 9 bits. It is integer arithmetic because the number is not
// stored, and writer and reader must derive the same one.
int riceBits(qint64 scale) {
  const quint64 approx = quint64(std::max<qint64>(scale, 0)) * 45426u / 65536u;
  int length = 0;
  for (quint64 v = approx; v != 0; v >>= 1) ++length;
  return std::max(0, length - 1);
}

quint16 golombChecksum(qint64 count, qint64 scale, const QList<quint32> &values) {
  // Count and scale go in first, so the right values under another claimed count or scale fail the
  // check.
  quint32 h = fnvWord(kFnvOffset, quint32(count));
  h = fnvWord(h, quint32(scale));
  for (const quint32 v : values) h = fnvWord(h, v);
  return quint16(fmix32(h) & 0xFFFFu);
}

// Needs values in ascending order. Each gap becomes its quotient in one bits, a zero, then k low
// bits. For 376, 771, 2937 at scale 1024, k is 9 and the gaps are 376, 395 and 2166; the last is
// four ones, a zero and 118 in nine bits.
QByteArray golombEncode(const QList<quint32> &values, qint64 count, qint64 scale) {
  const quint16 sum = golombChecksum(count, scale, values);
  BitWriter out;
  out.m_bytes.append(char(sum >> 8));
  out.m_bytes.append(char(sum & 0xFF));
  const int k = riceBits(scale);
  quint32 previous = 0;
  for (const quint32 v : values) {
    const quint32 gap = v - previous;
    previous = v;
    for (quint32 q = gap >> k; q > 0; --q) out.bit(true);
    out.bit(false);
    for (int b = k - 1; b >= 0; --b) out.bit((gap >> b) & 1);
  }
  return out.finish();
}

std::optional<QList<quint32>> golombDecode(QByteArrayView bytes, qint64 count, qint64 scale) {
  if (bytes.size() < 3 || !partsInRange(count, scale)) return std::nullopt;
  const int k = riceBits(scale);
  const qint64 range = count * scale;
  BitReader in(bytes, 16);
  // Grown as values are read, never sized by the claimed count: every value takes a bit.
  QList<quint32> values;
  qint64 running = 0;
  for (qint64 i = 0; i < count; ++i) {
    qint64 quotient = 0;
    for (;;) {
      const std::optional<bool> one = in.bit();
      if (!one) return std::nullopt;
      if (!*one) break;
      // Ends a long run of ones early and keeps the shift below within 64 bits: the quotient stays
      // under 2^31 and k is at most 15.
      if (++quotient > range) return std::nullopt;
    }
    qint64 low = 0;
    for (int b = 0; b < k; ++b) {
      const std::optional<bool> one = in.bit();
      if (!one) return std::nullopt;
      low = (low << 1) | (*one ? 1 : 0);
    }
    running += (quotient << k) | low;
    if (running >= range) return std::nullopt;
    values.append(quint32(running));
  }
  const quint16 stored = quint16((quint8(bytes[0]) << 8) | quint8(bytes[1]));
  if (stored != golombChecksum(count, scale, values)) return std::nullopt;
  // The checksum covers the values but not the padding; encoding again catches altered or surplus
  // padding.
  if (golombEncode(values, count, scale) != bytes) return std::nullopt;
  return values;
}

// Keeps the first occurrence of each key in the order given. Equality compares that list, so the
// same keys in another order are not equal.
GolombSet GolombSet::fromKeys(const QStringList &keys, quint32 seed) {
  GolombSet set;
  set.m_seed = seed;
  QStringList distinct;
  QSet<QString> seen;
  for (const QString &key : keys)
    if (!seen.contains(key)) {
      seen.insert(key);
      distinct.append(key);
    }
  set.m_count = distinct.size();
  set.m_keys = std::move(distinct);
  return set;
}

std::optional<GolombSet> GolombSet::fromParts(qint64 count, qint64 scale, QStringView base64, bool allNotes) {
  if (!partsInRange(count, scale)) return std::nullopt;
  if (std::any_of(base64.begin(), base64.end(), [](QChar c) { return c.unicode() > 0x7F; })) return std::nullopt;
  const QByteArray ascii = base64.toLatin1();
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // Only the one text encoding gives: no padding where none belongs, no stray bits.
  if (decoded.decoded.toBase64() != ascii) return std::nullopt;
  std::optional<QList<quint32>> values = golombDecode(decoded.decoded, count, scale);
  if (!values) return std::nullopt;
  GolombSet set;
  // The seed is not in the bytes. With the wrong flag, lookups would hash to unrelated values and
  // miss keys that are in the set.
  set.m_seed = allNotes ? kAllNotesSeed : 0;
  set.m_count = count;
  set.m_scale = scale;
  set.m_values = std::move(values);
  set.m_bytes = decoded.decoded;
  return set;
}

std::optional<GolombSet> GolombSet::unite(const QList<GolombSet> &sets) {
  QStringList keys;
  for (const GolombSet &set : sets) {
    // Coded values cannot be hashed again under the all-notes seed, so one set without keys rules
    // out the union.
    if (!set.m_keys) return std::nullopt;
    keys += *set.m_keys;
  }
  return fromKeys(keys, kAllNotesSeed);
}

GolombSet GolombSet::fit(qint64 budget, int *encodes) const {
  if (encodes) *encodes = 0;
  if (!m_keys) return *this;
  QList<quint32> hashes;
  hashes.reserve(m_keys->size());
  // Hashed once, as only the mapping to values changes from one scale to the next.
  for (const QString &key : *m_keys) hashes.append(golombKeyHash(key, m_seed));
  const qint64 count = hashes.size();
  const auto coded = [&](qint64 scale, Trial trial) {
    GolombSet set;
    set.m_seed = m_seed;
    set.m_count = count;
    set.m_scale = scale;
    set.m_values = std::move(trial.values);
    set.m_bytes = std::move(trial.bytes);
    return set;
  };
  const auto attempt = [&](qint64 scale) -> std::optional<Trial> {
    if (encodes) ++*encodes;
    Trial trial = encodeAt(hashes, scale);
    if (trial.bytes.size() > budget) return std::nullopt;
    return trial;
  };
  // Has neither keys nor values, so contains() says yes to everything: no key is missed when
  // nothing fits.
  GolombSet empty;
  empty.m_seed = m_seed;
  empty.m_count = count;
  empty.m_scale = 1;
  // So many keys that no scale keeps the codes in range: only "everything" can be said.
  if (count >= kCodeRange) return empty;
  // The largest scale up to the default that keeps count × scale below 2^31; max() avoids dividing
  // by zero for an empty set.
  const qint64 top = std::min<qint64>(kGolombDefaultScale, (kCodeRange - 1) / std::max<qint64>(count, 1));
  if (std::optional<Trial> full = attempt(top)) return coded(top, std::move(*full));
  std::optional<Trial> best = attempt(1);
  if (!best) return empty;
  // From here low has fitted and high has not, and best always holds the coding at low. From 1 and
  // 1024 at most ten halvings bring them together.
  qint64 low = 1, high = top;
  while (high - low > 1) {
    const qint64 mid = (low + high) / 2;
    if (std::optional<Trial> trial = attempt(mid)) {
      low = mid;
      best = std::move(trial);
    } else {
      high = mid;
    }
  }
  return coded(low, std::move(*best));
}

bool GolombSet::contains(QStringView key) const {
  if (m_keys) return m_keys->contains(key);
  if (!m_values) return true;
  const quint32 value = mapHash(golombKeyHash(key, m_seed), m_count, m_scale);
  // Relies on ascending values, which sorting ensures when encoding and summing gaps ensures when
  // decoding.
  return std::binary_search(m_values->begin(), m_values->end(), value);
}

// For a set with keys this runs a full encode on each call.
qint64 GolombSet::byteSize() const {
  if (!m_keys) return m_bytes.size();
  return fit(std::numeric_limits<qint64>::max()).m_bytes.size();
}

double GolombSet::falsePositiveRate() const {
  if (m_keys) return 0;
  if (!m_values) return 1;
  if (m_values->isEmpty()) return 0;
  // Values are sorted, so repeats are neighbours and each change starts a new one. Three distinct
  // values at scale 1024 give 3 / 3072, about 0.001.
  qint64 distinct = 1;
  for (qsizetype i = 1; i < m_values->size(); ++i) distinct += (*m_values)[i] != (*m_values)[i - 1];
  return double(distinct) / (double(m_count) * double(m_scale));
}

}  // namespace tuvo
