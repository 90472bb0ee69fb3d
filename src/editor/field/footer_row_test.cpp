/*
 * Checks the footer's texts without any widget: the typing sentence, the currency gap and the
 * choice of segments. The first two run tables of inputs and expected results. The last changes
 * one FooterInputs step by step, so later expectations rest on fields set earlier.
 */
#include "editor/field/footer_row.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(FooterTexts, TypingPresenceText) {
  struct Case {
    QStringList names;
    std::optional<QString> expected;
  } cases[] = {
      {{u" Ann "_s, u"Ann"_s, u""_s}, u"Ann is typing…"_s},
      {{u"Ann"_s, u"Bo"_s}, u"Ann and Bo are typing…"_s},
      {{u"Ann"_s, u"Bo"_s, u"Cy"_s}, u"Ann and 2 others are typing…"_s},
      {{u"Ann"_s, u"Bo"_s, u"Cy"_s, u"Di"_s}, u"Ann and 3 others are typing…"_s},
      {{u"  "_s}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case &c : cases) EXPECT_EQ(typingPresenceText(c.names), c.expected) << c.names.join(u'|').toStdString();
}

TEST(FooterTexts, CompactCurrencyGap) {
  const QString nbsp(QChar(0x00A0));
  // The first two inputs change; the rest each miss one condition. "12 EURO" ends in three
  // capitals, but the character before them is "E" and not a space.
  struct Case {
    QString in;
    QString out;
  } cases[] = {
      {u"12 EUR"_s, u"12"_s + nbsp + u"EUR"_s},
      {u"1,500.00 USD"_s, u"1,500.00"_s + nbsp + u"USD"_s},
      {u"12 eur"_s, u"12 eur"_s},
      {u"12 EURO"_s, u"12 EURO"_s},
      {u"A EUR"_s, u"A EUR"_s},
      {u"12EUR"_s, u"12EUR"_s},
      {u"EUR"_s, u"EUR"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(compactCurrencyGap(c.in), c.out) << c.in.toStdString();
}

// Reduces segments to their keys, so that presence and order can be compared in one go.
QStringList keys(const QList<FooterSegment> &segments) {
  QStringList out;
  for (const FooterSegment &p : segments) out << p.key;
  return out;
}

TEST(FooterTexts, SegmentsInOrderUnderTheirConditions) {
  FooterInputs in;
  in.editedAt = QDateTime(QDate(2026, 3, 10), QTime(9, 5));
  in.now = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
  EXPECT_EQ(keys(footerSegments(in)), QStringList{u"note-edited"_s}) << "no checklist: no progress segment";
  EXPECT_EQ(footerSegments(in)[0].text, u"Tue 10 Mar · 9:05"_s);

  in.done = 2;
  in.total = 5;
  in.totalText = u"12 EUR"_s;
  // The second name is blank once trimmed, so the sentence is the one for a single person.
  in.coEditors = {{u"u1"_s, u"Bo"_s}, {u"u2"_s, u" "_s}};
  in.readOnlyLabel = u"View only"_s;
  const QList<FooterSegment> all = footerSegments(in);
  EXPECT_EQ(keys(all), (QStringList{u"note-edited"_s, u"note-progress"_s, u"note-total"_s, u"typing-presence"_s,
                                    u"view-only-status"_s}));
  EXPECT_EQ(all[1].text, u"2 of 5 done"_s);
  EXPECT_EQ(all[2].text, u"12 EUR"_s) << "the gap is chosen when measured";
  EXPECT_EQ(all[3].text, u"Bo is typing…"_s);

  in.coEditors = {{u"u2"_s, u""_s}};
  EXPECT_FALSE(keys(footerSegments(in)).contains(u"typing-presence"_s)) << "nameless people make no sentence";

  in.now = QDateTime(QDate(2027, 1, 2), QTime(8, 0));
  EXPECT_EQ(footerSegments(in)[0].text, u"Tue 10 Mar 2026 · 9:05"_s) << "an earlier year is named";
  // The shown day shares its year with now, so no year is added. Only the start is compared, as
  // the clock after the dot belongs to the edit time.
  in.shownDay = QDate(2027, 1, 1);
  EXPECT_TRUE(footerSegments(in)[0].text.startsWith(u"Fri 1 Jan · "_s)) << "the day the note is placed on";
}

}  // namespace
}  // namespace tuvo
