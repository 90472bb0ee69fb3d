#pragma once

// ADTS frames of 16 kHz mono AAC-LC with made-up payloads (header only): each frame is
// 1024 samples, 64 ms, when wrapped into an M4A.

#include <QByteArray>

namespace tuvo::testing {

inline QByteArray adtsFrames(int count, int payload = 12) {
  QByteArray out;
  for (int n = 0; n < count; ++n) {
    const int length = 7 + payload;
    out.append(char(0xFF));
    out.append(char(0xF1));
    out.append(char((1 << 6) | (8 << 2)));
    out.append(char((1 << 6) | ((length >> 11) & 3)));
    out.append(char((length >> 3) & 0xFF));
    out.append(char(((length & 7) << 5) | 0x1F));
    out.append(char(0xFC));
    for (int i = 0; i < payload; ++i) out.append(char(n + i));
  }
  return out;
}

}  // namespace tuvo::testing
