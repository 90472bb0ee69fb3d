#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo-notes"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tuvo Notes"));

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Tuvo Notes"));
  window.resize(600, 720);
  window.show();
  return QApplication::exec();
}
