#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>

namespace tuvo {

// For one test, the application-support folder is a fresh folder, found through XDG_DATA_HOME
// and the application's name as on a person's machine; both are put back afterwards.
class ScopedAppDataHome {
public:
  ScopedAppDataHome()
      : m_previousXdg(qgetenv("XDG_DATA_HOME")), m_previousName(QCoreApplication::applicationName()) {
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    QCoreApplication::setApplicationName(QStringLiteral("tuvo-notes"));
  }
  ~ScopedAppDataHome() {
    qputenv("XDG_DATA_HOME", m_previousXdg);
    QCoreApplication::setApplicationName(m_previousName);
  }
  ScopedAppDataHome(const ScopedAppDataHome &) = delete;
  ScopedAppDataHome &operator=(const ScopedAppDataHome &) = delete;

  [[nodiscard]] QString path() const { return m_dir.path(); }
  [[nodiscard]] QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
  QTemporaryDir m_dir;
  QByteArray m_previousXdg;
  QString m_previousName;
};

}  // namespace tuvo
