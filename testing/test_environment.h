#pragma once

#include <QString>

#include <ostream>

namespace tuvo::testing {

// Called by both test mains before the application object exists: no display is
// needed (offscreen unless the caller chose a platform), the app runs in test mode, and the
// working folder is the test program's own.
void prepareTestEnvironment();

}  // namespace tuvo::testing

// Readable QString values in gtest failure messages (UTF-8, lone surrogates as \uXXXX).
QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
QT_END_NAMESPACE
