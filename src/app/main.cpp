#include "app/process_end.h"
#include "app/views/app_entry.h"
#include "app/views/later_starts.h"
#include "app/views/unsaved_quit_dialog.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/single_instance.h"
#include "platform/system_shutdown.h"
#include "kit/theme/font_library.h"
#include "voice/noise/mufflet_library.h"

#include <QApplication>

namespace {

int runApplication(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo-notes"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tuvo Notes"));
  QApplication::setQuitOnLastWindowClosed(false);

  const QStringList arguments = QApplication::arguments().mid(1);
  tuvo::SingleInstance instance;
  if (instance.handOver(arguments.value(0))) return 0;
  instance.listen();

  // The end of the session ("save", then "shutdown") quits through the shell after the last
  // save, with status 1 when it failed.
  tuvo::LinuxSystemShutdown shutdown;
  tuvo::AutostartEntry autostart;
  tuvo::AppEntryOptions options;
  options.shutdown = &shutdown;
  options.autostart = &autostart;
  options.noiseRemoverAvailable = tuvo::isNoiseRemoverAvailable();
  options.fontFolder = tuvo::FontLibrary::defaultFolder();
  tuvo::AppEntry entry(arguments, std::move(options));
  // Starts the entry; its own argument and every later start's are taken once it has started.
  tuvo::LaterStarts later(entry, instance, arguments.value(0));
  tuvo::UnsavedQuitDialog prompt(entry.window());
  entry.setQuitPrompt(&prompt);

  // Closing the window quits after the last save; when the save fails the window stays and
  // the person chooses: try again, save a copy elsewhere, or quit without saving.
  new tuvo::CloseWhenSaved(entry, entry.window());
  return QApplication::exec();
}

}  // namespace

int main(int argc, char **argv) {
  // Everything is saved and the application is gone when this returns.
  tuvo::endProcess(runApplication(argc, argv));
}
