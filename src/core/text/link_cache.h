#pragma once

#include "core/text/link_detection.h"

#include <optional>

namespace tuvo {

// The links of the last text seen, refreshed per edit by re-scanning only the lines the
// edit touched. Addresses never span a line break, which is what makes this exact.
class LinkCache {
public:
  LinkList update(const QString &text);

  [[nodiscard]] const LinkList &links() const noexcept { return m_links; }

private:
  std::optional<QString> m_text;
  LinkList m_links;
};

}  // namespace tuvo
