/*
 * Gives a journey its own session bus, keyring and accessibility bus, then reads both services
 * back over D-Bus. Startup is a chain: the bus prints its address, that address goes into the
 * environment, and the keyring and the accessibility launcher are started after it. Finding a
 * control maps the app's process id to a bus connection, walks the tree of objects there, and
 * turns the matching control's screen rectangle into window coordinates for a click. Failed D-Bus
 * calls become empty values rather than errors, so callers poll until an answer appears or time
 * runs out.
 */
#include "testing/journeys/keyring_session.h"

#include "testing/journeys/journey.h"

#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <atomic>

namespace tuvo::journeys {

namespace {

constexpr const char *kAccessible = "org.a11y.atspi.Accessible";
// A bit number, not a mask: walk() tests the word against 1u << 25, which is 0x2000000.
constexpr uint32_t kStateShowing = 25;  // in the first word of an AT-SPI state set

// Blocks for up to two seconds. An error or a timeout also comes back as a message, so callers
// must check for ReplyMessage before reading arguments.
QDBusMessage call(const QDBusConnection &bus, const QString &service, const QString &path, const char *interface,
                  const char *method, const QList<QVariant> &arguments = {}) {
  QDBusMessage m = QDBusMessage::createMethodCall(service, path, QString::fromLatin1(interface), QString::fromLatin1(method));
  m.setArguments(arguments);
  return bus.call(m, QDBus::Block, 2000);
}

// Properties.Get wraps its value in a variant, hence the second unwrapping through QDBusVariant. A
// failed call and a property that is empty both give an empty string.
QString stringProperty(const QDBusConnection &bus, const QString &service, const QString &path, const char *name) {
  const QDBusMessage reply = call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                                  {QString::fromLatin1(kAccessible), QString::fromLatin1(name)});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
}

// Whether `name` has an owner on the bus at `address`.
bool ownsName(const QString &address, const QString &name) {
  // Qt keeps connections in a process-wide table by name, and connecting under a name in use hands
  // back the existing connection. The counter gives each poll a fresh one.
  static std::atomic<int> counter{0};
  const QString connection = QStringLiteral("journey-owner-%1").arg(++counter);
  bool owned = false;
  {
    // The inner scope ends this object's life before disconnectFromBus() drops the name; a
    // connection object still alive would keep the link open.
    const QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
    if (bus.isConnected() && bus.interface()) owned = bus.interface()->isServiceRegistered(name).value();
  }
  QDBusConnection::disconnectFromBus(connection);
  return owned;
}

}  // namespace

// No service directories are listed, so the bus has nothing it could start on demand; whatever
// should answer on it must be spawned explicitly.
QByteArray sessionBusConfig() {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

AccessibleTree::~AccessibleTree() {
  if (m_connected) QDBusConnection::disconnectFromBus(m_connectionName);
}

// Two hops: the session bus is asked for the accessibility bus's address, then that second bus is
// connected and kept. startSession() calls this repeatedly until it succeeds, so names must not
// repeat: a first try that gets no address uses number 1, and the next takes 2 for the session and
// 3 for the accessibility bus.
bool AccessibleTree::connect(const QString &sessionAddress) {
  static std::atomic<int> counter{0};
  const QString sessionName = QStringLiteral("journey-session-%1").arg(++counter);
  QString address;
  {
    QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, sessionName);
    if (session.isConnected()) {
      const QDBusMessage reply = call(session, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                      "org.a11y.Bus", "GetAddress");
      if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        address = reply.arguments().first().toString();
    }
  }
  QDBusConnection::disconnectFromBus(sessionName);
  if (address.isEmpty()) return false;
  m_connectionName = QStringLiteral("journey-a11y-%1").arg(++counter);
  m_connected = QDBusConnection::connectToBus(address, m_connectionName).isConnected();
  return m_connected;
}

// Finds the unique bus name of the process by asking the bus for the process id behind each
// connection. Nothing is returned when the listing fails or no connection of that process has a
// named root yet.
std::optional<QString> AccessibleTree::serviceOf(qint64 pid) {
  const QDBusConnection bus(m_connectionName);
  const QDBusReply<QStringList> names = bus.interface()->call(QStringLiteral("ListNames"));
  if (!names.isValid()) return std::nullopt;
  for (const QString &name : names.value()) {
    // Unique names start with a colon. Well-known names are aliases for the same connections, so
    // looking at them would repeat the question.
    if (!name.startsWith(QLatin1Char(':'))) continue;
    const QDBusReply<uint> owner = bus.interface()->call(QStringLiteral("GetConnectionUnixProcessID"), name);
    if (owner.isValid() && qint64(owner.value()) == pid) {
      // The app's own connection answers for its root; a library's helper connection does not.
      if (!stringProperty(bus, name, QStringLiteral("/org/a11y/atspi/accessible/root"), "Name").isEmpty()) return name;
    }
  }
  return std::nullopt;
}

// The service is looked up afresh on each call, so an app that has been restarted under another
// process id is found without reconnecting.
QList<AccessibleNode> AccessibleTree::showing(qint64 pid) {
  QList<AccessibleNode> out;
  if (!m_connected) return out;
  const std::optional<QString> service = serviceOf(pid);
  if (service) walk(*service, QStringLiteral("/org/a11y/atspi/accessible/root"), out);
  return out;
}

void AccessibleTree::walk(const QString &service, const QString &path, QList<AccessibleNode> &out) {
  // Level by level, every question of a level sent before the first answer is awaited: the
  // app answers them in one go instead of one round trip each.
  const QDBusConnection bus(m_connectionName);
  // Children are held as indexes into `visits`, since the vector grows during the walk and
  // pointers into it would dangle. The service is kept per node because a child reference names
  // its own service.
  struct Visit {
    QString service;
    QString path;
    int depth = 0;
    AccessibleNode node;
    QList<int> children;
    bool shown = false;
  };
  std::vector<Visit> visits{{service, path, 0, {}, {}, true}};
  // Sends without waiting; the returned handle is redeemed later through `answer`.
  auto ask = [&](const Visit &v, const char *interface, const char *method, const QList<QVariant> &arguments = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(v.service, v.path, QString::fromLatin1(interface),
                                                    QString::fromLatin1(method));
    m.setArguments(arguments);
    return bus.asyncCall(m, 2000);
  };
  auto property = [&](const Visit &v, const char *name) {
    return ask(v, "org.freedesktop.DBus.Properties", "Get", {QString::fromLatin1(kAccessible), QString::fromLatin1(name)});
  };
  // Waits for this one call. Failure gives an empty list, which leaves the node's field at its
  // default instead of ending the walk.
  auto answer = [](QDBusPendingCall &call) -> QList<QVariant> {
    call.waitForFinished();
    const QDBusMessage reply = call.reply();
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments() : QList<QVariant>();
  };
  QList<int> level{0};
  while (!level.isEmpty()) {
    // Which of the level show (the root always counts).
    QList<QDBusPendingCall> states;
    for (int i : level) states.append(ask(visits[std::size_t(i)], kAccessible, "GetState"));
    QList<int> showing;
    // `states` was filled in the order of `level`, so the same k names the node and its answer.
    for (qsizetype k = 0; k < level.size(); ++k) {
      const QList<QVariant> reply = answer(states[k]);
      QList<uint> words;
      if (!reply.isEmpty()) reply.first().value<QDBusArgument>() >> words;
      const bool shown = !words.isEmpty() && (words.first() & (1u << kStateShowing));
      Visit &v = visits[std::size_t(level[k])];
      // A node that is not showing drops out with its whole subtree, because its children are
      // never requested.
      v.shown = v.depth == 0 || shown;
      if (v.shown) showing.append(level[k]);
    }
    // Five calls per showing node: with three such nodes, fifteen are under way before the first
    // answer is awaited.
    struct Questions {
      QDBusPendingCall name, description, role, extents, children;
    };
    QList<Questions> asked;
    for (int i : showing) {
      const Visit &v = visits[std::size_t(i)];
      // Coordinate type 0 asks for extents relative to the screen; find() relies on that when it
      // subtracts the window's position.
      asked.append({property(v, "Name"), property(v, "Description"), ask(v, kAccessible, "GetRole"),
                    ask(v, "org.a11y.atspi.Component", "GetExtents", {uint(0)}), ask(v, kAccessible, "GetChildren")});
    }
    QList<int> next;
    for (qsizetype k = 0; k < showing.size(); ++k) {
      const int i = showing[k];
      Questions &q = asked[k];
      AccessibleNode node;
      if (const QList<QVariant> r = answer(q.name); !r.isEmpty())
        node.name = qvariant_cast<QDBusVariant>(r.first()).variant().toString();
      if (const QList<QVariant> r = answer(q.description); !r.isEmpty())
        node.description = qvariant_cast<QDBusVariant>(r.first()).variant().toString();
      if (const QList<QVariant> r = answer(q.role); !r.isEmpty()) node.role = r.first().toUInt();
      // Without a usable answer the rectangle stays empty, and find() passes over such nodes.
      if (const QList<QVariant> r = answer(q.extents); !r.isEmpty()) {
        int x = 0, y = 0, w = 0, h = 0;
        const QDBusArgument box = r.first().value<QDBusArgument>();
        box.beginStructure();
        box >> x >> y >> w >> h;
        box.endStructure();
        node.screenRect = QRect(x, y, w, h);
      }
      visits[std::size_t(i)].node = node;
      const QList<QVariant> r = answer(q.children);
      // Bounds the walk even if the app reports a cycle: a node at depth 40 is still recorded, but
      // its children are not followed.
      if (r.isEmpty() || visits[std::size_t(i)].depth >= 40) continue;
      const QDBusArgument list = r.first().value<QDBusArgument>();
      const int depth = visits[std::size_t(i)].depth + 1;
      list.beginArray();
      while (!list.atEnd()) {
        QString childService;
        QDBusObjectPath childPath;
        list.beginStructure();
        list >> childService >> childPath;
        list.endStructure();
        // This may reallocate the vector, so the parent is indexed anew on the next line. The
        // child counts as hidden until the next round reads its state.
        visits.push_back({childService, childPath.path(), depth, {}, {}, false});
        visits[std::size_t(i)].children.append(int(visits.size() - 1));
        next.append(int(visits.size() - 1));
      }
      list.endArray();
    }
    level = next;
  }
  // In tree order, as a person reads the window: the first match of a name is the upper one.
  std::function<void(int)> inOrder = [&](int i) {
    const Visit &v = visits[std::size_t(i)];
    if (!v.shown) return;  // its children were never asked for
    // The root itself is left out. With root children A and B, and C under A, the visits are
    // stored as A, B, C but come out as A, C, B.
    if (v.depth > 0) out.append(v.node);
    for (int child : v.children) inOrder(child);
  };
  inOrder(0);
}

// Stops at the first part that does not come up. The order matters: the address must be in the
// environment before the keyring and launcher are spawned, and both services must answer before
// the app starts.
bool Journey::startSession() {
  // The journey's own session bus: the app's keyring and accessibility reach only what runs here.
  const QString config = m_home.filePath(QStringLiteral("session-bus.conf"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) || file.write(sessionBusConfig()) < 0) return false;
  // Closing flushes the configuration to disk, which the daemon started next reads.
  file.close();
  // Staying in the foreground keeps the daemon the very process that was spawned, so it can be
  // stopped by PID. Its address goes to standard output, where firstLine() picks it up.
  QProcess *bus = spawn(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config,
                                                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!bus) return false;
  const QByteArray address = firstLine(*bus, 10000);
  if (address.isEmpty()) return false;
  m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));

  // The login keyring, made and unlocked with the test password read from standard input.
  QProcess *keyring = spawn(QStringLiteral("gnome-keyring-daemon"),
                            {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                             QStringLiteral("--components=secrets")});
  if (!keyring) return false;
  keyring->write(kKeyringPassword);
  // No event loop is running to push the bytes out, so the write is waited for; closing the
  // channel then gives the daemon its end of input.
  keyring->waitForBytesWritten(5000);
  keyring->closeWriteChannel();
  // Secrets written before the daemon has made its login keyring would live in memory only.
  const QString keyringFile = homeFolder("data") + QStringLiteral("/keyrings/login.keyring");
  // The wait also ends when the daemon dies, so a dead one fails at once instead of using up ten
  // seconds; the second check tells the two outcomes apart.
  if (!waitUntil([&] { return QFile::exists(keyringFile) || keyring->state() == QProcess::NotRunning; }, 10000) ||
      keyring->state() == QProcess::NotRunning)
    return false;
  // The bus starts nothing on demand: an app started before the daemon holds its name finds no
  // keyring at all.
  if (!waitUntil([&] { return ownsName(QString::fromUtf8(address), QStringLiteral("org.freedesktop.secrets")); }, 15000))
    return false;

  // The accessibility bus, through which the journey finds controls by their names.
  QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
  if (!QFile::exists(launcher)) launcher = QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"));
  if (launcher.isEmpty() || !spawn(launcher, {})) return false;
  // Makes Qt expose its controls without a screen reader present. It is read at startup, so it
  // must be set before the app is launched.
  m_env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
  m_tree = std::make_unique<AccessibleTree>();
  // The launcher needs time to claim its name on the bus, so connecting is retried.
  return waitUntil([&] { return m_tree->connect(m_env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))); }, 10000);
}

QList<AccessibleNode> Journey::accessible() {
  if (!m_tree || !m_app) return {};
  return m_tree->showing(m_app->processId());
}

std::optional<QRect> Journey::find(const QString &name, int ms, const std::function<bool(const AccessibleNode &)> &also) {
  std::optional<QRect> found;
  const bool prefix = name.endsWith(QLatin1Char('*'));
  const QString stem = prefix ? name.chopped(1) : name;
  waitUntil([&] {
    // Read again on every poll, so a window that moves meanwhile is still measured correctly. A
    // control at screen (330, 240) in a client area starting at (300, 200) is returned at (30,
    // 40).
    const QRect client = windowRect();
    for (const AccessibleNode &node : accessible()) {
      // `also` is consulted last, for nodes whose name matches and whose rectangle is not empty.
      // Names compare case-sensitively, and a bare "*" accepts any name.
      if ((prefix ? !node.name.startsWith(stem) : node.name != stem) || node.screenRect.isEmpty() || (also && !also(node)))
        continue;
      found = node.screenRect.translated(-client.topLeft());
      return true;
    }
    return false;
  }, ms);
  return found;
}

QStringList Journey::keyringLabels() const {
  QStringList labels;
  const QString name = QStringLiteral("journey-keyring-%1").arg(quintptr(this));
  {
    QDBusConnection bus = QDBusConnection::connectToBus(m_env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), name);
    const QString service = QStringLiteral("org.freedesktop.secrets");
    auto property = [&](const QString &path, const char *interface, const char *field) {
      const QDBusMessage reply = call(bus, service, path, "org.freedesktop.DBus.Properties", "Get",
                                      {QString::fromLatin1(interface), QString::fromLatin1(field)});
      // An invalid variant stands for failure: the conversion check on the item list then fails
      // and no labels are returned, while a single unreadable label is added as an empty string.
      return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                 ? qvariant_cast<QDBusVariant>(reply.arguments().first()).variant()
                 : QVariant();
    };
    const QVariant items = property(QStringLiteral("/org/freedesktop/secrets/collection/login"),
                                    "org.freedesktop.Secret.Collection", "Items");
    QList<QDBusObjectPath> paths;
    if (items.canConvert<QDBusArgument>()) qvariant_cast<QDBusArgument>(items) >> paths;
    for (const QDBusObjectPath &path : paths)
      labels.append(property(path.path(), "org.freedesktop.Secret.Item", "Label").toString());
  }
  QDBusConnection::disconnectFromBus(name);
  return labels;
}

bool Journey::clickOn(const QString &name, int ms) {
  const std::optional<QRect> at = find(name, ms);
  // A control at (30, 40) sized 80 by 20 is clicked at (69, 49). The result says that the control
  // was found, not that the click had an effect.
  if (at) click(at->center());
  return at.has_value();
}

}  // namespace tuvo::journeys
