/*
 * Computes the settings dialog's geometry and keeps the page's section, query and highlighted
 * result. Results are not stored: they are ranked afresh from the index callback whenever they are
 * needed, so the highlight may outlast the list it was set for. Changes end in notifyChanged,
 * preceded by contentToTop when the section changes or a search starts or ends. Leaving a search
 * clears the view's text first and the model's query second.
 */
#include "ui/settings/settings_page_model.h"

#include <algorithm>

namespace tuvo {

SettingsPanelSize settingsPanelSize(QSize window) {
  SettingsPanelSize s;
  // A 600 px wide window gives 560, just enough for two panes; 599 gives 559 and one pane.
  s.width = std::clamp(window.width() - 40, 0, SettingsPanelSize::kMaxWidth);
  s.height = std::clamp(window.height() - 40, 0, SettingsPanelSize::kMaxHeight);
  s.twoPane = s.width >= SettingsPanelSize::kTwoPaneWidth;
  return s;
}

int settingsSectionListHeight(int sections, int groups, int available) {
  return std::max(0, std::min(32 * sections + 32 * groups + 2, available));
}

ChoiceListGeometry choiceListGeometry(int windowWidth, int count, int currentIndex) {
  ChoiceListGeometry g;
  const int rows = std::max(0, count);
  g.width = std::max(0, std::min(windowWidth - 80, 320));
  g.height = std::min(rows * ChoiceListGeometry::kRowHeight, 352);
  // An index outside the rows becomes -1, whose centre lies above the list, so the offset below
  // clamps to 0.
  const int index = currentIndex >= 0 && currentIndex < rows ? currentIndex : -1;
  // Puts the row's middle at the list's middle: for row 10 of 20, 10.5 * 44 - 352 / 2 = 286.
  const double wanted = (index + 0.5) * ChoiceListGeometry::kRowHeight - g.height / 2.0;
  // The furthest scroll, 880 - 352 = 528 for 20 rows, and 0 when the rows fit.
  const int most = rows * ChoiceListGeometry::kRowHeight - g.height;
  g.offset = static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(std::max(0, most))));
  return g;
}

SettingsPageModel::SettingsPageModel(IndexFn index, QObject *parent) : Observable(parent), m_index(std::move(index)) {}

QList<SettingsSearchEntry> SettingsPageModel::results() const {
  if (m_query.isEmpty()) return {};
  return rankSearchEntries(m_query, searchIndex());
}

QSet<SettingsSection> SettingsPageModel::sectionsWithChanges() const {
  QSet<SettingsSection> out;
  for (const SettingsSearchEntry &e : searchIndex())
    if (e.changed) out.insert(e.section);
  return out;
}

QString SettingsPageModel::paneTitle() const {
  if (m_query.isEmpty()) return settingsSectionTitle(m_section);
  return countLabel(static_cast<int>(results().size()), QStringLiteral("setting")) + QStringLiteral(" for “") + m_query +
         QStringLiteral("”");
}

std::optional<SettingsSection> SettingsPageModel::listSelection() const {
  if (searching()) return std::nullopt;
  return m_section;
}

void SettingsPageModel::selectSection(SettingsSection section) {
  if (section == m_section) return;
  m_section = section;
  emit contentToTop();
  notifyChanged();
}

void SettingsPageModel::selectSectionFromList(SettingsSection section) {
  if (clearSearchText) clearSearchText();
  // If the view has already reported the empty text, this call returns early; without a callback
  // it is what ends the search.
  onQueryChanged(QString());
  selectSection(section);
}

void SettingsPageModel::onQueryChanged(const QString &text) {
  const QString next = text.trimmed();
  // Compared after trimming, so typing a trailing blank keeps the highlighted result.
  if (next == m_query) return;
  // True only when a search starts or ends; refining a query does not scroll the content.
  const bool flipped = next.isEmpty() != m_query.isEmpty();
  m_query = next;
  m_selectedResult = 0;
  if (flipped) emit contentToTop();
  notifyChanged();
}

void SettingsPageModel::moveSelection(int step) {
  const int n = static_cast<int>(results().size());
  if (n == 0) return;
  // Stops at the first and last result instead of wrapping round.
  const int next = std::clamp(m_selectedResult + step, 0, n - 1);
  if (next == m_selectedResult) return;
  m_selectedResult = next;
  notifyChanged();
}

SettingsPageModel::Activation SettingsPageModel::activateResult(const SettingsSearchEntry &entry) {
  // A hint entry is not taken, and the search stays as it is.
  if (entry.hint) return {};
  if (clearSearchText) clearSearchText();
  onQueryChanged(QString());
  // The entry is still read after the query is cleared, so the caller's reference must survive
  // that; submitSearch passes one from its own local list.
  selectSection(entry.section);
  return {true, entry.key};
}

SettingsPageModel::Activation SettingsPageModel::submitSearch() {
  const QList<SettingsSearchEntry> found = results();
  if (found.isEmpty()) return {};
  // The index can shrink without the query changing, so the stored highlight is brought back into
  // range.
  const int at = std::clamp(m_selectedResult, 0, static_cast<int>(found.size()) - 1);
  return activateResult(found[at]);
}

bool SettingsPageModel::navigateBy(SettingsNavDirection direction) {
  if (searching()) {
    // During a search, back ends it and keeps the section, while forward is left unhandled.
    if (direction == SettingsNavDirection::forward) return false;
    if (clearSearchText) clearSearchText();
    onQueryChanged(QString());
    return true;
  }
  const QList<SettingsSection> shown = shownSettingsSections();
  const int at = static_cast<int>(shown.indexOf(m_section));
  const int next = at + (direction == SettingsNavDirection::back ? -1 : 1);
  // A selected section that is not shown has index -1; without the first check, forward would jump
  // to the first section.
  if (at < 0 || next < 0 || next >= shown.size()) return false;
  selectSectionFromList(shown[next]);
  return true;
}

}  // namespace tuvo
