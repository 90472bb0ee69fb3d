#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

namespace tuvo::testsupport {

// Collects the regions a widget paints, once installed as its event filter.
class PaintRecorder : public QObject {
public:
  QRegion painted;
  int paints = 0;
  void reset() {
    painted = {};
    paints = 0;
  }

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent *>(event)->region();
      ++paints;
    }
    return false;
  }
};

}  // namespace tuvo::testsupport
