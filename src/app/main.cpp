#include "app/app_settings.h"
#include "app/json_file_store.h"
#include "app/qt_window_manager.h"
#include "app/quit_save.h"
#include "app/window_placement.h"
#include "shell/linux_platform_channels.h"
#include "ui/theme/font_library.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo-notes"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tuvo Notes"));
  QApplication::setQuitOnLastWindowClosed(false);
  tuvo::FontLibrary::registerFolder(tuvo::FontLibrary::defaultFolder());

  tuvo::LinuxPlatformChannels channels;
  tuvo::JsonFileStore store(QStringLiteral("tuvo-notes.json"));
  tuvo::AppSettings settings(store, &channels);

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tuvo Notes"));
  std::unique_ptr<tuvo::QtWindowManager> manager;

  store.load().then(&app, [&] {
    settings.load();
    window.resize(settings.windowSize().toSize());
    window.winId();  // the native window exists before it is placed
    manager = std::make_unique<tuvo::QtWindowManager>(window.windowHandle());
    tuvo::restoreWindow(settings, *manager, &channels).then(&app, [&] {
      window.show();
      window.raise();
      window.activateWindow();
    });
  });

  // Closing the window quits after the last save; a failed save is logged by saveBeforeQuit.
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&] {
    if (manager && window.windowHandle()) {
      settings.saveWindowBounds(tuvo::currentWindowBounds(settings, *manager, false));
    }
    tuvo::saveBeforeQuit(store).then(&app, [](bool saved) { QCoreApplication::exit(saved ? 0 : 1); });
  });
  return QApplication::exec();
}
