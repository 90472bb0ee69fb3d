#pragma once

// tuvo-device on a real session: code sign-in, its own keyring, and the sharing controller's
// operations as line commands.
#include "account/session/secure_storage.h"
#include "testing/session/session_device.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

namespace tuvo::sharing {
class SharingController;
}
namespace tuvo::sync {
class SyncApiClient;
}

namespace tuvo::device {

class SessionCommands {
public:
  SessionCommands(QString dataDir, QUrl service);
  ~SessionCommands();

  QCoro::Task<void> open();
  // False once the device should end.
  QCoro::Task<bool> handle(QString line);

private:
  QCoro::Task<void> saved();
  void watchSharing();
  [[nodiscard]] QString dumpSpaces() const;
  [[nodiscard]] QString dumpPresence(const QString &noteId) const;
  [[nodiscard]] std::unique_ptr<sync::SyncApiClient> sessionApi() const;
  QCoro::Task<QString> pull(QString spaceId);
  QCoro::Task<QString> push(QString spaceId, QString noteId);

  QString m_dataDir;
  QUrl m_service;
  KeychainSecureStorage m_storage;
  std::unique_ptr<testing::SessionDevice> m_device;
  QPointer<sharing::SharingController> m_watched;
  QStringList m_notices;
};

}  // namespace tuvo::device
