/*
 * Runs one list widget through twelve generated queries and compares it after each with a new
 * widget given the same entries. Only the kept one carries cached texts over, so a text served
 * under the wrong key shows up as a different height, rectangle or pixel.
 */
#include "ui/palette/views/palette_row_list.h"

#include "kit/icon_set.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A list kept across queries lays its rows out and paints them as a list made for the last
// query alone: the texts it keeps from earlier queries never stand in for other ones.
TEST(PaletteRowListTest, AListKeptAcrossQueriesShowsWhatAFreshOneShows) {
  const QStringList words = {u"words"_s, u"a much longer title that has to wrap onto a second line and then some"_s,
                             u"w"_s, u"short"_s,
                             u"a title long enough to be cut with an ellipsis after two whole lines "
                             u"of the palette's width, which it reaches well before its end"_s};
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  // The fixed seed gives the same queries on every run, so a failing query number can be
  // reproduced.
  std::mt19937 random(7);
  const auto pick = [&] { return words[qsizetype(random() % words.size())]; };
  PaletteRowList kept;
  kept.resize(520, 400);
  for (int query = 0; query < 12; ++query) {
    SCOPED_TRACE(query);
    QList<PaletteEntry> entries;
    PaletteEntry header;
    header.header = u"Notes"_s;
    entries.append(header);
    for (int row = 0; row < 6; ++row) {
      PaletteEntry e;
      e.glyph = &iconNote();
      e.title = pick();
      if (random() % 2) e.subtitle = pick() + u' ' + pick();
      if (random() % 2) e.trailing = u"17 Jun"_s;
      if (random() % 3 == 0) e.shortcut = u"Ctrl+N"_s;
      entries.append(e);
    }
    // One to four leading characters of a word, so terms often match the texts.
    const QStringList terms = {pick().left(int(random() % 4) + 1)};
    kept.setEntries(entries, terms);
    PaletteRowList fresh;
    // Sized before setEntries(), because that lays the rows out for the current width.
    fresh.resize(kept.size());
    fresh.setEntries(entries, terms);
    // 300 and 900 differ from the shown 520, so layouts for several widths are cached side by
    // side.
    for (int width : {520, 300, 900}) EXPECT_EQ(kept.heightForWidth(width), fresh.heightForWidth(width)) << width;
    for (int i = 0; i < kept.rowCount(); ++i) EXPECT_EQ(kept.rowRect(i), fresh.rowRect(i)) << i;
    QImage a(kept.size(), QImage::Format_ARGB32_Premultiplied), b(a.size(), a.format());
    // A new QImage holds undefined pixels; without the same fill the comparison could fail where
    // nothing is painted.
    a.fill(Qt::white);
    b.fill(Qt::white);
    kept.render(&a);
    fresh.render(&b);
    EXPECT_TRUE(a == b);
  }
}

}  // namespace
}  // namespace tuvo
