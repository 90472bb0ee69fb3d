#pragma once

// Counts the paint events of every widget while it lives: a key's frame is painted once the
// count moves.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace tuvo::bench {

struct PaintCounter : QObject {
  int paints = 0;
  PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace tuvo::bench
