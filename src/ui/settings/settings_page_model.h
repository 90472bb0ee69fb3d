#pragma once

#include "core/observable.h"
#include "ui/settings/settings_search.h"

#include <QSet>
#include <QSize>

#include <functional>

namespace tuvo {

// The dialog panel over a window: 40 px less than the window each way, at most 940 x 860;
// two panes from 560 px of panel width.
struct SettingsPanelSize {
  static constexpr int kMaxWidth = 940;
  static constexpr int kMaxHeight = 860;
  static constexpr int kTwoPaneWidth = 560;
  int width = 0;
  int height = 0;
  bool twoPane = false;
};
[[nodiscard]] SettingsPanelSize settingsPanelSize(QSize window);
// The section list's height: 32 px a section and a group heading, 2 more, at most `available`.
[[nodiscard]] int settingsSectionListHeight(int sections, int groups, int available);

// The list of a choice dialog: 44 px rows, at most 352 px high and 320 px wide (80 px less
// than the window), scrolled so that the current row is centred.
struct ChoiceListGeometry {
  static constexpr int kRowHeight = 44;
  int width = 0;
  int height = 0;
  int offset = 0;
};
[[nodiscard]] ChoiceListGeometry choiceListGeometry(int windowWidth, int count, int currentIndex);

enum class SettingsNavDirection { back, forward };

// The page's own state: the selected section, the query and the highlighted result. The
// search text belongs to the view, which reports it through onQueryChanged and is asked to
// clear it through `clearSearchText`.
class SettingsPageModel final : public Observable {
  Q_OBJECT

public:
  using IndexFn = std::function<QList<SettingsSearchEntry>()>;

  explicit SettingsPageModel(IndexFn index, QObject *parent = nullptr);

  // Clears the view's search text, which reports the empty query back.
  std::function<void()> clearSearchText;

  [[nodiscard]] SettingsSection selectedSection() const { return m_section; }
  [[nodiscard]] const QString &query() const { return m_query; }
  [[nodiscard]] int selectedResult() const { return m_selectedResult; }
  [[nodiscard]] bool searching() const { return !m_query.isEmpty(); }
  // Recomputed on every call.
  [[nodiscard]] QList<SettingsSearchEntry> searchIndex() const { return m_index ? m_index() : QList<SettingsSearchEntry>{}; }
  [[nodiscard]] QList<SettingsSearchEntry> results() const;
  [[nodiscard]] QSet<SettingsSection> sectionsWithChanges() const;
  // The selected section's title, or the count of results while searching.
  [[nodiscard]] QString paneTitle() const;
  // The section list's selected item: none while searching.
  [[nodiscard]] std::optional<SettingsSection> listSelection() const;

  void selectSection(SettingsSection section);
  void selectSectionFromList(SettingsSection section);
  void onQueryChanged(const QString &text);
  void moveSelection(int step);
  // The key of the row to reveal after the next frame, when the entry was taken and has one.
  struct Activation {
    bool taken = false;
    std::optional<QString> reveal;
  };
  Activation activateResult(const SettingsSearchEntry &entry);
  Activation submitSearch();
  // Whether the gesture was handled.
  bool navigateBy(SettingsNavDirection direction);

signals:
  // The content jumps to its top (a section change, or the query emptied or filled).
  void contentToTop();

private:
  IndexFn m_index;
  SettingsSection m_section = SettingsSection::appearance;
  QString m_query;
  int m_selectedResult = 0;
};

}  // namespace tuvo
