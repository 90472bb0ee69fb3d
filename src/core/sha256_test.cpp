/*
 * Checks the digests against published vectors and Qt's own implementation, then that feeding in
 * pieces and reusing the object change nothing.
 */
#include "core/sha256.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(Sha256, MatchesTheStandardVectorsAndAnyWayOfFeedingIt) {
  EXPECT_EQ(Sha256::hex(""), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
  EXPECT_EQ(Sha256::hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

  QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
  // The shifted term varies the bytes from one 512-byte stretch to the next, so misplaced blocks
  // would show.
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = char((i * 131) ^ (i >> 9));
  const QByteArray expected = QCryptographicHash::hash(big, QCryptographicHash::Sha256);
  EXPECT_EQ(Sha256::hash(big), expected);
  Sha256 pieces;
  // 47 full pieces and a last one of 65,506 bytes, out of step with SHA-256's 64-byte blocks.
  for (qsizetype at = 0; at < big.size(); at += 65'537) pieces.add(QByteArrayView(big).sliced(at, std::min<qsizetype>(65'537, big.size() - at)));
  EXPECT_EQ(pieces.result(), expected);
  // After a result the hash starts over.
  pieces.add("abc");
  EXPECT_EQ(pieces.resultHex(), Sha256::hex("abc"));
}

}  // namespace
}  // namespace tuvo
