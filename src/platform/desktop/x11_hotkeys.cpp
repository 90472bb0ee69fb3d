// System-wide hotkeys on X11: passive grabs of the key on the root window, over Qt's own
// connection, with the presses picked out of Qt's native events.
#include "platform/desktop/key_combo.h"
#include "platform/desktop/system_hotkeys.h"

#include <QGuiApplication>

#if TUVO_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <xcb/xcb.h>

#include <stdexcept>
#include <vector>
#endif

namespace tuvo {

#if TUVO_HAVE_XCB
namespace {

// Num Lock (Mod2) and Caps Lock must not stop a hotkey, so each grab is made with each of them.
constexpr uint16_t kX11IgnoredMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Only these four modifiers are compared. The state of a key press also carries the locks and the
// mouse buttons, which must not make a hotkey miss.
constexpr uint16_t kX11ComboMask = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Registering grabs the key on the root window and notes it in m_grabs. The presses then come in
// over Qt's connection, where the native event filter looks them up in that list. The connection
// is borrowed: it is never closed here and must outlive this object.
class X11Hotkeys final : public HotkeyFacility, public QAbstractNativeEventFilter {
public:
  X11Hotkeys(xcb_connection_t *connection, xcb_window_t root) : m_connection(connection), m_root(root) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
  // The application object may already be gone, so it is checked before the filter is removed. The
  // flush sends the ungrab requests, which would otherwise wait in the connection's buffer.
  ~X11Hotkeys() override {
    if (QCoreApplication *app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    for (const Grab &grab : m_grabs) ungrab(grab.keycode, grab.modifiers);
    xcb_flush(m_connection);
  }

  // Either all four grabs succeed and the hotkey is noted, or none stays and the call throws.
  // keyOf runs first, so a key that cannot be grabbed throws before any request is made.
  void registerHotkey(const HotkeyRegistration &registration, std::function<void()> onKeyDown) override {
    const auto [keycode, modifiers] = keyOf(registration);
    for (std::size_t i = 0; i < std::size(kX11IgnoredMasks); ++i) {
      const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers | kX11IgnoredMasks[i],
                                                            keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      // The check waits for the server's verdict on this one grab, so a refusal is known here and
      // does not turn up later among Qt's events.
      if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
        const int code = error->error_code;
        // The error was allocated by xcb and belongs to the caller, so the code is read out before
        // it is freed.
        std::free(error);
        // Only the grabs made so far are undone: if the third is refused, i is 2 and the first two
        // are released.
        for (std::size_t j = 0; j < i; ++j) {
          xcb_ungrab_key(m_connection, keycode, m_root, modifiers | kX11IgnoredMasks[j]);
        }
        xcb_flush(m_connection);
        throw std::runtime_error(code == XCB_ACCESS ? "another client holds the key" : "the X server refused the key");
      }
    }
    m_grabs.push_back({registration.identifier, keycode, modifiers, std::move(onKeyDown)});
  }

  // The stored key code and modifiers are what gets released, so only the identifier of the
  // registration matters. An unknown identifier does nothing. The loop ends right after the erase,
  // which makes the iterator invalid.
  void unregisterHotkey(const HotkeyRegistration &registration) override {
    for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
      if (it->identifier != registration.identifier) continue;
      ungrab(it->keycode, it->modifiers);
      xcb_flush(m_connection);
      m_grabs.erase(it);
      return;
    }
  }

  // Returning true keeps the press from Qt, while false lets Qt handle the event as usual. The
  // handler is queued with a copy of its function, so it can still run after its grab has been
  // removed from the list.
  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client and is not part of the type, so it is
    // masked off.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // Presses reported for the application's own windows are not from these grabs and stay with
    // Qt.
    if (press->event != m_root) return false;
    // With Num Lock on, Ctrl arrives as Control plus Mod2. The mask leaves Control, which equals
    // the stored modifiers.
    const uint16_t modifiers = press->state & kX11ComboMask;
    for (const Grab &grab : m_grabs) {
      if (grab.keycode != press->detail || grab.modifiers != modifiers) continue;
      // The handler may change the grabs: run it after this event.
      QMetaObject::invokeMethod(QCoreApplication::instance(), grab.onKeyDown, Qt::QueuedConnection);
      return true;
    }
    return false;
  }

private:
  struct Grab {
    QString identifier;
    xcb_keycode_t keycode;
    uint16_t modifiers;
    std::function<void()> onKeyDown;
  };

  static std::pair<xcb_keycode_t, uint16_t> keyOf(const HotkeyRegistration &registration) {
    const KeyInfo *key = keyByPhysicalId(registration.physicalKey);
    // An X key code has eight bits, so the highest input code that fits is 247, which gives 255.
    if (!key || key->evdevCode <= 0 || key->evdevCode + 8 > 255) throw std::runtime_error("a key X11 cannot grab");
    uint16_t modifiers = 0;
    for (HotkeyModifier m : registration.modifiers) {
      switch (m) {
        case HotkeyModifier::alt: modifiers |= XCB_MOD_MASK_1; break;
        case HotkeyModifier::control: modifiers |= XCB_MOD_MASK_CONTROL; break;
        case HotkeyModifier::meta: modifiers |= XCB_MOD_MASK_4; break;
        case HotkeyModifier::shift: modifiers |= XCB_MOD_MASK_SHIFT; break;
      }
    }
    // X key codes are the kernel's input codes plus 8.
    return {xcb_keycode_t(key->evdevCode + 8), modifiers};
  }
  // Releases the same four variants that registerHotkey grabbed. It does not flush, so the caller
  // has to do that once it is done.
  void ungrab(xcb_keycode_t keycode, uint16_t modifiers) {
    for (uint16_t extra : kX11IgnoredMasks) xcb_ungrab_key(m_connection, keycode, m_root, modifiers | extra);
  }

  xcb_connection_t *m_connection;
  xcb_window_t m_root;
  std::vector<Grab> m_grabs;
};

}  // namespace
#endif

// The result is never null: without an X11 connection or a screen, and in a build without XCB, the
// caller gets the unsupported facility.
std::unique_ptr<HotkeyFacility> makeDesktopHotkeys() {
#if TUVO_HAVE_XCB
  // Qt answers null here when the application runs on another platform such as Wayland.
  if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
    xcb_connection_t *connection = x11->connection();
    if (connection) {
      // The iterator starts at the first screen, and the grabs are made on that screen's root
      // window only.
      const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
      if (screen) return std::make_unique<X11Hotkeys>(connection, screen->root);
    }
  }
#endif
  return std::make_unique<UnsupportedHotkeys>();
}

}  // namespace tuvo
