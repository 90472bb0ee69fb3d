/*
 * Runs numericCellStyle over a list of cell texts, all starting from the same body style.
 */
#include "editor/note/cell_styles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(CellStyles, NumbersTakeTheInterfaceFaceAndTheirSignsColour) {
  markdown::RunStyle body;
  // Chosen with the 14 / 15 scaling, 15 gives an expected size of exactly 14.
  body.text.fontSize = 15;
  body.text.colour = Colour::rgb(0x101010);
  body.text.family = u"Body"_s;
  const NumericCellColours colours{Colour::rgb(0x008000), Colour::rgb(0x707070)};
  struct Case {
    QString text;
    bool header;
    // Whether the restyling is expected, not whether the text is a number: 42 in the header has
    // false here.
    bool numeric;
    std::optional<Colour> colour;
  };
  const QList<Case> cases{
      {u"-12.50"_s, false, true, colours.negative},
      {u"\u221212.50"_s, false, true, colours.negative},
      {u"+5%"_s, false, true, colours.positive},
      {u"$1,200"_s, false, true, body.text.colour},
      {u" 42 "_s, false, true, body.text.colour},
      {u"42"_s, true, false, body.text.colour},
      {u"12 kg"_s, false, false, body.text.colour},
      {u"1.2.3"_s, false, true, body.text.colour},
      {u"%5"_s, false, false, body.text.colour},
  };
  for (const Case &c : cases) {
    QList<markdown::MarkdownStyle> styles;
    if (c.header) styles.append(markdown::MarkdownStyle::TableHeader);
    const markdown::RunStyle style = numericCellStyle(body, styles, c.text, colours);
    // A cell that is not restyled must equal the body style as a whole, which also covers its
    // colour.
    if (!c.numeric) {
      EXPECT_EQ(style, body) << c.text.toStdString();
      continue;
    }
    EXPECT_EQ(style.text.family, kInterfaceFamily) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(*style.text.fontSize, 14) << c.text.toStdString();
    // Unsigned numbers expect the body's colour, so a sign colour given to them by mistake would
    // fail here.
    EXPECT_EQ(style.text.colour, c.colour) << c.text.toStdString();
  }
}

}  // namespace
}  // namespace tuvo
