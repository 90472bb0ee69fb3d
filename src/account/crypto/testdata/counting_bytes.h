#pragma once

#include <QByteArray>

namespace tuvo::crypto::testing {

// Bytes from, from + 1, … (wrapping at 256): keys and nonces whose every byte differs.
inline QByteArray counting(int from, int count) {
  QByteArray out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out.append(char(from + i));
  return out;
}

}  // namespace tuvo::crypto::testing
