#pragma once

// Header-only doubles of the desktop's tray and system-wide hotkeys, for the desktop and
// shell tests.
#include "platform/desktop/system_hotkeys.h"
#include "platform/desktop/tray_icon.h"
#include "platform/menu_bar_panel_channel.h"

#include <QStringList>

#include <map>
#include <set>
#include <stdexcept>

namespace tuvo::testing {

// Keys held by "other applications" are refused; a press is delivered by `press`.
class FakeHotkeyFacility final : public HotkeyFacility {
public:
  std::set<std::pair<qint64, QList<HotkeyModifier>>> heldElsewhere;
  std::map<QString, std::pair<HotkeyRegistration, std::function<void()>>> registered;
  QStringList calls;

  void registerHotkey(const HotkeyRegistration &r, std::function<void()> onKeyDown) override {
    calls << QStringLiteral("register ") + r.identifier;
    if (heldElsewhere.contains({r.physicalKey, r.modifiers})) throw std::runtime_error("grabbed by another client");
    registered[r.identifier] = {r, std::move(onKeyDown)};
  }
  void unregisterHotkey(const HotkeyRegistration &r) override {
    calls << QStringLiteral("unregister ") + r.identifier;
    registered.erase(r.identifier);
  }
  // The combination pressed anywhere on the desktop; false when nobody holds it.
  bool press(qint64 physicalKey, const QList<HotkeyModifier> &modifiers) {
    for (auto &[id, entry] : registered) {
      if (entry.first.physicalKey != physicalKey || entry.first.modifiers != modifiers) continue;
      entry.second();
      return true;
    }
    return false;
  }
};

// Records every call; `failing` names a call that throws.
class FakeTrayHost final : public TrayHost {
public:
  bool available = true;
  QString failing;
  QStringList calls;
  QList<TrayMenuItem> menu;
  QString tooltip;
  std::optional<QRect> geometry;  // where the desktop says the icon is
  std::function<void(const TrayEvent &)> onEvent;

  bool isAvailable() override { return available; }
  void listen(std::function<void(const TrayEvent &)> f) override {
    step(QStringLiteral("listen"));
    onEvent = std::move(f);
  }
  void stopListening() override {
    step(QStringLiteral("stopListening"));
    onEvent = {};
  }
  void setIcon(int, const QString &path) override { step(QStringLiteral("setIcon ") + path); }
  void setTooltip(const QString &text) override {
    step(QStringLiteral("setTooltip"));
    tooltip = text;
  }
  void setMenu(const QList<TrayMenuItem> &items) override {
    step(QStringLiteral("setMenu"));
    menu = items;
  }
  void popUpMenu() override { step(QStringLiteral("popUpMenu")); }
  void destroyIcon() override { step(QStringLiteral("destroyIcon")); }
  std::optional<QRect> iconGeometry() override { return geometry; }

  void send(TrayEvent::Kind kind, int id = 0) {
    if (onEvent) onEvent({kind, id});
  }
  // Clicks the menu item with this key.
  void click(const QString &key) {
    for (const TrayMenuItem &item : menu) {
      if (item.key == key) send(TrayEvent::Kind::menuClick, item.id);
    }
  }

private:
  void step(const QString &call) {
    calls << call;
    if (!failing.isEmpty() && call.startsWith(failing)) throw std::runtime_error("the tray host failed");
  }
};

// A panel window that is always there; it counts what it was asked.
class FakePanelHost final : public PanelHost {
public:
  int shows = 0;
  int hides = 0;
  bool isSupported() override { return true; }
  std::optional<int> show(double, bool) override { return ++shows; }
  bool hasView(int) override { return true; }
  void reveal() override {}
  void hide() override { ++hides; }
  void resize(double) override {}
};

}  // namespace tuvo::testing
