#pragma once

#include "ui/home/home_ports.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

class PopoverRoute;

// The home workspace's dialogs over the main window: the system file chooser, the day
// picker, the folder picker and confirmations. Without a window every dialog answers at once with nothing.
class WindowHomeDialogs final : public HomeDialogs {
public:
  explicit WindowHomeDialogs(QWidget *window) : m_window(window) {}

  void pickFiles(std::function<void(QStringList)> done) override;
  void pickDay(QDate initial, QDate today, std::function<void(std::optional<QDate>)> done) override;
  void confirm(const HomeConfirm &question, std::function<void(bool confirmed, bool stopAsking)> done) override;
  void pickFolder(const HomeFolderPick &pick, std::function<void(std::optional<HomeFolderChoice>)> done) override;

  // The open day picker, for tests; null when none is open.
  [[nodiscard]] PopoverRoute *dayPicker() const;

private:
  QPointer<QWidget> m_window;
  QPointer<QObject> m_dayPicker;  // a PopoverRoute
};

}  // namespace tuvo
