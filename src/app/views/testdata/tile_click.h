#pragma once

#include <QTest>
#include <QWidget>

namespace tuvo {

// A click where a person clicks a media tile: two thirds across, on whatever the tile shows
// there.
inline void clickIntoTile(QWidget &tile) {
  const QPoint inTile(tile.width() * 2 / 3, tile.height() / 2);
  QWidget *under = tile.childAt(inTile);
  QWidget *target = under ? under : &tile;
  const QPoint at = target->mapFrom(&tile, inTile);
  QTest::mousePress(target, Qt::LeftButton, {}, at);
  QTest::mouseRelease(target, Qt::LeftButton, {}, at, 20);
}

}  // namespace tuvo
