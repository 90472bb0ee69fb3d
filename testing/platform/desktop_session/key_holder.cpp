// A second X client that holds one key combination on the root window, so that another
// client's grab of it is refused. Usage: tuvo-key-holder alt+shift+n
// Prints "held" once the grab stands, and keeps it until it is ended (SIGTERM).
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

// The key code whose first keysym is `keysym`, or 0.
xcb_keycode_t keycodeFor(xcb_connection_t *connection, xcb_keysym_t keysym) {
  const xcb_setup_t *setup = xcb_get_setup(connection);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), uint8_t(count)), nullptr);
  if (!mapping) return 0;
  const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
  const int perCode = mapping->keysyms_per_keycode;
  xcb_keycode_t found = 0;
  for (int i = 0; i < count && !found; ++i) {
    if (syms[i * perCode] == keysym) found = xcb_keycode_t(first + i);
  }
  std::free(mapping);
  return found;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s alt+shift+n\n", argv[0]);
    return 2;
  }
  uint16_t modifiers = 0;
  xcb_keysym_t keysym = 0;
  const std::string combination = argv[1];
  std::size_t start = 0;
  while (start <= combination.size()) {
    const std::size_t end = combination.find('+', start);
    const std::string part = combination.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "alt") modifiers |= XCB_MOD_MASK_1;
    else if (part == "ctrl") modifiers |= XCB_MOD_MASK_CONTROL;
    else if (part == "shift") modifiers |= XCB_MOD_MASK_SHIFT;
    else if (part == "super") modifiers |= XCB_MOD_MASK_4;
    else if (part.size() == 1 && part[0] >= 'a' && part[0] <= 'z') keysym = xcb_keysym_t(part[0]);
    else if (part == "space") keysym = xcb_keysym_t(' ');
    else {
      std::fprintf(stderr, "unknown part \"%s\"\n", part.c_str());
      return 2;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const xcb_keycode_t keycode = keysym ? keycodeFor(connection, keysym) : 0;
  if (!keycode) {
    std::fprintf(stderr, "no key for %s\n", argv[1]);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // With and without Caps Lock and Num Lock, as an application that means it grabs a key.
  for (uint16_t extra : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), uint16_t(XCB_MOD_MASK_2),
                         uint16_t(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
    xcb_generic_error_t *error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, root, uint16_t(modifiers | extra), keycode,
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    if (error) {
      std::fprintf(stderr, "the grab was refused (error %d)\n", error->error_code);
      std::free(error);
      return 1;
    }
  }
  std::signal(SIGTERM, onSignal);
  std::signal(SIGINT, onSignal);
  std::printf("held\n");
  std::fflush(stdout);
  // The held key's presses come here; they are dropped.
  while (!g_stop && !xcb_connection_has_error(connection)) {
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) std::free(event);
    usleep(50 * 1000);
  }
  xcb_disconnect(connection);
  return 0;
}
