#pragma once

#include "store/store_files.h"

#include <atomic>

namespace tuvo {

// The real disk, whose every write fails as ENOSPC does while `full` holds.
class FullOnDemandFiles final : public StoreFiles {
public:
  std::atomic<bool> full{false};
  std::optional<QByteArray> read(const QString &path) override { return m_real.read(path); }
  void writeAtomically(const QString &path, const QByteArray &bytes) override {
    if (full) throw StoreFileError("could not write tuvo-notes.json.tmp: No space left on device");
    m_real.writeAtomically(path, bytes);
  }
  void moveAside(const QString &from, const QString &to) override { m_real.moveAside(from, to); }

private:
  PosixStoreFiles m_real;
};

}  // namespace tuvo
