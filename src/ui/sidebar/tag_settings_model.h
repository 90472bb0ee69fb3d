#pragma once

#include <QString>
#include <QStringList>

namespace tuvo {

// The store's whole tag order after the shown row at `from` was dropped at `to` (both among
// the shown rows): the shown tags take the moved order among themselves, every tag not shown
// keeps its place.
[[nodiscard]] QStringList tagOrderAfterMove(const QStringList &storeOrder, const QStringList &shownIds, int from,
                                            int to);
// "1 note", "0 notes", "5 notes".
[[nodiscard]] QString tagNoteCountText(int count);

}  // namespace tuvo
