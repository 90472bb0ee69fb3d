// The application started as main.cpp starts it, which prints "painted" on stdout once its
// window's first frame with the main view is painted and flushed (with "--quick-capture":
// its first frame at all, the quick capture window's while the notes load), then ends at
// once. app_startup_bench runs it as a fresh process per launch.
#include "app/views/app_entry.h"
#include "kit/theme/font_library.h"
#include "platform/desktop/autostart_entry.h"
#include "platform/single_instance.h"
#include "platform/system_shutdown.h"
#include "voice/noise/mufflet_library.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <cstdlib>

namespace {

// A frame is done when the window's expose or update request has been handled and some
// widget was painted while it was; the filter runs that handling itself to see its end.
class FirstFrame final : public QObject {
public:
  // Frames count only while `counts` says so.
  explicit FirstFrame(std::function<bool()> counts) : m_counts(std::move(counts)) {}

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() && m_counts()) m_painted = true;
    if ((event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest) || m_inside) return false;
    // The first frame comes with the window's expose; a later one, once the window shows,
    // as an update of its top-level widget.
    auto *window = qobject_cast<QWindow *>(watched);
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool top = (window && !window->parent() && window->isVisible()) ||
                     (widget && widget->isWindow() && widget->isVisible() && event->type() == QEvent::UpdateRequest);
    if (!top) return false;
    m_inside = true;
    watched->event(event);
    m_inside = false;
    if (m_painted) {
      std::fputs("painted\n", stdout);
      std::fflush(stdout);
      std::_Exit(0);
    }
    return true;
  }

private:
  std::function<bool()> m_counts;
  bool m_painted = false;
  bool m_inside = false;
};

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tuvo-notes"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tuvo Notes"));
  QApplication::setQuitOnLastWindowClosed(false);
  const bool quickCapture = QCoreApplication::arguments().contains(QStringLiteral("--quick-capture"));
  tuvo::AppEntry *started = nullptr;
  FirstFrame frame([&started, quickCapture] { return quickCapture || (started && !started->quickCapture()); });
  app.installEventFilter(&frame);

  tuvo::SingleInstance instance;
  if (instance.handOver(QString())) return 1;
  instance.listen();
  tuvo::LinuxSystemShutdown shutdown;
  tuvo::AutostartEntry autostart;
  tuvo::AppEntryOptions options;
  options.shutdown = &shutdown;
  options.autostart = &autostart;
  options.noiseRemoverAvailable = tuvo::isNoiseRemoverAvailable();
  options.fontFolder = tuvo::FontLibrary::defaultFolder();
  tuvo::AppEntry entry(QStringList{}, std::move(options));
  started = &entry;
  (void)entry.start();
  return QApplication::exec();
}
