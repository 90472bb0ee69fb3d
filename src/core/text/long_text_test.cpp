#include "core/text/long_text.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(LongText, PiecesAreCutAtLateSpacesOrAtTheLimit) {
  const auto sizes = [](const QStringList &pieces) {
    QList<qsizetype> out;
    for (const QString &p : pieces) out.append(p.size());
    return out;
  };
  EXPECT_EQ(sizes(splitLongText(QString(7000, u'x'))), (QList<qsizetype>{3000, 3000, 1000}));
  EXPECT_EQ(sizes(splitLongText(QString(3000, u'x'))), (QList<qsizetype>{3000}));
  EXPECT_TRUE(splitLongText(u""_s).isEmpty());
  // A space in the second half of the window is the cut; one in the first half is not.
  const QString late = QString(2000, u'a') + u"  "_s + QString(2000, u'b');
  EXPECT_EQ(splitLongText(late), (QStringList{QString(2000, u'a'), QString(2000, u'b')}));
  const QString early = QString(1000, u'a') + u' ' + QString(3000, u'b');
  EXPECT_EQ(sizes(splitLongText(early)), (QList<qsizetype>{3000, 1001}));
  // Never between the halves of a surrogate pair.
  const QString pairs = QString(2999, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80") + u"tail"_s;
  const QStringList cut = splitLongText(pairs);
  EXPECT_EQ(cut[0].size(), 2999);
  EXPECT_TRUE(cut[1].front().isHighSurrogate());
}

}  // namespace
}  // namespace tuvo
