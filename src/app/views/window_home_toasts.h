#pragma once

#include "ui/home/home_ports.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace tuvo {

// The workspace's toasts over the window's one toast; an icon is named as in the icon set
// without its "icon" prefix ("restore" is iconRestore).
class WindowHomeToasts final : public HomeToasts {
public:
  explicit WindowHomeToasts(QWidget *window) : m_window(window) {}

  void show(HomeToast toast) override;
  std::unique_ptr<ProgressToast> showProgress(const QString &text) override;
  void dismiss(const QString &actionId) override;

private:
  QPointer<QWidget> m_window;
  QHash<QString, qint64> m_shown;
};

}  // namespace tuvo
