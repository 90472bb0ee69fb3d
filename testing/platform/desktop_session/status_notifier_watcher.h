#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// The desktop side of StatusNotifier tray icons on a test's own bus: takes the watcher's
// name, says a host is there, records the items that register, and reads and drives them
// as a tray would (tooltip, Activate, the menu and its clicks).
class StatusNotifierWatcher final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
  struct MenuItem {
    int id = 0;
    QString type;   // "separator" or empty
    QString label;  // without mnemonic marks
    bool visible = true;
  };

  explicit StatusNotifierWatcher(const QString &busAddress);
  ~StatusNotifierWatcher() override;

  // False when the bus could not be reached or the name was taken.
  [[nodiscard]] bool isServing() const { return m_serving; }
  [[nodiscard]] bool hostRegistered() const { return true; }
  [[nodiscard]] int protocolVersion() const { return 0; }
  // Each registration as "bus name" + object path.
  [[nodiscard]] QStringList items() const { return m_items; }

  // The tooltip's title of the first item; none when it cannot be read.
  std::optional<QString> tooltipTitle();
  bool activate();
  // The top level of the item's menu, in order; none when it cannot be read.
  std::optional<QList<MenuItem>> menu();
  bool clickMenuItem(int id);

public slots:
  void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
  void RegisterStatusNotifierHost(const QString &) {}

signals:
  void StatusNotifierItemRegistered(const QString &item);
  void StatusNotifierItemUnregistered(const QString &item);
  void StatusNotifierHostRegistered();

private:
  [[nodiscard]] std::pair<QString, QString> firstItem() const;
  QDBusMessage callItem(const QString &interface, const QString &method, const QVariantList &arguments);
  std::optional<QVariant> itemProperty(const QString &name);

  QDBusConnection m_bus;
  bool m_serving = false;
  QStringList m_items;
};

}  // namespace tuvo
