#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

enum class NoteTabGlyph { note, drawing, people, folder };

// One tab of the note tab strip, built from a workspace tab that still has its note or folder.
struct NoteTabItem {
  QString id;  // the workspace tab's id in decimal
  QString title;
  NoteTabGlyph glyph = NoteTabGlyph::note;
  // None: the tab cannot be pinned; else whether it is pinned to the shown day.
  std::optional<bool> pinned;
};

// Natural width of a text on one line, in px. The strip measures titles at 13 px and the
// "more" label at 12 px; tests pass a fixed-width fake.
using NoteTabMeasure = std::function<double(const QString &)>;

struct NoteTabMetrics {
  static constexpr double kTitleMax = 160;
  // Left padding 10, glyph 14, gap 6, close button 24, right padding 4.
  static constexpr double kTabFixed = 58;
  static constexpr double kGap = 2;
  static constexpr double kSidePaddings = 24;
  static constexpr double kNewTabReserve = 32;  // the button and the gap before it
  static constexpr double kMoreChrome = 32;     // paddings, gap and chevron of the "more" pill
};

struct NoteTabShown {
  QString id;
  double titleWidth = 0;  // clamped to 0..kTitleMax
  bool titleCut = false;
  [[nodiscard]] double tabWidth() const { return titleWidth + NoteTabMetrics::kTabFixed; }
};

struct NoteTabLayout {
  QList<NoteTabShown> shown;      // strip order
  QList<NoteTabItem> hidden;      // strip order; they go to the "more" list
  double moreLabelWidth = 0;      // 0 when nothing is hidden
};

// "12 more": the count of all items, hidden or not.
[[nodiscard]] QString noteTabsMoreLabel(qsizetype count);

// Which tabs fit in `stripWidth`: the least recently used unpinned tabs leave first, pinned
// ones only after them, the active tab never, and at least one tab stays.
[[nodiscard]] NoteTabLayout layoutNoteTabs(const QList<NoteTabItem> &items, const std::optional<QString> &activeId,
                                           const QStringList &recentIds, double stripWidth,
                                           const NoteTabMeasure &measureTitle, const NoteTabMeasure &measureMore);

// What the home workspace hands the tab strip on every change.
struct NoteTabStripInputs {
  QList<NoteTabItem> tabs;  // workspace tab order
  std::optional<QString> activeTabId;
  QStringList recentTabIds;  // most recently used first
  std::function<void(const QString &)> selectTab;
  std::function<void(const QString &)> closeTab;
  std::function<void(const QString &)> closeOtherTabs;
  std::function<void(const QString &, bool)> pinTab;  // empty: no day is shown
  std::optional<QString> closeTabHint;  // only while the active tab has one pane
  std::function<void()> newNoteInNewTab;
  std::optional<QString> newTabHint;
};

// Shortcut label as the tab strip shows it: "Ctrl+W" rather than "Ctrl + W".
[[nodiscard]] QString compactKeyLabel(const QString &label);

}  // namespace tuvo
