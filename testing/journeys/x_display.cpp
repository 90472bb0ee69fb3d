/*
 * Talks to an X server over XCB to find windows, read their properties and pixels, and send fake
 * keyboard and pointer input. Lookups are round trips: a request goes out, the call blocks for its
 * reply, and a missing reply becomes an empty result instead of an error. The window searches and
 * state readers rest on two helpers, one turning names into atoms and one reading a property as
 * 32-bit values. Input methods end with a round trip, so the server has taken the input when they
 * return. An open connection must come first, and it supplies the root window and screen size the
 * rest relies on.
 */
#include "testing/journeys/x_display.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace tuvo::journeys {

namespace {

// Owns a reply that XCB allocated with malloc, so each early return below still frees it. Copying
// is disabled because two owners would free the same block twice. A null reply is fine: free
// ignores it, and the bool test lets callers check before using the arrow.
template <typename Reply>
struct Freed {
  Reply *reply;
  explicit Freed(Reply *r) : reply(r) {}
  ~Freed() { std::free(reply); }
  Freed(const Freed &) = delete;
  Freed &operator=(const Freed &) = delete;
  Reply *operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

}  // namespace

XDisplay::~XDisplay() { close(); }

bool XDisplay::open(const QString &display) {
  // Drops any earlier connection first, so a failed open leaves the object closed rather than on
  // the old server.
  close();
  int screenNumber = 0;
  xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
  // xcb_connect reports failure through an error state, not a null pointer, and even a failed
  // connection has to be given back with xcb_disconnect.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // The display string may pick a screen: ":0.1" sets screenNumber to 1, so the iterator steps
  // once. If it runs out of screens, rem reaches 0 and the open fails.
  for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) {
    xcb_disconnect(connection);
    return false;
  }
  m_connection = connection;
  m_root = it.data->root;
  m_screenRect = QRect(0, 0, it.data->width_in_pixels, it.data->height_in_pixels);
  return true;
}

void XDisplay::close() {
  if (m_connection) xcb_disconnect(m_connection);
  // Clearing the pointer lets close run again, as it does from open and the destructor, without
  // disconnecting twice.
  m_connection = nullptr;
}

uint32_t XDisplay::atom(const char *name) {
  // The 0 is only_if_exists being off: the server creates an unknown name, so XCB_ATOM_NONE comes
  // back only when the request fails.
  Freed reply(xcb_intern_atom_reply(
      m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
}

// Reads a property of any type as 32-bit values, at most 4096 of them. A missing property, a
// failed request and a format other than 32 all give an empty list, so callers can't tell these
// apart.
QList<uint32_t> XDisplay::windowList(uint32_t window, uint32_t property) {
  QList<uint32_t> out;
  Freed reply(xcb_get_property_reply(
      m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_ANY, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return out;
  const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.reply));
  // The length is in bytes: 12 bytes are 3 values.
  const int count = xcb_get_property_value_length(reply.reply) / 4;
  for (int i = 0; i < count; ++i) out.append(values[i]);
  return out;
}

std::optional<uint32_t> XDisplay::cardinal(uint32_t window, uint32_t property) {
  const QList<uint32_t> values = windowList(window, property);
  if (values.isEmpty()) return std::nullopt;
  return values.first();
}

std::optional<uint32_t> XDisplay::windowOf(qint64 pid) {
  if (!m_connection) return std::nullopt;
  const uint32_t clients = atom("_NET_CLIENT_LIST");
  const uint32_t pidAtom = atom("_NET_WM_PID");
  for (uint32_t window : windowList(m_root, clients)) {
    // A window without the property yields nullopt, which never equals a filled optional, so it is
    // skipped like one of another process.
    if (cardinal(window, pidAtom) != std::optional<uint32_t>(uint32_t(pid))) continue;
    Freed attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return window;
  }
  return std::nullopt;
}

std::optional<uint32_t> XDisplay::popupOf(qint64 pid) {
  if (!m_connection) return std::nullopt;
  Freed tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
  if (!tree) return std::nullopt;
  const uint32_t pidAtom = atom("_NET_WM_PID");
  const xcb_window_t *children = xcb_query_tree_children(tree.reply);
  // Topmost first: the newest pop-up is the last child.
  for (int i = xcb_query_tree_children_length(tree.reply) - 1; i >= 0; --i) {
    Freed attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
    // Override-redirect marks windows the window manager leaves alone, which is why they are
    // looked for among the root's children and not in the client list.
    if (!attributes || !attributes->override_redirect || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (cardinal(children[i], pidAtom) == std::optional<uint32_t>(uint32_t(pid))) return children[i];
  }
  return std::nullopt;
}

// Searches depth first, testing a window before its descendants. Each level takes one from depth,
// so 4 looks at children down to the fourth level. A window that isn't viewable is skipped with
// all it holds.
std::optional<uint32_t> XDisplay::windowOfClass(const QString &name, uint32_t under, int depth) {
  if (!m_connection || depth <= 0) return std::nullopt;
  Freed tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, under ? under : m_root), nullptr));
  if (!tree) return std::nullopt;
  const xcb_window_t *children = xcb_query_tree_children(tree.reply);
  const QByteArray wanted = name.toUtf8();
  const int count = xcb_query_tree_children_length(tree.reply);
  for (int i = 0; i < count; ++i) {
    Freed attributes(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    Freed reply(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr));
    if (reply) {
      const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.reply)),
                             xcb_get_property_value_length(reply.reply));
      // WM_CLASS holds strings ended by NUL, so "app\0App\0" splits into "app", "App" and an empty
      // tail; either name matches, but only whole and in the same case.
      if (value.split('\0').contains(wanted)) return children[i];
    }
    if (const std::optional<uint32_t> inside = windowOfClass(name, children[i], depth - 1)) return inside;
  }
  return std::nullopt;
}

QRect XDisplay::geometry(uint32_t window, bool withFrame) {
  Freed geometry(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
  if (!geometry) return {};
  // The position in the geometry reply is relative to the parent, which may be a frame, so the
  // window's origin is translated to root coordinates instead.
  Freed at(xcb_translate_coordinates_reply(
      m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
  if (!at) return {};
  QRect rect(at->dst_x, at->dst_y, geometry->width, geometry->height);
  if (withFrame) {
    const QList<uint32_t> extents = windowList(window, atom("_NET_FRAME_EXTENTS"));  // left, right, top, bottom
    // With extents 1, 1, 24, 1, a client area at 100,100 of 800x600 becomes 99,76 of 802x625.
    if (extents.size() == 4)
      rect.adjust(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
  }
  return rect;
}

uint32_t XDisplay::focusedWindow() {
  const QList<uint32_t> active = windowList(m_root, atom("_NET_ACTIVE_WINDOW"));
  return active.isEmpty() ? 0 : active.first();
}

bool XDisplay::managed() {
  return m_connection && !windowList(m_root, atom("_NET_SUPPORTING_WM_CHECK")).isEmpty();
}

bool XDisplay::selectionOwned(const char *selection) {
  if (!m_connection) return false;
  Freed reply(xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom(selection)),
                                            nullptr));
  return reply && reply->owner != XCB_NONE;
}

QString XDisplay::windowName(uint32_t window) {
  Freed reply(xcb_get_property_reply(
      m_connection,
      xcb_get_property(m_connection, 0, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 0, 1024), nullptr));
  if (!reply) return {};
  return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.reply)),
                           xcb_get_property_value_length(reply.reply));
}

QStringList XDisplay::windowStates(uint32_t window) {
  QStringList names;
  for (uint32_t state : windowList(window, atom("_NET_WM_STATE"))) {
    Freed name(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, state), nullptr));
    if (name)
      names.append(QString::fromLatin1(xcb_get_atom_name_name(name.reply), xcb_get_atom_name_name_length(name.reply)));
  }
  return names;
}

QImage XDisplay::grab(const QRect &wanted) {
  // The server refuses an area reaching off the screen, so it is clipped first. The image can
  // therefore be smaller than asked: 100 pixels wide from x -20 gives 80.
  const QRect area = wanted.intersected(m_screenRect);
  if (!m_connection || area.isEmpty()) return {};
  Freed reply(xcb_get_image_reply(
      m_connection,
      xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()), int16_t(area.y()),
                    uint16_t(area.width()), uint16_t(area.height()), ~0u),
      nullptr));
  // The journey's server is 24 bits deep at 32 bits a pixel: the bytes are Qt's RGB32.
  if (!reply || reply->depth != 24) return {};
  const int length = xcb_get_image_data_length(reply.reply);
  // QImage trusts the size it is told, so a shorter buffer must be turned away before wrapping it.
  if (length < area.width() * area.height() * 4) return {};
  QImage image(xcb_get_image_data(reply.reply), area.width(), area.height(), area.width() * 4, QImage::Format_RGB32);
  // The image only borrows the reply's bytes, which are freed on return, so the caller needs a
  // deep copy.
  return image.copy();
}

void XDisplay::pressChord(const QList<uint8_t> &keycodes) {
  if (!m_connection) return;
  for (uint8_t code : keycodes)
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // Keys 37 then 50 go down in that order and come up as 50, then 37, so the modifier pressed
  // first is held around the rest.
  for (auto it = keycodes.rbegin(); it != keycodes.rend(); ++it)
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  sync();
}

void XDisplay::moveTo(const QPoint &at) {
  if (!m_connection) return;
  xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(at.x()), int16_t(at.y()), 0);
  sync();
}

void XDisplay::click(const QPoint &at, int button) {
  if (!m_connection) return;
  // The button events carry no position and act where the pointer is, so the move has to go first.
  moveTo(at);
  xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  sync();
}

void XDisplay::waitButtonsUp(int ms) {
  if (!m_connection) return;
  QElapsedTimer waited;
  waited.start();
  while (buttonHeld() && waited.elapsed() < ms) QThread::msleep(2);
}

// A failed query counts as not held, which ends the wait above instead of spinning until its
// timeout.
bool XDisplay::buttonHeld() {
  constexpr uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 |
                                XCB_BUTTON_MASK_5;
  Freed reply(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
  return reply && (reply->mask & kButtons) != 0;
}

void XDisplay::sync() {
  if (!m_connection) return;
  // Any request with a reply would do: the server handles a client's requests in order, and
  // waiting for the reply also flushes what was queued. The focus itself is ignored.
  Freed reply(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

bool XDisplay::ping(uint32_t window, int ms) {
  if (!m_connection || !window) return false;
  // A client answers on the root to whoever hears the root's structure events.
  if (!m_watchingRoot) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_watchingRoot = true;
  }
  const uint32_t protocols = atom("WM_PROTOCOLS");
  const uint32_t pingAtom = atom("_NET_WM_PING");
  // A fresh number for each ping stands where the timestamp goes. If ping 1 times out and its
  // answer arrives during ping 2, the stamps differ and it is ignored.
  const uint32_t stamp = ++m_pings;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = protocols;
  message.data.data32[0] = pingAtom;
  message.data.data32[1] = stamp;
  message.data.data32[2] = window;
  const xcb_void_cookie_t sent =
      xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&message));
  // Nothing below waits for a reply, so without this flush the message could stay in the output
  // buffer.
  xcb_flush(m_connection);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ms) {
    xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
    if (!event) {
      // Polling returns null both when no event is waiting and when the connection has broken;
      // only the first is worth another try.
      if (xcb_connection_has_error(m_connection)) return false;
      QThread::msleep(2);
      continue;
    }
    bool answered = false;
    bool gone = false;  // the window no longer exists
    // Type 0 is an error, not an event. Only one whose sequence matches the ping's own send ends
    // the wait, since errors of earlier requests may arrive here too.
    if (event->response_type == 0)
      gone = reinterpret_cast<const xcb_generic_error_t *>(event)->full_sequence == sent.sequence;
    // The top bit marks events sent by another client, as the answer is, so it is masked off
    // before comparing.
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto *reply = reinterpret_cast<const xcb_client_message_event_t *>(event);
      answered = reply->type == protocols && reply->data.data32[0] == pingAtom && reply->data.data32[1] == stamp;
    }
    // Both flags are worked out before the event is freed. Events other than the answer are
    // dropped here.
    std::free(event);
    if (answered) return true;
    if (gone) return false;
  }
  return false;
}

}  // namespace tuvo::journeys
