#pragma once

#include <QStringList>
#include <QStringView>

namespace tuvo {

// The distinct lower-cased search terms of a text without stop words, date words and
// possessive endings, in their order.
[[nodiscard]] QStringList keywordsOf(QStringView text);

}  // namespace tuvo
