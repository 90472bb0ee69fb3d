#pragma once

#include "ui/home/home_ports.h"

#include <QPointer>
#include <QWidget>

namespace tuvo {

class FolderStore;
class PopoverRoute;

// The home workspace's dialogs over the main window: the system file chooser, the day
// picker, the folder picker and confirmations. Without a window every dialog answers at once with nothing.
class WindowHomeDialogs final : public HomeDialogs {
public:
  explicit WindowHomeDialogs(QWidget *window) : m_window(window) {}

  void pickFiles(std::function<void(QStringList)> done) override;
  void pick(NotePicker kind, std::function<void(PickResult)> done) override;
  void openCamera(const CameraRequest &request, std::function<void(QStringList)> done) override;
  // The camera page over the window; without it nothing is captured.
  void setCameraOpener(std::function<void(QWidget *window, const CameraRequest &, std::function<void(QStringList)>)> opener) {
    m_cameraOpener = std::move(opener);
  }
  void pickDay(QDate initial, QDate today, std::function<void(std::optional<QDate>)> done) override;
  void confirm(const HomeConfirm &question, std::function<void(bool confirmed, bool stopAsking)> done) override;
  void pickFolder(const HomeFolderPick &pick, std::function<void(std::optional<HomeFolderChoice>)> done) override;

  // The folders the picker lists and creates in; without them the plain folder list stands in.
  void setFolderStore(FolderStore *folders);

  // The open day picker, for tests; null when none is open.
  [[nodiscard]] PopoverRoute *dayPicker() const;

private:
  QPointer<QWidget> m_window;
  QPointer<FolderStore> m_folders;
  QPointer<QObject> m_dayPicker;  // a PopoverRoute
  std::function<void(QWidget *, const CameraRequest &, std::function<void(QStringList)>)> m_cameraOpener;
};

}  // namespace tuvo
