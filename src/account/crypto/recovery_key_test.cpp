/*
 * Checks the text form of recovery keys against fixed strings, by random round trips, and with
 * tables of accepted and rejected spellings. The tables start from one valid text and change one
 * thing at a time, so a failure points at a single parsing rule.
 */
#include "account/crypto/primitives.h"
#include "account/crypto/recovery_key.h"
#include "account/crypto/testdata/counting_bytes.h"

#include <gtest/gtest.h>

namespace tuvo::crypto {
namespace {

using testing::counting;

using namespace Qt::StringLiterals;

TEST(RecoveryKey, FormatVectors) {
  QStringList zeros;
  for (int i = 0; i < 13; ++i)
    zeros.append(QStringLiteral("0000"));
  EXPECT_EQ(formatRecoveryKey(QByteArray(32, '\0')), zeros.join(u'-'));

  const QString ones = formatRecoveryKey(QByteArray(32, '\xff'));
  EXPECT_EQ(ones.size(), 64);
  // 256 one bits fill 51 symbols with 31, "Z"; the last bit is padded to 10000, which is 16, "G".
  EXPECT_EQ(QString(ones).remove(u'-'), QString(51, u'Z') + u'G');
  EXPECT_EQ(ones.sliced(4, 1), QStringLiteral("-"));

  // The first five bytes, 00 01 02 03 04, split into the values 0 0 0 16 4 0 24 4 and read
  // "000G-40R4".
  EXPECT_EQ(formatRecoveryKey(counting(0, 32)),
            QStringLiteral("000G-40R4-0M30-E209-185G-R38E-1W81-24GK-2GAH-C5RR-34D1-P70X-3RFG"));
  // A generated passphrase: 16 bytes, six groups of four and one of two.
  EXPECT_EQ(formatRecoveryKey(counting(0, 16)), QStringLiteral("000G-40R4-0M30-E209-185G-R38E-1W"));
  EXPECT_EQ(formatRecoveryKey({}), QString());
}

TEST(RecoveryKey, RandomKeysRoundTrip) {
  for (int i = 0; i < 1000; ++i) {
    const QByteArray key = randomBytes(32);
    const QString text = formatRecoveryKey(key);
    // ASSERT ends the test at the first bad key instead of reporting up to a thousand.
    ASSERT_EQ(text.size(), 64);
    ASSERT_EQ(parseRecoveryKey(text), key) << text.toStdString();
  }
}

TEST(RecoveryKey, ParseAcceptsTheWaysPeopleTypeIt) {
  const QByteArray key = counting(0, 32);
  const QString text = formatRecoveryKey(key);
  const QString plain = QString(text).remove(u'-');
  // The line feed falls inside a group, since groups need not stay whole. The digit swaps have an
  // effect because this key's text contains both 0 and 1.
  const QString variants[] = {
      text.toLower(),
      plain,
      QString(text).replace(u'-', u' '),
      text.first(32) + u'\n' + text.sliced(32),
      u"  \t"_s + text + u"\n"_s,
      // "O" for 0, "I" and "L" for 1.
      QString(text).replace(u'0', u'O'),
      QString(text).replace(u'1', u'I'),
      QString(text).replace(u'1', u'l'),
  };
  for (const QString &variant : variants)
    EXPECT_EQ(parseRecoveryKey(variant), key) << variant.toStdString();
}

TEST(RecoveryKey, ParseRejectsForeignCharactersAndWrongLengths) {
  const QString text = formatRecoveryKey(counting(0, 32));
  const QString plain = QString(text).remove(u'-');
  // The edits at index 4 replace the first dash, so the symbols stay intact and only the foreign
  // character can be at fault. The last row, 1000 valid symbols, must fail through the length
  // limit.
  const QString rejected[] = {
      plain.first(51),                     // 31 bytes
      plain + u'0',                        // 33 bytes
      QString(text).replace(0, 1, u"U"_s),   // U is not in the alphabet
      QString(text).replace(0, 1, u"u"_s),
      QString(text).replace(4, 1, u"\r"_s),  // carriage return is not a blank here
      QString(text).replace(4, 1, u"*"_s),
      text + u"-0000"_s,
      QString(),
      QString(1000, u'0'),
  };
  for (const QString &variant : rejected)
    EXPECT_FALSE(parseRecoveryKey(variant)) << variant.toStdString();
}

}  // namespace
}  // namespace tuvo::crypto
