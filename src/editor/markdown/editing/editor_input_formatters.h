#pragma once

#include "core/time/instant.h"
#include "editor/markdown/editing/editor_text_value.h"

#include <QTimeZone>

#include <functional>
#include <optional>

namespace tuvo {
class Clock;
}

namespace tuvo::markdown {

// "// ─ 5 Mar · 09:07 ─": the dated divider of calculation notes, in the zone.
[[nodiscard]] QString dividerLineFor(Instant at, const QTimeZone &zone);
// Appends the divider below the text unless its last non-blank line already is one.
[[nodiscard]] QString applyDividerLine(const QString &text, const QString &divider);

// Adds the dated divider to calculation notes before a programmatic insertion (attachments,
// pasted files) when the day changed since the previous edit.
class EditorInputFormatters {
public:
  // `zone` answers the chosen time zone; without it the system zone is used.
  explicit EditorInputFormatters(const Clock &clock, std::function<QTimeZone()> zone = {});

  [[nodiscard]] EditorTextValue apply(const EditorTextValue &value);

  bool datedDividers = false;
  std::optional<Instant> lastEditTime;
  std::optional<QString> pendingDivider;

private:
  const Clock &m_clock;
  std::function<QTimeZone()> m_zone;
};

}  // namespace tuvo::markdown
