#pragma once

#include "platform/window_manager.h"

#include <QPointer>
#include <QWindow>

namespace tuvo {

// The placement seam over a Qt window and the screens Qt reports.
class QtWindowManager final : public WindowManager {
public:
  explicit QtWindowManager(QWindow *window) : m_window(window) {}

  [[nodiscard]] QList<DisplayArea> displays() override;
  void setPosition(QPointF topLeft) override;
  void alignRightMiddle() override;
  [[nodiscard]] WindowBounds bounds() override;

private:
  QWindow &window();

  QPointer<QWindow> m_window;
};

}  // namespace tuvo
