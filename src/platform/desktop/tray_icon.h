#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

struct TrayMenuItem {
  int id = 0;             // unique within the run
  QString key;            // empty for the separator
  QString type;           // "normal" or "separator"
  QString label;
  bool disabled = false;  // true only for the separator
  friend bool operator==(const TrayMenuItem &, const TrayMenuItem &) = default;
};

struct TrayEvent {
  enum class Kind { leftPress, rightPress, leftRelease, rightRelease, menuClick };
  Kind kind = Kind::leftPress;
  int itemId = 0;  // for menuClick
};

// The desktop's tray facility. Every call throws when the desktop fails it.
class TrayHost {
public:
  virtual ~TrayHost() = default;
  // Whether the desktop shows tray icons at all.
  [[nodiscard]] virtual bool isAvailable() = 0;
  virtual void listen(std::function<void(const TrayEvent &)> onEvent) = 0;
  virtual void stopListening() = 0;
  virtual void setIcon(int id, const QString &iconPath) = 0;
  virtual void setTooltip(const QString &tooltip) = 0;
  virtual void setMenu(const QList<TrayMenuItem> &items) = 0;
  // Without bringing the application to the front.
  virtual void popUpMenu() = 0;
  virtual void destroyIcon() = 0;
  // Where the icon is on the screen; none when the desktop does not tell.
  [[nodiscard]] virtual std::optional<QRect> iconGeometry() { return std::nullopt; }
};

// The tray icon with its small menu: open, new note, quit.
class TrayIcon {
public:
  struct Actions {
    std::function<void()> open;
    std::function<void()> newNote;
    std::function<void()> newTask;
    std::function<void()> settings;
    std::function<void()> quit;
  };
  static inline const QString kIconAsset = QStringLiteral("assets/branding/veverized_tray_linux.png");
  static inline const QString kTooltip = QStringLiteral("Tuvo Notes");

  // `iconPath`: the asset's absolute path, or the relative one inside a container.
  TrayIcon(TrayHost &host, Actions actions, QString iconPath);

  [[nodiscard]] bool isVisible() const { return m_visible; }
  [[nodiscard]] const QList<TrayMenuItem> &menu() const { return m_menu; }
  // A failing step puts the flag back and is logged, never shown.
  void setVisible(bool on);
  void refreshTooltip();
  void teardown();

private:
  void onEvent(const TrayEvent &event);
  void buildMenu();

  TrayHost &m_host;
  Actions m_actions;
  QString m_iconPath;
  QList<TrayMenuItem> m_menu;
  bool m_visible = false;
};

// Where the tray icon's file is: next to the executable, or as given inside a container.
[[nodiscard]] QString trayIconPath(const QString &executableFolder, bool inContainer);

}  // namespace tuvo
