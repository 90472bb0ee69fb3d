#pragma once

// The tools the connector offers outside assistants, as the data "tools/list" answers with,
// and the texts every tool's activity line is made of.
#include "core/json/json_value.h"

#include <QString>
#include <QStringView>

namespace tuvo {

// Every descriptor in catalogue order, read once from the catalogue data.
[[nodiscard]] const json::Array &connectorToolCatalogue();
// Without changes allowed, only the read tools.
[[nodiscard]] json::Array listedTools(bool writesAllowed);
// The twelve tools that change notes; the server charges them to the write window.
[[nodiscard]] bool isWriteTool(QStringView name);
// "list notes", …; "use " + the name for any other.
[[nodiscard]] QString toolVerbPhrase(QStringView name);

// A message made a clause: its last full stop dropped, its first letter lower-cased.
[[nodiscard]] QString errorClause(QStringView message);
// "1 note", "0 notes".
[[nodiscard]] QString countPhrase(qint64 n, QStringView noun);
// At most n characters, the last an ellipsis when cut; never half of a surrogate pair.
[[nodiscard]] QString shortenText(QStringView text, qsizetype n);

}  // namespace tuvo
