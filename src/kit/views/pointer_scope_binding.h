#pragma once

#include "kit/back_forward_router.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QWidget;

namespace tuvo {

// Makes a widget a GlobalPointerScope: shown while the widget is shown, claiming the pointer
// events under it, with one application event filter feeding the router while any scope is
// shown. Side buttons, touchpad swipes (phased wheel events or native gestures) and plain
// wheel scrolling reach the router as its own events.
class PointerScopeBinding final : public QObject {
  Q_OBJECT

public:
  PointerScopeBinding(QWidget *area, GlobalPointerScope::NavigateCallback onNavigate,
                      BackForwardPulse *pulse = nullptr, BackForwardRouter *router = nullptr);
  ~PointerScopeBinding() override;

  [[nodiscard]] GlobalPointerScope &scope() { return *m_scope; }
  [[nodiscard]] BackForwardPulse &pulse();
  [[nodiscard]] QWidget *area() const { return m_area; }
  // The binding of the nearest scope around a widget (itself included), or null.
  [[nodiscard]] static PointerScopeBinding *nearest(const QWidget *widget);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> m_area;
  BackForwardRouter &m_router;
  std::unique_ptr<GlobalPointerScope> m_scope;
};

}  // namespace tuvo
