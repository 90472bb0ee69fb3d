/*
 * Decides whether the story may move by itself, from the animation setting and the desktop's
 * screen reader switch. The switch is asked for once over D-Bus and then followed through change
 * signals. Both routes end in setDesktop, and an override takes precedence over what they store.
 */
#include "ai/recaps/views/recap_motion.h"

#include "kit/views/popover_card.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {
const QString kA11yService = u"org.a11y.Bus"_s;
const QString kA11yPath = u"/org/a11y/bus"_s;
const QString kA11yStatus = u"org.a11y.Status"_s;
const QString kScreenReaderProperty = u"ScreenReaderEnabled"_s;
}  // namespace

AccessibleNavigation &AccessibleNavigation::instance() {
  // Owned by the application; made again should a later application need it.
  static QPointer<AccessibleNavigation> one;
  // The QPointer becomes null when the application deletes its child, so the next call makes a new
  // object instead of using a dangling one.
  if (!one) one = new AccessibleNavigation;
  return *one;
}

AccessibleNavigation::AccessibleNavigation() : QObject(QCoreApplication::instance()) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without a session bus the switch stays at its default, off, and motion is not held back by it.
  if (!bus.isConnected()) return;
  // Subscribed before the question is sent, so a change while the answer is pending is not missed.
  bus.connect(kA11yService, kA11yPath, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
              SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
  QDBusMessage ask = QDBusMessage::createMethodCall(kA11yService, kA11yPath, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
  ask << kA11yStatus << kScreenReaderProperty;
  // Asked without starting the accessibility bus where none runs; the answer comes later.
  ask.setAutoStartService(false);
  // The call does not block. After 2000 ms without an answer the reply is an error and the stored
  // value stays as it was.
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
    const QDBusPendingReply<QDBusVariant> reply = *w;
    if (!reply.isError()) setDesktop(reply.value().variant().toBool());
    w->deleteLater();
  });
}

void AccessibleNavigation::onPropertiesChanged(const QString &interface, const QVariantMap &changedProperties,
                                               const QStringList &) {
  // The signal is shared by all interfaces at this path, so others are filtered out here.
  if (interface != kA11yStatus || !changedProperties.contains(kScreenReaderProperty)) return;
  setDesktop(changedProperties.value(kScreenReaderProperty).toBool());
}

// Compares the effective answer, not the stored one: with an override of true, a desktop change
// from off to on is stored but emits nothing.
void AccessibleNavigation::setDesktop(bool on) {
  const bool before = this->on();
  m_desktop = on;
  if (this->on() != before) emit changed();
}

void AccessibleNavigation::setOverride(std::optional<bool> on) {
  const bool before = this->on();
  m_override = on;
  if (this->on() != before) emit changed();
}

bool recapMotionAllowed(const QWidget *context) {
  return !animationsDisabled(context) && !AccessibleNavigation::instance().on();
}

}  // namespace tuvo
