#pragma once

#include <QObject>

namespace tuvo {

// Base of every long-lived store and service: records are immutable values replaced by
// copy; after each change the store has saved, it emits changed() once.
class Observable : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;

signals:
  void changed();

protected:
  void notifyChanged() { emit changed(); }
};

}  // namespace tuvo
