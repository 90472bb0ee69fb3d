/*
 * Checks keywordsOf against a table of texts, each with the exact ordered list it must give.
 */
#include "ai/keywords.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(KeywordsOf, DropsStopAndDateWordsAndKeepsOrder) {
  struct Case {
    const char *text;
    QStringList want;
  };
  const Case cases[] = {
      {"What did we decide about the budget today?", {"decide", "budget"}},
      {"Anna’s plan and Bob's plan", {"anna", "plan", "bob"}},
      {"Summary of last week, yesterday: (launch) launch!", {"last", "launch"}},
      {"\"next steps\" for Q3 - a x", {"next steps", "q3"}},
      {"", {}},
  };
  // Decoded as UTF-8 for the curly apostrophe; the text is printed on failure to identify the row.
  for (const auto &c : cases) EXPECT_EQ(keywordsOf(QString::fromUtf8(c.text)), c.want) << c.text;
}

}  // namespace
}  // namespace tuvo
