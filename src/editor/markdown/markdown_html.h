#pragma once

#include "editor/markdown/markdown_tree.h"

#include <QString>

namespace tuvo::markdown {

// The HTML of a parsed tree in the customary CommonMark form (tables, task boxes and
// struck text as the GitHub dialect writes them). Raw HTML passes through unchanged.
[[nodiscard]] QString renderHtml(const Document &document);

// Percent-encodes a link destination for an href, keeping valid "%XX" escapes.
[[nodiscard]] QString encodeUri(QStringView uri);
[[nodiscard]] QString escapeHtml(QStringView text);

}  // namespace tuvo::markdown
