/*
 * Plays the desktop's side of the StatusNotifier protocol on the given bus, so a test can see and
 * use an application's tray icon. Applications register with an object that lives on a thread of
 * its own and can answer while the test's thread is blocked in a call. The list of items is shared
 * between the two threads under m_lock. The test's questions and clicks go as blocking D-Bus calls
 * to the first registered item.
 */
#include "testing/platform/desktop_session/status_notifier_watcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>

namespace tuvo {

namespace {

// Qt keeps connections by name, and a second connectToBus() with this name would get the same
// connection. Have one watcher at a time in a process; the destructor frees the name.
const QString kConnectionName = QStringLiteral("tuvo-test-tray-watcher");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");

// A single underscore marks the access key and a double one is a real underscore. Doubles are
// parked as \x01 while the singles go: "_Save a__b" becomes "Save a_b".
QString withoutMnemonics(QString label) {
  label.replace(QStringLiteral("__"), QStringLiteral("\x01"));
  label.remove(QLatin1Char('_'));
  label.replace(QStringLiteral("\x01"), QStringLiteral("_"));
  return label;
}

// Reading moves the argument's position on, so call this only where the property map comes next.
// menu() also calls it for the root, whose properties it drops, to get to the children.
QVariantMap readProperties(const QDBusArgument &argument) {
  QVariantMap properties;
  argument >> properties;
  return properties;
}

}  // namespace

// Returns a copy, so callers can go through it without the lock while items register.
QStringList StatusNotifierWatcherObject::items() const {
  QMutexLocker locked(&m_lock);
  return m_items;
}

StatusNotifierWatcher::StatusNotifierWatcher(const QString &busAddress)
    : m_bus(QDBusConnection::connectToBus(busAddress, kConnectionName)), m_object(new StatusNotifierWatcherObject) {
  // The object has no parent, because Qt does not move an object with a parent to another thread.
  // It is deleted on its own thread when that finishes.
  m_object->moveToThread(&m_thread);
  QObject::connect(&m_thread, &QThread::finished, m_object, &QObject::deleteLater);
  m_thread.start();
  if (!m_bus.isConnected()) return;
  // Registered on the object's thread: the bus makes helper objects as its children.
  bool registered = false;
  // The blocking call needs the thread to be running already, and it keeps the local `registered`
  // alive until the lambda has written it.
  QMetaObject::invokeMethod(
      m_object,
      [this, &registered] {
        registered = m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_object,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                              QDBusConnection::ExportAllProperties);
      },
      Qt::BlockingQueuedConnection);
  // The name is claimed last: an application that sees it finds the object already there. A name
  // that is already taken leaves m_serving false.
  m_serving = registered && m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

// Withdraws from the bus before the thread stops. The wait is needed because a QThread must not be
// destroyed while it runs.
StatusNotifierWatcher::~StatusNotifierWatcher() {
  m_bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
  m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
  QDBusConnection::disconnectFromBus(kConnectionName);
  m_thread.quit();
  m_thread.wait();
}

void StatusNotifierWatcherObject::RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message) {
  // An item names its bus name, or only its path (then the caller's name is the bus name).
  const bool isPath = service.startsWith(QLatin1Char('/'));
  // "/my/item" from caller ":1.7" becomes ":1.7/my/item"; "org.example.App" becomes
  // "org.example.App/StatusNotifierItem".
  const QString busName = isPath ? message.service() : service;
  const QString path = isPath ? service : QStringLiteral("/StatusNotifierItem");
  const QString item = busName + path;
  {
    // Released before the signal, so a slot that runs directly can call items(). A repeated
    // registration is not listed twice but is announced again.
    QMutexLocker locked(&m_lock);
    if (!m_items.contains(item)) m_items.append(item);
  }
  emit StatusNotifierItemRegistered(item);
}

std::pair<QString, QString> StatusNotifierWatcher::firstItem() const {
  const QStringList all = items();
  if (all.isEmpty()) return {};
  const QString item = all.first();
  // Bus names contain no slash, so the first one begins the path; this undoes the joining done at
  // registration.
  const qsizetype slash = item.indexOf(QLatin1Char('/'));
  return {item.left(slash), item.mid(slash)};
}

// Blocks for up to 5 s. Errors and timeouts come back as a message of another type, which callers
// must check. They also make sure first that there is an item, since without one service and path
// are empty.
QDBusMessage StatusNotifierWatcher::callItem(const QString &interface, const QString &method,
                                             const QVariantList &arguments) {
  const auto [service, path] = firstItem();
  QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
  call.setArguments(arguments);
  return m_bus.call(call, QDBus::Block, 5000);
}

std::optional<QVariant> StatusNotifierWatcher::itemProperty(const QString &name) {
  if (items().isEmpty()) return std::nullopt;
  const QDBusMessage reply = callItem(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                      {kItemInterface, name});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  // Get wraps the value in a D-Bus variant, which is taken off here.
  return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<QString> StatusNotifierWatcher::tooltipTitle() {
  const std::optional<QVariant> value = itemProperty(QStringLiteral("ToolTip"));
  // A structure arrives undecoded, as a QDBusArgument; a plain value here is not a usable tooltip.
  if (!value || !value->canConvert<QDBusArgument>()) return std::nullopt;
  // (icon name, icon pixmaps a(iiay), title, text)
  const QDBusArgument argument = value->value<QDBusArgument>();
  QString iconName;
  QString title;
  QString text;
  argument.beginStructure();
  argument >> iconName;
  argument.beginArray();
  // The pixmaps are not used, but must be read to get to the title behind them.
  while (!argument.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray bytes;
    argument.beginStructure();
    argument >> width >> height >> bytes;
    argument.endStructure();
  }
  argument.endArray();
  argument >> title >> text;
  argument.endStructure();
  return title;
}

// True means that the item answered the call, not that a window has appeared.
bool StatusNotifierWatcher::activate() {
  if (items().isEmpty()) return false;
  return callItem(kItemInterface, QStringLiteral("Activate"), {0, 0}).type() == QDBusMessage::ReplyMessage;
}

// Only the top level of the menu. No value means that there is no item or that a call failed; an
// empty list means a menu without entries.
std::optional<QList<StatusNotifierWatcher::MenuItem>> StatusNotifierWatcher::menu() {
  const std::optional<QVariant> menuPath = itemProperty(QStringLiteral("Menu"));
  if (!menuPath) return std::nullopt;
  const auto [service, path] = firstItem();
  QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath->value<QDBusObjectPath>().path(), kMenuInterface,
                                                     QStringLiteral("GetLayout"));
  // From the root (id 0), one level deep; the empty list of names asks for all properties.
  call.setArguments({0, 1, QStringList()});
  const QDBusMessage reply = m_bus.call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) return std::nullopt;
  // (revision, (id, properties, children av))
  const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
  int rootId = 0;
  layout.beginStructure();
  layout >> rootId;
  (void)readProperties(layout);
  QList<MenuItem> items;
  layout.beginArray();
  // Each child is a variant around its own (id, properties, children) structure.
  while (!layout.atEnd()) {
    QDBusVariant child;
    layout >> child;
    const QDBusArgument node = child.variant().value<QDBusArgument>();
    MenuItem item;
    node.beginStructure();
    node >> item.id;
    const QVariantMap properties = readProperties(node);
    node.beginArray();
    // Reads past any children of the entry so that its array and structure can be closed.
    while (!node.atEnd()) {
      QDBusVariant grandchild;
      node >> grandchild;
    }
    node.endArray();
    node.endStructure();
    item.type = properties.value(QStringLiteral("type")).toString();
    item.label = withoutMnemonics(properties.value(QStringLiteral("label")).toString());
    // An entry may leave out properties that have their default value, so a missing `visible`
    // counts as true.
    item.visible = properties.value(QStringLiteral("visible"), true).toBool();
    items.append(item);
  }
  layout.endArray();
  layout.endStructure();
  return items;
}

// `id` is one that menu() returned.
bool StatusNotifierWatcher::clickMenuItem(int id) {
  const std::optional<QVariant> menuPath = itemProperty(QStringLiteral("Menu"));
  if (!menuPath) return false;
  const auto [service, path] = firstItem();
  QDBusMessage call = QDBusMessage::createMethodCall(service, menuPath->value<QDBusObjectPath>().path(), kMenuInterface,
                                                     QStringLiteral("Event"));
  // The argument types must match the method's signature: id, event name, a variant of data (0 as
  // filler) and an unsigned time in seconds.
  call.setArguments({id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QVariant(0))),
                     uint(QDateTime::currentSecsSinceEpoch())});
  return m_bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}

}  // namespace tuvo
