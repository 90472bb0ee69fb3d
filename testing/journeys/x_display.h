#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace tuvo::journeys {

// One client connection to the journey's X server: finds the app's window by its process,
// reads what the screen shows and sends input through XTEST, as a person's keyboard and
// mouse would reach the app through the window manager.
class XDisplay {
public:
  XDisplay() = default;
  ~XDisplay();
  XDisplay(const XDisplay &) = delete;
  XDisplay &operator=(const XDisplay &) = delete;

  bool open(const QString &display);
  void close();
  [[nodiscard]] bool isOpen() const { return m_connection != nullptr; }

  // The managed, viewable top-level window of the process `pid`; none while there is none.
  [[nodiscard]] std::optional<uint32_t> windowOf(qint64 pid);
  // A shown pop-up (a menu: not managed by the window manager) of the process `pid`.
  [[nodiscard]] std::optional<uint32_t> popupOf(qint64 pid);
  // A shown window under `under` (the root when 0), a few levels deep, whose WM_CLASS holds
  // `name`: a top-level client inside its frame, or an icon inside a tray.
  [[nodiscard]] std::optional<uint32_t> windowOfClass(const QString &name, uint32_t under = 0, int depth = 4);
  // The window's client area in root coordinates; its frame too when `withFrame`.
  [[nodiscard]] QRect geometry(uint32_t window, bool withFrame = false);
  [[nodiscard]] QRect screen() const { return m_screenRect; }
  [[nodiscard]] uint32_t focusedWindow();
  // Whether a window manager has taken the screen (it names its check window on the root).
  [[nodiscard]] bool managed();
  // Whether some client owns the selection, such as a tray host's "_NET_SYSTEM_TRAY_S0".
  [[nodiscard]] bool selectionOwned(const char *selection);
  [[nodiscard]] QString windowName(uint32_t window);
  // The atoms of the window's _NET_WM_STATE, by name.
  [[nodiscard]] QStringList windowStates(uint32_t window);

  // What the screen shows inside `area` (root coordinates).
  [[nodiscard]] QImage grab(const QRect &area);

  // Physical keys by X key code, held in order and let go in reverse.
  void pressChord(const QList<uint8_t> &keycodes);
  void click(const QPoint &at, int button = 1);
  // The window manager's click-to-focus grab holds the pointer's events until it has seen the
  // press (late on a loaded machine) while keys go on, so a key sent next can reach the app
  // before the click. The server shows the button held until the release is let through.
  void waitButtonsUp(int ms = 5000);
  void moveTo(const QPoint &at);
  // Returns once the server has handled every request sent before.
  void sync();
  // Asks the client that owns `window` for the window manager's ping and waits for its answer:
  // the client's event loop has then read every event the server sent it before. False when it
  // did not answer within `ms`.
  bool ping(uint32_t window, int ms = 5000);

  // X key codes of the left modifiers (evdev code + 8).
  static constexpr uint8_t kShift = 50, kControl = 37, kAlt = 64, kSuper = 133;

private:
  bool buttonHeld();
  uint32_t atom(const char *name);
  QList<uint32_t> windowList(uint32_t window, uint32_t property);
  std::optional<uint32_t> cardinal(uint32_t window, uint32_t property);

  xcb_connection_t *m_connection = nullptr;
  uint32_t m_root = 0;
  QRect m_screenRect;
  uint32_t m_pings = 0;
  bool m_watchingRoot = false;
};

}  // namespace tuvo::journeys
