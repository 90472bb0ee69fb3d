#include "tasks/up_next.h"

#include <QSet>

namespace tuvo {

UpNextView computeUpNext(const TaskItems &items, bool offer, const std::optional<TaskItem> &scanAfter,
                         std::optional<qint64> newSince) {
  UpNextView view{UpNextEmpty{}, {}, {}};
  if (items.isEmpty()) return view;

  const TaskItem *doNow = nullptr;
  QList<const TaskItem *> picked;
  for (const TaskItem &item : items) {
    if (!doNow && item.isDoNow()) doNow = &item;
  }
  for (const TaskItem &item : items)
    if (item.isPicked() && !item.isDoNow()) picked.append(&item);

  QSet<QString> leftOut;
  const auto reversedPicks = [&](const TaskItem *without) {
    QList<TaskItem> out;
    for (auto it = picked.crbegin(); it != picked.crend(); ++it)
      if (*it != without) out.append(**it);
    return out;
  };

  if (doNow) {
    view.state = UpNextDecided{*doNow};
    view.upNext = reversedPicks(nullptr);
    leftOut.insert(doNow->id());
  } else if (picked.isEmpty() && offer) {
    view.state = UpNextEndOfDay{items};
    return view;
  } else {
    const TaskItem *champion = picked.isEmpty() ? &items.first() : picked.last();
    std::optional<TaskItem> scanNow;
    if (scanAfter) {
      for (const TaskItem &item : items) {
        if (item.id() == scanAfter->id() ||
            (item.note->id == scanAfter->note->id && item.entry.anchor == scanAfter->entry.anchor)) {
          scanNow = item;
          break;
        }
      }
      if (!scanNow) scanNow = scanAfter;
    }
    const auto isNew = [&](const TaskItem &item) { return !newSince || orderTime(item.entry) > *newSince; };
    // The remembered order time bounds, so a task moved to the end since does not pull every
    // task before its new place back into the comparison.
    const auto afterScan = [&](const TaskItem &item) {
      if (!scanAfter) return true;
      const qint64 bound = orderTime(scanAfter->entry);
      const qint64 t = orderTime(item.entry);
      if (t != bound) return t > bound;
      TaskItem probe = *scanNow;
      probe.entry.enteredAt = 0;
      probe.entry.addedAt = t;
      TaskItem other = item;
      other.entry.enteredAt = 0;
      other.entry.addedAt = t;
      return compareOpenItems(probe, other);
    };
    QList<const TaskItem *> candidates;
    for (const TaskItem &item : items) {
      if (item.isPicked()) continue;
      if (!compareOpenItems(*champion, item)) continue;
      if (!afterScan(item) || !isNew(item)) continue;
      candidates.append(&item);
    }
    view.upNext = reversedPicks(champion);
    if (!candidates.isEmpty()) {
      const TaskItem *challenger = candidates.first();
      QList<const TaskItem *> looked;
      for (const TaskItem &item : items)
        if (isNew(item)) looked.append(&item);
      view.state = UpNextPair{*champion,
                              champion->entry.dot.v,
                              *challenger,
                              newSince.has_value(),
                              int(candidates.size() - 1),
                              int(looked.indexOf(challenger) + 1),
                              int(looked.size())};
      leftOut.insert(champion->id());
      leftOut.insert(challenger->id());
    } else {
      view.state = UpNextDecided{*champion};
      leftOut.insert(champion->id());
    }
  }
  for (const TaskItem &item : items)
    if (!leftOut.contains(item.id()) && (!item.isPicked() || item.isDoNow())) view.rest.append(item);
  return view;
}

}  // namespace tuvo
