#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace tuvo::testing {

// The character that holds an attachment's place in note text.
inline constexpr QChar kObj(u'\uFFFC');

// A well-formed content key for attachments in fixtures.
inline QString key32() { return QString::fromLatin1(QByteArray(32, 'k').toBase64()); }

}  // namespace tuvo::testing
