/*
 * Checks 1000 fresh ids, and two malformed texts that must be refused.
 */
#include "core/ids.h"

#include <QSet>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

TEST(Ids, NewUuidV4HasTheVersionAndVariantBitsAndDoesNotRepeat) {
  QSet<QString> seen;
  for (int i = 0; i < 1000; ++i) {
    const QString id = newUuidV4();
    ASSERT_TRUE(isUuidText(id)) << id.toStdString();
    // Position 14 is the high digit of byte 6; position 19 is that of byte 8.
    EXPECT_EQ(id.at(14), QLatin1Char('4'));
    EXPECT_TRUE(QStringLiteral("89ab").contains(id.at(19))) << id.toStdString();
    EXPECT_EQ(id, id.toLower());
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 1000);
  EXPECT_FALSE(isUuidText(QStringLiteral("not-a-uuid")));
  // Length and dashes are right here, so only the final g fails it.
  EXPECT_FALSE(isUuidText(QStringLiteral("123e4567-e89b-12d3-a456-42661417400g")));
}

}  // namespace
}  // namespace tuvo
