#pragma once

// The measures the slash menu's views share with their tests: row tops of the written list,
// how far to scroll for the highlighted row, the labels and hints of a row, and the side of
// the table-size grid.

#include "editor/field/slash_command_menu.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

inline constexpr double kSlashGroupHeaderHeight = 31;
inline constexpr double kSlashRowHeight = 32;
inline constexpr int kSlashPanelWidth = 288;
inline constexpr int kTableGridMax = 228;

// The top of row `index` in the written list: every group start adds its header, every row
// before the index its height.
[[nodiscard]] double slashMenuRowTop(const QList<SlashCommand> &written, int index);
// The scroll offset that shows a whole row at `top` with the least movement; none when it
// already shows.
[[nodiscard]] std::optional<double> slashMenuScrollTarget(double top, double offset, double visible);
// With a query: the first keyword that explains the match when the title does not; with none:
// "last used" on the remembered command.
[[nodiscard]] std::optional<QString> slashMatchLabel(const SlashCommand &entry, const QStringList &queryTerms,
                                                     std::optional<SlashCommandType> lastUsed);
// A bound shortcut first; else the Markdown hint, left out when it needs Markdown that is off.
[[nodiscard]] std::optional<QString> slashEntryHint(const SlashCommand &entry,
                                                    const QHash<SlashCommandType, QString> &shortcutLabels,
                                                    bool markdownOn);
// The table grid's side in the room it has: floored at 0, at most 228.
[[nodiscard]] int tableGridSide(double width, double height);

}  // namespace tuvo
