#include "app/views/app_entry.h"
#include "app/views/unsaved_quit_dialog.h"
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
  tuvo::UnsavedQuitDialog prompt(entry.window());
  entry.setQuitPrompt(&prompt);

  // Closing the window quits after the last save; when the save fails the window stays and
  // the person chooses: try again, save a copy elsewhere, or quit without saving.
  new tuvo::CloseWhenSaved(entry, entry.window());
  return QApplication::exec();
}
