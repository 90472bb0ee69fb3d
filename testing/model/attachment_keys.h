#pragma once

#include <QByteArray>
#include <QString>

namespace tuvo::testing {

// A well-formed content key for attachments in fixtures.
inline QString key32() { return QString::fromLatin1(QByteArray(32, 'k').toBase64()); }

}  // namespace tuvo::testing
