/*
 * Pins down the settings page's sizes, texts, search and navigation, often as tables of cases
 * looped over in one test. Tests of the page model go through ModelFixture, which hands
 * SettingsPageModel its index through a callback and plays the part of the search field. Where a
 * test needs entries, it fills the index first and types afterwards, then reads results, selection
 * and section back from the model. The expected numbers also document limits, such as 40 results
 * or two panes from a window width of 600.
 */
#include "ui/settings/settings_page_model.h"

#include "kit/icon_set.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Icon, group, description, value and hint keep their defaults, so a test sets just the fields it
// is about. Without a key, viewKey() has to build its text from the titles.
SettingsSearchEntry modelEntry(SettingsSection section, const QString &title, std::optional<QString> key = {},
                               QStringList keywords = {}) {
  SettingsSearchEntry e;
  e.section = section;
  e.sectionTitle = settingsSectionTitle(section);
  e.title = title;
  e.key = std::move(key);
  e.keywords = std::move(keywords);
  return e;
}

// A page model over a fixed index whose search text is a plain string.
struct ModelFixture {
  QList<SettingsSearchEntry> index;
  QString text;
  // The lambdas capture this, so a fixture must stay where it was built and not be copied or
  // moved. The callback returns the index as it is at the time of the call, which lets tests
  // append entries after construction.
  SettingsPageModel model{[this] { return index; }};
  ModelFixture() {
    // Emptying the field reports the empty text back through onQueryChanged, so text and the
    // model's query agree again after the model itself has cleared the search.
    model.clearSearchText = [this] {
      text.clear();
      model.onQueryChanged(text);
    };
  }
  void type(const QString &t) {
    text = t;
    model.onQueryChanged(text);
  }
};

TEST(SettingsPanelSizeTest, WidthDecidesTheLayoutAndBothSidesAreCapped) {
  struct Case {
    QSize window;
    int width;
    int height;
    bool twoPane;
  };
  // Both sides are the window's minus 40, capped at 940 by 860 and not below 0: 2000 wide gives
  // 940, and 30 by 20 gives 0 by 0. A single pixel, 599 to 600, switches the layout.
  const Case cases[] = {{{599, 700}, 559, 660, false},
                        {{600, 700}, 560, 660, true},
                        {{2000, 1200}, 940, 860, true},
                        {{30, 20}, 0, 0, false}};
  for (const Case &c : cases) {
    const SettingsPanelSize s = settingsPanelSize(c.window);
    EXPECT_EQ(s.width, c.width) << c.window.width();
    EXPECT_EQ(s.height, c.height) << c.window.height();
    EXPECT_EQ(s.twoPane, c.twoPane) << c.window.width();
  }
  // 32 * 8 + 32 * 2 + 2 is 322, which fits into 1000; with 100 available the height stops at 100.
  EXPECT_EQ(settingsSectionListHeight(8, 2, 1000), 32 * 8 + 32 * 2 + 2);
  EXPECT_EQ(settingsSectionListHeight(8, 2, 100), 100);
}

TEST(ChoiceListGeometryTest, NarrowWindowLongListAndCentredCurrentRow) {
  // Six rows are 264 high below, so one row is 44. Here the height stops at eight rows, 352, while
  // 24 rows need 1056, which leaves 1056 - 352 = 704 as the furthest offset. Centring row 22 would
  // ask for 22 * 44 + 22 - 176 = 814, so the last position is expected.
  const ChoiceListGeometry g = choiceListGeometry(300, 24, 22);
  EXPECT_EQ(g.width, 220);
  EXPECT_EQ(g.height, 352);
  EXPECT_EQ(g.offset, 704);
  EXPECT_EQ(choiceListGeometry(300, 24, -1).offset, 0);   // no current value: the top
  EXPECT_EQ(choiceListGeometry(300, 24, 30).offset, 0);   // a current value outside the list
  EXPECT_EQ(choiceListGeometry(1000, 6, 5).height, 264);  // short lists are not scrolled
  EXPECT_EQ(choiceListGeometry(1000, 6, 5).offset, 0);
  EXPECT_EQ(choiceListGeometry(1000, 6, 5).width, 320);
}

TEST(SettingsSearchTextsTest, CountLabelsAndBreadcrumbs) {
  EXPECT_EQ(countLabel(0, "setting"), "No settings");
  EXPECT_EQ(countLabel(1, "shortcut"), "1 shortcut");
  EXPECT_EQ(countLabel(3, "setting"), "3 settings");

  struct Case {
    SettingsSearchEntry entry;
    QString crumb;
  };
  SettingsSearchEntry section = sectionSearchEntry(SettingsSection::appearance);
  SettingsSearchEntry mode = modelEntry(SettingsSection::appearance, "Mode", QStringLiteral("mode-setting"));
  SettingsSearchEntry night = modelEntry(SettingsSection::appearance, "Use a different theme at night", QString("n"));
  // The group differs from the title, so it joins the path, and the description gets a capital
  // first letter.
  night.group = QStringLiteral("At night");
  night.description = QStringLiteral("it switches by itself.");
  // Group and title differ in case alone, so the group is dropped and the section title is all
  // that remains.
  SettingsSearchEntry sameGroup = modelEntry(SettingsSection::window, "Running", QString("r"));
  sameGroup.group = QStringLiteral("running");
  SettingsSearchEntry hinted = modelEntry(SettingsSection::notes, "Calculation results");
  hinted.hint = QStringLiteral("From the page’s More menu");
  const Case cases[] = {
      {section, settingsSectionSubtitle(SettingsSection::appearance)},
      {mode, "Appearance"},
      {night, "Appearance › At night · It switches by itself."},
      {sameGroup, "Window"},
      {hinted, "From the page’s More menu"},
  };
  for (const Case &c : cases) EXPECT_EQ(c.entry.breadcrumb(), c.crumb) << c.entry.title.toStdString();
  // This entry has no key, so the section title and its own title make up the view key.
  EXPECT_EQ(hinted.viewKey(), "section-Notes-Calculation results");
  EXPECT_EQ(mode.viewKey(), "mode-setting");
}

TEST(SettingsPageModelTest, QueryIsTrimmedCaseBlindAndResultsAreCappedAtForty) {
  ModelFixture f;
  f.index.append(modelEntry(SettingsSection::appearance, "Mode", QString("mode"), {"dark mode"}));
  f.index.append(modelEntry(SettingsSection::appearance, "Theme", QString("theme")));
  // Fifty matching entries exceed the limit by ten, so the count of 40 below can come only from
  // the cap.
  for (int i = 0; i < 50; ++i) f.index.append(modelEntry(SettingsSection::notes, QString("Widget %1").arg(i), QString("w%1").arg(i)));

  f.type(" Dark ");
  EXPECT_EQ(f.model.query(), "Dark");
  // The lambda returns a copy of the results, which stays valid when the next query replaces them.
  const auto upper = [&] {
    f.type("DARK");
    return f.model.results();
  }();
  f.type(" Dark ");
  ASSERT_EQ(f.model.results().size(), upper.size());
  EXPECT_EQ(f.model.results().first().title, "Mode");

  // Punctuation alone is a non-empty query, so the page is searching, yet it normalises to nothing
  // and matches nothing.
  f.type("?!…");
  EXPECT_TRUE(f.model.searching());
  EXPECT_TRUE(f.model.results().isEmpty());
  EXPECT_EQ(f.model.paneTitle(), "No settings for “?!…”");

  f.type("widget");
  EXPECT_EQ(f.model.results().size(), 40);
  EXPECT_EQ(f.model.paneTitle(), "40 settings for “widget”");
  EXPECT_EQ(f.model.listSelection(), std::nullopt);
}

TEST(SettingsPageModelTest, SelectionMovesWithinTheResultsAndResetsWhenTyping) {
  ModelFixture f;
  for (int i = 0; i < 3; ++i) f.index.append(modelEntry(SettingsSection::window, QString("Item %1").arg(i), QString("k%1").arg(i)));
  f.type("item");
  // Moves stop at both ends instead of wrapping: one step up from 0 stays at 0, and five steps
  // down over three results end at 2.
  f.model.moveSelection(-1);
  EXPECT_EQ(f.model.selectedResult(), 0);
  for (int i = 0; i < 5; ++i) f.model.moveSelection(1);
  EXPECT_EQ(f.model.selectedResult(), 2);
  f.type("item ");  // trims to the same query: nothing changes
  EXPECT_EQ(f.model.selectedResult(), 2);
  f.type("ite");
  EXPECT_EQ(f.model.selectedResult(), 0);

  // One step from the reset selection reaches Item 1, so submitting reveals k1, clears the search
  // and selects that entry's section.
  f.model.moveSelection(1);
  const SettingsPageModel::Activation done = f.model.submitSearch();
  EXPECT_TRUE(done.taken);
  EXPECT_EQ(done.reveal, "k1");
  EXPECT_TRUE(f.text.isEmpty());
  EXPECT_EQ(f.model.selectedSection(), SettingsSection::window);
}

TEST(SettingsPageModelTest, HintedEntriesCannotBeChosen) {
  ModelFixture f;
  SettingsSearchEntry hinted = modelEntry(SettingsSection::notes, "Calculation results");
  hinted.hint = QStringLiteral("From the page’s More menu");
  f.index.append(hinted);
  f.type("calculation");
  // A refused submission must leave everything alone: the query stays, and so does the initial
  // section, appearance.
  EXPECT_FALSE(f.model.submitSearch().taken);
  EXPECT_EQ(f.model.query(), "calculation");
  EXPECT_EQ(f.model.selectedSection(), SettingsSection::appearance);
}

TEST(SettingsPageModelTest, BackAndForward) {
  using D = SettingsNavDirection;
  struct Case {
    SettingsSection from;
    QString query;
    D direction;
    bool handled;
    SettingsSection after;
  };
  // Without a query, the direction steps through the page order and is not handled at either end;
  // shortcuts to account shows that a group boundary does not stop it. With a query, back clears
  // the search and keeps the section, while forward does nothing.
  const Case cases[] = {
      {SettingsSection::appearance, "", D::back, false, SettingsSection::appearance},
      {SettingsSection::about, "", D::forward, false, SettingsSection::about},
      {SettingsSection::notes, "", D::back, true, SettingsSection::appearance},
      {SettingsSection::shortcuts, "", D::forward, true, SettingsSection::account},
      {SettingsSection::notes, "dark", D::back, true, SettingsSection::notes},
      {SettingsSection::notes, "dark", D::forward, false, SettingsSection::notes},
  };
  for (const Case &c : cases) {
    ModelFixture f;
    f.model.selectSection(c.from);
    if (!c.query.isEmpty()) f.type(c.query);
    EXPECT_EQ(f.model.navigateBy(c.direction), c.handled) << settingsSectionName(c.from).toStdString();
    EXPECT_EQ(f.model.selectedSection(), c.after);
    if (!c.query.isEmpty()) {
      EXPECT_EQ(f.model.query(), c.direction == D::back ? QString() : c.query);
    }
  }
}

TEST(SettingsPageModelTest, ContentJumpsToTopOnSectionChangesAndWhenTheQueryFillsOrEmpties) {
  ModelFixture f;
  int jumps = 0;
  QObject::connect(&f.model, &SettingsPageModel::contentToTop, [&] { ++jumps; });
  // The index is empty throughout, so the jumps depend on the section and the query text, not on
  // results. Going from "a" to "ab" adds none, because the query was already filled.
  f.model.selectSection(SettingsSection::appearance);  // already selected
  EXPECT_EQ(jumps, 0);
  f.model.selectSection(SettingsSection::window);
  EXPECT_EQ(jumps, 1);
  f.type("a");
  f.type("ab");
  EXPECT_EQ(jumps, 2);
  f.type("");
  EXPECT_EQ(jumps, 3);
}

TEST(SettingsSectionTest, GroupsAndNames) {
  const QList<SettingsSectionGroup> groups = settingsSectionGroups();
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].heading, "General");
  EXPECT_EQ(groups[0].sections.size(), 5);
  EXPECT_EQ(groups[1].sections.last(), SettingsSection::about);
  // Each name has to lead back to its own section, which would fail if two sections shared a name.
  for (SettingsSection s : kSettingsSections) EXPECT_EQ(settingsSectionNamed(settingsSectionName(s)), s);
  EXPECT_EQ(settingsSectionNamed("nope"), std::nullopt);
}

}  // namespace
}  // namespace tuvo
