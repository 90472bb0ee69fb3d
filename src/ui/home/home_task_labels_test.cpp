/*
 * Checks that sharedWithLabel gives the note's title, followed by the space's name when the
 * library has a usable one.
 */
#include "model/note.h"
#include "testing/home/home_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class SharedWithLabelTest : public testing::HomeFixture {};

Note noteIn(const std::optional<QString> &spaceId) {
  NoteData data;
  data.id = u"n1"_s;
  // Two lines on purpose: the expected labels hold the first one alone.
  data.body = u"Paint the shed\n☐ buy paint"_s;
  data.spaceId = spaceId;
  return Note(std::move(data));
}

TEST_F(SharedWithLabelTest, TitleFollowedByTheNamedSpace) {
  // The padding must be gone from the label, which expects "Garden club" after the dot.
  library.spaceNames.insert(u"team"_s, u"  Garden club "_s);
  library.spaceNames.insert(u"blank"_s, u"   "_s);
  start();
  const struct {
    std::optional<QString> spaceId;
    QString label;
  } cases[] = {
      {std::nullopt, u"Paint the shed"_s},
      {u"team"_s, u"Paint the shed · Garden club"_s},
      {u"blank"_s, u"Paint the shed"_s},    // a name of white space only is no name
      {u"unknown"_s, u"Paint the shed"_s},  // a space the library cannot name
  };
  // The space id is printed on failure, with "-" for a note outside any space.
  for (const auto &c : cases) EXPECT_EQ(home->sharedWithLabel(noteIn(c.spaceId)), c.label) << c.spaceId.value_or(u"-"_s).toStdString();
}

}  // namespace
}  // namespace tuvo
