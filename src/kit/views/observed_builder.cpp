#include "kit/views/observed_builder.h"

#include "core/observable.h"

#include <QVBoxLayout>

namespace tuvo {

ObservedBuilder::ObservedBuilder(Observable *observable, Builder builder, QWidget *parent)
    : QWidget(parent), m_builder(std::move(builder)) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setObservable(observable);
}

void ObservedBuilder::setObservable(Observable *observable) {
  if (observable == m_observable.data() && m_listening) return;
  disconnect(m_listening);
  m_observable = observable;
  if (observable) m_listening = connect(observable, &Observable::changed, this, &ObservedBuilder::rebuild);
  rebuild();
}

void ObservedBuilder::rebuild() {
  // The old view may be the sender of what made us rebuild: it goes after the event.
  if (QWidget *old = m_built.data()) {
    old->hide();
    old->deleteLater();
  }
  m_built = m_builder ? m_builder(this) : nullptr;
  if (QWidget *view = m_built.data()) {
    layout()->addWidget(view);
    view->show();
  }
}

}  // namespace tuvo
