/*
 * Both overloads end in one unquoted qDebug line; the exception form reads what() as UTF-8 first.
 */
#include "core/log.h"

#include <QDebug>

namespace tuvo {

void logFailure(const QString &account, const QString &detail) {
  qDebug().noquote() << QStringLiteral("VeveRized: ") + account + detail;
}

void logFailure(const QString &account, const std::exception &error) {
  logFailure(account, QString::fromUtf8(error.what()));
}

}  // namespace tuvo
