#include "app/views/app_entry.h"
#include "ui/theme/font_library.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo-notes"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tuvo Notes"));
  QApplication::setQuitOnLastWindowClosed(false);
  tuvo::FontLibrary::registerFolder(tuvo::FontLibrary::defaultFolder());

  tuvo::AppEntry entry(QApplication::arguments().mid(1));
  (void)entry.start();

  // Closing the window quits after the last save; a failed save is logged by the shell and
  // ends the process with a failure status.
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&entry] {
    entry.saveBeforeQuit().then(&entry, [](bool saved) { QCoreApplication::exit(saved ? 0 : 1); });
  });
  return QApplication::exec();
}
