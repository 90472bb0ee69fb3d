#pragma once

#include <QString>
#include <QStringView>

namespace tuvo::markdown {

// The characters of an HTML named character reference given without "&" and ";"
// ("amp" → "&"); empty when the name is unknown.
[[nodiscard]] QString decodeEntityName(QStringView name);

}  // namespace tuvo::markdown
