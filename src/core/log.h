#pragma once

#include <QString>

#include <exception>

namespace tuvo {

// Writes "VeveRized: <account><detail>" to the debug log. `account` is the short
// lower-case text of what failed ("could not write "), detail usually the error.
void logFailure(const QString &account, const QString &detail = {});
void logFailure(const QString &account, const std::exception &error);

}  // namespace tuvo
