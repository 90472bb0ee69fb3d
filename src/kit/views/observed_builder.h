#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tuvo {

class Observable;

// A view rebuilt through its builder whenever its observable notifies. Given another
// observable, it stops listening to the old one.
class ObservedBuilder final : public QWidget {
  Q_OBJECT

public:
  using Builder = std::function<QWidget *(QWidget *parent)>;

  ObservedBuilder(Observable *observable, Builder builder, QWidget *parent = nullptr);

  void setObservable(Observable *observable);
  [[nodiscard]] Observable *observable() const { return m_observable.data(); }
  [[nodiscard]] QWidget *built() const { return m_built.data(); }

private:
  void rebuild();

  QPointer<Observable> m_observable;
  Builder m_builder;
  QMetaObject::Connection m_listening;
  QPointer<QWidget> m_built;
};

}  // namespace tuvo
