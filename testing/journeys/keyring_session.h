#pragma once

#include <QDBusConnection>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo::journeys {

// The password the journey's login keyring is made and unlocked with.
inline constexpr const char *kKeyringPassword = "journey-keyring-password";

// The bus config of a journey's session: nothing is started on demand, so only what the
// journey started answers there.
[[nodiscard]] QByteArray sessionBusConfig();

// One thing on screen as the app tells assistive technology about it.
struct AccessibleNode {
  QString name;
  QString description;
  uint32_t role = 0;
  QRect screenRect;
};

// The app's accessible tree, read over the accessibility bus of the journey's session: how a
// journey finds a control by its name instead of by a place on the window.
class AccessibleTree {
public:
  AccessibleTree() = default;
  ~AccessibleTree();
  AccessibleTree(const AccessibleTree &) = delete;
  AccessibleTree &operator=(const AccessibleTree &) = delete;

  // Connects to the accessibility bus announced on the session bus at `sessionAddress`.
  bool connect(const QString &sessionAddress);
  [[nodiscard]] bool connected() const { return m_connected; }
  // Every showing node of the app whose process is `pid`.
  [[nodiscard]] QList<AccessibleNode> showing(qint64 pid);

private:
  void walk(const QString &service, const QString &path, QList<AccessibleNode> &out);
  [[nodiscard]] std::optional<QString> serviceOf(qint64 pid);

  QString m_connectionName;
  bool m_connected = false;
};

}  // namespace tuvo::journeys
