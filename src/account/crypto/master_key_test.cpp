/*
 * Tests the master key's length check, sealing, passphrase derivation and both ways of restoring
 * it. Thread placement is tested by blocking the whole worker pool with BusyWorkers, queueing a
 * job, and letting threadThatFinished attach a probe before the pool is released. The other tests
 * simply wait on each future's result.
 */
#include "account/crypto/crypto_error.h"
#include "account/crypto/crypto_worker.h"
#include "account/crypto/master_key.h"
#include "account/crypto/primitives.h"
#include "account/crypto/testdata/counting_bytes.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

namespace tuvo::crypto {
namespace {

using testing::counting;

using namespace Qt::StringLiterals;

// Holds every worker thread until released, so that a queued job's continuation is
// attached before the job runs and then runs on the thread that finished it.
class BusyWorkers {
public:
  // Starts one blocking job per pool thread, each waiting for a single permit, so a job queued
  // afterwards cannot start until release().
  BusyWorkers() : m_count(cryptoWorkerPool()->maxThreadCount()) {
    for (int i = 0; i < m_count; ++i)
      cryptoWorkerPool()->start([this] { m_gate.acquire(); });
  }
  // Frees the pool even when a failed assertion leaves the test early; otherwise the blocked jobs
  // would never end.
  ~BusyWorkers() { release(); }
  void release() {
    m_gate.release(m_count);
    // Zeroing the count makes a second call, such as the one from the destructor, add no permits.
    m_count = 0;
  }

private:
  QSemaphore m_gate;
  int m_count;
};

// The continuation takes the job's result over, so the result comes back from here.
template <typename T>
std::pair<QThread *, T> threadThatFinished(QFuture<T> future, BusyWorkers &busy) {
  // Written by the continuation, which a Sync launch runs on the thread that completes the future.
  // Attaching it to a future already finished would run it on the calling thread instead, so
  // release() has to come after then().
  QThread *ranOn = nullptr;
  auto probe = future.then(QtFuture::Launch::Sync, [&ranOn](T value) {
    ranOn = QThread::currentThread();
    return value;
  });
  busy.release();
  // The pair's constructor takes ranOn by reference and reads it only once probe.result() has
  // waited for the continuation, so the thread is already recorded.
  return {ranOn, probe.result()};
}

TEST(MasterKey, FromBytesChecksTheLength) {
  // Covers empty input and one byte on either side of the required 32.
  for (const int size : {0, 31, 33}) {
    try {
      (void)MasterKey::fromBytes(QByteArray(size, 'k'));
      ADD_FAILURE() << size;
    } catch (const CryptoError &error) {
      EXPECT_EQ(error.kind(), CryptoErrorKind::InvalidArgument);
      EXPECT_EQ(error.argumentName(), u"masterKey"_s);
      EXPECT_EQ(error.message(), u"expected 32 bytes"_s);
      EXPECT_EQ(error.value(), size);
    }
  }
  EXPECT_EQ(MasterKey::fromBytes(counting(0, 32)).bytes(), counting(0, 32));
}

TEST(MasterKey, SealsSmallDataInPlaceAndLargeDataOnAWorker) {
  const MasterKey key = MasterKey::generate();
  // One byte below the threshold the job runs inside the call, so the future is finished on
  // return, with no waiting.
  auto small = key.seal(QByteArray(kWorkerThreshold - 1, 's'));
  ASSERT_TRUE(small.isFinished());
  EXPECT_EQ(key.open(small.result()).result(), QByteArray(kWorkerThreshold - 1, 's'));

  SealedBox large;
  {
    BusyWorkers busy;
    auto future = key.seal(QByteArray(kWorkerThreshold, 'L'));
    // With every worker blocked, an unfinished future shows that the job was queued rather than
    // run in the call.
    EXPECT_FALSE(future.isFinished());
    auto [worker, box] = threadThatFinished(future, busy);
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    large = box;
  }
  {
    // A fresh blocker is needed, since the first one has already let its workers go.
    BusyWorkers busy;
    auto opened = key.open(large);
    EXPECT_FALSE(opened.isFinished());
    auto [worker, plain] = threadThatFinished(opened, busy);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(plain, QByteArray(kWorkerThreshold, 'L'));
  }
}

TEST(MasterKey, SealsUnderAGivenKeyAndPassesOnAKeyError) {
  const MasterKey key = MasterKey::generate();
  const QByteArray other = randomBytes(32);
  const SealedBox box = key.seal("payload", other).result();
  // The box was sealed under the other key, so the default master key must not open it.
  EXPECT_FALSE(key.open(box).result());
  EXPECT_EQ(key.open(box, other).result(), QByteArray("payload"));
  // The same bad key is tried at two sizes: 7 bytes fail on the calling thread and 40000 bytes on
  // a worker. In both cases the error has to reach the caller by way of the future.
  EXPECT_THROW((void)key.seal("payload", QByteArray(5, 'k')).result(), CryptoError);
  EXPECT_THROW((void)key.seal(QByteArray(40000, 'x'), QByteArray(5, 'k')).result(), CryptoError);
  // Opening never raises, on the worker either.
  EXPECT_FALSE(key.open(SealedBox(QByteArray(40000, 'x'), QByteArray(24, 'n'))).result());
}

TEST(MasterKey, PassphraseDerivationRunsOnAWorkerAndMatchesTheVector) {
  const KdfParams params(counting(0, 16), 19456, 2, 1);
  BusyWorkers busy;
  auto future = deriveKeyFromPassphrase(u"correct horse battery staple"_s, params);
  EXPECT_FALSE(future.isFinished());
  auto [worker, key] = threadThatFinished(future, busy);
  EXPECT_NE(worker, QThread::currentThread());
  EXPECT_EQ(key.toHex(), "818259b6310026a8e0dbac5d2e6927abcfdb07b32258fac4f61b18b80f929085");
}

TEST(MasterKey, PassphraseIsTakenAsTyped) {
  // 64 KiB and a single pass keep the repeated derivations cheap; only differences between the
  // results matter here.
  const KdfParams params(counting(0, 16), 64, 1, 1);
  const QByteArray plain = deriveKeyFromPassphrase(u"pass"_s, params).result();
  EXPECT_NE(deriveKeyFromPassphrase(u"pass  "_s, params).result(), plain);
  EXPECT_NE(deriveKeyFromPassphrase(u"Pass"_s, params).result(), plain);
}

TEST(MasterKey, DerivationRefusesParametersOutOfBounds) {
  // One step above the memory limit, then a salt of 4 bytes: each must be refused on its own, with
  // the other parameters acceptable.
  const KdfParams tooMuchMemory(counting(0, 16), KdfParams::kMaxMemoryKiB + 1, 2, 1);
  EXPECT_THROW((void)deriveKeyFromPassphrase(u"pw"_s, tooMuchMemory).result(), CryptoError);
  const KdfParams shortSalt(counting(0, 4), 64, 1, 1);
  EXPECT_THROW((void)deriveKeyFromPassphrase(u"pw"_s, shortSalt).result(), CryptoError);
}

TEST(MasterKey, WrapWithPassphraseThenUnlock) {
  const MasterKey key = MasterKey::generate();
  const PassphraseWrap wrap = key.wrapWithPassphrase(u"horse staple"_s).result();
  EXPECT_EQ(wrap.kdf.salt().size(), 16);
  EXPECT_EQ(wrap.kdf.m(), 19456);
  EXPECT_EQ(wrap.kdf.t(), 2);
  EXPECT_EQ(wrap.kdf.p(), 1);

  const auto unlocked = unlockWithPassphrase(wrap.kdf, u"horse staple"_s, wrap.box).result();
  ASSERT_TRUE(unlocked);
  EXPECT_EQ(unlocked->bytes(), key.bytes());

  // The trailing space alone makes this a different passphrase.
  EXPECT_FALSE(unlockWithPassphrase(wrap.kdf, u"horse staple "_s, wrap.box).result());
  QByteArray salt = wrap.kdf.salt();
  // Flipping a single bit of the salt yields another derived key, so the right passphrase no
  // longer opens the box.
  salt[3] = char(salt[3] ^ 1);
  const KdfParams otherSalt(salt, wrap.kdf.m(), wrap.kdf.t(), wrap.kdf.p());
  EXPECT_FALSE(unlockWithPassphrase(otherSalt, u"horse staple"_s, wrap.box).result());
}

TEST(MasterKey, UnlockGivesNothingForABoxThatIsNotAKey) {
  const KdfParams params(counting(0, 16), 64, 1, 1);
  const QByteArray derived = deriveKeyFromPassphrase(u"pw"_s, params).result();
  // This box is sealed correctly under the right key, so only the 31-byte length of its content
  // can cause the empty result. The 32-byte box below is the counterpart that must unlock.
  const SealedBox notAKey = sealBytes(QByteArray(31, 'k'), derived);
  EXPECT_FALSE(unlockWithPassphrase(params, u"pw"_s, notAKey).result());
  const SealedBox aKey = sealBytes(QByteArray(32, 'k'), derived);
  EXPECT_TRUE(unlockWithPassphrase(params, u"pw"_s, aKey).result());
}

TEST(MasterKey, RecoveryWrapOpensWithTheRecoveryKey) {
  const MasterKey key = MasterKey::generate();
  const RecoveryWrap wrap = key.wrapForRecovery();
  EXPECT_EQ(wrap.recoveryKey.size(), 32);
  EXPECT_EQ(openSealedBox(wrap.box, wrap.recoveryKey), key.bytes().toByteArray());
}

TEST(MasterKey, NewKeyMaterialOpensBothWays) {
  const NewKeyMaterial material = createKeyMaterial(u"a long passphrase"_s).result();
  EXPECT_EQ(material.kdf.salt().size(), 16);
  // Both boxes must lead back to the same master key, one directly with the recovery key and the
  // other through the passphrase.
  EXPECT_EQ(openSealedBox(material.recoveryBox, material.recoveryKey), material.masterKey.bytes().toByteArray());
  const auto unlocked = unlockWithPassphrase(material.kdf, u"a long passphrase"_s, material.passphraseBox).result();
  ASSERT_TRUE(unlocked);
  EXPECT_EQ(unlocked->bytes(), material.masterKey.bytes());
}

TEST(MasterKey, WrapKeyUsesTheGivenKey) {
  const QByteArray spaceKey = randomBytes(32);
  const WrappedKey wrapped = MasterKey::wrapKey(QByteArray(32, 'c'), spaceKey);
  EXPECT_EQ(openSealedBox(wrapped.box(), spaceKey), QByteArray(32, 'c'));
}

}  // namespace
}  // namespace tuvo::crypto
