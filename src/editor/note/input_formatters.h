#pragma once

#include "core/time/instant.h"
#include "editor/note/text_upkeep.h"
#include "model/edit_range.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace tuvo {

// "// ─ 5 Mar · 09:07 ─" for a time already in the chosen zone.
[[nodiscard]] QString dividerLine(const QDateTime &local);
// The text with a blank line and the divider after its content, unless it is blank or its
// last line with content already is a divider.
[[nodiscard]] QString appendDivider(const QString &text, const QString &divider);

// The dated-divider rule: writing resumed at the end of a note on a later day first puts the
// day of the last edit below what was there.
class EditorInputFormatters {
public:
  using Now = std::function<Instant()>;
  using InTimeZone = std::function<QDateTime(Instant)>;

  EditorInputFormatters(bool enabled, Instant lastEditedAt, std::optional<QString> removedDivider, Now now,
                        InTimeZone inTimeZone);

  // The formatter: (value before, proposed value) -> value to commit.
  [[nodiscard]] EditorTextValue format(const EditorTextValue &before, const EditorTextValue &proposed);
  // For a caret collapsed at the end of its text: that text with the divider added.
  [[nodiscard]] EditorTextValue apply(const EditorTextValue &value);

  void setEnabled(bool enabled) { m_enabled = enabled; }
  void setInTimeZone(InTimeZone inTimeZone) { m_inTimeZone = std::move(inTimeZone); }
  // Only a later time moves the last edit.
  void takeLastEditedAt(Instant at);
  void setRemovedDivider(std::optional<QString> divider) { m_removedDivider = std::move(divider); }
  [[nodiscard]] Instant lastEditedAt() const { return m_lastEdit; }
  [[nodiscard]] const std::optional<QString> &removedDivider() const { return m_removedDivider; }

private:
  // Moves the last edit to now; the prefix to put before typed text at the end, or none.
  // `atEnd` is asked only when a divider is due: it may read a long note whole.
  [[nodiscard]] std::optional<QString> dividedPrefix(const QString &text, const std::function<bool()> &atEnd);

  bool m_enabled;
  Instant m_lastEdit;
  std::optional<QString> m_removedDivider;
  Now m_now;
  InTimeZone m_inTimeZone;
};

// Glyph lists: Enter after "• ", "◦ ", "▪ ", "☐ " or "☑ " continues the item, Enter on an
// empty item ends or outdents it. None when the rule does not apply.
[[nodiscard]] std::optional<EditorTextValue> continueGlyphList(const EditorTextValue &before,
                                                               const EditorTextValue &proposed,
                                                               std::optional<ChangedRange> known = std::nullopt);
// Markdown off: "-" or "[]"/"[ ]" and a blank at a line start become a bullet or a box.
[[nodiscard]] std::optional<EditorTextValue> glyphListShortcut(const EditorTextValue &before,
                                                               const EditorTextValue &proposed,
                                                               std::optional<ChangedRange> known = std::nullopt);
// "• ", "◦ ", "▪ " by indentation level.
[[nodiscard]] QString bulletForLevel(qsizetype level);

// Whether `proposed` is `before` with exactly `inserted` typed at its collapsed caret. With
// `known`, a range holding the whole change, only the units around it are read.
[[nodiscard]] bool isTypedAtCaret(const EditorTextValue &before, const EditorTextValue &proposed, QStringView inserted,
                                  std::optional<ChangedRange> known = std::nullopt);

}  // namespace tuvo
