/*
 * Pure calculations behind the slash menu: where rows sit, when to scroll, what a row says beside
 * its title, and how large the table grid may be. They keep no state and touch no widgets.
 */
#include "editor/field/views/slash_menu_geometry.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

double slashMenuRowTop(const QList<SlashCommand> &written, int index) {
  double top = 0;
  // With two rows in the first group, row 1 is at 31 + 32 = 63, and row 2, opening the next group,
  // at 126, below its own header.
  for (int i = 0; i <= index && i < written.size(); ++i) {
    if (i == 0 || written[i].group != written[i - 1].group) top += kSlashGroupHeaderHeight;
    if (i < index) top += kSlashRowHeight;
  }
  return top;
}

std::optional<double> slashMenuScrollTarget(double top, double offset, double visible) {
  if (top < offset) return top;
  // A row at 320 in a view 300 high scrolls to 320 + 32 - 300 = 52.
  if (top + kSlashRowHeight > offset + visible) return top + kSlashRowHeight - visible;
  return std::nullopt;
}

std::optional<QString> slashMatchLabel(const SlashCommand &entry, const QStringList &queryTerms,
                                       std::optional<SlashCommandType> lastUsed) {
  if (queryTerms.isEmpty()) {
    if (lastUsed && entry.type == *lastUsed) return QStringLiteral("last used");
    return std::nullopt;
  }
  const QStringList words = entry.label.toLower().split(u' ');
  // Every term must begin some title word. Only the title is lowercased here, so terms are
  // expected in lower case.
  const bool titleExplains = std::all_of(queryTerms.cbegin(), queryTerms.cend(), [&](const QString &term) {
    return std::any_of(words.cbegin(), words.cend(), [&](const QString &w) { return w.startsWith(term); });
  });
  if (titleExplains) return std::nullopt;
  for (const QString &keyword : entry.keywords)
    for (const QString &term : queryTerms)
      if (keyword.startsWith(term)) return keyword;
  return std::nullopt;
}

std::optional<QString> slashEntryHint(const SlashCommand &entry, const QHash<SlashCommandType, QString> &shortcutLabels,
                                      bool markdownOn) {
  if (const auto it = shortcutLabels.constFind(entry.type); it != shortcutLabels.cend() && !it->isEmpty()) return *it;
  if (!entry.markdownHint || (entry.hintNeedsMarkdown && !markdownOn)) return std::nullopt;
  return entry.markdownHint;
}

int tableGridSide(double width, double height) {
  // Room of 252 by 400 leaves 242 by 328, which the maximum cuts to 228.
  const double side = std::min(std::max(0.0, width - 10), std::max(0.0, height - 72));
  return int(std::floor(std::min(side, double(kTableGridMax))));
}

}  // namespace tuvo
