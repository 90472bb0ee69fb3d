#include "account/crypto/crypto_worker.h"

#include <QThread>

#include <algorithm>

namespace tuvo::crypto {

QThreadPool *cryptoWorkerPool() {
  // Each Argon2id job holds about 19 MiB; a few threads keep the peak bounded.
  static QThreadPool *pool = [] {
    auto *p = new QThreadPool();
    p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, 4));
    p->setExpiryTimeout(30000);
    return p;
  }();
  return pool;
}

}  // namespace tuvo::crypto
