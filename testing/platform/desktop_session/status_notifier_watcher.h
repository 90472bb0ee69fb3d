#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// The watcher's object on the bus. It lives on a thread of its own, so that the application's
// calls are answered while the test waits without running its events.
class StatusNotifierWatcherObject final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
  [[nodiscard]] bool hostRegistered() const { return true; }
  [[nodiscard]] int protocolVersion() const { return 0; }
  [[nodiscard]] QStringList items() const;

public slots:
  void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message);
  void RegisterStatusNotifierHost(const QString &) {}

signals:
  void StatusNotifierItemRegistered(const QString &item);
  void StatusNotifierItemUnregistered(const QString &item);
  void StatusNotifierHostRegistered();

private:
  mutable QMutex m_lock;
  QStringList m_items;
};

// The desktop side of StatusNotifier tray icons on a test's own bus: takes the watcher's
// name, says a host is there, records the items that register, and reads and drives them
// as a tray would (tooltip, Activate, the menu and its clicks).
class StatusNotifierWatcher {
public:
  struct MenuItem {
    int id = 0;
    QString type;   // "separator" or empty
    QString label;  // without mnemonic marks
    bool visible = true;
  };

  explicit StatusNotifierWatcher(const QString &busAddress);
  ~StatusNotifierWatcher();

  // False when the bus could not be reached or the name was taken.
  [[nodiscard]] bool isServing() const { return m_serving; }
  // Each registration as bus name + object path.
  [[nodiscard]] QStringList items() const { return m_object->items(); }

  // The tooltip's title of the first item; none when it cannot be read.
  std::optional<QString> tooltipTitle();
  bool activate();
  // The top level of the item's menu, in order; none when it cannot be read.
  std::optional<QList<MenuItem>> menu();
  bool clickMenuItem(int id);

private:
  [[nodiscard]] std::pair<QString, QString> firstItem() const;
  QDBusMessage callItem(const QString &interface, const QString &method, const QVariantList &arguments);
  std::optional<QVariant> itemProperty(const QString &name);

  QThread m_thread;
  QDBusConnection m_bus;
  StatusNotifierWatcherObject *m_object;  // deleted on its thread's end
  bool m_serving = false;
};

}  // namespace tuvo
