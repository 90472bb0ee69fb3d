#pragma once

// A disk whose syncs are slow: every atomic write waits before it goes to the POSIX layer,
// as a write behind a busy or failing drive does. Called from the stores' worker threads.
#include "store/store_files.h"

#include <chrono>
#include <thread>

namespace tuvo::device {

class SlowStoreFiles final : public StoreFiles {
public:
  explicit SlowStoreFiles(std::chrono::milliseconds delay) : m_delay(delay) {}
  std::optional<QByteArray> read(const QString &path) override { return m_disk.read(path); }
  void writeAtomically(const QString &path, const QByteArray &bytes) override {
    std::this_thread::sleep_for(m_delay);
    m_disk.writeAtomically(path, bytes);
  }
  QStringList writeAllAtomically(std::span<const AtomicFileWrite> files) override {
    std::this_thread::sleep_for(m_delay);
    return m_disk.writeAllAtomically(files);
  }
  void moveAside(const QString &from, const QString &to) override { m_disk.moveAside(from, to); }

private:
  std::chrono::milliseconds m_delay;
  PosixStoreFiles m_disk;
};

}  // namespace tuvo::device
