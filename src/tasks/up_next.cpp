#include "tasks/up_next.h"

#include <algorithm>

namespace tuvo {

namespace {

// The first place of the items whose order key comes after the given one; the items are in
// the open order, so the test holds for a tail of them.
qsizetype firstAfter(const TaskItems &items, const std::function<bool(const TaskItem &)> &after) {
  return std::partition_point(items.begin(), items.end(), [&](const TaskItem &item) { return !after(item); }) -
         items.begin();
}

// Where an item of the list sits; the open order is total, so a search finds it.
qsizetype placeOf(const TaskItems &items, const TaskItem &item) {
  const qsizetype at = std::lower_bound(items.begin(), items.end(), item, compareOpenItems) - items.begin();
  return at < items.size() && items[at].id() == item.id() ? at : -1;
}

}  // namespace

UpNextView computeUpNext(const TaskItems &items, bool offer, const std::optional<TaskItem> &scanAfter,
                         std::optional<qint64> newSince) {
  QList<TaskItem> picks;
  for (const TaskItem &item : items)
    if (item.isPicked() || item.entry.doNow.v) picks.append(item);
  return computeUpNext(items, picks, offer, scanAfter, newSince);
}

UpNextView computeUpNext(const TaskItems &items, const QList<TaskItem> &picks, bool offer,
                         const std::optional<TaskItem> &scanAfter, std::optional<qint64> newSince) {
  UpNextView view{UpNextEmpty{}, {}, {}};
  if (items.isEmpty()) return view;

  const TaskItem *doNow = nullptr;
  QList<const TaskItem *> picked;
  for (const TaskItem &item : picks) {
    if (!doNow && item.isDoNow()) doNow = &item;
    if (item.isPicked() && !item.isDoNow()) picked.append(&item);
  }

  // What the rest leaves out besides the picks: the tasks the top card shows.
  QList<const TaskItem *> leftOut;
  const auto reversedPicks = [&](const TaskItem *without) {
    QList<TaskItem> out;
    for (auto it = picked.crbegin(); it != picked.crend(); ++it)
      if (*it != without) out.append(**it);
    return out;
  };

  if (doNow) {
    view.state = UpNextDecided{*doNow};
    view.upNext = reversedPicks(nullptr);
    leftOut.append(doNow);
  } else if (picked.isEmpty() && offer) {
    view.state = UpNextEndOfDay{items};
    return view;
  } else {
    const TaskItem *champion = picked.isEmpty() ? &items.first() : picked.last();
    // Candidates come after the champion, after the last answered challenger at its remembered
    // order time, and after newSince: each bound is a tail of the items, the latest one wins.
    qsizetype start = firstAfter(items, [&](const TaskItem &item) { return compareOpenItems(*champion, item); });
    if (scanAfter) {
      // Its current form: the same entry, or the entry now on its line; both are in its note.
      const TaskItem *scanNow = &*scanAfter;
      for (const TaskItem &item : items) {
        if (item.note->id != scanAfter->note->id) continue;
        if (item.id() == scanAfter->id() || item.entry.anchor == scanAfter->entry.anchor) {
          scanNow = &item;
          break;
        }
      }
      const qint64 bound = orderTime(scanAfter->entry);
      start = std::max(start, firstAfter(items, [&](const TaskItem &item) {
                         return compareOpenItemsAt(bound, *scanNow, orderTime(item.entry), item);
                       }));
    }
    const qsizetype looked =
        newSince ? firstAfter(items, [&](const TaskItem &item) { return orderTime(item.entry) > *newSince; }) : 0;
    start = std::max(start, looked);

    // The champion is the last pick, so nothing after it is picked: the tail is the candidates.
    view.upNext = reversedPicks(champion);
    if (start < items.size()) {
      const TaskItem &chosen = items[start];
      view.state = UpNextPair{*champion,
                              champion->entry.dot.v,
                              chosen,
                              newSince.has_value(),
                              int(items.size() - start - 1),
                              int(start - looked + 1),
                              int(items.size() - looked)};
      leftOut.append(champion);
      leftOut.append(&chosen);
    } else {
      view.state = UpNextDecided{*champion};
      leftOut.append(champion);
    }
  }

  // The rest: the items without the picks that wait in Up next and without the top card's.
  QList<TaskItem> gone;
  for (const TaskItem &item : picks)
    if (item.isPicked() && !item.isDoNow()) gone.append(item);
  for (const TaskItem *item : std::as_const(leftOut))
    if (!item->isPicked() || item->isDoNow()) gone.append(*item);
  view.rest = items;
  for (const TaskItem &item : std::as_const(gone)) {
    const qsizetype at = placeOf(view.rest, item);
    if (at >= 0) view.rest.removeAt(at);
  }
  return view;
}

}  // namespace tuvo
