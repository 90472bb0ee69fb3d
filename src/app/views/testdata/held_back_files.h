#pragma once

#include "store/store_files.h"

#include <QThread>

#include <atomic>

namespace tuvo {

// The real disk, whose read of the settings file waits until the test lets it go, as a slow
// disk would.
class HeldBackFiles final : public StoreFiles {
public:
  std::atomic<bool> released{false};
  std::optional<QByteArray> read(const QString &path) override {
    while (!released) QThread::msleep(5);
    return m_real.read(path);
  }
  void writeAtomically(const QString &path, const QByteArray &bytes) override { m_real.writeAtomically(path, bytes); }
  void moveAside(const QString &from, const QString &to) override { m_real.moveAside(from, to); }

private:
  PosixStoreFiles m_real;
};

}  // namespace tuvo
